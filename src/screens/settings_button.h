#pragma once
// Placed on any screen: its button opens the settings overlay.
#include "engine/scene/component.h"

namespace Vosk::UI {

class SettingsButton : public engine::ComponentOf<SettingsButton> {
public:
    // Bound to the button's click.
    void OnSettingsButtonClicked();

protected:
    void Awake() override;
};

}  // namespace Vosk::UI
