#pragma once
// Plain data handed to game code by the physics layer: force modes, contact points, collisions and
// raycast hits. No Bullet type appears here.
#include <vector>

#include "engine/base/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

// How AddForce/AddTorque interpret their vector.
//  Force          continuous, mass-dependent (N), applied over the next physics step
//  Acceleration   continuous, mass-independent (units/s^2), applied over the next physics step
//  Impulse        instant, mass-dependent (N*s)
//  VelocityChange instant, mass-independent (units/s, or rad/s for torques)
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Axes a body may not move or turn about (bit set).
enum RigidbodyConstraints : unsigned {
    ConstraintsNone = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezePositionZ = 1u << 2,
    FreezeRotationX = 1u << 3,
    FreezeRotationY = 1u << 4,
    FreezeRotationZ = 1u << 5,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

struct ContactPoint {
    Vector3 Point{0.0f};   // world position, on the surface of the other collider
    Vector3 Normal{0.0f};  // unit, points from the other collider toward this one
    float Separation = 0;  // negative while penetrating (depth = -Separation)
    engine::Collider* ThisCollider = nullptr;
    engine::Collider* OtherCollider = nullptr;
};

// What a component receives in OnCollisionEnter/Stay/Exit. Pointers are null when the other side is
// gone (an exit raised because it was destroyed). Exit carries no contact points.
struct Collision {
    engine::Collider* Collider = nullptr;      // the other collider
    engine::Rigidbody* Rigidbody = nullptr;    // its body, null for a collider without one
    engine::GameObject* GameObject = nullptr;  // the other collider's object
    std::vector<ContactPoint> Contacts;
    // Other body's velocity minus this body's going into the step (the speed of approach).
    Vector3 RelativeVelocity{0.0f};
    Vector3 Impulse{0.0f};  // total impulse the solver applied to this side during the step (N*s)
};

struct RaycastHit {
    Vector3 Point{0.0f};
    Vector3 Normal{0.0f};
    float Distance = 0;
    engine::Collider* Collider = nullptr;
    engine::Rigidbody* Rigidbody = nullptr;
};

}  // namespace engine
