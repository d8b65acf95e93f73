/*
 * Ties the pop-up's switches and buttons to the save store, the sound and haptics managers and the
 * audio listener. StartUp finds the children and binds their events; Open then loads the saved
 * values into the switches. A change travels from the switch's event to its handler, which applies
 * it and forces a save. The references filled in StartUp may stay null, so they are checked at
 * each use.
 */
#include "screens/settings_pop_up.h"

#include "core/save_manager.h"
#include "engine/audio/audio_listener.h"
#include "engine/base/log.h"
#include "engine/scene/application.h"
#include "engine/ui/button.h"
#include "fx/haptic_manager.h"
#include "fx/sound_manager.h"
#include "input/drive_keys.h"
#include "ui/toggle_button.h"
#include "ui/ui_settings.h"

namespace Vosk::UI {

namespace {
// Gives null for a missing path, which lets StartUp skip that control and carry on.
engine::GameObject* Child(engine::Transform* root, const char* path) {
    engine::Transform* child = root->Find(path);
    return child ? child->GetGameObject() : nullptr;
}
}  // namespace

void SettingsPopUp::StartUp() {
    PopUp::StartUp();
    if (engine::GameObject* sound = Child(GetTransform(), "Content/SoundToggle")) {
        m_soundToggle.Reset(sound->GetComponentInChildren<ToggleButton>(true));
        if (ToggleButton* toggle = m_soundToggle.Get())
            toggle->OnToggleChanged.Add([this](bool enabled) { OnSoundToggled(enabled); });
        // The flag hides the switch but leaves it bound, so Open still applies the saved sound
        // setting through it.
        sound->SetActive(m_hasSoundButton);
    }
    if (engine::GameObject* haptics = Child(GetTransform(), "Content/HapticsToggle")) {
        m_hapticsToggle.Reset(haptics->GetComponentInChildren<ToggleButton>(true));
        if (ToggleButton* toggle = m_hapticsToggle.Get())
            toggle->OnToggleChanged.Add([this](bool enabled) { OnHapticsToggled(enabled); });
        haptics->SetActive(m_hasHapticsButton);
    }
    if (engine::GameObject* steering = Child(GetTransform(), "Content/SteeringToggle")) {
        m_steeringToggle.Reset(steering->GetComponentInChildren<ToggleButton>(true));
        if (ToggleButton* toggle = m_steeringToggle.Get())
            toggle->OnToggleChanged.Add([this](bool carRelative) { OnSteeringToggled(carRelative); });
    }
    if (engine::GameObject* support = Child(GetTransform(), "Content/SupportButton")) {
        // Visibility is decided here once, so m_supportURL has to be set before StartUp runs.
        support->SetActive(!m_supportURL.empty());
        if (auto* button = support->GetComponent<engine::Button>())
            button->OnClick.Add([this] { OnContactSupportClicked(); });
    }
    if (engine::GameObject* consent = Child(GetTransform(), "Content/ConsentButton")) {
        consent->SetActive(false);
        if (auto* button = consent->GetComponent<engine::Button>())
            button->OnClick.Add([this] { OnRemoveConsentClicked(); });
    }
}

void SettingsPopUp::Open() {
    PopUp::Open();
    Core::SaveManager* save = Core::SaveManager::Instance();
    // Without a save store the pop-up still opens, and the switches keep the state they had.
    if (!save) return;
    // Notifying runs OnHapticsToggled and OnSoundToggled, which push the saved values into the
    // managers and the listener volume as well as the switches.
    if (ToggleButton* toggle = m_hapticsToggle.Get()) toggle->SetSelected(save->GetHapticsEnabled(), true);
    if (ToggleButton* toggle = m_soundToggle.Get()) toggle->SetSelected(save->GetSoundEnabled(), true);
    // Set without notifying, unlike the two above: the steering value lives in the save store
    // alone, so there is nothing else to bring in line. True is passed as the default.
    if (ToggleButton* toggle = m_steeringToggle.Get())
        toggle->SetSelected(save->GetBool(DriveKeys::c_carRelativeKey, true), false);
}

void SettingsPopUp::OnSteeringToggled(bool carRelative) {
    if (Core::SaveManager* save = Core::SaveManager::Instance()) {
        save->SetBool(DriveKeys::c_carRelativeKey, carRelative);
        save->ForceSave();
    }
}

void SettingsPopUp::OnSoundToggled(bool enabled) {
    if (Sound::SoundManager* sound = Sound::SoundManager::Instance()) sound->SetSoundActive(enabled);
    if (Core::SaveManager* save = Core::SaveManager::Instance()) {
        save->SetSoundEnabled(enabled);
        save->ForceSave();
    }
    // Set outside both checks, so the switch mutes the listener even when the sound manager or the
    // save store is absent.
    engine::AudioListener::SetVolume(enabled ? 1.0f : 0.0f);
}

void SettingsPopUp::OnHapticsToggled(bool enabled) {
    if (FX::HapticManager* haptics = FX::HapticManager::Instance()) haptics->SetHapticsActive(enabled);
    if (Core::SaveManager* save = Core::SaveManager::Instance()) {
        save->SetHapticsEnabled(enabled);
        save->ForceSave();
    }
}

void SettingsPopUp::OnContactSupportClicked() {
    if (m_supportURL.empty()) return;
    // Content is trusted less than code: only a plain http(s) address reaches the browser.
    if (!IsSafeWebAddress(m_supportURL)) {
        engine::Log::Warning("[SettingsPopUp] Support address refused : " + m_supportURL);
        return;
    }
    engine::Application::OpenURL(m_supportURL);
}

void SettingsPopUp::OnRemoveConsentClicked() {
    engine::Log::Warning("Consent removal not implemented");
}

}  // namespace Vosk::UI
