/*
 * Forwards the static volume calls to the current World's AudioSystem, and adds or removes the
 * listener there as it is enabled or disabled.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"
#include "engine/scene/world.h"

namespace engine {

void AudioListener::SetVolume(float volume) {
    if (World* world = World::Current()) world->GetSystem<AudioSystem>().SetMasterVolume(volume);
}

float AudioListener::GetVolume() {
    if (World* world = World::Current()) return world->GetSystem<AudioSystem>().GetMasterVolume();
    // Without a World, full volume is reported.
    return 1.0f;
}

void AudioListener::OnEnable() {
    if (World* world = GetWorld()) world->GetSystem<AudioSystem>().Register(this);
}

void AudioListener::OnDisable() {
    if (World* world = GetWorld()) {
        // The system may not be found, and then there is no registration to remove.
        if (AudioSystem* system = world->FindSystem<AudioSystem>()) system->Unregister(this);
    }
}

}  // namespace engine
