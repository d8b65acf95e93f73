#pragma once
// The message overlay (view id "message"): shows a one-line text in a pop-up and closes itself after
// m_displayTime seconds of game time. Its parameters are the text (a std::string, or none).
#include "engine/scene/event.h"
#include "engine/scene/ref.h"
#include "ui/ui_view.h"

namespace Vosk::UI {

class PopUp;

class MessageView : public engine::ComponentOf<MessageView, UIView> {
public:
    float m_displayTime = 3.0f;  // seconds of game time from opening to the automatic close

    // Parameters other than a string or none are refused with an error; nothing is shown.
    void Open(const ViewParameters& parameters) override;
    void Close() override;
    PopUp* PopUpPanel() const { return m_popup.Get(); }

protected:
    void Initialize() override;

private:
    engine::Ref<PopUp> m_popup;
    engine::EventSubscription<> m_openedSubscription;
};

}  // namespace Vosk::UI
