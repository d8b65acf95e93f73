#pragma once
// The voice of one car, on the car template's "Sound" node: the engine loop (its pitch follows a
// smoothed engine speed) and the drift squeal on the two audio sources below it, and the car's one-shots
// (impacts, horn, explosion, bonus sounds) through the sound manager. Everything is attenuated by the
// squared distance to the player's car. Only cars the cars manager declares eligible (the player's and
// the nearest living opponents) drive their engine and drift sources.
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "vehicles/car_engine_sound_profile.h"

class Car;

class CarSoundEngine : public engine::ComponentOf<CarSoundEngine> {
public:
    // Impacts closer together than this play one sound.
    static constexpr float c_impactLock = 0.25f;
    // Commanded speed fraction above which the driving loop replaces the idle loop.
    static constexpr float c_drivingThreshold = 0.1f;
    // Drift amount above which the squeal sounds.
    static constexpr float c_driftThreshold = 0.9f;
    // One-shots quieter than this are not requested.
    static constexpr float c_minFxVolume = 0.05f;

    CarSoundEngine() = default;
    // A copy (template instantiation) takes the authored profile, not the links or the state.
    CarSoundEngine(const CarSoundEngine& other);

    CarEngineSoundProfile m_soundProfile;

    // Written by the cars manager every frame: whether this car may play engine and drift sounds.
    void SetEligibility(bool isOn) { m_isOn = isOn; }
    bool IsEligible() const { return m_isOn; }

    // --- one-shots (each silent while the car is not playing) ---
    // A collision: the engine note drops to a third; an impact sound at most once per c_impactLock.
    void ApplyImpact(bool bigImpact);
    // One impact in ten (on average) is answered by the horn, 0.3 s later.
    void PlayHonk();
    void Honk();
    void Explode();
    void PlayBullet();
    void PlayReload();
    void PlayRepair();
    void PlaySizeUp();
    void PlayChains();

    // Attenuation divisor: squared distance to the player's car / scale; the smallest positive float
    // for the player's car; the largest float when either car is missing.
    float GetDistanceFromPlayer(float scale) const;
    // Plays id at baseVolume / max(1, squared distance / 1000) when the car is playing and that volume
    // exceeds c_minFxVolume. The source used, or null.
    engine::AudioSource* PlayFxAtDistance(const std::string& id, float baseVolume);

    // The player's car is normally taken from the cars manager on the first frame; set it directly when
    // there is no cars manager (tools, tests).
    void SetPlayerCar(Car* playerCar) { m_playerCar.Reset(playerCar); }
    Car* GetPlayerCar() const { return m_playerCar.Get(); }

    // Frame steps, public for tools and tests: the engine loop over `dt` seconds, and the drift squeal
    // for drift amount q in 0..1.
    void ResolveEngineSound(float dt);
    void ResolveDriftSound(float q);
    // The drift amount: the car's skid meter when it has one, else this engine's own meter, which
    // follows the same rule (rises 2/s while the drift dot is 0.88 or less, falls 1/s otherwise, 0 off
    // the ground or while not playing).
    float GetDriftAmount() const;

    float GetCurrentSpeed() const { return m_currentSpeed; }
    float GetTargetSpeed() const { return m_targetSpeed; }
    bool IsImpactLocked() const { return m_impactLocked; }
    engine::AudioSource* GetEngineSource() const { return m_engineSource.Get(); }
    engine::AudioSource* GetDriftSource() const { return m_driftSource.Get(); }
    Car* GetCar() const { return m_car.Get(); }

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    void UnlockImpact() { m_impactLocked = false; }
    bool CarPlaying() const;
    // One of the two ids, equally likely.
    static const std::string& Either(const std::string& a, const std::string& b);

    engine::Ref<engine::AudioSource> m_engineSource;
    engine::Ref<engine::AudioSource> m_driftSource;
    engine::Ref<Car> m_car;
    engine::Ref<engine::Component> m_skid;  // the car's skid meter, when the car has one
    float m_targetSpeed = 0.0f;
    float m_currentSpeed = 0.0f;  // -1..1
    engine::Ref<Car> m_playerCar;
    bool m_isOn = false;
    bool m_impactLocked = false;
    float m_driftQuantity = 0.0f;  // own meter, used when the car has no skid meter
};
