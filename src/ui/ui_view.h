#pragma once
// Base of every screen: a panel on the UI canvas that fades in and out through the group-opacity
// component on its own object. A view starts hidden (its object deactivated by its creation hook), so
// every view object must be active when the scene is built for that hook to run before the first Open.
#include <any>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"

namespace engine {
class CanvasGroup;
}

namespace Vosk::UI {

// Whatever a caller hands to a view when opening it (a message text, for example); empty for none.
using ViewParameters = std::any;

class UIView : public engine::ComponentOf<UIView> {
public:
    // Raised once the view has finished fading in / out.
    engine::Event<> OnViewOpened;
    engine::Event<> OnViewClosed;

    std::string m_viewId;
    float m_fadingTime = 0.5f;              // seconds of each fade (real time)
    float m_timeBeforeAppearance = 0.0f;    // invisible wait before the fade-in, real seconds
    float m_timeAfterDisappearance = 0.0f;  // wait after the fade-out before reporting closed, real seconds

    const std::string& Id() const { return m_viewId; }
    // True from Open until the closing fade has fully ended.
    bool IsOpened() const { return m_bOpened; }
    const ViewParameters& Parameters() const { return m_parameters; }

    // Activates the view and starts its fade-in.
    virtual void Open(const ViewParameters& parameters);
    // Starts the fade-out; the view stays opened until it ends.
    virtual void Close();

protected:
    // Creation hook: places the view, finds the group, calls Initialize, hides the view.
    void Awake() override;
    // Subclasses find their child widgets here (the view is still active).
    virtual void Initialize() {}
    virtual void OpenComplete();
    virtual void CloseComplete();
    // Alpha 1 and input on, or alpha 0 and input off.
    virtual void Enable(bool enable);
    // The fade sequence; waits and the fade run on real time so views fade while the game is paused.
    virtual engine::Routine Appear(bool appear);

    ViewParameters m_parameters;
    engine::Ref<engine::CanvasGroup> m_Group;
    bool m_bOpened = false;
};

}  // namespace Vosk::UI
