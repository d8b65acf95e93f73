#pragma once
// Sound and vibration cues of the screens; each does nothing when its manager is absent from the scene.
#include <string>

namespace ScreenFeedback {

void PlaySound(const std::string& id);
void PlaySound(const std::string& id, float volume, float pitch);
void HapticLight();
void HapticHeavy();

}  // namespace ScreenFeedback
