#pragma once
// The planes of a camera's view volume, for culling: the mesh gathering tests bounding spheres against
// them, the shadow pass clips the light's box to them.
#include <array>

#include "engine/base/math.h"

namespace engine {

// The six planes of a view-projection's frustum (left, right, bottom, top, near, far), normals inward
// and of unit length, so that dot(normal, p) + w is a distance.
std::array<Vector4, 6> FrustumPlanes(const Matrix4& viewProjection);

// Whether a sphere reaches inside every plane (it may be just outside a corner and still say yes).
bool SphereVisible(const std::array<Vector4, 6>& planes, const Vector3& center, float radius);

}  // namespace engine
