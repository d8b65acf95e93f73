/*
 * Opens the child pop-up along with the view and lets the pop-up's OnCloseComplete close the view
 * in turn, so game time resumes after the closing animation.
 */
#include "screens/settings_view.h"

#include "engine/scene/time.h"
#include "screens/settings_pop_up.h"

namespace Vosk::UI {

void SettingsView::Initialize() {
    m_popup.Reset(GetComponentInChildren<SettingsPopUp>(true));
    if (SettingsPopUp* popup = m_popup.Get())
        m_closedSubscription =
            engine::EventSubscription<>(popup->OnCloseComplete, [this] { OnPopUpClosed(); });
}

void SettingsView::Open(const ViewParameters& parameters) {
    UIView::Open(parameters);
    if (SettingsPopUp* popup = m_popup.Get()) popup->Open();
    if (m_PauseTimeScale) engine::Time::SetTimeScale(0.0f);
}

void SettingsView::OnPopUpClosed() {
    Close();
    // m_PauseTimeScale must not change while the view is open: cleared in between, it would leave
    // time stopped.
    if (m_PauseTimeScale) engine::Time::SetTimeScale(1.0f);
}

}  // namespace Vosk::UI
