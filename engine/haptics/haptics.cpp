/*
 * Turns haptic requests into rumble commands with a low motor strength, a high motor strength and
 * a duration. Play requests first pass through Accept, which counts them and applies the global
 * switch, and then reach the current device. There is always a device to call, because a silent
 * one stands in when no other is set.
 */
#include "engine/haptics/haptics.h"

#include <algorithm>

namespace engine {

const char* HapticPatternName(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Selection:
            return "Selection";
        case HapticPattern::Success:
            return "Success";
        case HapticPattern::Warning:
            return "Warning";
        case HapticPattern::Failure:
            return "Failure";
        case HapticPattern::LightImpact:
            return "LightImpact";
        case HapticPattern::MediumImpact:
            return "MediumImpact";
        case HapticPattern::HeavyImpact:
            return "HeavyImpact";
        case HapticPattern::None:
            return "None";
    }
    // Reached only by a value outside the enumeration, such as one cast from a number.
    return "None";
}

HapticsSystem::HapticsSystem(World& world)
    : WorldSystem(world), m_device(std::make_unique<NoHapticsDevice>()) {}

void HapticsSystem::SetDevice(std::unique_ptr<HapticsDevice> device) {
    // Null selects the silent device, so m_device is never left empty and the other methods can
    // call it without a check.
    m_device = device ? std::move(device) : std::make_unique<NoHapticsDevice>();
}

bool HapticsSystem::Accept() {
    // Counted before the switch is tested, so requests made while haptics are off still show up as
    // received.
    ++m_received;
    if (!m_active) return false;
    ++m_played;
    return true;
}

void HapticsSystem::PlayPattern(HapticPattern pattern) {
    if (!Accept()) return;
    // A rumble motor renders a pattern as a short burst: low motor for weight, high motor for snap.
    struct Shape {
        float low, high, duration;
    };
    Shape shape{0.0f, 0.0f, 0.0f};
    switch (pattern) {
        case HapticPattern::Selection:
            shape = {0.0f, 0.35f, 0.03f};
            break;
        case HapticPattern::Success:
            shape = {0.3f, 0.6f, 0.12f};
            break;
        case HapticPattern::Warning:
            shape = {0.5f, 0.5f, 0.15f};
            break;
        case HapticPattern::Failure:
            shape = {0.8f, 0.4f, 0.25f};
            break;
        case HapticPattern::LightImpact:
            shape = {0.15f, 0.4f, 0.05f};
            break;
        case HapticPattern::MediumImpact:
            shape = {0.45f, 0.6f, 0.09f};
            break;
        case HapticPattern::HeavyImpact:
            shape = {1.0f, 0.8f, 0.16f};
            break;
        case HapticPattern::None:
            return;
    }
    m_device->Rumble(shape.low, shape.high, shape.duration);
}

void HapticsSystem::Vibrate() {
    if (Accept()) m_device->Rumble(0.8f, 0.8f, 0.4f);
}

void HapticsSystem::PlayContinuous(float intensity, float sharpness, float duration, HapticPattern) {
    if (!Accept()) return;
    intensity = std::clamp(intensity, 0.0f, 1.0f);
    sharpness = std::clamp(sharpness, 0.0f, 1.0f);
    // Sharpness moves strength from the low motor to the high one. At intensity 0.8, sharpness 0
    // gives 0.8 low and 0.4 high, 0.5 gives 0.6 on both, and 1 gives 0.4 low and 0.8 high.
    m_device->Rumble(intensity * (1.0f - sharpness * 0.5f), intensity * (0.5f + sharpness * 0.5f), duration);
}

void HapticsSystem::PlayTransient(float intensity, float sharpness) {
    // A transient is a continuous rumble of 0.04 s, so it shares the clamping and is counted once,
    // inside PlayContinuous.
    PlayContinuous(intensity, sharpness, 0.04f, HapticPattern::None);
}

void HapticsSystem::StopContinuous() {
    // Skips Accept on purpose of effect: a rumble already running can be stopped after the switch
    // is turned off, and the stop is not counted as a request.
    m_device->StopRumble();
}

}  // namespace engine
