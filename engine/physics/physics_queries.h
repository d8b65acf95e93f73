#pragma once
// Static queries over the current World's physics (World::Current()). Each creates the physics system
// on first use; with nothing in it they simply find nothing.
#include <vector>

#include "engine/physics/physics_types.h"
#include "engine/scene/layers.h"

namespace engine {

class Physics {
public:
    // Closest hit of the ray (origin, direction; the direction need not be unit) within maxDistance
    // against colliders in layerMask, triggers included unless hitTriggers is false.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                        unsigned layerMask, RaycastHit& hit, bool hitTriggers = true);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = 1e30f, unsigned layerMask = LayerMask::All);
    // All hits, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance, unsigned layerMask = LayerMask::All);
    // With colliderA's shape placed at (positionA, rotationA) and colliderB's at (positionB, rotationB)
    // (poses of their transforms; the colliders' centres and current scales apply): true when they
    // overlap, with the unit direction in which A must move to separate (pointing away from B) and the
    // depth along it. Layers and triggers do not matter. False (and zero outputs) when apart.
    static bool ComputePenetration(const Collider& colliderA, const Vector3& positionA,
                                   const Quaternion& rotationA, const Collider& colliderB,
                                   const Vector3& positionB, const Quaternion& rotationB, Vector3& direction,
                                   float& distance);
    // Colliders overlapping the sphere, in id order.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                                unsigned layerMask = LayerMask::All);
    static Vector3 GetGravity();
    static void SetGravity(const Vector3& gravity);
};

}  // namespace engine
