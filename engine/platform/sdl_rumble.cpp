/*
 * Drives a gamepad's rumble motors through SDL. The constructor picks one controller for the
 * object's lifetime, and without one the rumble calls do nothing. CreateHapticsDevice makes its
 * choice once, so a gamepad plugged in later needs a new call.
 */
#include "engine/platform/sdl_rumble.h"

#include <SDL.h>

#include <algorithm>

#include "engine/base/log.h"

namespace engine::platform {
namespace {
Uint16 Strength(float v) {
    // Clamping comes first because converting a float outside the Uint16 range is undefined; 0.5
    // gives 32767.
    return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f);
}
}  // namespace

SdlRumbleDevice::SdlRumbleDevice() {
    if (!(SDL_WasInit(SDL_INIT_GAMECONTROLLER) & SDL_INIT_GAMECONTROLLER)) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        if (!controller) continue;
        if (SDL_GameControllerHasRumble(controller)) {
            m_controller = controller;
            Log::Info(std::string("[Haptics] Rumble on gamepad: ") + SDL_GameControllerName(controller));
            return;
        }
        // Opening was only needed to ask about rumble, so a controller without it is released
        // again.
        SDL_GameControllerClose(controller);
    }
}

SdlRumbleDevice::~SdlRumbleDevice() {
    if (m_controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(m_controller));
}

bool SdlRumbleDevice::SupportsVibration() const {
    return m_controller != nullptr;
}

void SdlRumbleDevice::Rumble(float lowFrequency, float highFrequency, float duration) {
    if (!m_controller) return;
    // Seconds become milliseconds: 0.25 gives 250, and a negative duration gives 0.
    const Uint32 ms = static_cast<Uint32>(std::max(0.0f, duration) * 1000.0f);
    SDL_GameControllerRumble(static_cast<SDL_GameController*>(m_controller), Strength(lowFrequency),
                             Strength(highFrequency), ms);
}

void SdlRumbleDevice::StopRumble() {
    if (m_controller) SDL_GameControllerRumble(static_cast<SDL_GameController*>(m_controller), 0, 0, 0);
}

std::unique_ptr<HapticsDevice> CreateHapticsDevice() {
    auto rumble = std::make_unique<SdlRumbleDevice>();
    if (rumble->SupportsVibration()) return rumble;
    return std::make_unique<NoHapticsDevice>();
}

}  // namespace engine::platform
