/*
 * Drags a ball behind a car on a spring, draws the chain and turns contacts with other cars into
 * hits. Init must run first: it finds the parts, places the ball and connects the spring. Update
 * then redraws the chain until DisconnectAndDestroy clears the joint reference, after which the
 * ball is free and Shrink removes it. The owner is held by a reference that can become null, so it
 * is checked before use.
 */
#include "bonuses/wrecking_ball.h"

#include <algorithm>

#include "core/match_context.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/spring_joint.h"
#include "engine/render/strip_renderers.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "engine/tween/tween.h"
#include "fx/haptic_manager.h"
#include "vehicles/car.h"
#include "vehicles/car_sound_engine.h"

// Only the damage is copied; the car, body, joint and line are set by Init on each copy.
WreckingBall::WreckingBall(const WreckingBall& other) : ComponentOf(other), m_damage(other.m_damage) {}

void WreckingBall::Init(Car* car) {
    if (!car) return;
    m_car.Reset(car);
    GetTransform()->SetParent(car->GetTransform(), true);

    m_rb = GetComponent<engine::Rigidbody>();
    m_joint.Reset(GetComponent<engine::SpringJoint>());
    m_line.Reset(GetComponent<engine::LineRenderer>());
    // The chain's points are world positions, so the line must not read them relative to the ball.
    if (m_line) m_line->UseWorldSpace = true;

    m_attach = car->GetTransform()->Find(c_attachPath);
    if (!m_attach) return;

    const engine::Vector3 behind = m_attach->GetPosition() - m_attach->Forward() * c_startDistance;
    const float ground = MatchContext::Of(GetWorld()).GroundHeight(behind);
    // Half the ball's height is added so that it rests on the ground. With the anchor at (0, 1,
    // 10) facing +z, ground at 0 and a scale of 2, the start is (0, 1, 5).
    const engine::Vector3 start(behind.x, ground + GetTransform()->GetLocalScale().y * 0.5f, behind.z);
    if (m_rb)
        m_rb->SetPosition(start);
    else
        GetTransform()->SetPosition(start);

    if (m_joint) {
        // The connected anchor is the template's (no automatic configuration); the ball's own anchor is
        // its centre.
        m_joint->SetConnectedBody(m_attach->GetGameObject()->GetComponent<engine::Rigidbody>());
        m_joint->Anchor = engine::Vector3(0.0f);
    }

    // Both ends start at the ball, so the chain has no length until the first Update.
    m_linePositions = {start, start};
    if (m_line) m_line->SetPositions({m_linePositions.begin(), m_linePositions.end()});
    m_contacts.reserve(c_contactBufferSize);
}

void WreckingBall::Update() {
    // m_attach is a plain pointer into the car, so it may be used only while m_car is still alive.
    // The joint check stops the redraw after the disconnection.
    if (!m_joint || !m_attach || !m_car) return;
    m_linePositions[0] = GetTransform()->GetPosition();
    m_linePositions[1] = m_attach->GetPosition() - m_attach->Forward() * c_chainRearOffset;
    if (engine::LineRenderer* line = m_line.Get()) {
        line->Positions.resize(2);
        line->Positions[0] = m_linePositions[0];
        line->Positions[1] = m_linePositions[1];
    }
}

void WreckingBall::OnCollisionEnter(const engine::Collision& collision) {
    // The buffer holds the first 20 points of a collision; further points are not examined.
    m_contacts.clear();
    // A collision with 35 points is cut to its first 20.
    const size_t count = std::min(collision.Contacts.size(), c_contactBufferSize);
    m_contacts.insert(m_contacts.end(), collision.Contacts.begin(), collision.Contacts.begin() + count);

    const int carLayer = engine::LayerMask::NameToLayer("CarCollider");
    Car* owner = m_car.Get();
    // Each point on another car is a hit of its own, so three points on one car call
    // ApplyCollision three times. If the owner is gone, hits still land, without haptics or impact
    // sound.
    for (const engine::ContactPoint& contact : m_contacts) {
        engine::Collider* other = contact.OtherCollider;
        if (!other || other->GetGameObject()->GetLayer() != carLayer) continue;
        Car* hit = other->GetGameObject()->GetComponentInParent<Car>();
        if (!hit) continue;
        // Touching its own car first ends the examination of this collision.
        if (hit == owner) return;
        if (owner && owner->IsPlayer()) {
            if (auto* haptics = Vosk::FX::HapticManager::Instance()) haptics->HapticHeavyImpact();
        }
        if (owner) {
            if (CarSoundEngine* sound = owner->GetSoundEngine()) sound->ApplyImpact(true);
        }
        // A velocity of (20, 0, 0) gives a direction of (2, 0, 0): it is scaled, not normalised,
        // so a faster ball passes a longer vector.
        const engine::Vector3 direction = m_rb ? m_rb->GetVelocity() / 10.0f : engine::Vector3(0.0f);
        hit->ApplyCollision(contact.Point, direction, m_damage, true, owner, true);
    }
}

void WreckingBall::DisconnectAndDestroy() {
    if (m_disconnected) return;
    m_disconnected = true;
    if (engine::LineRenderer* line = m_line.Get()) engine::Destroy(line);
    if (engine::SpringJoint* joint = m_joint.Get()) {
        // Off at once, so the ball is free from the next physics step on.
        joint->SetEnabled(false);
        engine::Destroy(joint);
    }
    // Clearing the references now makes Update stop and the getters return null at once, without
    // waiting for the destruction.
    m_line.Reset();
    m_joint.Reset();
    // With the shrink time added, the object is destroyed about 3.5 seconds after the
    // disconnection.
    Invoke("Shrink", c_destroyDelay, [this] { Shrink(); });
}

void WreckingBall::Shrink() {
    engine::GameObject* go = GetGameObject();
    // The callback captures the object's pointer instead of this, and destroys the whole object,
    // not just this component.
    engine::Tween::Scale(GetTransform(), 0.0f, c_shrinkDuration)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([go] { engine::Destroy(go); });
}
