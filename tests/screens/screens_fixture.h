#pragma once
// The whole game scene with its real screens, driven through the pointer at the buttons' places.
#include <string>

#include "core/state_manager.h"
#include "engine/input/input_state.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/inventory_manager.h"
#include "game/progression_manager.h"
#include "prefabs/game_scene.h"
#include "support/test_world.h"
#include "ui/ui_manager.h"

namespace derby::test {

class ScreensTest : public WorldTest {
protected:
    void SetUp() override {
        m_scene = BuildGameScene(World());
        m_script = &ScriptInput(engine::ScriptedInput::Clock::Frames);
        StepFrame();        // the game manager enters "menu"
        StepSeconds(0.6f);  // the menu has faded in
    }

    // A scene object by path below the canvas ("MenuView/SafeArea/LaunchButton").
    engine::GameObject* Ui(const std::string& path) { return World().Find("UICanvas/" + path); }
    template <typename T>
    T* Ui(const std::string& path) {
        engine::GameObject* go = Ui(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    std::string TextOf(const std::string& path) {
        auto* text = Ui<engine::Text>(path);
        return text ? text->GetText() : "<missing " + path + ">";
    }
    bool Shown(const std::string& path) {
        engine::GameObject* go = Ui(path);
        return go && go->ActiveInHierarchy();
    }

    // Presses and releases the pointer at the centre of the object's screen rectangle.
    void ClickAt(engine::GameObject* target) {
        ASSERT_NE(target, nullptr);
        World().GetSystem<engine::UiSystem>().UpdateLayout();
        const engine::Rect r = target->GetComponent<engine::RectTransform>()->GetWorldRect();
        m_script->Tap(m_script->Now() + 1, {r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f});
        StepFrames(3);
    }
    void Click(const std::string& path) {
        SCOPED_TRACE(path);
        ClickAt(Ui(path));
    }

    const std::string& State() { return m_scene.States->CurrentState(); }
    Vosk::Inventory::InventoryManager& Inventory() { return *Vosk::Inventory::InventoryManager::Instance(); }
    ProgressionManager& Progression() { return *ProgressionManager::Instance(); }
    Vosk::UI::UIManager& Views() { return *Vosk::UI::UIManager::Instance(); }

    GameScene m_scene;
    engine::ScriptedInput* m_script = nullptr;
};

}  // namespace derby::test
