#pragma once
// Box of full extents `size` around `center` (local), scaled per axis by the lossy scale.
#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
public:
    const Vector3& GetSize() const { return m_size; }
    void SetSize(const Vector3& size);
    Vector3 GetCenter() const override { return m_center; }
    void SetCenter(const Vector3& center);

    btCollisionShape* CreateShape(const Vector3& scale) const override;
    float Volume(const Vector3& scale) const override;

private:
    Vector3 m_size{1.0f};
    Vector3 m_center{0.0f};
};

}  // namespace engine
