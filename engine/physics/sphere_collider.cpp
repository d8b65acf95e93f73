/*
 * Builds a Bullet sphere from the radius and the object's scale; setters only mark the shape
 * dirty.
 */
#include "engine/physics/sphere_collider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace engine {

void SphereCollider::SetRadius(float radius) {
    m_radius = std::max(0.0f, radius);
    MarkShapeDirty();
}

void SphereCollider::SetCenter(const Vector3& center) {
    m_center = center;
    MarkShapeDirty();
}

static float ScaledRadius(float radius, const Vector3& scale) {
    // The largest absolute axis counts, as a sphere cannot stretch: radius 0.5 at scale (1, -3, 2)
    // gives 1.5.
    return radius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
}

btCollisionShape* SphereCollider::CreateShape(const Vector3& scale) const {
    // The floor keeps a zero radius from yielding an empty shape.
    return new btSphereShape(std::max(ScaledRadius(m_radius, scale), 1e-4f));
}

float SphereCollider::Volume(const Vector3& scale) const {
    const float r = ScaledRadius(m_radius, scale);
    return 4.0f / 3.0f * Math::Pi * r * r * r;
}

}  // namespace engine
