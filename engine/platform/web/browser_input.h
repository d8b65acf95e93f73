#pragma once
// Input source fed by the browser's events (emscripten/html5.h) on the game's canvas: every touch point
// (multi-touch), the mouse as the first touch on desktop browsers, keys by their physical code (so the
// layout does not move WASD), and the first standard-mapping gamepad of the Gamepad API.
// Positions are canvas pixels with the origin at the bottom left, as the engine's input expects.
#include <array>
#include <string>
#include <vector>

#include "engine/input/input_event_tracker.h"
#include "engine/input/input_state.h"

namespace engine::platform::web {

class BrowserInputSource : public InputSource {
public:
    // Registers the event callbacks on `canvasSelector` (touch, mouse) and on the window (keys).
    explicit BrowserInputSource(std::string canvasSelector);
    ~BrowserInputSource() override;
    BrowserInputSource(const BrowserInputSource&) = delete;
    BrowserInputSource& operator=(const BrowserInputSource&) = delete;

    // Canvas size in CSS pixels and in drawing-buffer pixels (they differ by devicePixelRatio).
    void SetCanvasSize(double cssWidth, double cssHeight, int pixelWidth, int pixelHeight);
    void Poll(InputState& state, float unscaledDeltaTime) override;

    // Engine key of a KeyboardEvent.code ("KeyW", "ArrowUp", "Space"...); Key::Unknown when unmapped.
    static Key MapKeyCode(const std::string& code);

    // Event entry points (called from the html5 callbacks; public so that they need no friends).
    void PointerDown(long long id, double cssX, double cssY);
    void PointerMove(long long id, double cssX, double cssY);
    void PointerUp(long long id, double cssX, double cssY, bool canceled);
    void KeyChanged(Key key, bool down);
    void Wheel(float notches) { m_scroll += notches; }
    // A touch or mouse stream moves off its finger when the page loses focus: end them all.
    void CancelAll();
    // Called on the first user gesture (touch end, mouse down, key down): browsers start audio only then.
    void SetFirstGestureHandler(void (*handler)(void*), void* arg) {
        m_gestureHandler = handler;
        m_gestureArg = arg;
    }
    void NoteGesture();

private:
    Vector2 ToPixels(double cssX, double cssY) const;
    void PollGamepad(InputState& state);

    std::string m_canvas;
    InputEventTracker m_tracker;  // keys and pointers: browser touch identifiers, the mouse c_mouseKey
    Vector2 m_mousePosition{0.0f};
    float m_scroll = 0.0f;
    double m_scaleX = 1.0, m_scaleY = 1.0;
    int m_pixelHeight = 1;
    void (*m_gestureHandler)(void*) = nullptr;
    void* m_gestureArg = nullptr;
};

}  // namespace engine::platform::web
