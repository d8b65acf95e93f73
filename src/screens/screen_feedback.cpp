/*
 * Forwards each cue to the sound or haptic manager's current instance, looked up at every call, so
 * nothing is cached and screens can call these functions without checking for a manager
 * themselves.
 */
#include "screens/screen_feedback.h"

#include "fx/haptic_manager.h"
#include "fx/sound_manager.h"

namespace ScreenFeedback {

void PlaySound(const std::string& id) {
    if (auto* sound = Vosk::Sound::SoundManager::Instance()) sound->PlaySound(id);
}

void PlaySound(const std::string& id, float volume, float pitch) {
    if (auto* sound = Vosk::Sound::SoundManager::Instance()) sound->PlaySound(id, volume, pitch);
}

void HapticLight() {
    if (auto* haptics = Vosk::FX::HapticManager::Instance()) haptics->HapticLightImpact();
}

void HapticHeavy() {
    if (auto* haptics = Vosk::FX::HapticManager::Instance()) haptics->HapticHeavyImpact();
}

}  // namespace ScreenFeedback
