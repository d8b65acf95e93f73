/*
 * Turns the box's full extents into a Bullet shape and a volume, and reports size and centre
 * changes through MarkShapeDirty.
 */
#include "engine/physics/box_collider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace engine {

void BoxCollider::SetSize(const Vector3& size) {
    m_size = glm::abs(size);
    MarkShapeDirty();
}

void BoxCollider::SetCenter(const Vector3& center) {
    m_center = center;
    MarkShapeDirty();
}

btCollisionShape* BoxCollider::CreateShape(const Vector3& scale) const {
    // Bullet takes half extents: size 2 at scale -3 gives 3, and a zero axis is raised to 0.0001.
    const Vector3 half = glm::max(glm::abs(m_size * scale) * 0.5f, Vector3(1e-4f));
    auto* box = new btBoxShape(btVector3(half.x, half.y, half.z));
    // Bullet keeps its collision margin inside the box; thin boxes need a thinner margin.
    const float smallest = std::min({half.x, half.y, half.z});
    if (smallest < 2.0f * box->getMargin()) box->setMargin(smallest * 0.5f);
    return box;
}

float BoxCollider::Volume(const Vector3& scale) const {
    // No minimum is applied here, so a flat box has volume 0.
    const Vector3 s = glm::abs(m_size * scale);
    return s.x * s.y * s.z;
}

}  // namespace engine
