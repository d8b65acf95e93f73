#pragma once
// Private to engine/physics: the bookkeeping shared by its .cpp files. Bullet types are only
// forward-declared here; each .cpp includes the Bullet headers it needs.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/math.h"
#include "engine/physics/contact_dispatch.h"

class btOverlappingPairCache;
class btCollisionDispatcher;
struct btCollisionAlgorithmCreateFunc;
struct btDbvt;
template <typename T>
class btAlignedObjectArray;
struct btDbvtNode;
class btCollisionObject;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btQuaternion;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btTransform;
class btVector3;
struct btOverlapFilterCallback;

namespace engine {

class Collider;
class Rigidbody;
class SpringJoint;
class SweepBroadphase;
class World;

enum class PhysicsObjectKind {
    Body,     // a Rigidbody and its compound of colliders (for a kinematic body whose colliders are all
              // triggers, of those triggers, with no contact response)
    Static,   // a collider without a body: never moves by itself, follows its transform
    Trigger,  // a trigger collider on its own (with or without a body): kinematic, no contact response
};

// Pose of a compound part relative to its body's object, and the scale its shape was built with.
struct PartPose {
    Vector3 Position{0.0f};
    Quaternion Rotation{1, 0, 0, 0};
    Vector3 Scale{1.0f};
};

// One Bullet collision object and what it stands for.
struct PhysicsObject {
    PhysicsObject() = default;
    ~PhysicsObject();
    PhysicsObject(const PhysicsObject&) = delete;
    PhysicsObject& operator=(const PhysicsObject&) = delete;

    PhysicsObjectKind Kind = PhysicsObjectKind::Static;
    uint64_t Id = 0;                             // creation sequence: the order of every per-object pass
    btCollisionObject* Object = nullptr;         // owned; a btRigidBody for bodies
    btCollisionShape* Shape = nullptr;           // owned; a compound (or an empty shape) for bodies
    std::vector<btCollisionShape*> ChildShapes;  // owned compound children, parallel to Parts
    Rigidbody* Body = nullptr;                   // Body kind; for a trigger, the body it belongs to
    Collider* Single = nullptr;                  // Static and Trigger kinds
    std::vector<Collider*> Parts;                // Body kind: compound children by child index
    std::vector<PartPose> PartPoses;             // Body kind: placement the compound was built with
    // Body kind: transform edit count when the parts' poses were last found unchanged, and the body's
    // scale then (see Transform::EditCount).
    uint64_t PartsCheckedAt = 0;
    Vector3 PartsScale{1.0f};
    // Transform pose (world) last read or written; a difference means code moved the transform.
    Vector3 SyncedPosition{0.0f};
    Quaternion SyncedRotation{1, 0, 0, 0};
    Vector3 SyncedScale{1.0f};  // Static/Trigger: scale the shape was built with
    // Transform edit count and layer change count (World::TransformEdits, World::LayerChanges) at which
    // the Bullet object last matched its transforms: while no transform it hangs on (its own and those
    // above it; for a body, also those between its parts and it) has changed since, and no layer has, the
    // sync pass has nothing to push and passes the object by.
    uint64_t SyncedAt = 0;
    uint64_t LayersSeenAt = ~uint64_t{0};
    // Centre-of-mass frame in the body object's frame (Body kind).
    Vector3 ComPosition{0.0f};
    Quaternion ComRotation{1, 0, 0, 0};
    Vector3 Inertia{1.0f};  // principal moments for the body's mass
    int Layer = 0;
    bool InWorld = false;
    btDbvtNode* StaticLeaf = nullptr;  // Static kind in the world: its leaf in the static query tree
    size_t MovingSlot = c_notMoving;   // other kinds in the world: its place in PhysicsWorldState::Moving
    static constexpr size_t c_notMoving = ~size_t{0};
};

// One closest-hit ray answered by the static query tree, and the static world it was answered against
// (PhysicsWorldState::StaticEdits and World::LayerChanges then). Inputs are compared bit for bit.
struct StaticRayMemo {
    uint32_t Key[9] = {};  // origin, direction, maxDistance, layer mask, hitTriggers
    uint64_t StaticEdits = ~uint64_t{0};
    uint64_t LayerChanges = 0;
    bool Found = false;
    RaycastHit Hit;
};

// The static leaves that a ray filter (layer mask, triggers or not) can accept, in the order in which
// the static tree's ray walk meets them; kept while the static world and the layers stay as they were.
struct StaticLeafList {
    unsigned LayerMask = 0;
    bool HitTriggers = false;
    uint64_t StaticEdits = ~uint64_t{0};
    uint64_t LayerChanges = 0;
    std::vector<const btDbvtNode*> Leaves;
};

struct PhysicsWorldState {
    PhysicsWorldState();
    ~PhysicsWorldState();

    std::unique_ptr<btDefaultCollisionConfiguration> Configuration;
    // Sphere against box in closed form, both ways round (Bullet's default runs its iterative
    // convex-convex solver for that pair, which a rolling car on a box floor meets every step).
    std::unique_ptr<btCollisionAlgorithmCreateFunc> SphereBox;
    std::unique_ptr<btCollisionAlgorithmCreateFunc> BoxSphere;
    std::unique_ptr<btCollisionDispatcher> Dispatcher;
    // The broad phase's pair cache, which finds a leaving object's pairs without walking them all.
    std::unique_ptr<btOverlappingPairCache> PairCache;
    std::unique_ptr<SweepBroadphase> Broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> Solver;
    std::unique_ptr<btDiscreteDynamicsWorld> World;
    // Layer group/mask test, and no pairs between the parts and triggers of one body.
    std::unique_ptr<btOverlapFilterCallback> PairFilter;

    std::vector<std::unique_ptr<PhysicsObject>> Objects;  // ascending Id
    std::vector<SpringJoint*> Joints;                     // enable order
    uint64_t NextObjectId = 1;
    uint64_t NextColliderId = 1;
    ContactTracker Contacts;
    // Scratch of the contact gathering, kept between steps to avoid allocations.
    std::vector<TouchingPair> Touching;
    std::unordered_map<uint64_t, size_t> TouchIndex;
    std::vector<Collider*> Reattach;  // body parts found outside their body's hierarchy during a sync
    // The colliders without a body or trigger, in a tree of their own: a ray for layers that hold nothing
    // else (the ground probes of every car, every frame) walks only them, not every car's bodies and
    // sensors. DynamicLayers: the layers of bodies, their parts and triggers, renewed when objects come
    // or go or any object changes layer.
    std::unique_ptr<btDbvt> StaticTree;
    std::unique_ptr<btAlignedObjectArray<const btDbvtNode*>> StaticRayStack;  // kept between rays
    bool StaticTreeChanged = false;  // rebalanced before the next ray
    // Counts every change to the static tree's leaves (added, removed, moved): a ray answered at one count
    // is answered the same while it holds (and no layer changes).
    uint64_t StaticEdits = 0;
    // The last static rays, by a hash of their inputs: a car standing still casts the same ground probe
    // every frame (before the start, as a wreck).
    std::vector<StaticRayMemo> StaticRays;
    // The accepted leaves of the few ray filters in use (the cars' ground probes ask for one layer).
    std::vector<StaticLeafList> StaticLeafLists;
    // The objects in the world that are not static, in no particular order: with the static tree, what a
    // query for moving layers looks through (the broad phase keeps no tree of its own for queries).
    std::vector<PhysicsObject*> Moving;
    unsigned DynamicLayers = 0;
    bool DynamicLayersStale = true;
    uint64_t LayerChangesSeen = 0;
    // The world whose scene these objects are in: its edit and layer counters date the caches above.
    const engine::World* Scene = nullptr;
};

// The layers a ray must look for in the whole broad phase (see DynamicLayers).
unsigned DynamicLayerMask(PhysicsWorldState& s);

// Conversions between the engine's maths and Bullet's (bullet_math.cpp).
btVector3 ToBt(const Vector3& v);
Vector3 FromBt(const btVector3& v);
btQuaternion ToBt(const Quaternion& q);
Quaternion FromBt(const btQuaternion& q);
btTransform ToBt(const Vector3& position, const Quaternion& rotation);

// Touching pairs of the last step, read from Bullet's manifolds (contact_dispatch.cpp).
void GatherTouchingPairs(PhysicsWorldState& state, std::vector<TouchingPair>& out);

}  // namespace engine
