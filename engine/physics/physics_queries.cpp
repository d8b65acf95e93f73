#include "engine/physics/physics_queries.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/base/float_bits.h"
#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/dbvt_rebuild.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/ray_primitives.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Rays longer than this are cut: Bullet's ray fraction loses all precision beyond it.
constexpr float c_maxRayLength = 1e6f;

const PhysicsObject* ObjectOf(const btCollisionObject* co) {
    return co ? static_cast<const PhysicsObject*>(co->getUserPointer()) : nullptr;
}

bool Accepts(const Collider* c, unsigned layerMask, bool hitTriggers) {
    if (!c) return false;
    if (c->IsTrigger() && !hitTriggers) return false;
    const int layer = c->GetGameObject()->GetLayer();
    return layer >= 0 && layer < 32 && ((layerMask >> layer) & 1u);
}

// Whether any collider of the object can pass the filter (broadphase pre-test).
bool MayAccept(const PhysicsObject* obj, unsigned layerMask, bool hitTriggers) {
    if (!obj) return false;
    if (obj->Kind != PhysicsObjectKind::Body) return Accepts(obj->Single, layerMask, hitTriggers);
    return std::any_of(obj->Parts.begin(), obj->Parts.end(),
                       [&](const Collider* c) { return Accepts(c, layerMask, hitTriggers); });
}

Collider* ColliderOf(const btCollisionObject* co, const btCollisionWorld::LocalShapeInfo* info) {
    const PhysicsObject* obj = ObjectOf(co);
    if (!obj) return nullptr;
    if (obj->Kind != PhysicsObjectKind::Body) return obj->Single;
    if (obj->Parts.empty()) return nullptr;
    const int index = info ? info->m_triangleIndex : 0;
    return index >= 0 && index < static_cast<int>(obj->Parts.size()) ? obj->Parts[index] : obj->Parts.front();
}

// Bullet's own group/mask test is not used: an object whose layer collides with nothing must still be
// found by a ray that asks for its layer. `Keep` records an accepted hit.
template <typename Callback>
struct LayerFiltered : Callback {
    LayerFiltered(const btVector3& from, const btVector3& to, unsigned mask, bool triggers)
        : Callback(from, to), LayerMask(mask), HitTriggers(triggers) {}
    // Lone boxes and spheres (the ground, walls, props, triggers) are answered here exactly and Bullet is
    // told to skip them; everything else goes on to Bullet's own narrow phase.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const PhysicsObject* obj = ObjectOf(co);
        if (!MayAccept(obj, LayerMask, HitTriggers)) return false;
        if (obj->Kind == PhysicsObjectKind::Body) return true;
        const btCollisionShape* shape = co->getCollisionShape();
        RayPrimitiveHit hit;
        bool found = false;
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const auto* box = static_cast<const btBoxShape*>(shape);
            found = RayHitsBox(this->m_rayFromWorld, this->m_rayToWorld, co->getWorldTransform(),
                               box->getHalfExtentsWithMargin(), hit);
        } else if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            const auto* sphere = static_cast<const btSphereShape*>(shape);
            found = RayHitsSphere(this->m_rayFromWorld, this->m_rayToWorld,
                                  co->getWorldTransform().getOrigin(), sphere->getRadius(), hit);
        } else {
            return true;
        }
        if (found && hit.Fraction < this->m_closestHitFraction) {
            btCollisionWorld::LocalRayResult result(co, nullptr, hit.Normal, hit.Fraction);
            // Bullet hands the callback over as const to this test; the callback itself is ours and mutable.
            const_cast<LayerFiltered*>(this)->addSingleResult(result, true);
        }
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        Collider* c = ColliderOf(result.m_collisionObject, result.m_localShapeInfo);
        if (!Accepts(c, LayerMask, HitTriggers)) return this->m_closestHitFraction;
        return Take(c, result, normalInWorldSpace);
    }
    virtual btScalar Take(Collider* c, btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) = 0;
    unsigned LayerMask;
    bool HitTriggers;
};

// Of hits at the same distance, the one on the collider of the lowest physics id is kept (the order
// RaycastAll lists them in), whatever order the broad phase and the shapes met them in. Bullet only
// reports hits nearer than the callback's closest fraction, so that is kept one step above the nearest
// distance found so far, and the distance itself in `Fraction`.
struct ClosestFiltered : LayerFiltered<btCollisionWorld::ClosestRayResultCallback> {
    using LayerFiltered::LayerFiltered;
    btScalar Take(Collider* c, btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const btScalar fraction = result.m_hitFraction;
        if (Hit &&
            (fraction > Fraction || (fraction == Fraction && c->GetPhysicsId() >= Hit->GetPhysicsId())))
            return m_closestHitFraction;
        ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
        Hit = c;
        Fraction = fraction;
        m_closestHitFraction = std::nextafter(fraction, BT_LARGE_FLOAT);
        return m_closestHitFraction;
    }
    Collider* Hit = nullptr;
    btScalar Fraction = 1;
};

struct AllFiltered : LayerFiltered<btCollisionWorld::AllHitsRayResultCallback> {
    using LayerFiltered::LayerFiltered;
    btScalar Take(Collider* c, btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        Hits.push_back(c);
        return AllHitsRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    std::vector<Collider*> Hits;
};

// A ray through the static query tree: each leaf goes through the callback's own filter (and exact
// primitive test) and then, if still wanted, Bullet's narrow phase for that one object.
struct StaticLeafRay : btDbvt::ICollide {
    StaticLeafRay(btCollisionWorld::RayResultCallback& callback, const btVector3& from, const btVector3& to)
        : Callback(callback) {
        From.setIdentity();
        From.setOrigin(from);
        To.setIdentity();
        To.setOrigin(to);
    }
    void Process(const btDbvtNode* leaf) override { Test(static_cast<PhysicsObject*>(leaf->data)->Object); }
    void Test(btCollisionObject* co) {
        if (!Callback.needsCollision(co->getBroadphaseHandle())) return;
        btCollisionWorld::rayTestSingle(From, To, co, co->getCollisionShape(), co->getWorldTransform(),
                                        Callback);
    }
    btCollisionWorld::RayResultCallback& Callback;
    btTransform From;
    btTransform To;
};

// A ray filter that accepts at most this many static leaves tests them one by one instead of walking
// the tree: the cars' ground probes accept a handful of floors among a hundred walls and skins, and the
// walk would test a few dozen boxes on the way.
constexpr size_t c_maxListedLeaves = 16;

void RebuildStaticIfChanged(PhysicsWorldState& s) {
    if (!s.StaticTreeChanged) return;
    // Leaves inserted one by one make a lopsided tree. Rebuilt once after colliders came or went (an
    // arena is filed piece by piece); a static collider moved by code is re-filed in place.
    RebuildDbvtTopDown(*s.StaticTree);
    s.StaticTreeChanged = false;
}

// The leaves a filter accepts, in the walk's order: it pops the last node pushed and pushes an inner
// node's children first then second, so the second child's side comes first. The walk meets a leaf
// exactly when the ray meets the leaf's box, since every box above it contains that box (the slab test
// is monotonic in the bounds): testing the listed leaves alone, in this order, meets the same leaves in
// the same order, and the others it would have met do not pass the filter.
const StaticLeafList& AcceptedLeaves(PhysicsWorldState& s, unsigned layerMask, bool hitTriggers) {
    const uint64_t layerChanges = s.Scene->LayerChanges();
    StaticLeafList* list = nullptr;
    for (StaticLeafList& l : s.StaticLeafLists) {
        if (l.LayerMask == layerMask && l.HitTriggers == hitTriggers) list = &l;
    }
    if (!list) {
        // A handful of filters are in use; should many come and go, start afresh.
        if (s.StaticLeafLists.size() >= 8) s.StaticLeafLists.clear();
        list = &s.StaticLeafLists.emplace_back();
        list->LayerMask = layerMask;
        list->HitTriggers = hitTriggers;
    }
    if (list->StaticEdits == s.StaticEdits && list->LayerChanges == layerChanges) return *list;
    list->StaticEdits = s.StaticEdits;
    list->LayerChanges = layerChanges;
    list->Leaves.clear();
    btAlignedObjectArray<const btDbvtNode*>& stack = *s.StaticRayStack;  // the rays' kept stack, idle here
    stack.resize(0);
    if (s.StaticTree->m_root) stack.push_back(s.StaticTree->m_root);
    while (stack.size() > 0) {
        const btDbvtNode* node = stack[stack.size() - 1];
        stack.pop_back();
        if (node->isinternal()) {
            stack.push_back(node->childs[0]);
            stack.push_back(node->childs[1]);
        } else if (MayAccept(static_cast<const PhysicsObject*>(node->data), layerMask, hitTriggers)) {
            list->Leaves.push_back(node);
        }
    }
    return *list;
}

// A ray's line as the slab test of a box takes it: the inverse of its unit direction, the signs of that,
// and its length.
struct RayLine {
    RayLine(const btVector3& from, const btVector3& to) : From(from) {
        btVector3 direction = to - from;
        Length = direction.length();
        if (!(Length > 0)) return;
        direction /= Length;
        for (int i = 0; i < 3; ++i) {
            Inverse[i] = direction[i] == 0 ? BT_LARGE_FLOAT : 1 / direction[i];
            Signs[i] = Inverse[i] < 0;
        }
    }
    bool Meets(const btVector3& low, const btVector3& high) const {
        btVector3 bounds[2] = {low, high};
        btScalar tmin = 1;
        return btRayAabb2(From, Inverse, Signs, bounds, tmin, 0, Length);
    }
    btVector3 From;
    btVector3 Inverse{0, 0, 0};
    unsigned Signs[3] = {0, 0, 0};
    btScalar Length = 0;
};

// Bullet's own walk of a tree along a ray, with the inverse direction and signs worked out once and a
// stack kept between rays (its plain ray walk allocates one per call); or, for a filter that accepts
// few static leaves, the same slab test on each of those alone.
void TraverseStatic(PhysicsWorldState& s, const btVector3& from, const btVector3& to, const RayLine& line,
                    unsigned layerMask, bool hitTriggers, btDbvt::ICollide& policy) {
    if (!s.StaticTree->m_root) return;
    RebuildStaticIfChanged(s);
    const btVector3 noExtent(0, 0, 0);  // a ray, not a swept box
    const StaticLeafList& accepted = AcceptedLeaves(s, layerMask, hitTriggers);
    if (accepted.Leaves.size() > c_maxListedLeaves) {
        btVector3 inverse = line.Inverse;
        unsigned signs[3] = {line.Signs[0], line.Signs[1], line.Signs[2]};
        s.StaticTree->rayTestInternal(s.StaticTree->m_root, from, to, inverse, signs, line.Length, noExtent,
                                      noExtent, *s.StaticRayStack, policy);
        return;
    }
    for (const btDbvtNode* leaf : accepted.Leaves) {
        // As the walk tests a node.
        if (line.Meets(leaf->volume.Mins() - noExtent, leaf->volume.Maxs() - noExtent)) policy.Process(leaf);
    }
}

// A ray for layers that only colliders without a body use needs only the static tree; any other also
// tests each moving object whose broad-phase bounds it meets. Which of two hits at one distance is kept
// does not depend on the order (see ClosestFiltered), nor does RaycastAll's list, which is sorted.
void CastRay(PhysicsWorldState& s, const btVector3& from, const btVector3& to, unsigned layerMask,
             bool hitTriggers, btCollisionWorld::RayResultCallback& callback) {
    const RayLine line(from, to);
    if (!(line.Length > 0)) return;
    StaticLeafRay policy(callback, from, to);
    TraverseStatic(s, from, to, line, layerMask, hitTriggers, policy);
    if ((layerMask & DynamicLayerMask(s)) == 0) return;
    for (PhysicsObject* obj : s.Moving) {
        const btBroadphaseProxy* proxy = obj->Object->getBroadphaseHandle();
        if (proxy && line.Meets(proxy->m_aabbMin, proxy->m_aabbMax)) policy.Test(obj->Object);
    }
}

// The Bullet shape of `c` at `scale`: the one already in the world when it was built at that scale
// (no allocation, and no tree rebuilt for a triangle mesh), else a new one owned by `temporary`.
const btCollisionShape* ShapeFor(const Collider& c, const PhysicsObject* obj, const Vector3& scale,
                                 std::unique_ptr<btCollisionShape>& temporary) {
    if (obj && obj->Kind != PhysicsObjectKind::Body && obj->Single == &c && obj->SyncedScale == scale)
        return obj->Shape;
    if (obj && obj->Kind == PhysicsObjectKind::Body) {
        for (size_t i = 0; i < obj->Parts.size(); ++i) {
            if (obj->Parts[i] != &c || i >= obj->PartPoses.size() || obj->PartPoses[i].Scale != scale)
                continue;
            if (obj->ChildShapes.empty()) return obj->Shape;  // a body of one part has no compound
            if (i < obj->ChildShapes.size()) return obj->ChildShapes[i];
        }
    }
    temporary.reset(c.CreateShape(scale));
    return temporary.get();
}

}  // namespace

namespace {

// Slots of the static ray memo: well above the rays a frame casts at the largest fields (a ground probe
// and a few skid probes per car), so that probes rarely evict each other.
constexpr size_t c_staticRayMemoSlots = 4096;

// The memo slot of a ray, with its inputs as bits (so -0 and 0, or two NaNs, are never confused).
StaticRayMemo& MemoSlot(PhysicsWorldState& s, const uint32_t (&key)[9]) {
    if (s.StaticRays.empty()) s.StaticRays.resize(c_staticRayMemoSlots);
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over the words
    for (uint32_t word : key)
        h = (h ^ word) * 0x100000001b3ull;
    return s.StaticRays[(h ^ (h >> 32)) & (c_staticRayMemoSlots - 1)];
}

}  // namespace

bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                            unsigned layerMask, RaycastHit& hit, bool hitTriggers) const {
    hit = RaycastHit{};
    const Vector3 dir = Math::Normalized(direction);
    if (dir == Vector3(0.0f) || !(maxDistance > 0.0f)) return false;
    PhysicsWorldState& s = *m_state;
    // A ray that only the static tree answers depends on nothing but its inputs, the static leaves and
    // the layers: when none of them changed since it was last cast, its answer is the one kept.
    StaticRayMemo* memo = nullptr;
    if ((layerMask & DynamicLayerMask(s)) == 0) {
        const uint32_t key[9] = {
            FloatBits(origin.x),    FloatBits(origin.y),    FloatBits(origin.z),    FloatBits(direction.x),
            FloatBits(direction.y), FloatBits(direction.z), FloatBits(maxDistance), layerMask,
            hitTriggers ? 1u : 0u};
        memo = &MemoSlot(s, key);
        const uint64_t layerChanges = s.Scene->LayerChanges();
        if (memo->StaticEdits == s.StaticEdits && memo->LayerChanges == layerChanges &&
            std::equal(std::begin(key), std::end(key), std::begin(memo->Key))) {
            hit = memo->Hit;
            return memo->Found;
        }
        std::copy(std::begin(key), std::end(key), std::begin(memo->Key));
        memo->StaticEdits = s.StaticEdits;
        memo->LayerChanges = layerChanges;
    }
    const float length = std::min(maxDistance, c_maxRayLength);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    ClosestFiltered cb(from, to, layerMask, hitTriggers);
    CastRay(s, from, to, layerMask, hitTriggers, cb);
    const bool found = cb.hasHit() && cb.Hit;
    if (found) {
        hit.Point = FromBt(cb.m_hitPointWorld);
        hit.Normal = Math::Normalized(FromBt(cb.m_hitNormalWorld));
        hit.Distance = cb.Fraction * length;
        hit.Collider = cb.Hit;
        hit.Rigidbody = cb.Hit->GetAttachedRigidbody();
    }
    if (memo) {
        memo->Found = found;
        memo->Hit = hit;
    }
    return found;
}

std::vector<RaycastHit> PhysicsSystem::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                  float maxDistance, unsigned layerMask,
                                                  bool hitTriggers) const {
    std::vector<RaycastHit> hits;
    const Vector3 dir = Math::Normalized(direction);
    if (dir == Vector3(0.0f) || !(maxDistance > 0.0f)) return hits;
    const float length = std::min(maxDistance, c_maxRayLength);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    AllFiltered cb(from, to, layerMask, hitTriggers);
    CastRay(*m_state, from, to, layerMask, hitTriggers, cb);
    for (int i = 0; i < cb.m_hitFractions.size() && i < static_cast<int>(cb.Hits.size()); ++i) {
        RaycastHit hit;
        hit.Point = FromBt(cb.m_hitPointWorld[i]);
        hit.Normal = Math::Normalized(FromBt(cb.m_hitNormalWorld[i]));
        hit.Distance = cb.m_hitFractions[i] * length;
        hit.Collider = cb.Hits[i];
        hit.Rigidbody = cb.Hits[i]->GetAttachedRigidbody();
        hits.push_back(hit);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.Distance != b.Distance ? a.Distance < b.Distance
                                        : a.Collider->GetPhysicsId() < b.Collider->GetPhysicsId();
    });
    return hits;
}

namespace {

struct DeepestContact : btCollisionWorld::ContactResultCallback {
    explicit DeepestContact(const btCollisionObject* first) : First(first) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() < Depth) {
            Depth = cp.getDistance();
            // The normal points from the second wrapped object toward the first; Bullet may hand the
            // pair over in either order.
            Normal = w0->getCollisionObject() == First ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        }
        return 0;
    }
    const btCollisionObject* First;
    btScalar Depth = 0;
    btVector3 Normal{0, 0, 0};
};

}  // namespace

bool PhysicsSystem::ComputePenetration(const Collider& colliderA, const Vector3& positionA,
                                       const Quaternion& rotationA, const Collider& colliderB,
                                       const Vector3& positionB, const Quaternion& rotationB,
                                       Vector3& direction, float& distance) const {
    direction = Vector3(0.0f);
    distance = 0.0f;
    if (!colliderA.GetGameObject() || !colliderB.GetGameObject()) return false;
    std::unique_ptr<btCollisionShape> temporaryA;
    std::unique_ptr<btCollisionShape> temporaryB;
    const Vector3 scaleA = glm::abs(colliderA.GetTransform()->GetLossyScale());
    const Vector3 scaleB = glm::abs(colliderB.GetTransform()->GetLossyScale());
    const btCollisionShape* shapeA = ShapeFor(colliderA, colliderA.m_object, scaleA, temporaryA);
    const btCollisionShape* shapeB = ShapeFor(colliderB, colliderB.m_object, scaleB, temporaryB);
    const Quaternion ra = glm::normalize(rotationA);
    const Quaternion rb = glm::normalize(rotationB);
    btCollisionObject a;
    // Bullet's setter takes a non-const shape; the test only reads it.
    a.setCollisionShape(const_cast<btCollisionShape*>(shapeA));
    a.setWorldTransform(ToBt(positionA + ra * (scaleA * colliderA.GetCenter()), ra));
    btCollisionObject b;
    b.setCollisionShape(const_cast<btCollisionShape*>(shapeB));
    b.setWorldTransform(ToBt(positionB + rb * (scaleB * colliderB.GetCenter()), rb));
    DeepestContact cb(&a);
    m_state->World->contactPairTest(&a, &b, cb);
    if (!(cb.Depth < 0)) return false;
    direction = Math::Normalized(FromBt(cb.Normal));
    distance = -cb.Depth;
    return direction != Vector3(0.0f);
}

namespace {

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    OverlapCollector(const btCollisionObject* probe, unsigned mask, bool triggers)
        : Probe(probe), LayerMask(mask), HitTriggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return MayAccept(ObjectOf(static_cast<btCollisionObject*>(proxy->m_clientObject)), LayerMask,
                         HitTriggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        const bool probeFirst = w0->getCollisionObject() == Probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        btCollisionWorld::LocalShapeInfo info{-1, probeFirst ? index1 : index0};
        Collider* c = ColliderOf(other, &info);
        if (Accepts(c, LayerMask, HitTriggers)) Found.push_back(c);
        return 0;
    }
    const btCollisionObject* Probe;
    unsigned LayerMask;
    bool HitTriggers;
    std::vector<Collider*> Found;
};

}  // namespace

std::vector<Collider*> PhysicsSystem::OverlapSphere(const Vector3& center, float radius, unsigned layerMask,
                                                    bool hitTriggers) const {
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(ToBt(center, Math::Identity));
    OverlapCollector cb(&probe, layerMask, hitTriggers);
    // What Bullet's contact test does, with the static tree and the moving objects for its broad phase.
    PhysicsWorldState& s = *m_state;
    btVector3 low, high;
    sphere.getAabb(probe.getWorldTransform(), low, high);
    const auto test = [&](btCollisionObject* co) {
        if (cb.needsCollision(co->getBroadphaseHandle())) s.World->contactPairTest(&probe, co, cb);
    };
    if (s.StaticTree->m_root) {
        RebuildStaticIfChanged(s);
        struct Near : btDbvt::ICollide {
            explicit Near(const decltype(test)& t) : Test(t) {}
            void Process(const btDbvtNode* leaf) override {
                Test(static_cast<PhysicsObject*>(leaf->data)->Object);
            }
            const decltype(test)& Test;
        } near(test);
        s.StaticTree->collideTV(s.StaticTree->m_root, btDbvtVolume::FromMM(low, high), near);
    }
    for (PhysicsObject* obj : s.Moving) {
        const btBroadphaseProxy* proxy = obj->Object->getBroadphaseHandle();
        if (proxy && TestAabbAgainstAabb2(low, high, proxy->m_aabbMin, proxy->m_aabbMax)) test(obj->Object);
    }
    std::vector<Collider*> found = std::move(cb.Found);
    std::sort(found.begin(), found.end(),
              [](const Collider* a, const Collider* b) { return a->GetPhysicsId() < b->GetPhysicsId(); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// ---------------------------------------------------------------- facade

namespace {

PhysicsSystem* CurrentSystem() {
    World* world = World::Current();
    if (!world) {
        Log::Error("[Physics] No current world");
        return nullptr;
    }
    return &world->GetSystem<PhysicsSystem>();
}

}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, unsigned layerMask,
                      RaycastHit& hit, bool hitTriggers) {
    PhysicsSystem* system = CurrentSystem();
    if (!system) {
        hit = RaycastHit{};
        return false;
    }
    return system->Raycast(origin, direction, maxDistance, layerMask, hit, hitTriggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      unsigned layerMask) {
    return Raycast(origin, direction, maxDistance, layerMask, hit);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, unsigned layerMask) {
    PhysicsSystem* system = CurrentSystem();
    return system ? system->RaycastAll(origin, direction, maxDistance, layerMask) : std::vector<RaycastHit>{};
}

bool Physics::ComputePenetration(const Collider& colliderA, const Vector3& positionA,
                                 const Quaternion& rotationA, const Collider& colliderB,
                                 const Vector3& positionB, const Quaternion& rotationB, Vector3& direction,
                                 float& distance) {
    PhysicsSystem* system = CurrentSystem();
    if (!system) {
        direction = Vector3(0.0f);
        distance = 0.0f;
        return false;
    }
    return system->ComputePenetration(colliderA, positionA, rotationA, colliderB, positionB, rotationB,
                                      direction, distance);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, unsigned layerMask) {
    PhysicsSystem* system = CurrentSystem();
    return system ? system->OverlapSphere(center, radius, layerMask) : std::vector<Collider*>{};
}

Vector3 Physics::GetGravity() {
    PhysicsSystem* system = CurrentSystem();
    return system ? system->GetGravity() : Vector3(0.0f);
}

void Physics::SetGravity(const Vector3& gravity) {
    if (PhysicsSystem* system = CurrentSystem()) system->SetGravity(gravity);
}

}  // namespace engine
