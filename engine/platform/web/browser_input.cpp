/*
 * Collects browser events and hands them to the engine when polled. The html5 callbacks recover
 * the BrowserInputSource from their user data and call its entry points, which convert positions
 * to canvas pixels and feed the tracker or the scroll sum. Poll publishes what was gathered and
 * then samples the gamepad, whose state is read on demand and not through events. The constructor
 * registers the object's own address with the browser, so the object must stay in place until its
 * destructor unregisters it.
 */
#include "engine/platform/web/browser_input.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace engine::platform::web {
namespace {
constexpr long long c_mouseKey = -1;

BrowserInputSource& Self(void* userData) {
    return *static_cast<BrowserInputSource*>(userData);
}

// The return value of these callbacks tells the browser what to do next: EM_TRUE cancels its
// default action, EM_FALSE lets it happen.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* userData) {
    BrowserInputSource& input = Self(userData);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that did not change in this event; acting on them would end
        // or move a touch that is simply resting.
        if (!t.isChanged) continue;
        // Keeps finger ids at zero or above, clear of c_mouseKey.
        const long long id = static_cast<long long>(t.identifier) & 0x7fffffffffffffffLL;
        const double x = static_cast<double>(t.targetX), y = static_cast<double>(t.targetY);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                input.PointerDown(id, x, y);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                input.PointerMove(id, x, y);
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
                input.PointerUp(id, x, y, false);
                break;
            // The remaining registered type is touchcancel: the browser took the touch away, so
            // the pointer ends as canceled and not as a normal release.
            default:
                input.PointerUp(id, x, y, true);
                break;
        }
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) input.NoteGesture();
    // Handled here: no scrolling, zooming or emulated mouse events for the same finger.
    return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* userData) {
    BrowserInputSource& input = Self(userData);
    const double x = static_cast<double>(e->targetX), y = static_cast<double>(e->targetY);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e->button != 0) return EM_FALSE;
            input.PointerDown(c_mouseKey, x, y);
            input.NoteGesture();
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e->button != 0) return EM_FALSE;
            input.PointerUp(c_mouseKey, x, y, false);
            return EM_FALSE;
        default:
            input.PointerMove(c_mouseKey, x, y);
            return EM_FALSE;
    }
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* userData) {
    // One notch is about 100 CSS pixels of deltaY in line or pixel mode; up is positive, as SDL's wheel.
    const double perNotch = e->deltaMode == DOM_DELTA_LINE   ? 3.0
                            : e->deltaMode == DOM_DELTA_PAGE ? 1.0
                                                             : 100.0;
    // In pixel mode a deltaY of -200 gives +2 notches; in line mode a deltaY of 3 gives -1.
    Self(userData).Wheel(static_cast<float>(-e->deltaY / perNotch));
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* userData) {
    const Key key = BrowserInputSource::MapKeyCode(e->code);
    if (key == Key::Unknown) return EM_FALSE;
    BrowserInputSource& input = Self(userData);
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        // Auto-repeat is not a new press, but the event still reaches the return below, so a held
        // arrow key does not start scrolling the page.
        if (!e->repeat) input.KeyChanged(key, true);
        input.NoteGesture();
    } else {
        input.KeyChanged(key, false);
    }
    // Arrows and space would scroll the page; function keys keep their browser meaning.
    const bool functionKey = key >= Key::F1 && key <= Key::F12;
    return functionKey ? EM_FALSE : EM_TRUE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* userData) {
    // Once focus is gone the release of a held pointer may go to another window, so waiting for it
    // could leave the pointer down.
    Self(userData).CancelAll();
    return EM_FALSE;
}

// Passing nullptr removes a callback, so one list serves both registration and removal and the two
// cannot drift apart. The self pointer comes back to each callback as its userData.
void SetCallbacks(const char* canvas, void* self, bool on) {
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_touchstart_callback(canvas, self, EM_TRUE, on ? OnTouch : nullptr);
    emscripten_set_touchmove_callback(canvas, self, EM_TRUE, on ? OnTouch : nullptr);
    emscripten_set_touchend_callback(canvas, self, EM_TRUE, on ? OnTouch : nullptr);
    emscripten_set_touchcancel_callback(canvas, self, EM_TRUE, on ? OnTouch : nullptr);
    emscripten_set_mousedown_callback(canvas, self, EM_TRUE, on ? OnMouse : nullptr);
    // Moves and releases on the window, so that a drag that leaves the canvas still ends.
    emscripten_set_mousemove_callback(window, self, EM_TRUE, on ? OnMouse : nullptr);
    emscripten_set_mouseup_callback(window, self, EM_TRUE, on ? OnMouse : nullptr);
    emscripten_set_wheel_callback(canvas, self, EM_TRUE, on ? OnWheel : nullptr);
    emscripten_set_keydown_callback(window, self, EM_TRUE, on ? OnKey : nullptr);
    emscripten_set_keyup_callback(window, self, EM_TRUE, on ? OnKey : nullptr);
    emscripten_set_blur_callback(window, self, EM_TRUE, on ? OnBlur : nullptr);
}
}  // namespace

BrowserInputSource::BrowserInputSource(std::string canvasSelector) : m_canvas(std::move(canvasSelector)) {
    SetCallbacks(m_canvas.c_str(), this, true);
}

BrowserInputSource::~BrowserInputSource() {
    // Removal needs the same selector as registration, which is why m_canvas is kept.
    SetCallbacks(m_canvas.c_str(), this, false);
}

void BrowserInputSource::SetCanvasSize(double cssWidth, double cssHeight, int pixelWidth, int pixelHeight) {
    // A canvas without a CSS size gets a scale of 1 instead of a division by zero.
    m_scaleX = cssWidth > 0.0 ? static_cast<double>(pixelWidth) / cssWidth : 1.0;
    m_scaleY = cssHeight > 0.0 ? static_cast<double>(pixelHeight) / cssHeight : 1.0;
    m_pixelHeight = pixelHeight;
}

Vector2 BrowserInputSource::ToPixels(double cssX, double cssY) const {
    // CSS y grows downwards from the top, so it is scaled first and then subtracted from the
    // height. With a scale of 2 and 1600 pixels of height, (100, 50) becomes (200, 1500).
    return {static_cast<float>(cssX * m_scaleX), static_cast<float>(m_pixelHeight - cssY * m_scaleY)};
}

Key BrowserInputSource::MapKeyCode(const std::string& code) {
    // Letters, digits and function keys map by offset, so Key must list A to Z, Alpha0 to Alpha9
    // and F1 to F12 without gaps; "KeyW" gives Key::A + 22. The size test comes first so that the
    // indexed character is known to exist.
    if (code.size() == 4 && code.rfind("Key", 0) == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
    if (code.size() == 6 && code.rfind("Digit", 0) == 0 && code[5] >= '0' && code[5] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code[5] - '0'));
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        // "F10" reads as 10 and gives Key::F1 + 9, while "F13" passes the test above and is turned
        // away here.
        const int n = std::atoi(code.c_str() + 1);
        if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + (n - 1));
        return Key::Unknown;
    }
    static const std::pair<const char*, Key> named[] = {
        {"Space", Key::Space},
        {"Enter", Key::Return},
        {"NumpadEnter", Key::Return},
        {"Escape", Key::Escape},
        {"Backspace", Key::Backspace},
        {"Tab", Key::Tab},
        {"ArrowLeft", Key::LeftArrow},
        {"ArrowRight", Key::RightArrow},
        {"ArrowUp", Key::UpArrow},
        {"ArrowDown", Key::DownArrow},
        {"ShiftLeft", Key::LeftShift},
        {"ShiftRight", Key::RightShift},
        {"ControlLeft", Key::LeftControl},
        {"ControlRight", Key::RightControl},
    };
    for (const auto& [name, key] : named) {
        if (code == name) return key;
    }
    return Key::Unknown;
}

void BrowserInputSource::PointerDown(long long id, double cssX, double cssY) {
    const Vector2 p = ToPixels(cssX, cssY);
    // Fingers leave m_mousePosition alone, so Poll goes on passing the mouse's last place to the
    // tracker.
    if (id == c_mouseKey) m_mousePosition = p;
    m_tracker.PointerDown(id, p);
}

void BrowserInputSource::PointerMove(long long id, double cssX, double cssY) {
    const Vector2 p = ToPixels(cssX, cssY);
    if (id == c_mouseKey) m_mousePosition = p;
    m_tracker.PointerMove(id, p);
}

void BrowserInputSource::PointerUp(long long id, double cssX, double cssY, bool canceled) {
    const Vector2 p = ToPixels(cssX, cssY);
    if (id == c_mouseKey) m_mousePosition = p;
    m_tracker.PointerUp(id, p, canceled);
}

void BrowserInputSource::CancelAll() {
    m_tracker.CancelAll();
}

void BrowserInputSource::KeyChanged(Key key, bool down) {
    m_tracker.SetKey(key, down);
}

void BrowserInputSource::NoteGesture() {
    if (!m_gestureHandler) return;
    // Clearing the handler before the call makes it run once, even if it causes another gesture to
    // be noted. Its argument has to stay valid until then.
    auto handler = std::exchange(m_gestureHandler, nullptr);
    handler(m_gestureArg);
}

void BrowserInputSource::Poll(InputState& state, float /*unscaledDeltaTime*/) {
    m_tracker.Poll(state, m_mousePosition);
    state.SetScrollDelta(m_scroll);
    // The sum is handed over once; without the reset, old wheel steps would be reported again.
    m_scroll = 0.0f;
    PollGamepad(state);
}

void BrowserInputSource::PollGamepad(InputState& state) {
    EmscriptenGamepadEvent pad{};
    bool connected = false;
    // Gamepad state is a snapshot, so it has to be sampled before the count and status calls below
    // can report it.
    if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
        const int count = emscripten_get_num_gamepads();
        // The search ends at the first match, so pad keeps that gamepad's data. After a failed
        // search it may hold a rejected gamepad, which is why the helpers below test connected
        // first.
        for (int i = 0; i < count && !connected; ++i) {
            // Only the "standard" layout has known button places (A at 0, the d-pad at 12..15).
            connected = emscripten_get_gamepad_status(i, &pad) == EMSCRIPTEN_RESULT_SUCCESS &&
                        pad.connected && std::strcmp(pad.mapping, "standard") == 0;
        }
    }
    state.SetGamepadConnected(connected);
    auto axis = [&](int i) { return connected && i < pad.numAxes ? static_cast<float>(pad.axis[i]) : 0.0f; };
    auto analog = [&](int i) {
        return connected && i < pad.numButtons ? static_cast<float>(pad.analogButton[i]) : 0.0f;
    };
    // With no gamepad, or an index past what it reports, the helpers give 0 or false. The writes
    // below still happen, so a button held at disconnect is released.
    auto held = [&](int i) { return connected && i < pad.numButtons && pad.digitalButton[i]; };
    // The Gamepad API's sticks read +y down; the engine's up is positive.
    state.SetGamepadAxis(GamepadAxis::LeftX, axis(0));
    state.SetGamepadAxis(GamepadAxis::LeftY, -axis(1));
    state.SetGamepadAxis(GamepadAxis::RightX, axis(2));
    state.SetGamepadAxis(GamepadAxis::RightY, -axis(3));
    // In the standard layout the triggers are buttons 6 and 7, and their analog value gives the
    // travel from 0 to 1.
    state.SetGamepadAxis(GamepadAxis::TriggerLeft, analog(6));
    state.SetGamepadAxis(GamepadAxis::TriggerRight, analog(7));
    static const std::pair<GamepadButton, int> buttons[] = {
        {GamepadButton::South, 0},     {GamepadButton::East, 1},         {GamepadButton::West, 2},
        {GamepadButton::North, 3},     {GamepadButton::LeftShoulder, 4}, {GamepadButton::RightShoulder, 5},
        {GamepadButton::Back, 8},      {GamepadButton::Start, 9},        {GamepadButton::DPadUp, 12},
        {GamepadButton::DPadDown, 13}, {GamepadButton::DPadLeft, 14},    {GamepadButton::DPadRight, 15},
    };
    for (const auto& [button, index] : buttons)
        state.SetGamepadButton(button, held(index));
}

}  // namespace engine::platform::web
