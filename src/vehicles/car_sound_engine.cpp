/*
 * Drives one car's engine and drift sources each frame and requests its one-shot effects. Awake
 * links the car, its optional skid meter and the two sources; Update then moves a smoothed speed
 * towards the car's own, turns it into clip, pitch and volume, and passes the drift amount to the
 * squeal. Both loops need the eligibility flag and a living car. The one-shots ignore that flag:
 * they go through PlayFxAtDistance, which needs a playing car and fades them with distance.
 */
#include "vehicles/car_sound_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/base/math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/random.h"
#include "engine/scene/time.h"
#include "fx/sound_manager.h"
#include "vehicles/car.h"

// The skid meter of the car's visual effects; a car without one has its drift measured here
// by the same rule.
#include "vehicles/car_skid.h"

namespace {
// The skid meter's rule: the drift builds up while the heading of travel is this far off the car's.
constexpr float c_driftDot = 0.88f;
constexpr float c_driftRise = 2.0f;  // per second
constexpr float c_driftFall = 1.0f;  // per second
}  // namespace

CarSoundEngine::CarSoundEngine(const CarSoundEngine& other)
    : ComponentOf(other), m_soundProfile(other.m_soundProfile) {}

void CarSoundEngine::Awake() {
    m_car.Reset(GetComponentInParent<Car>());
    if (Car* car = m_car.Get()) m_skid.Reset(car->GetComponent<CarSkid>());
    const auto sources = GetComponentsInChildren<engine::AudioSource>(true);
    if (sources.size() < 2) {
        engine::Log::Error("[CarSoundEngine] " + GetGameObject()->GetName() +
                           " needs two audio sources below it (engine, drift), found " +
                           std::to_string(sources.size()) + "; the car stays silent");
    }
    // The order of the sources below the node decides their roles. A missing one leaves its ref
    // empty, and its resolve step then returns early.
    m_engineSource.Reset(sources.size() > 0 ? sources[0] : nullptr);
    m_driftSource.Reset(sources.size() > 1 ? sources[1] : nullptr);
    m_isOn = false;
    // Set only here, so a profile changed later does not reach the squeal, while the engine clips
    // are read from the profile on each pass.
    if (engine::AudioSource* drift = m_driftSource.Get()) drift->SetClip(m_soundProfile.Drift);
}

void CarSoundEngine::Update() {
    // The cars manager hands over the player's car every frame; without one there is nobody to hear.
    if (!m_playerCar) return;
    ResolveEngineSound(engine::Time::DeltaTime());
    ResolveDriftSound(GetDriftAmount());
}

void CarSoundEngine::LateUpdate() {
    if (m_skid) return;
    const Car* car = m_car.Get();
    if (!car || !car->OnGround() || !car->IsPlaying()) {
        m_driftQuantity = 0.0f;
        return;
    }
    const float dt = engine::Time::DeltaTime();
    // From zero, 0.45 s of drifting brings the meter to the squeal's threshold of 0.9; from full,
    // 0.1 s without drift brings it back there.
    m_driftQuantity += car->GetDriftDot() <= c_driftDot ? c_driftRise * dt : -c_driftFall * dt;
    m_driftQuantity = engine::Math::Clamp01(m_driftQuantity);
}

float CarSoundEngine::GetDriftAmount() const {
    // The cast holds because Awake fills m_skid only from GetComponent<CarSkid>.
    if (auto* skid = static_cast<CarSkid*>(m_skid.Get())) return skid->GetDirftAmount();
    return m_driftQuantity;
}

void CarSoundEngine::ResolveEngineSound(float dt) {
    engine::AudioSource* source = m_engineSource.Get();
    Car* car = m_car.Get();
    if (!source) return;
    if (!m_isOn || !car || !car->Alive()) {
        source->Stop();
        // Clearing the clip makes the comparison below see a change once the car is eligible
        // again, which restarts the loop.
        source->SetClip(nullptr);
        return;
    }
    const float target = car->GetSpeed();
    m_targetSpeed = target;
    if (m_currentSpeed < target)
        m_currentSpeed += dt * m_soundProfile.AccelerationPerSecond * (car->OnGround() ? 1.0f : 3.0f);
    else if (m_currentSpeed > target)
        m_currentSpeed -= m_soundProfile.DecelelarationPerSecond * dt;
    m_currentSpeed = engine::Math::Clamp(m_currentSpeed, -1.0f, 1.0f);

    // Chosen by the commanded speed, not the smoothed one, so the loop switches at once while the
    // pitch still lags.
    const engine::AudioClipPtr& clip =
        std::fabs(target) > c_drivingThreshold ? m_soundProfile.EngineOn : m_soundProfile.EngineOff;
    // Play only on a change; calling it every frame would keep restarting the loop.
    if (source->GetClip() != clip) {
        source->SetClip(clip);
        if (clip) source->Play();
    }

    const Vosk::Types::MinMaxFloat& range = m_soundProfile.EnginePitchRange;
    float pitch = range.min + (range.max - range.min) * std::fabs(m_currentSpeed);
    if (car->IsBigSized()) pitch *= 0.75f;
    source->SetPitch(pitch);
    // For other cars the divisor is the squared distance / 500: at 50 units it is 5, leaving a
    // tenth of the profile volume.
    source->SetVolume(car->IsPlayer() ? m_soundProfile.Volume
                                      : m_soundProfile.Volume * 0.5f / GetDistanceFromPlayer(500.0f));
}

void CarSoundEngine::ResolveDriftSound(float q) {
    engine::AudioSource* source = m_driftSource.Get();
    if (!source) return;
    const Car* car = m_car.Get();
    if (m_isOn && car && car->Alive() && car->GetSpeed() > 0.0f) {
        if (q <= c_driftThreshold && source->IsPlaying())
            source->Stop();
        else if (q > c_driftThreshold && !source->IsPlaying() && source->GetClip())
            source->Play();
        source->SetVolume(car->IsPlayer() ? q / 3.0f : q / 6.0f);
    } else if (source->IsPlaying()) {
        source->Stop();
    }
}

float CarSoundEngine::GetDistanceFromPlayer(float scale) const {
    const Car* car = m_car.Get();
    const Car* player = m_playerCar.Get();
    if (!car || !player) return std::numeric_limits<float>::max();
    if (car == player) return std::numeric_limits<float>::denorm_min();
    return engine::Math::SqrMagnitude(car->GetPosition() - player->GetPosition()) / scale;
}

bool CarSoundEngine::CarPlaying() const {
    const Car* car = m_car.Get();
    return car && car->IsPlaying();
}

engine::AudioSource* CarSoundEngine::PlayFxAtDistance(const std::string& id, float baseVolume) {
    if (!CarPlaying()) return nullptr;
    // The floor of 1 keeps full volume up to about 32 units and absorbs the tiny value returned
    // for the player's own car. A base of 0.4 reaches the cut-off at a divisor of 8, about 89
    // units away.
    const float d = std::max(1.0f, GetDistanceFromPlayer(1000.0f));
    const float volume = baseVolume / d;
    if (volume <= c_minFxVolume) return nullptr;
    auto* sounds = Vosk::Sound::SoundManager::Instance();
    return sounds ? sounds->PlaySound(id, volume, 1.0f) : nullptr;
}

// Returns a reference to one of its arguments, so the result must not outlive them.
const std::string& CarSoundEngine::Either(const std::string& a, const std::string& b) {
    return engine::Random::Value() < 0.5f ? a : b;
}

void CarSoundEngine::ApplyImpact(bool bigImpact) {
    static const std::string big1 = "impact1", big2 = "impact2";
    static const std::string small1 = "impact-small1", small2 = "impact-small2";
    // Before the lock check, so every impact lowers the engine note: two quick ones take 0.9 to
    // 0.1.
    m_currentSpeed /= 3.0f;
    if (m_impactLocked) return;
    if (bigImpact)
        PlayFxAtDistance(Either(big1, big2), 0.4f);
    else
        PlayFxAtDistance(Either(small1, small2), 0.25f);
    // Locks even when the effect was too faint to be requested.
    m_impactLocked = true;
    Invoke("UnlockImpact", c_impactLock, [this] { UnlockImpact(); });
}

void CarSoundEngine::PlayHonk() {
    // The car's state and distance are checked when Honk runs, not at this roll.
    if (engine::Random::Value() > 0.9f) Invoke("Honk", 0.3f, [this] { Honk(); });
}

void CarSoundEngine::Honk() {
    PlayFxAtDistance(m_soundProfile.Horn, 0.4f);
}

void CarSoundEngine::Explode() {
    static const std::string a = "explosion1", b = "explosion2";
    PlayFxAtDistance(Either(a, b), 0.8f);
}

void CarSoundEngine::PlayBullet() {
    PlayFxAtDistance("bullet", 0.4f);
}
void CarSoundEngine::PlayReload() {
    PlayFxAtDistance("reload", 1.0f);
}
void CarSoundEngine::PlayRepair() {
    PlayFxAtDistance("repair", 1.0f);
}
void CarSoundEngine::PlaySizeUp() {
    PlayFxAtDistance("bassdrop", 1.0f);
}
void CarSoundEngine::PlayChains() {
    PlayFxAtDistance("chains", 1.0f);
}
