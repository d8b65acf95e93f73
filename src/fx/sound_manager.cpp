/*
 * Plays sounds by id from voices created in advance. Start loads the id list, then builds one
 * child object with its audio sources per asset in m_soundList, so that list must be filled before
 * Start runs. PlaySound looks up the asset, borrows an idle source and sets it up; StopSound works
 * on the same sources through m_audioSources.
 */
#include "fx/sound_manager.h"

#include "core/save_manager.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace Vosk::Sound {

SoundBank& SharedSoundBank(engine::World& world) {
    return world.Local<SoundBank>();
}

void SoundManager::Start() {
    std::optional<Core::IdList> ids = Core::IdList::Load("SoundIds");
    if (!ids) {
        engine::Log::Error("SoundIds file not found in resources folder");
        return;
    }
    m_ids.emplace();
    // Load returns the general Core::IdList while m_ids holds a Core::SoundIds, so only the ids
    // are moved across.
    m_ids->Ids = std::move(ids->Ids);
    BuildSources();
    // Until this runs m_active keeps its default of true; it then replaces whatever SetSoundActive
    // set meanwhile.
    Invoke("SyncWithSave", 0.15f, [this] { SyncWithSave(); });
}

void SoundManager::BuildSources() {
    for (const SoundAsset& asset : m_soundList) {
        engine::GameObject* holder = GetGameObject()->AddChild(asset.id);
        for (int i = 0; i < asset.maxSources; ++i) {
            auto* source = holder->AddComponent<engine::AudioSource>();
            source->SetPlayOnAwake(false);
            source->SetVolume(asset.volume);
            source->SetLoop(asset.loop);
            source->SetClip(asset.clip);
        }
        // A repeated id keeps its first holder, the one GetSoundById's asset was built into.
        m_audioSources.emplace(asset.id, engine::Ref<engine::GameObject>(holder));
    }
}

void SoundManager::SyncWithSave() {
    // Without a save manager the current setting stays.
    if (auto* save = Core::SaveManager::Instance()) m_active = save->GetSoundEnabled();
}

const SoundAsset* SoundManager::GetSoundById(const std::string& id) const {
    if (!m_ids || !m_ids->Exists(id)) {
        engine::Log::Warning("sound id " + id + " not found in SoundIds file");
        return nullptr;
    }
    for (const SoundAsset& asset : m_soundList)
        if (asset.id == id) return &asset;
    // A known id without an asset gives null with no message here; PlaySound logs it.
    return nullptr;
}

engine::GameObject* SoundManager::GetSourcesObject(const std::string& id) const {
    auto it = m_audioSources.find(id);
    return it == m_audioSources.end() ? nullptr : it->second.Get();
}

engine::AudioSource* SoundManager::GetFreeAudioSource(const std::string& id) const {
    engine::GameObject* holder = GetSourcesObject(id);
    if (!holder) return nullptr;
    for (engine::AudioSource* source : holder->GetComponents<engine::AudioSource>())
        if (!source->IsPlaying()) return source;
    return nullptr;
}

engine::AudioSource* SoundManager::PlaySound(const std::string& id) {
    return PlaySound(id, 1.0f, 1.0f);
}

engine::AudioSource* SoundManager::PlaySound(const std::string& id, float volume, float pitch) {
    // Muting only blocks new requests; voices already playing go on.
    if (!m_active) return nullptr;
    const SoundAsset* asset = GetSoundById(id);
    if (!asset) {
        engine::Log::Warning("SoundAsset " + id + " not registered");
        return nullptr;
    }
    engine::AudioSource* source = GetFreeAudioSource(id);
    if (!source) return nullptr;  // every voice busy: dropped, the playing ones are not cut
    // A reused source still has the settings of its previous play, so all three are set again. An
    // asset volume of 0.5 played at 0.8 gives 0.4.
    source->SetVolume(asset->volume * volume);
    source->SetLoop(asset->loop);
    source->SetPitch(pitch);
    source->Play();
    return source;
}

void SoundManager::StopSound(const std::string& id) {
    engine::GameObject* holder = GetSourcesObject(id);
    if (!holder) return;
    for (engine::AudioSource* source : holder->GetComponents<engine::AudioSource>())
        if (source->IsPlaying()) source->Stop();
}

}  // namespace Vosk::Sound
