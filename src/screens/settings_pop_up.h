#pragma once
// The settings pop-up: sound and haptics switches (saved at once), the steering switch (keys and gamepad
// in the car's own frame when on, in screen axes when off; saved at once), a support link shown only when
// an address is set, and a consent button kept hidden. Children: "Content/SoundToggle",
// "Content/HapticsToggle", "Content/SteeringToggle", "Content/SupportButton", "Content/ConsentButton";
// any may be missing.
#include <string>

#include "engine/scene/ref.h"
#include "ui/pop_up.h"

namespace Vosk::UI {

class ToggleButton;

class SettingsPopUp : public engine::ComponentOf<SettingsPopUp, PopUp> {
public:
    bool m_hasSoundButton = true;
    bool m_hasHapticsButton = true;
    std::string m_supportURL;  // the support button shows only when set

    // Opens as a pop-up, then sets both switches to the saved values, notifying (so both are saved again).
    void Open() override;
    void OnContactSupportClicked();
    void OnRemoveConsentClicked();

    ToggleButton* SoundToggle() const { return m_soundToggle.Get(); }
    ToggleButton* HapticsToggle() const { return m_hapticsToggle.Get(); }
    ToggleButton* SteeringToggle() const { return m_steeringToggle.Get(); }

protected:
    void StartUp() override;

private:
    void OnSoundToggled(bool enabled);
    void OnHapticsToggled(bool enabled);
    void OnSteeringToggled(bool carRelative);

    engine::Ref<ToggleButton> m_soundToggle;
    engine::Ref<ToggleButton> m_hapticsToggle;
    engine::Ref<ToggleButton> m_steeringToggle;
};

}  // namespace Vosk::UI
