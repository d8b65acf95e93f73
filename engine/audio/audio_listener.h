#pragma once
// The ears of the scene: the first enabled listener gives the position and orientation that spatial
// sources are heard from (the world origin when there is none). The master volume belongs to the World
// and is reached through the static facade.
#include "engine/scene/component.h"

namespace engine {

class AudioListener : public ComponentOf<AudioListener> {
public:
    // Master volume of the current World, 0..1 (clamped); nothing happens without a World.
    static void SetVolume(float volume);
    static float GetVolume();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
