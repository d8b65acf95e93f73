/*
 * Reads six planes straight off a view-projection matrix and tests spheres against them, with a
 * zero normal standing for no plane.
 */
#include "engine/render/frustum.h"

namespace engine {

std::array<Vector4, 6> FrustumPlanes(const Matrix4& m) {
    // glm indexes by column, so r0 to r3 are rows; -w <= x, y, z <= w yields the sums and
    // differences below.
    const Vector4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vector4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vector4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vector4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    std::array<Vector4, 6> planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vector4& p : planes) {
        const float length = glm::length(Vector3(p));
        if (length > 0.0f) p /= length;
    }
    return planes;
}

bool SphereVisible(const std::array<Vector4, 6>& planes, const Vector3& center, float radius) {
    for (const Vector4& p : planes) {
        const Vector3 normal(p);
        if (normal == Vector3(0.0f)) continue;  // a degenerate projection: no plane there
        // Radius 2 at distance -3 is culled, at -1 kept.
        if (glm::dot(normal, center) + p.w < -radius) return false;
    }
    return true;
}

}  // namespace engine
