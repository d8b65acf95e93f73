/*
 * Casts the segment from..to against a box or a sphere in closed form and reports the entry as a
 * fraction of the segment with a world-space normal. A start inside or exactly on the surface is a
 * miss, and hit is written only when the result is true.
 */
#include "engine/physics/ray_primitives.h"

#include <cmath>

namespace engine {

bool RayHitsBox(const btVector3& from, const btVector3& to, const btTransform& pose,
                const btVector3& halfExtents, RayPrimitiveHit& hit) {
    // Slabs in the box's own frame.
    const btTransform inverse = pose.inverse();
    const btVector3 origin = inverse * from;
    const btVector3 delta = inverse * to - origin;
    float enter = 0.0f, leave = 1.0f;
    int enterAxis = -1;
    float enterSign = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis], d = delta[axis], h = halfExtents[axis];
        if (std::fabs(d) < 1e-12f) {
            if (o < -h || o > h) return false;  // parallel to this slab and outside it
            continue;
        }
        // Fractions at which the segment meets the two faces: o = -3, d = 4, h = 1 give 0.5 and 1,
        // entering through the negative face.
        float t0 = (-h - o) / d, t1 = (h - o) / d;
        float sign = -1.0f;  // entering through the negative face
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1.0f;
        }
        if (t0 > enter) {
            enter = t0;
            enterAxis = axis;
            enterSign = sign;
        }
        leave = std::min(leave, t1);
        // The latest entry lies past the earliest exit, so the slabs share no stretch of the
        // segment.
        if (enter > leave) return false;
    }
    if (enterAxis < 0) return false;  // the origin lies inside the box
    btVector3 local(0, 0, 0);
    local[enterAxis] = enterSign;
    hit.Fraction = enter;
    hit.Normal = pose.getBasis() * local;
    return true;
}

bool RayHitsSphere(const btVector3& from, const btVector3& to, const btVector3& center, float radius,
                   RayPrimitiveHit& hit) {
    if (!(radius > 0.0f)) return false;
    const btVector3 delta = to - from;
    const btVector3 offset = from - center;
    const float a = delta.length2();
    const float c = offset.length2() - radius * radius;
    if (a <= 0.0f || c <= 0.0f) return false;  // no ray, or it starts inside
    const float b = offset.dot(delta);
    if (b >= 0.0f) return false;  // heading away
    // b is half the usual linear coefficient, hence no factor 4: a = 16, b = -12, c = 8 give 16,
    // and t = (12 - 4) / 16 = 0.5.
    const float discriminant = b * b - a * c;
    if (discriminant < 0.0f) return false;
    const float t = (-b - std::sqrt(discriminant)) / a;
    if (t < 0.0f || t > 1.0f) return false;
    hit.Fraction = t;
    hit.Normal = (offset + delta * t) / radius;
    return true;
}

}  // namespace engine
