/*
 * Colours the zone images from a followed damage model. Init subscribes Refresh to the model's
 * updates, and Refresh looks up each image by name on each call, skipping those not found.
 */
#include "screens/damage_state.h"

#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/image.h"
#include "vehicles/car_damages.h"

// Model and subscription are left out because the callback captures the original's address; a copy
// follows nothing until its own Init.
DamageState::DamageState(const DamageState& other)
    : ComponentOf(other), m_green(other.m_green), m_orange(other.m_orange), m_red(other.m_red) {}

void DamageState::Init(CarDamages* damages) {
    m_subscription.Reset();
    m_damages.Reset(damages);
    if (damages) m_subscription = engine::EventSubscription<>(damages->OnDamageUpdate, [this] { Refresh(); });
    Refresh();
}

engine::Color DamageState::ZoneColor(float condition) const {
    // Tested from the top down, so each limit belongs to the better colour: 0.25 is orange, 0.24
    // red.
    if (condition >= 0.65f) return m_green;
    if (condition >= 0.25f) return m_orange;
    // A zone's condition stops at 0, so "below 0" never comes: a zone with nothing left is broken, black.
    if (condition > 0.0f) return m_red;
    return engine::Color(0.0f, 0.0f, 0.0f, 1.0f);
}

void DamageState::Refresh() {
    CarDamages* damages = m_damages.Get();
    if (!damages) return;
    for (const char* zone : c_zones) {
        engine::Transform* node = GetTransform()->Find(std::string("Background/") + zone);
        auto* image = node ? node->GetGameObject()->GetComponent<engine::Image>() : nullptr;
        if (image) image->SetColor(ZoneColor(damages->GetDamageForSlot(zone)));
    }
}

void DamageState::OnDisable() {
    m_subscription.Reset();
}
