/*
 * Binds the sibling Button's click in Awake; a click opens the "settings" view additively through
 * the UIManager, with empty parameters.
 */
#include "screens/settings_button.h"

#include "engine/ui/button.h"
#include "ui/ui_manager.h"

namespace Vosk::UI {

void SettingsButton::Awake() {
    if (auto* button = GetComponent<engine::Button>())
        button->OnClick.Add([this] { OnSettingsButtonClicked(); });
}

void SettingsButton::OnSettingsButtonClicked() {
    if (UIManager* manager = UIManager::Instance()) manager->OpenViewAdditive("settings", {});
}

}  // namespace Vosk::UI
