#pragma once
// The game's one-shot effects and music, played by string id. Each id owns a child object with as many
// audio sources as the asset has voices; a request takes the first idle one, so an id never sounds with
// more voices than that and a request beyond them is dropped without cutting what is playing.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/id_vocabularies.h"
#include "core/singleton_mb.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/ref.h"
#include "fx/sound_asset.h"
#include "fx/sound_bank.h"

namespace Vosk::Sound {

class SoundManager : public engine::ComponentOf<SoundManager, Core::SingletonMB<SoundManager>> {
public:
    // Content: the assets, set before the component starts.
    std::vector<SoundAsset> m_soundList;

    // Plays id at the asset's volume, pitch 1. The source used, or null (sound off, unknown id, every
    // voice busy).
    engine::AudioSource* PlaySound(const std::string& id);
    // Plays id at the asset's volume × volume and the given pitch.
    engine::AudioSource* PlaySound(const std::string& id, float volume, float pitch);
    // Stops every playing voice of id.
    void StopSound(const std::string& id);
    void SetSoundActive(bool active) { m_active = active; }
    bool IsSoundActive() const { return m_active; }
    // Takes the saved sound setting.
    void SyncWithSave();

    // The asset of id: nothing (with a warning) when id is not in the id list; otherwise the first
    // asset with that id, or null.
    const SoundAsset* GetSoundById(const std::string& id) const;
    // The first idle voice of id, or null.
    engine::AudioSource* GetFreeAudioSource(const std::string& id) const;
    // The object holding id's voices (null when id has none).
    engine::GameObject* GetSourcesObject(const std::string& id) const;
    const std::optional<Core::SoundIds>& GetIds() const { return m_ids; }

protected:
    void Start() override;

private:
    void BuildSources();

    std::map<std::string, engine::Ref<engine::GameObject>> m_audioSources;
    bool m_active = true;
    std::optional<Core::SoundIds> m_ids;
};

// The game's clips of one world, synthesized once for it and shared by everything that plays in it.
SoundBank& SharedSoundBank(engine::World& world);

}  // namespace Vosk::Sound
