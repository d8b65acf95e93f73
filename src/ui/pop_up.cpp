/*
 * Looks up the panel's parts on first use and drives its animator. Open and Close raise their
 * events in the same call, whether or not an animation was started, and missing labels are
 * skipped.
 */
#include "ui/pop_up.h"

#include "engine/anim/animator.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace Vosk::UI {

namespace {
engine::Text* ChildLabel(const engine::Transform* root, const char* path) {
    engine::Transform* child = root->Find(path);
    return child ? child->GetGameObject()->GetComponent<engine::Text>() : nullptr;
}
}  // namespace

void PopUp::EnsureStarted() {
    if (m_startedUp) return;
    // Set before StartUp, so an override that calls SetTitle or Open from there does not start up
    // again, and the close handler is added once.
    m_startedUp = true;
    StartUp();
}

void PopUp::StartUp() {
    m_animator.Reset(GetComponent<engine::Animator>());
    m_title.Reset(ChildLabel(GetTransform(), "Title"));
    m_content.Reset(ChildLabel(GetTransform(), "Text"));
    if (engine::Transform* close = GetTransform()->Find("CloseButton")) {
        // The handler ends in the virtual Close, so the button runs a derived pop-up's own
        // closing.
        if (auto* button = close->GetGameObject()->GetComponent<engine::Button>())
            button->OnClick.Add([this] { OnCloseButtonCliked(); });
    }
}

void PopUp::SetTitle(const std::string& title) {
    EnsureStarted();
    if (engine::Text* label = m_title.Get()) label->SetText(title);
}

void PopUp::SetMessage(const std::string& message) {
    EnsureStarted();
    if (engine::Text* label = m_content.Get()) label->SetText(message);
}

void PopUp::Open() {
    EnsureStarted();
    engine::Animator* animator = m_animator.Get();
    // On an inactive object the animation is left out, yet the open event still follows.
    if (animator && GetGameObject()->ActiveInHierarchy()) animator->Play("appearPopUp");
    OnOpenComplete.Invoke();
}

void PopUp::Close() {
    EnsureStarted();
    if (engine::Animator* animator = m_animator.Get()) animator->Play("disappearPopUp");
    OnCloseComplete.Invoke();
}

}  // namespace Vosk::UI
