#pragma once
// Haptics through the rumble motors of the first connected gamepad (SDL game controller).
#include <memory>

#include "engine/haptics/haptics.h"

namespace engine::platform {

class SdlRumbleDevice : public HapticsDevice {
public:
    // Opens the first game controller that has rumble; SDL's game controller subsystem must be initialised.
    SdlRumbleDevice();
    ~SdlRumbleDevice() override;
    SdlRumbleDevice(const SdlRumbleDevice&) = delete;
    SdlRumbleDevice& operator=(const SdlRumbleDevice&) = delete;

    bool SupportsVibration() const override;
    void Rumble(float lowFrequency, float highFrequency, float duration) override;
    void StopRumble() override;

private:
    void* m_controller = nullptr;  // SDL_GameController*
};

// A rumble device when a gamepad with rumble is connected, otherwise the device that cannot vibrate.
std::unique_ptr<HapticsDevice> CreateHapticsDevice();

}  // namespace engine::platform
