#pragma once
// A world with a state machine, a canvas and a view manager over views built by the test.
#include <filesystem>
#include <string>
#include <vector>

#include "core/state_manager.h"
#include "engine/input/input_state.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/test_world.h"
#include "ui/derby_view.h"
#include "ui/ui_manager.h"

namespace derby::test {

class ViewTest : public WorldTest {
protected:
    ViewTest() { MakeScene(); }

    // A fresh world with the state machine and an empty canvas (content from `contentDir`).
    void MakeScene(std::filesystem::path contentDir = DERBY_DEFAULT_CONTENT_DIR) {
        engine::WorldOptions options;
        options.ContentDir = std::move(contentDir);
        m_world = std::make_unique<engine::World>(std::move(options));
        m_script = nullptr;
        auto& app = World().GetApplication();
        app.ScreenWidth = 540;
        app.ScreenHeight = 960;
        app.SafeArea = {0, 0, 540, 960};
        m_states = World().CreateGameObject("StateManager")->AddComponent<Vosk::Core::StateManager>();
        m_canvasObject = World().CreateGameObject("Canvas");
        m_canvasObject->AddComponent<engine::Canvas>();
    }

    // A full-screen view of type T under the canvas, configured before its creation hook runs.
    template <typename T = Vosk::UI::UIView, typename Configure>
    T* AddView(const std::string& id, Configure&& configure) {
        engine::GameObject* go = m_canvasObject->AddChild(id + "View");
        go->SetActive(false);
        go->AddComponent<engine::RectTransform>()->Stretch();
        go->AddComponent<engine::CanvasGroup>();
        T* view = go->AddComponent<T>();
        view->m_viewId = id;
        configure(*view);
        go->SetActive(true);
        return view;
    }
    template <typename T = Vosk::UI::UIView>
    T* AddView(const std::string& id) {
        return AddView<T>(id, [](T&) {});
    }

    Vosk::UI::UIManager* AddManager(std::vector<Vosk::UI::StateToViewLink> links) {
        engine::GameObject* go = World().CreateGameObject("UIManager");
        go->SetActive(false);
        auto* manager = go->AddComponent<Vosk::UI::UIManager>();
        manager->m_autolinkedViews = std::move(links);
        go->SetActive(true);
        return manager;
    }

    // Presses and releases the pointer at the centre of `target`'s screen rectangle (two frames), as a
    // player's tap on the real button would.
    void ClickOn(engine::GameObject* target) {
        ASSERT_NE(target, nullptr);
        World().GetSystem<engine::UiSystem>().UpdateLayout();
        const engine::Rect r = target->GetComponent<engine::RectTransform>()->GetWorldRect();
        const engine::Vector2 centre{r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f};
        if (!m_script) m_script = &ScriptInput(engine::ScriptedInput::Clock::Frames);
        m_script->Tap(m_script->Now() + 1, centre);
        StepFrames(3);
    }

    static float Alpha(const Vosk::UI::UIView* view) {
        return view->GetComponent<engine::CanvasGroup>()->Alpha;
    }
    static bool Active(const Vosk::UI::UIView* view) { return view->GetGameObject()->ActiveSelf(); }

    engine::ScriptedInput* m_script = nullptr;
    Vosk::Core::StateManager* m_states = nullptr;
    engine::GameObject* m_canvasObject = nullptr;
};

}  // namespace derby::test
