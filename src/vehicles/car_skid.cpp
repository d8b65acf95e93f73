#include "vehicles/car_skid.h"

#include <algorithm>

#include "core/match_context.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_queries.h"
#include "engine/render/render_system.h"
#include "engine/render/skid_marks.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "vehicles/car.h"

namespace {
// The generator belongs to the round (its cars manager); a scene without one (a test arena) may hold a
// bare generator, which is used instead.
engine::SkidMarks* FindGenerator(engine::World* world) {
    if (engine::SkidMarks* marks = MatchContext::Of(world).SkidMarks()) return marks;
    return world ? world->FindObjectOfType<engine::SkidMarks>() : nullptr;
}
}  // namespace

void CarSkid::Awake() {
    Link();
}

void CarSkid::Link() {
    m_linked = true;
    m_car = GetComponent<Car>();
    engine::Transform* root = GetTransform();
    engine::Transform* left = root->Find(c_wheelLeftPath);
    engine::Transform* right = root->Find(c_wheelRightPath);
    m_wheelL.Reset(left ? left->GetGameObject() : nullptr);
    m_wheelR.Reset(right ? right->GetGameObject() : nullptr);
    m_colL.Reset(left ? left->GetGameObject()->GetComponent<engine::Collider>() : nullptr);
    m_colR.Reset(right ? right->GetGameObject()->GetComponent<engine::Collider>() : nullptr);
    m_groundMask = engine::LayerMask::GetMask({"Ground"});
    m_quantity = 0.0f;
}

void CarSkid::SetController(engine::SkidMarks* controller) {
    m_controller.Reset(controller);
}

engine::SkidMarks* CarSkid::GetController() const {
    return m_controller.Get();
}

float CarSkid::GetGroundHeight(const engine::Vector3& position) const {
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(position + engine::Vector3(0.0f, 100.0f, 0.0f), engine::Math::Down, 200.0f,
                                 m_groundMask, hit, false))
        return hit.Point.y;
    return 0.0f;
}

void CarSkid::LayMark(const engine::Ref<engine::GameObject>& wheel,
                      const engine::Ref<engine::Collider>& collider, int& lastIndex) {
    engine::GameObject* node = wheel.Get();
    // An attached wheel keeps its collider off; an enabled collider means it has broken off the car.
    if (!node || (collider && collider->IsEnabled())) return;
    engine::SkidMarks* marks = m_controller.Get();
    if (!marks) return;
    const engine::Vector3 p = node->GetTransform()->GetPosition();
    const float ground = GetGroundHeight(p);
    lastIndex = marks->AddSkidMark(engine::Vector3(p.x, ground, p.z), m_car->GetGroundUp(),
                                   m_quantity * c_markOpacity, lastIndex);
}

void CarSkid::LateUpdate() {
    if (!m_linked) Link();
    if (!m_controller) m_controller.Reset(FindGenerator(GetWorld()));
    if (!m_car) return;
    if (!m_car->OnGround() || !m_car->IsPlaying()) {
        lastSkidLeft = lastSkidRight = -1;
        m_quantity = 0.0f;
        return;
    }
    const float dt = engine::Time::DeltaTime();
    m_quantity += m_car->GetDriftDot() <= c_driftDot ? 2.0f * dt : -dt;
    m_quantity = std::clamp(m_quantity, 0.0f, 1.0f);

    if (m_quantity >= c_markThreshold) {
        // Marks are only seen: with nothing drawn (a headless round) the ground probes under the wheels are
        // saved and no strip is laid.
        if (m_renderWorld != GetWorld()) {  // looked up once, not per frame
            m_renderWorld = GetWorld();
            m_render = m_renderWorld ? m_renderWorld->FindSystem<engine::RenderSystem>() : nullptr;
        }
        if (m_render && !m_render->Drawing()) return;
        // A wheel that has broken off lays nothing and keeps its strip index.
        LayMark(m_wheelL, m_colL, lastSkidLeft);
        LayMark(m_wheelR, m_colR, lastSkidRight);
    } else if (m_quantity == 0.0f) {
        lastSkidLeft = lastSkidRight = -1;
    }
}
