#pragma once
// Sphere of `radius` around `center` (local). The largest absolute axis of the lossy scale scales it.
#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public ComponentOf<SphereCollider, Collider> {
public:
    float GetRadius() const { return m_radius; }
    void SetRadius(float radius);
    Vector3 GetCenter() const override { return m_center; }
    void SetCenter(const Vector3& center);

    btCollisionShape* CreateShape(const Vector3& scale) const override;
    float Volume(const Vector3& scale) const override;

private:
    float m_radius = 0.5f;
    Vector3 m_center{0.0f};
};

}  // namespace engine
