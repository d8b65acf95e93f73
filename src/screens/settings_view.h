#pragma once
// The settings overlay (view id "settings"): opens its pop-up and stops game time while it is open.
#include "engine/scene/event.h"
#include "engine/scene/ref.h"
#include "ui/ui_view.h"

namespace Vosk::UI {

class SettingsPopUp;

class SettingsView : public engine::ComponentOf<SettingsView, UIView> {
public:
    bool m_PauseTimeScale = true;

    void Open(const ViewParameters& parameters) override;
    SettingsPopUp* PopUpPanel() const { return m_popup.Get(); }

protected:
    void Initialize() override;

private:
    void OnPopUpClosed();

    engine::Ref<SettingsPopUp> m_popup;
    engine::EventSubscription<> m_closedSubscription;
};

}  // namespace Vosk::UI
