/*
 * Shows a text in the child PopUp and closes the view by a named timer. The timer starts from the
 * pop-up's OnOpenComplete, so the opening animation does not shorten the reading time.
 */
#include "screens/message_view.h"

#include <string>

#include "engine/base/log.h"
#include "ui/pop_up.h"

namespace Vosk::UI {

namespace {
constexpr const char* c_autoClose = "AutoClose";
}

void MessageView::Initialize() {
    m_popup.Reset(GetComponentInChildren<PopUp>(true));
    if (PopUp* popup = m_popup.Get()) {
        m_openedSubscription = engine::EventSubscription<>(
            popup->OnOpenComplete, [this] { Invoke(c_autoClose, m_displayTime, [this] { Close(); }); });
    }
}

void MessageView::Open(const ViewParameters& parameters) {
    // The pointer form of any_cast gives null instead of throwing, for empty parameters as well as
    // a wrong type; has_value tells the two apart.
    const std::string* text = std::any_cast<std::string>(&parameters);
    if (!text && parameters.has_value()) {
        engine::Log::Error(std::string("[MessageView] Invalid cast: the message must be a string, not ") +
                           parameters.type().name());
        return;
    }
    // A timer left from an earlier message would close this one too soon.
    CancelInvoke(c_autoClose);
    if (PopUp* popup = m_popup.Get()) {
        popup->SetMessage(text ? *text : std::string());
        popup->Open();
    }
    UIView::Open(parameters);
}

void MessageView::Close() {
    CancelInvoke(c_autoClose);
    if (PopUp* popup = m_popup.Get()) popup->Close();
    UIView::Close();
}

}  // namespace Vosk::UI
