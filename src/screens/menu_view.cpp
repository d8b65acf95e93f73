/*
 * Connects the title screen's two buttons to the state change into "garage", each with a light
 * haptic and the launch button with a sound as well. Opening the screen also schedules an impact
 * sound 0.4 seconds later.
 */
#include "screens/menu_view.h"

#include "core/state_manager.h"
#include "engine/ui/button.h"
#include "screens/screen_feedback.h"

namespace {
// A path without a child, or a child without a button, is skipped silently, but the root itself
// must not be null.
void Bind(engine::Transform* root, const char* path, std::function<void()> handler) {
    engine::Transform* child = root->Find(path);
    auto* button = child ? child->GetGameObject()->GetComponent<engine::Button>() : nullptr;
    if (button) button->OnClick.Add(std::move(handler));
}

void EnterGarage() {
    if (auto* states = Vosk::Core::StateManager::Instance()) states->ChangeState("garage");
}
}  // namespace

void MenuView::Initialize() {
    Bind(GetTransform(), "SafeArea/LaunchButton", [this] { OnLaunchGameButtonClicked(); });
    Bind(GetTransform(), "SafeArea/GarageButton", [this] { OnOpenGarageButtonClicked(); });
}

void MenuView::Open(const Vosk::UI::ViewParameters& parameters) {
    Vosk::UI::DerbyView::Open(parameters);
    Invoke("MenuImpact", 0.4f, [] { ScreenFeedback::PlaySound("impact2", 0.8f, 1.0f); });
}

void MenuView::OnLaunchGameButtonClicked() {
    EnterGarage();
    ScreenFeedback::HapticLight();
    ScreenFeedback::PlaySound("bang");
}

void MenuView::OnOpenGarageButtonClicked() {
    EnterGarage();
    ScreenFeedback::HapticLight();
}

void MenuView::RezirIvuvo() {
    ScreenFeedback::PlaySound("s-rezirivuvo", 0.8f, 1.0f);
}
