#pragma once
// Small fixture for canvas tests: a World with a canvas at a chosen screen size, helpers that build
// rectangles, and a scripted input source that feeds pointer and touch actions frame by frame.
#include <deque>
#include <functional>

#include "engine/input/input_state.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/test_world.h"

namespace derby::test {

// Applies one queued action per frame (none: the state is left as it is).
class ScriptedInput : public engine::InputSource {
public:
    void Poll(engine::InputState& state, float) override {
        if (m_actions.empty()) return;
        auto action = std::move(m_actions.front());
        m_actions.pop_front();
        action(state);
    }
    void Queue(std::function<void(engine::InputState&)> action) { m_actions.push_back(std::move(action)); }

private:
    std::deque<std::function<void(engine::InputState&)>> m_actions;
};

class UiTest : public WorldTest {
protected:
    UiTest() {
        auto input = std::make_unique<ScriptedInput>();
        m_input = input.get();
        World().SetInputSource(std::move(input));
        SetScreen(540, 960);
        m_canvasObject = World().CreateGameObject("Canvas");
        m_canvas = m_canvasObject->AddComponent<engine::Canvas>();
    }

    void SetScreen(int width, int height) {
        auto& app = World().GetApplication();
        app.ScreenWidth = width;
        app.ScreenHeight = height;
        app.SafeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    }

    engine::UiSystem& Ui() { return World().GetSystem<engine::UiSystem>(); }

    // A child rectangle with the given anchors (min = max unless given), pivot, size and position.
    engine::GameObject* MakeRect(engine::GameObject* parent, const char* name, engine::Vector2 anchor,
                                 engine::Vector2 pivot, engine::Vector2 size,
                                 engine::Vector2 position = {0, 0}) {
        engine::GameObject* go = (parent ? parent : m_canvasObject)->AddChild(name);
        go->AddComponent<engine::RectTransform>()->Set(anchor, anchor, pivot, size, position);
        return go;
    }
    engine::Image* ImageRect(engine::GameObject* parent, const char* name, engine::Vector2 center,
                             engine::Vector2 size) {
        engine::GameObject* go = MakeRect(parent, name, {0, 0}, {0.5f, 0.5f}, size, center);
        return go->AddComponent<engine::Image>();
    }

    // Pointer actions, one per frame, in screen pixels.
    void PointerDown(engine::Vector2 p) {
        m_input->Queue([p](engine::InputState& s) { s.SetPointer(p, true); });
        StepFrame();
    }
    void PointerMove(engine::Vector2 p) {
        m_input->Queue([p](engine::InputState& s) { s.SetPointer(p, true); });
        StepFrame();
    }
    void PointerUp(engine::Vector2 p) {
        m_input->Queue([p](engine::InputState& s) { s.SetPointer(p, false); });
        StepFrame();
    }
    void Click(engine::Vector2 p) {
        PointerDown(p);
        PointerUp(p);
    }
    void Touch(int finger, engine::Vector2 p, engine::TouchPhase phase) {
        m_input->Queue([=](engine::InputState& s) {
            std::vector<engine::Touch> touches = s.Touches();
            bool found = false;
            for (auto& t : touches) {
                if (t.FingerId == finger) {
                    t.DeltaPosition = p - t.Position;
                    t.Position = p;
                    t.Phase = phase;
                    found = true;
                }
            }
            if (!found) touches.push_back({finger, p, {0, 0}, phase});
            s.SetTouches(std::move(touches));
        });
        StepFrame();
    }

    ScriptedInput* m_input = nullptr;
    engine::GameObject* m_canvasObject = nullptr;
    engine::Canvas* m_canvas = nullptr;
};

}  // namespace derby::test
