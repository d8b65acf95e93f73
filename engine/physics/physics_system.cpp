#include "engine/physics/physics_system.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/indexed_pair_cache.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/spring_joint.h"
#include "engine/physics/sweep_broadphase.h"
#include "engine/scene/world.h"
#include "engine/storage/resources.h"

namespace engine {
namespace {

constexpr const char* c_settingsFile = "physics.json";
// Bodies slower than these (units/s, rad/s) for two seconds fall asleep until something wakes them.
constexpr float c_sleepLinear = 0.05f;
constexpr float c_sleepAngular = 0.05f;
// How far (metres) broad-phase bounds reach past a moving shape. A car's sensors sweep fast as it turns,
// and 3 re-files them only every few steps (the best of 1.5, 3 and 5 measured over whole matches). Bodies
// get a smaller one: they meet more neighbours, the ground among them, and a wider one gained nothing.
constexpr float c_movedBoundsMargin = 3.0f;
constexpr float c_bodyBoundsMargin = 0.5f;

bool SamePose(const Vector3& pa, const Quaternion& ra, const Vector3& pb, const Quaternion& rb) {
    return pa == pb && ra == rb;
}

// Pose of a part in its body's frame, composed from the local placements between the two. Unlike one read
// back from world placements (whose rounding differs with every move of the body) it is the same bit for
// bit while the hierarchy between them is unchanged, so a moving body is not rebuilt every step.
PartPose RelativePose(const Transform* body, const Transform* part) {
    Vector3 position(0.0f);
    Quaternion rotation = Math::Identity;
    Vector3 scale(1.0f);
    for (const Transform* t = part; t && t != body; t = t->GetParent()) {
        position = t->GetLocalPosition() + t->GetLocalRotation() * (t->GetLocalScale() * position);
        rotation = t->GetLocalRotation() * rotation;
        scale = t->GetLocalScale() * scale;
    }
    const Vector3 bodyScale = body->GetLossyScale();
    PartPose pose;
    pose.Position = bodyScale * position;
    pose.Rotation = glm::normalize(rotation);
    pose.Scale = glm::abs(bodyScale * scale);
    return pose;
}

bool AllTriggers(const std::vector<Collider*>& colliders) {
    return std::all_of(colliders.begin(), colliders.end(), [](const Collider* c) { return c->IsTrigger(); });
}

bool HoldsOnlyTriggers(const PhysicsObject* obj) {
    return !obj->Parts.empty() && AllTriggers(obj->Parts);
}

bool SamePart(const PartPose& a, const PartPose& b) {
    return a.Position == b.Position && a.Rotation == b.Rotation && a.Scale == b.Scale;
}

// Whether a transform from `node` up to `stop` (excluded; null: to the scene root) changed after the edit
// count `since`. A walk up comparing counts, with no maths.
bool EditedSince(const Transform* node, const Transform* stop, uint64_t since) {
    for (; node && node != stop; node = node->GetParent()) {
        if (node->LastEdit() > since) return true;
    }
    return false;
}

void MarkSynced(const World& world, PhysicsObject* obj) {
    obj->SyncedAt = world.TransformEdits();
    obj->LayersSeenAt = world.LayerChanges();
}

}  // namespace

// ---------------------------------------------------------------- Bullet state

namespace {

// Every object that moves is re-filed in the broad phase when its bounds change, each time with a search
// of both trees for new pairs: with a full field the costliest part of a step. The bounds handed over are
// fattened instead, and only renewed once the shape leaves them. Pairs found early have no contact points
// until the shapes really touch, so no contact or trigger event comes sooner.
void RefreshFattenedBounds(btCollisionWorld& world, btCollisionObject* object, float margin) {
    btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    if (!proxy) return;
    btVector3 low, high;
    object->getCollisionShape()->getAabb(object->getWorldTransform(), low, high);
    // A moving body also covers where it was at the start of the step, as Bullet's own bounds do.
    if (object->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
        !object->isStaticOrKinematicObject()) {
        btVector3 lastLow, lastHigh;
        object->getCollisionShape()->getAabb(object->getInterpolationWorldTransform(), lastLow, lastHigh);
        low.setMin(lastLow);
        high.setMax(lastHigh);
    }
    // Bullet widens every object's bounds by the contact breaking distance; so do these.
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    low -= threshold;
    high += threshold;
    if (!((high - low).length2() < btScalar(1e12))) {
        world.updateSingleAabb(object);  // Bullet's own handling of a body flung out of all proportion
        return;
    }
    btVector3 fatLow = proxy->m_aabbMin;
    btVector3 fatHigh = proxy->m_aabbMax;
    const bool inside = fatLow.x() <= low.x() && fatLow.y() <= low.y() && fatLow.z() <= low.z() &&
                        high.x() <= fatHigh.x() && high.y() <= fatHigh.y() && high.z() <= fatHigh.z();
    if (!inside) {
        fatLow = low - btVector3(margin, margin, margin);
        fatHigh = high + btVector3(margin, margin, margin);
    }
    // Unchanged bounds are handed over too: a proxy's bounds are only its own once handed over (a new
    // one holds those of its handle's last owner), and the broad phase itself passes over bounds its
    // edges already stand at.
    world.getBroadphase()->setAabb(proxy, fatLow, fatHigh, world.getDispatcher());
}

// A body that only carries triggers (a sensor rig) moves like a trigger and gets a trigger's margin.
float BodyBoundsMargin(const btCollisionObject* body) {
    return body->hasContactResponse() ? c_bodyBoundsMargin : c_movedBoundsMargin;
}

// Bullet refreshes the bounds of every active object before each step. Colliders without a body (static
// ones, and triggers, which stay active so that they meet sleeping bodies) are kept up to date by the sync
// pass instead, with the fattened bounds a moving trigger needs; only bodies are left to Bullet.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* object = m_collisionObjects[i];
            if (object->getInternalType() == btCollisionObject::CO_RIGID_BODY && object->isActive())
                RefreshFattenedBounds(*this, object, BodyBoundsMargin(object));
        }
    }
};

struct LayerAndBodyFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const auto* o0 = static_cast<const PhysicsObject*>(
            static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        const auto* o1 = static_cast<const PhysicsObject*>(
            static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        return !(o0 && o1 && o0->Body && o0->Body == o1->Body);
    }
};

}  // namespace

PhysicsObject::~PhysicsObject() {
    delete Object;
    delete Shape;
    for (btCollisionShape* child : ChildShapes)
        delete child;
}

namespace {
// Half the side (units) of the cube sweep and prune covers (positions beyond it are clamped to its faces,
// which only costs pair culling precision out there), and the most Bullet objects one world may hold.
constexpr float c_worldHalfExtent = 20000.0f;
constexpr unsigned c_maxBroadphaseHandles = 1u << 16;
}  // namespace

PhysicsWorldState::PhysicsWorldState()
    : Configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      Dispatcher(std::make_unique<btCollisionDispatcher>(Configuration.get())),
      // Sweep and prune, not Bullet's dynamic AABB tree: the tree rebalances itself by comparing its
      // nodes' memory addresses, so the order it finds new pairs in (and with it the solver's order and
      // the last bits of every result) depended on the allocation history of the process. Sweep and
      // prune orders by position and by its own handle numbers, which start again whenever the world is
      // emptied (see RestartBroadphase). Its pairs live in the indexed pair cache.
      PairCache(std::make_unique<IndexedPairCache>()),
      Broadphase(std::make_unique<SweepBroadphase>(
          btVector3(-c_worldHalfExtent, -c_worldHalfExtent, -c_worldHalfExtent),
          btVector3(c_worldHalfExtent, c_worldHalfExtent, c_worldHalfExtent), c_maxBroadphaseHandles,
          PairCache.get())),
      Solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      World(std::make_unique<DynamicsWorld>(Dispatcher.get(), Broadphase.get(), Solver.get(),
                                            Configuration.get())) {
    auto sphereBox = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
    auto boxSphere = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
    boxSphere->m_swapped = true;
    Dispatcher->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, sphereBox.get());
    Dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, boxSphere.get());
    SphereBox = std::move(sphereBox);
    BoxSphere = std::move(boxSphere);
    StaticTree = std::make_unique<btDbvt>();
    StaticRayStack = std::make_unique<btAlignedObjectArray<const btDbvtNode*>>();
    // Static colliders update their bounds themselves when their transform moves.
    World->setForceUpdateAllAabbs(false);
    PairFilter = std::make_unique<LayerAndBodyFilter>();
    World->getPairCache()->setOverlapFilterCallback(PairFilter.get());
}

PhysicsWorldState::~PhysicsWorldState() {
    for (auto& object : Objects) {
        if (object->InWorld) World->removeCollisionObject(object->Object);
    }
    Objects.clear();
    StaticTree.reset();
    World.reset();
    PairFilter.reset();
    Solver.reset();
    Broadphase.reset();
    PairCache.reset();
    Dispatcher.reset();
    BoxSphere.reset();
    SphereBox.reset();
    Configuration.reset();
}

// ---------------------------------------------------------------- helpers (file-local through Impl)

struct PhysicsSystemOps {
    static void Detach(PhysicsWorldState& s, PhysicsObject* obj) {
        if (obj->StaticLeaf) {
            s.StaticTree->remove(obj->StaticLeaf);
            s.StaticTreeChanged = true;
            ++s.StaticEdits;
            obj->StaticLeaf = nullptr;
        }
        if (obj->InWorld) {
            s.World->removeCollisionObject(obj->Object);
            obj->InWorld = false;
            if (obj->MovingSlot != PhysicsObject::c_notMoving) {
                PhysicsObject* last = s.Moving.back();
                s.Moving[obj->MovingSlot] = last;
                last->MovingSlot = obj->MovingSlot;
                s.Moving.pop_back();
                obj->MovingSlot = PhysicsObject::c_notMoving;
            }
            if (obj->Kind != PhysicsObjectKind::Static) s.DynamicLayersStale = true;
            // An empty world forgets its history: the broadphase's proxy numbers (which decide which body
            // of a new pair is the first, hence the solver's order) and its trees' rebalancing paths
            // start again, so that what is simulated next depends only on what is added from here (a
            // replayed round in a fresh world steps exactly as the round did in a long-running one).
            if (s.World->getNumCollisionObjects() == 0) s.Broadphase->resetPool(s.Dispatcher.get());
        }
        if (s.StaticTree->empty()) s.StaticTree->clear();
    }

    static void Attach(PhysicsWorldState& s, const CollisionMatrix& matrix, PhysicsObject* obj) {
        if (obj->InWorld) return;
        const bool hasShape = obj->Kind != PhysicsObjectKind::Body || !obj->Parts.empty();
        const int group = hasShape ? static_cast<int>(1u << obj->Layer) : 0;
        const int mask = hasShape ? static_cast<int>(matrix.MaskOf(obj->Layer)) : 0;
        if (obj->Kind == PhysicsObjectKind::Body) {
            auto* body = static_cast<btRigidBody*>(obj->Object);
            s.World->addRigidBody(body, group, mask);
            if (obj->Body->IsKinematic()) {
                body->forceActivationState(DISABLE_DEACTIVATION);
            } else {
                body->forceActivationState(ACTIVE_TAG);
                body->activate(true);
            }
        } else {
            s.World->addCollisionObject(obj->Object, group, mask);
            if (obj->Kind == PhysicsObjectKind::Trigger)
                obj->Object->forceActivationState(DISABLE_DEACTIVATION);
            else
                obj->Object->forceActivationState(ISLAND_SLEEPING);
            s.World->updateSingleAabb(obj->Object);
            if (obj->Kind == PhysicsObjectKind::Static) {
                obj->StaticLeaf = s.StaticTree->insert(ProxyBounds(obj), obj);
                s.StaticTreeChanged = true;
                ++s.StaticEdits;
            }
        }
        if (obj->Kind != PhysicsObjectKind::Static) {
            s.DynamicLayersStale = true;
            obj->MovingSlot = s.Moving.size();
            s.Moving.push_back(obj);
        }
        obj->InWorld = true;
    }

    static btDbvtVolume ProxyBounds(const PhysicsObject* obj) {
        const btBroadphaseProxy* proxy = obj->Object->getBroadphaseHandle();
        return btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
    }
    static btTransform ComFrame(const PhysicsObject* obj) { return ToBt(obj->ComPosition, obj->ComRotation); }
    static void BuildSingle(PhysicsWorldState& s, const CollisionMatrix& matrix, PhysicsObject* obj);
    static void BuildBody(PhysicsWorldState& s, const CollisionMatrix& matrix, PhysicsObject* obj);
    static void SyncBody(PhysicsWorldState& s, const CollisionMatrix& matrix, PhysicsObject* obj);
    static void SyncSingle(PhysicsWorldState& s, const CollisionMatrix& matrix, PhysicsObject* obj);
};

unsigned DynamicLayerMask(PhysicsWorldState& s) {
    if (s.DynamicLayersStale || s.LayerChangesSeen != s.Scene->LayerChanges()) {
        unsigned layers = 0;
        const auto add = [&layers](const Component* c) {
            const int layer = c->GetGameObject()->GetLayer();
            if (layer >= 0 && layer < 32) layers |= 1u << layer;
        };
        for (const PhysicsObject* obj : s.Moving) {
            if (obj->Single) add(obj->Single);
            if (obj->Kind == PhysicsObjectKind::Body) {
                add(obj->Body);
                for (const Collider* part : obj->Parts)
                    add(part);
            }
        }
        s.DynamicLayers = layers;
        s.DynamicLayersStale = false;
        s.LayerChangesSeen = s.Scene->LayerChanges();
    }
    return s.DynamicLayers;
}

// ---------------------------------------------------------------- system

PhysicsSystem::PhysicsSystem(World& world)
    : WorldSystem(world), m_state(std::make_unique<PhysicsWorldState>()) {
    m_state->Scene = &world;
    m_state->World->setGravity(ToBt(m_gravity));
    LoadContentSettings();
}

PhysicsSystem::~PhysicsSystem() {
    // Normally every component has left by now (the scene goes before the systems); make sure none keeps
    // a pointer into this system.
    for (auto& obj : m_state->Objects) {
        if (obj->Body) {
            obj->Body->m_object = nullptr;
            obj->Body->m_system = nullptr;
        }
        for (Collider* c : obj->Parts) {
            c->m_object = nullptr;
            c->m_system = nullptr;
        }
        if (obj->Single) {
            obj->Single->m_object = nullptr;
            obj->Single->m_system = nullptr;
        }
    }
    for (SpringJoint* joint : m_state->Joints)
        joint->m_system = nullptr;
    m_state->Joints.clear();
}

void PhysicsSystem::LoadContentSettings() {
    std::optional<nlohmann::json> document = m_world.GetResources().LoadData(c_settingsFile);
    if (!document) {
        // Without it no layer has its name and nothing collides as authored.
        if (!m_world.GetResources().ContentDir().empty())
            m_world.GetResources().ReportContentError(std::string(c_settingsFile) +
                                                      ": missing or not valid JSON");
        return;
    }
    LoadSettings(*document, c_settingsFile);
}

bool PhysicsSystem::LoadSettings(const nlohmann::json& document, const std::string& fileName) {
    PhysicsSettings settings;
    CollisionMatrix matrix = m_matrix;
    if (!LoadPhysicsSettings(document, fileName, m_world.GetLayers(), matrix, settings)) return false;
    m_matrix = matrix;
    if (settings.Gravity) SetGravity(*settings.Gravity);
    for (auto& obj : m_state->Objects) {
        PhysicsSystemOps::Detach(*m_state, obj.get());
        PhysicsSystemOps::Attach(*m_state, m_matrix, obj.get());
    }
    return true;
}

void PhysicsSystem::SetGravity(const Vector3& gravity) {
    m_gravity = gravity;
    m_state->World->setGravity(ToBt(gravity));
    for (auto& obj : m_state->Objects) {
        if (obj->Kind == PhysicsObjectKind::Body) obj->Body->ApplySettings();
    }
}

void PhysicsSystem::SetLayerCollision(int layerA, int layerB, bool collide) {
    m_matrix.SetCollision(layerA, layerB, collide);
    for (auto& obj : m_state->Objects) {
        PhysicsSystemOps::Detach(*m_state, obj.get());
        PhysicsSystemOps::Attach(*m_state, m_matrix, obj.get());
    }
}

int PhysicsSystem::ObjectCount() const {
    return static_cast<int>(m_state->Objects.size());
}

// ---------------------------------------------------------------- registration

namespace {

// Nearest body on the collider's object or above it; null when that body has not entered the world yet
// (it adopts the collider when it does).
Rigidbody* FindBodyFor(const Collider* collider) {
    Rigidbody* body = collider->GetGameObject()->GetComponentInParent<Rigidbody>();
    return body && body->GetWorld() && body->IsActiveAndEnabled() ? body : nullptr;
}

// Bullet answers contacts per object, not per compound child, so a body takes trigger colliders into its
// compound only while it is kinematic and all its colliders are triggers: a sensor rig riding on a moving
// object is then one broad-phase object instead of one per trigger. Otherwise each trigger is an object
// of its own that belongs to the body.
bool TakesTriggerParts(const PhysicsObject* body) {
    return body->Body->IsKinematic() && AllTriggers(body->Parts);
}

PhysicsObject* InsertObject(PhysicsWorldState& s, std::unique_ptr<PhysicsObject> obj) {
    obj->Id = s.NextObjectId++;
    PhysicsObject* raw = obj.get();
    s.Objects.push_back(std::move(obj));  // ids grow, so the list stays sorted
    return raw;
}

void EraseObject(PhysicsWorldState& s, PhysicsObject* obj) {
    PhysicsSystemOps::Detach(s, obj);
    auto it = std::find_if(s.Objects.begin(), s.Objects.end(), [&](const auto& o) { return o.get() == obj; });
    if (it != s.Objects.end()) s.Objects.erase(it);
}

}  // namespace

// Builds (or rebuilds) the Bullet object of a collider without a body, or of a trigger.
void PhysicsSystemOps::BuildSingle(PhysicsWorldState& s, const CollisionMatrix& matrix, PhysicsObject* obj) {
    PhysicsSystemOps::Detach(s, obj);
    Collider* c = obj->Single;
    const Transform* t = c->GetTransform();
    obj->SyncedScale = glm::abs(t->GetLossyScale());
    obj->SyncedPosition = t->GetPosition();
    obj->SyncedRotation = t->GetRotation();
    obj->Layer = c->GetGameObject()->GetLayer();
    btCollisionShape* shape = c->CreateShape(obj->SyncedScale);
    if (!obj->Object) obj->Object = new btCollisionObject();
    obj->Object->setCollisionShape(shape);
    delete obj->Shape;
    obj->Shape = shape;
    obj->Object->setUserPointer(obj);
    obj->Object->setFriction(c->GetFriction());
    obj->Object->setRestitution(c->GetBounciness());
    if (obj->Kind == PhysicsObjectKind::Trigger)
        obj->Object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                       btCollisionObject::CF_NO_CONTACT_RESPONSE);
    else
        obj->Object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    const Vector3 center = obj->SyncedPosition + obj->SyncedRotation * (obj->SyncedScale * c->GetCenter());
    obj->Object->setWorldTransform(ToBt(center, obj->SyncedRotation));
    PhysicsSystemOps::Attach(s, matrix, obj);
    MarkSynced(*s.Scene, obj);
}

// Builds (or rebuilds) a body's compound from its parts and hands it the body's settings. Velocities of
// an existing body are kept.
void PhysicsSystemOps::BuildBody(PhysicsWorldState& s, const CollisionMatrix& matrix, PhysicsObject* obj) {
    PhysicsSystemOps::Detach(s, obj);
    Rigidbody* rb = obj->Body;
    const Transform* t = rb->GetTransform();
    const Vector3 pos = t->GetPosition();
    const Quaternion rot = t->GetRotation();
    obj->SyncedPosition = pos;
    obj->SyncedRotation = rot;
    obj->Layer = rb->GetGameObject()->GetLayer();

    std::sort(obj->Parts.begin(), obj->Parts.end(),
              [](const Collider* a, const Collider* b) { return a->GetPhysicsId() < b->GetPhysicsId(); });
    btCollisionShape* oldShape = obj->Shape;
    std::vector<btCollisionShape*> oldChildren = std::move(obj->ChildShapes);
    obj->ChildShapes.clear();
    obj->PartPoses.clear();

    const float mass = rb->GetMass();
    btTransform principal;
    principal.setIdentity();
    btVector3 inertia(mass, mass, mass);
    if (obj->Parts.empty()) {
        obj->Shape = new btEmptyShape();
    } else if (obj->Parts.size() == 1) {
        // One collider: its shape is used as it is, without a compound around it, and the body's mass
        // frame sits at the shape's centre (where a compound of one would put it).
        Collider* part = obj->Parts.front();
        const PartPose pose = RelativePose(t, part->GetTransform());
        obj->Shape = part->CreateShape(pose.Scale);
        obj->Shape->calculateLocalInertia(mass, inertia);
        principal = ToBt(pose.Position + pose.Rotation * (pose.Scale * part->GetCenter()), pose.Rotation);
        obj->PartPoses.push_back(pose);
    } else {
        auto* compound = new btCompoundShape(true, static_cast<int>(obj->Parts.size()));
        std::vector<btScalar> masses;
        float volume = 0.0f;
        for (Collider* part : obj->Parts) {
            PartPose pose = RelativePose(t, part->GetTransform());
            btCollisionShape* child = part->CreateShape(pose.Scale);
            const Vector3 center = pose.Position + pose.Rotation * (pose.Scale * part->GetCenter());
            compound->addChildShape(ToBt(center, pose.Rotation), child);
            obj->ChildShapes.push_back(child);
            obj->PartPoses.push_back(pose);
            masses.push_back(std::max(part->Volume(pose.Scale), 1e-9f));
            volume += masses.back();
        }
        for (btScalar& m : masses)
            m = m / volume * mass;
        compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        const btTransform toPrincipal = principal.inverse();
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            compound->updateChildTransform(i, toPrincipal * compound->getChildTransform(i), false);
        compound->recalculateLocalAabb();
        obj->Shape = compound;
    }
    obj->PartsCheckedAt = s.Scene->TransformEdits();
    obj->PartsScale = t->GetLossyScale();
    obj->ComPosition = FromBt(principal.getOrigin());
    obj->ComRotation = FromBt(principal.getRotation());
    obj->Inertia = FromBt(inertia);

    btRigidBody* body = static_cast<btRigidBody*>(obj->Object);
    if (!body) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, obj->Shape, inertia);
        body = new btRigidBody(info);
        body->setLinearVelocity(ToBt(rb->m_velocity));
        body->setAngularVelocity(ToBt(rb->m_angularVelocity));
        obj->Object = body;
    } else {
        body->setCollisionShape(obj->Shape);
    }
    delete oldShape;
    for (btCollisionShape* child : oldChildren)
        delete child;
    body->setUserPointer(obj);
    body->setDamping(0.0f, 0.0f);  // drag is applied by the engine (see Rigidbody::SetDrag)
    body->setSleepingThresholds(c_sleepLinear, c_sleepAngular);
    if (!obj->Parts.empty()) {
        body->setFriction(obj->Parts.front()->GetFriction());
        body->setRestitution(obj->Parts.front()->GetBounciness());
    }
    const btTransform pose = ToBt(pos, rot) * principal;
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    rb->ApplySettings();
    if (HoldsOnlyTriggers(obj))
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    else
        body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    PhysicsSystemOps::Attach(s, matrix, obj);
    MarkSynced(*s.Scene, obj);
}

void PhysicsSystem::AddCollider(Collider* collider) {
    if (collider->m_system || !collider->GetWorld()) return;
    if (collider->m_physicsId == 0) collider->m_physicsId = m_state->NextColliderId++;
    collider->m_system = this;
    Rigidbody* rb = FindBodyFor(collider);
    if (rb && !rb->m_object) rb = nullptr;
    collider->m_body = rb;
    const bool joins =
        rb && (collider->IsTrigger() ? TakesTriggerParts(rb->m_object) : collider->CanBeDynamic());
    if (joins) {
        rb->m_object->Parts.push_back(collider);
        collider->m_object = rb->m_object;
        RegroupTriggers(rb->m_object);
        PhysicsSystemOps::BuildBody(*m_state, m_matrix, rb->m_object);
        return;
    }
    if (rb && !collider->IsTrigger()) {
        Log::Warning("[Physics] A triangle mesh cannot move with a body; '" +
                     collider->GetGameObject()->GetName() + "' stays a static collider");
    }
    auto obj = std::make_unique<PhysicsObject>();
    obj->Kind = collider->IsTrigger() ? PhysicsObjectKind::Trigger : PhysicsObjectKind::Static;
    obj->Single = collider;
    obj->Body = rb;
    PhysicsObject* raw = InsertObject(*m_state, std::move(obj));
    collider->m_object = raw;
    PhysicsSystemOps::BuildSingle(*m_state, m_matrix, raw);
}

void PhysicsSystem::RemoveCollider(Collider* collider) {
    if (collider->m_system != this) return;
    PhysicsObject* obj = collider->m_object;
    collider->m_system = nullptr;
    collider->m_object = nullptr;
    collider->m_body = nullptr;
    if (!obj) return;
    if (obj->Kind == PhysicsObjectKind::Body) {
        obj->Parts.erase(std::remove(obj->Parts.begin(), obj->Parts.end(), collider), obj->Parts.end());
        RegroupTriggers(obj);
        PhysicsSystemOps::BuildBody(*m_state, m_matrix, obj);
    } else {
        EraseObject(*m_state, obj);
    }
}

void PhysicsSystem::ColliderChanged(Collider* collider) {
    if (collider->m_system != this) return;
    RemoveCollider(collider);
    AddCollider(collider);
}

void PhysicsSystem::AddBody(Rigidbody* rb) {
    if (rb->m_object || !rb->GetWorld()) return;
    rb->m_system = this;
    auto obj = std::make_unique<PhysicsObject>();
    obj->Kind = PhysicsObjectKind::Body;
    obj->Body = rb;
    PhysicsObject* raw = InsertObject(*m_state, std::move(obj));
    rb->m_object = raw;
    // Adopt the colliders below that now have this body as their nearest one.
    for (Collider* c : rb->GetGameObject()->GetComponentsInChildren<Collider>()) {
        if (c->m_system != this || FindBodyFor(c) != rb) continue;
        PhysicsObject* current = c->m_object;
        if (current == raw) continue;
        if (current && current->Kind == PhysicsObjectKind::Body) {
            current->Parts.erase(std::remove(current->Parts.begin(), current->Parts.end(), c),
                                 current->Parts.end());
            PhysicsSystemOps::BuildBody(*m_state, m_matrix, current);
        } else if (current) {
            EraseObject(*m_state, current);
        }
        c->m_object = nullptr;
        c->m_system = nullptr;
        c->m_body = rb;
        if (!c->IsTrigger() && c->CanBeDynamic()) {
            c->m_system = this;
            c->m_object = raw;
            raw->Parts.push_back(c);
        } else {
            AddCollider(c);
        }
    }
    RegroupTriggers(raw);  // the triggers adopted above may belong inside or outside the compound
    PhysicsSystemOps::BuildBody(*m_state, m_matrix, raw);
}

void PhysicsSystem::RemoveBody(Rigidbody* rb) {
    PhysicsObject* obj = rb->m_object;
    if (!obj) return;
    auto* body = static_cast<btRigidBody*>(obj->Object);
    rb->m_velocity = FromBt(body->getLinearVelocity());
    rb->m_angularVelocity = FromBt(body->getAngularVelocity());
    std::vector<Collider*> released = obj->Parts;
    for (auto& other : m_state->Objects) {
        if (other.get() != obj && other->Body == rb && other->Single) released.push_back(other->Single);
    }
    for (Collider* c : released)
        RemoveCollider(c);
    rb->m_object = nullptr;
    rb->m_system = nullptr;
    EraseObject(*m_state, obj);
    // The released colliders that are still enabled stay in the world on their own (or join a body above).
    for (Collider* c : released) {
        if (c->IsActiveAndEnabled()) AddCollider(c);
    }
}

void PhysicsSystem::BodyKinematicChanged(Rigidbody* rb) {
    PhysicsObject* obj = rb->m_object;
    if (!obj) return;
    if (RegroupTriggers(obj)) {
        PhysicsSystemOps::BuildBody(*m_state, m_matrix, obj);
        return;
    }
    // Out and back in with the same layers: the world's set of moving layers stays what it was (renewing
    // it walks every moving object, and a full field switches bodies many times a step).
    // The broad phase holds the body's place while it is out (see SweepBroadphase).
    const bool wasIn = obj->InWorld;
    const bool layersStale = m_state->DynamicLayersStale;
    if (wasIn) m_state->Broadphase->HoldNextRemoval();
    PhysicsSystemOps::Detach(*m_state, obj);
    rb->ApplySettings();
    PhysicsSystemOps::Attach(*m_state, m_matrix, obj);
    m_state->Broadphase->EndHold();
    if (wasIn) m_state->DynamicLayersStale = layersStale;
}

bool PhysicsSystem::RegroupTriggers(PhysicsObject* body) {
    if (TakesTriggerParts(body)) {
        // The body's trigger objects join its compound.
        std::vector<PhysicsObject*> joining;
        for (const auto& other : m_state->Objects) {
            if (other->Kind == PhysicsObjectKind::Trigger && other->Body == body->Body)
                joining.push_back(other.get());
        }
        for (PhysicsObject* other : joining) {
            Collider* c = other->Single;
            EraseObject(*m_state, other);
            c->m_object = body;
            body->Parts.push_back(c);
        }
        return !joining.empty();
    }
    std::vector<Collider*> leaving;
    for (Collider* c : body->Parts) {
        if (c->IsTrigger()) leaving.push_back(c);
    }
    if (leaving.empty()) return false;
    body->Parts.erase(std::remove_if(body->Parts.begin(), body->Parts.end(),
                                     [](const Collider* c) { return c->IsTrigger(); }),
                      body->Parts.end());
    for (Collider* c : leaving) {
        c->m_object = nullptr;
        c->m_system = nullptr;
        AddCollider(c);  // now a trigger object of its own
    }
    return true;
}

void PhysicsSystem::BodyChanged(Rigidbody* rb) {
    if (rb->m_object) PhysicsSystemOps::BuildBody(*m_state, m_matrix, rb->m_object);
}

void PhysicsSystem::AddJoint(SpringJoint* joint) {
    if (std::find(m_state->Joints.begin(), m_state->Joints.end(), joint) == m_state->Joints.end())
        m_state->Joints.push_back(joint);
}

void PhysicsSystem::RemoveJoint(SpringJoint* joint) {
    m_state->Joints.erase(std::remove(m_state->Joints.begin(), m_state->Joints.end(), joint),
                          m_state->Joints.end());
}

// ---------------------------------------------------------------- step

void PhysicsSystemOps::SyncBody(PhysicsWorldState& s, const CollisionMatrix& matrix, PhysicsObject* obj) {
    Rigidbody* rb = obj->Body;
    const Transform* t = rb->GetTransform();
    if (obj->LayersSeenAt == s.Scene->LayerChanges() && !EditedSince(t, nullptr, obj->SyncedAt) &&
        std::none_of(obj->Parts.begin(), obj->Parts.end(), [&](const Collider* part) {
            return EditedSince(part->GetTransform(), t, obj->SyncedAt);
        })) {
        obj->PartsCheckedAt = s.Scene->TransformEdits();  // as the full check below would find them
        return;
    }
    const Vector3 pos = t->GetPosition();
    const Quaternion rot = t->GetRotation();
    const Vector3 scale = t->GetLossyScale();
    const bool sameScale = scale == obj->PartsScale;
    bool rebuild = rb->GetGameObject()->GetLayer() != obj->Layer;
    for (size_t i = 0; i < obj->Parts.size(); ++i) {
        Collider* part = obj->Parts[i];
        const Transform* node = part->GetTransform();
        bool edited = false;
        for (; node && node != t; node = node->GetParent())
            edited = edited || node->LastEdit() > obj->PartsCheckedAt;
        if (!node) {
            s.Reattach.push_back(part);  // moved out from under the body: handled after this pass
            continue;
        }
        // Nothing between the part and the body edited since the last check, and the same body scale:
        // the same pose.
        if (rebuild || (!edited && sameScale)) continue;
        rebuild = !SamePart(RelativePose(t, part->GetTransform()), obj->PartPoses[i]);
    }
    if (rebuild) {
        BuildBody(s, matrix, obj);
        return;
    }
    obj->PartsCheckedAt = s.Scene->TransformEdits();
    obj->PartsScale = scale;
    MarkSynced(*s.Scene, obj);
    if (SamePose(pos, rot, obj->SyncedPosition, obj->SyncedRotation)) return;
    auto* body = static_cast<btRigidBody*>(obj->Object);
    const btTransform pose = ToBt(pos, rot) * PhysicsSystemOps::ComFrame(obj);
    // Code moved the transform: a teleport, with no implied velocity (MovePosition is the way to sweep a
    // kinematic body through what lies in its way).
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    if (!rb->IsKinematic()) body->activate(true);
    RefreshFattenedBounds(*s.World, body, BodyBoundsMargin(body));
    obj->SyncedPosition = pos;
    obj->SyncedRotation = rot;
}

void PhysicsSystemOps::SyncSingle(PhysicsWorldState& s, const CollisionMatrix& matrix, PhysicsObject* obj) {
    const Collider* c = obj->Single;
    const Transform* t = c->GetTransform();
    if (obj->LayersSeenAt == s.Scene->LayerChanges() && !EditedSince(t, nullptr, obj->SyncedAt)) return;
    if (c->GetGameObject()->GetLayer() != obj->Layer || glm::abs(t->GetLossyScale()) != obj->SyncedScale) {
        BuildSingle(s, matrix, obj);
        return;
    }
    MarkSynced(*s.Scene, obj);
    const Vector3 pos = t->GetPosition();
    const Quaternion rot = t->GetRotation();
    if (SamePose(pos, rot, obj->SyncedPosition, obj->SyncedRotation)) return;
    const Vector3 center = pos + rot * (obj->SyncedScale * c->GetCenter());
    obj->Object->setWorldTransform(ToBt(center, rot));
    RefreshFattenedBounds(*s.World, obj->Object, c_movedBoundsMargin);
    if (obj->StaticLeaf) {
        btDbvtVolume bounds = ProxyBounds(obj);
        s.StaticTree->update(obj->StaticLeaf, bounds);
        ++s.StaticEdits;
    }
    obj->SyncedPosition = pos;
    obj->SyncedRotation = rot;
}

void PhysicsSystem::RestartBroadphase() {
    PhysicsWorldState& s = *m_state;
    std::vector<PhysicsObject*> inWorld;
    for (auto& obj : s.Objects) {
        if (obj->InWorld) inWorld.push_back(obj.get());
    }
    for (PhysicsObject* obj : inWorld)
        PhysicsSystemOps::Detach(s, obj);
    s.Broadphase->resetPool(s.Dispatcher.get());
    s.StaticTree->clear();
    for (PhysicsObject* obj : inWorld)
        PhysicsSystemOps::Attach(s, m_matrix, obj);
}

void PhysicsSystem::OnFixedStep(float dt) {
    PhysicsWorldState& s = *m_state;
    // Rebuilding may not add or remove objects, so plain index loops are safe here.
    // Each object is a chain of separate heap objects (the physics object, its component, the
    // component's object with its transform), and with a full field hardly any of them is still in the
    // cache from the last step: the pass asks for the links of the objects ahead in stages, each stage
    // reading what the one before asked for.
    const size_t count = s.Objects.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + 6 < count) __builtin_prefetch(s.Objects[i + 6].get());
        if (i + 4 < count) {
            const PhysicsObject* ahead = s.Objects[i + 4].get();
            __builtin_prefetch(ahead->Kind == PhysicsObjectKind::Body
                                   ? static_cast<const void*>(ahead->Body)
                                   : static_cast<const void*>(ahead->Single));
        }
        if (i + 2 < count) {
            const PhysicsObject* near = s.Objects[i + 2].get();
            const Component* c = near->Kind == PhysicsObjectKind::Body
                                     ? static_cast<const Component*>(near->Body)
                                     : static_cast<const Component*>(near->Single);
            if (c && c->GetGameObject()) {
                const char* node = reinterpret_cast<const char*>(c->GetTransform());
                __builtin_prefetch(node);
                __builtin_prefetch(node + 64);  // the edit count and cached pose lie past the first line
            }
        }
        PhysicsObject* obj = s.Objects[i].get();
        if (obj->Kind == PhysicsObjectKind::Body)
            PhysicsSystemOps::SyncBody(s, m_matrix, obj);
        else
            PhysicsSystemOps::SyncSingle(s, m_matrix, obj);
    }
    // Colliders re-parented away from their body find their new place (which may add or remove objects).
    for (size_t i = 0; i < s.Reattach.size(); ++i)
        ColliderChanged(s.Reattach[i]);
    s.Reattach.clear();
    // After the poses are pushed: objects go back in where they are now, not where Bullet last saw them
    // (an object that was away, such as the player's car in the garage, would otherwise enter the sweep
    // at its old place and meet its pairs in another order than in a fresh world).
    if (m_restartPending) {
        m_restartPending = false;
        RestartBroadphase();
    }
    for (size_t i = 0; i < s.Joints.size(); ++i)
        s.Joints[i]->ApplyForces(dt);
    for (auto& obj : s.Objects) {
        if (obj->Kind == PhysicsObjectKind::Body) obj->Body->PrepareStep(dt);
    }

    s.World->stepSimulation(dt, 0);

    for (auto& obj : s.Objects) {
        if (obj->Kind == PhysicsObjectKind::Body) obj->Body->FinishStep();
    }

    GatherTouchingPairs(s, s.Touching);
    s.Contacts.Dispatch(s.Touching);
}

}  // namespace engine
