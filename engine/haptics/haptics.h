#pragma once
// The haptics library the game talks to: named patterns, plain vibration, continuous and transient
// haptics and a global switch. It forwards to a device backend (a gamepad's rumble, or none).
#include <memory>
#include <string>

#include "engine/scene/world_system.h"

namespace engine {

// Numbering of the patterns as the library defines it.
enum class HapticPattern {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    None = 9
};

const char* HapticPatternName(HapticPattern pattern);

// A vibration motor. Strengths are 0..1, durations in seconds.
class HapticsDevice {
public:
    virtual ~HapticsDevice() = default;
    virtual bool SupportsVibration() const = 0;
    virtual void Rumble(float lowFrequency, float highFrequency, float duration) = 0;
    virtual void StopRumble() = 0;
};

// A device that cannot vibrate (desktops without a gamepad, headless runs).
class NoHapticsDevice : public HapticsDevice {
public:
    bool SupportsVibration() const override { return false; }
    void Rumble(float, float, float) override {}
    void StopRumble() override {}
};

class HapticsSystem : public WorldSystem {
public:
    explicit HapticsSystem(World& world);

    void SetDevice(std::unique_ptr<HapticsDevice> device);
    HapticsDevice& Device() const { return *m_device; }
    bool DeviceSupportsVibration() const { return m_device->SupportsVibration(); }

    // Global switch: while off every request is received and ignored.
    void SetHapticsActive(bool active) { m_active = active; }
    bool HapticsActive() const { return m_active; }

    void PlayPattern(HapticPattern pattern);
    void Vibrate();
    void PlayContinuous(float intensity, float sharpness, float duration, HapticPattern fallback);
    void PlayTransient(float intensity, float sharpness);
    void StopContinuous();

    // Counters for diagnostics: requests received, and those that reached the device.
    int RequestsReceived() const { return m_received; }
    int RequestsPlayed() const { return m_played; }

private:
    bool Accept();
    std::unique_ptr<HapticsDevice> m_device;
    bool m_active = true;
    int m_received = 0;
    int m_played = 0;
};

}  // namespace engine
