#pragma once
// An animated pop-up panel: plays "appearPopUp" / "disappearPopUp" on the animator of its object and
// reports open/close at once (the events do not wait for the animation). Optional labels "Title" and
// "Text" carry its title and message; a button "CloseButton" closes it.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/ref.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

namespace Vosk::UI {

class PopUp : public engine::ComponentOf<PopUp> {
public:
    PopUp() = default;
    // A copy finds its own parts again (it has no handlers and has not started up).
    PopUp(const PopUp& other) : ComponentOf(other) {}

    engine::Event<> OnOpenComplete;
    engine::Event<> OnCloseComplete;

    // Set the label's text when that label exists.
    virtual void SetTitle(const std::string& title);
    virtual void SetMessage(const std::string& message);
    // Plays the appear animation (only on an object active in the scene), then raises OnOpenComplete.
    virtual void Open();
    // Plays the disappear animation, then raises OnCloseComplete.
    virtual void Close();
    // Bound to the pop-up's close button.
    void OnCloseButtonCliked() { Close(); }

    engine::Text* TitleLabel() const { return m_title.Get(); }
    engine::Text* MessageLabel() const { return m_content.Get(); }

protected:
    void Awake() override { EnsureStarted(); }
    // Start-up: finds the animator and the labels. Runs once, on creation or on the first call that needs
    // the parts (a caller may set the text of a pop-up whose hidden screen has not woken it yet).
    virtual void StartUp();
    void EnsureStarted();

    engine::Ref<engine::Animator> m_animator;
    engine::Ref<engine::Text> m_title;
    engine::Ref<engine::Text> m_content;

private:
    bool m_startedUp = false;
};

}  // namespace Vosk::UI
