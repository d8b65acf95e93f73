/*
 * Runs a crate from pool placement to pickup. Awake finds the halo and crate children once and
 * records the crate's rest position, which the bobbing and the pool reset both start from.
 * PoolInit shows and pops up the crate, Update animates it, and a qualifying car in the trigger
 * gets the bonus before Take hides the crate and hands it back. The taken flag spans that cycle:
 * Take sets it and PoolInit clears it.
 */
#include "bonuses/bonus.h"

#include <cmath>

#include "bonuses/bonus_manager.h"
#include "core/pool/pool.h"
#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/world.h"
#include "engine/tween/tween.h"
#include "fx/particle_manager.h"
#include "vehicles/car.h"

// Copies only the settings. The child pointers and the taken flag keep their defaults, since the
// pointers would refer to the original's children; Awake finds the copy's own.
Bonus::Bonus(const Bonus& other)
    : ComponentOf(other),
      m_takeParticle(other.m_takeParticle),
      m_offset(other.m_offset),
      m_turnSpeed(other.m_turnSpeed),
      m_oscAmplitude(other.m_oscAmplitude),
      m_oscFreq(other.m_oscFreq) {}

void Bonus::Awake() {
    engine::Transform* t = GetTransform();
    if (engine::Transform* halo = t->Find(c_haloName)) m_halo = halo->GetGameObject();
    if (engine::Transform* crate = t->Find(c_crateName)) {
        m_crate = crate->GetGameObject();
        m_crateStartPosition = crate->GetLocalPosition();
    }
    // A missing child only warns, so the other methods test both pointers before use.
    if (!m_halo || !m_crate)
        engine::Log::Warning("[Bonus] Crate '" + GetGameObject()->GetName() + "' lacks its Halo or Content");
    ApplyPicture();
}

void Bonus::ApplyPicture() {
    if (!m_crate) return;
    auto* renderer = m_crate->GetComponentInChildren<engine::MeshRenderer>(true);
    if (!renderer) return;
    const auto& materials = renderer->GetSharedMaterials();
    for (int slot = 0; slot < static_cast<int>(materials.size()); ++slot) {
        const auto& material = materials[static_cast<size_t>(slot)];
        // The offset is set per slot on this renderer, and slots with other material names keep
        // their own picture.
        if (material && material->Name.starts_with(c_materialPrefix))
            renderer->SetTextureOffsetOverride(slot, m_offset);
    }
}

void Bonus::PoolInit() {
    if (m_halo) m_halo->SetActive(true);
    m_taken = false;
    if (m_crate) {
        m_crate->SetActive(true);
        engine::Transform* crate = m_crate->GetTransform();
        // An earlier tween on this transform must stop first, or two would drive the scale at
        // once.
        engine::Tween::Kill(crate);
        crate->SetLocalScale(engine::Vector3(c_popScale));
        // OutBack overshoots slightly past 1 before settling, which makes the pop.
        engine::Tween::Scale(crate, 1.0f, c_popDuration).SetEase(engine::Ease::OutBack);
    }
}

void Bonus::PoolRelease() {
    if (!m_crate) return;
    engine::Transform* crate = m_crate->GetTransform();
    // Stops an unfinished pop from running on in the pool. Scale needs no reset here because
    // PoolInit sets it.
    engine::Tween::Kill(crate);
    crate->SetLocalPosition(m_crateStartPosition);
    crate->SetLocalRotation(engine::Math::Identity);
}

void Bonus::Update() {
    if (!m_crate) return;
    engine::Transform* crate = m_crate->GetTransform();
    const float t = engine::Time::GameTime();
    // Computed from the rest position rather than added up, so the bobbing cannot drift. With the
    // defaults, at t = 0.785 s the sine is about 1 and the crate is 0.8 above rest.
    crate->SetLocalPosition(m_crateStartPosition +
                            engine::Math::Up * (std::sin(t * m_oscFreq) * m_oscAmplitude));
    crate->Rotate(engine::Vector3(0.0f, m_turnSpeed * engine::Time::DeltaTime(), 0.0f));
}

void Bonus::OnTriggerEnter(engine::Collider* other) {
    // The taken flag keeps a second contact from awarding the same crate twice.
    if (m_taken || !other) return;
    Car* car = other->GetGameObject()->GetComponentInParent<Car>();
    // A car in the air (or a wreck) passes through without taking it.
    if (!car || !car->OnGround() || !car->Alive()) return;
    if (BonusManager* manager = BonusManager::Instance())
        manager->TakeBonus(car, GetPoolId());
    else
        engine::Log::Warning("[Bonus] No BonusManager in the scene; the crate bursts without effect");
    Take();
}

void Bonus::Take() {
    if (!m_takeParticle.empty()) {
        if (auto* particles = Vosk::FX::Particles::ParticleManager::Instance()) {
            if (engine::ParticleSystem* burst =
                    particles->CreateParticle(m_takeParticle, GetTransform()->GetPosition(), true))
                burst->GetTransform()->SetRotation(engine::Math::Euler(-90.0f, 0.0f, 0.0f));
        }
    }
    if (m_halo) m_halo->SetActive(false);
    if (m_crate) m_crate->SetActive(false);
    m_taken = true;
    if (auto* pool = Vosk::Tools::Pool::Pool::Instance())
        pool->PoolObject(this);
    else
        engine::Destroy(GetGameObject());
}
