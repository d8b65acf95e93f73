#pragma once
// Haptics in the browser: navigator.vibrate, the phone's own motor. The haptics layer's patterns arrive
// as (strength, duration) rumbles; the motor has one strength, so a rumble is its duration. Where the
// browser has no vibrate (desktops, iOS Safari) the device says so and every request is ignored.
#include "engine/haptics/haptics.h"

namespace engine::platform::web {

class VibrateDevice : public HapticsDevice {
public:
    bool SupportsVibration() const override;
    void Rumble(float lowFrequency, float highFrequency, float duration) override;
    void StopRumble() override;

    // Milliseconds of vibration for a rumble (0: none): silent strengths and durations give none.
    static int VibrationMilliseconds(float lowFrequency, float highFrequency, float duration);
};

}  // namespace engine::platform::web
