#pragma once
// Exact ray tests against the two primitive shapes most of a scene is made of. Bullet answers a ray
// against any convex shape with an iterative cast, which is both the slowest part of a ground probe and
// a few thousandths off the surface; boxes and spheres have closed forms.
#include <LinearMath/btTransform.h>

namespace engine {

struct RayPrimitiveHit {
    float Fraction = 1.0f;      // along from..to
    btVector3 Normal{0, 0, 0};  // world space, unit
};

// A ray that starts inside the shape does not hit it (as with Bullet's own test).
bool RayHitsBox(const btVector3& from, const btVector3& to, const btTransform& pose,
                const btVector3& halfExtents, RayPrimitiveHit& hit);
bool RayHitsSphere(const btVector3& from, const btVector3& to, const btVector3& center, float radius,
                   RayPrimitiveHit& hit);

}  // namespace engine
