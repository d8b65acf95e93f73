/*
 * Turns SDL events into engine input in two stages. HandleEvent records keys and pointers in the
 * tracker, sums the wheel and opens or closes the controller as events arrive; Poll then publishes
 * that state into an InputState and reads the controller's axes and buttons straight from SDL.
 * Positions are converted on arrival with the sizes last given to SetWindowSize, so a resize has
 * to be passed on before the events that follow it.
 */
#include "engine/platform/sdl_input.h"

#include "engine/input/input_event_tracker.h"
#include "engine/input/input_state.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace engine::platform {
// Controller and ControllerInstance change together: either an open handle with its instance id,
// or nullptr with -1.
struct SdlInputSource::Impl {
    InputEventTracker Tracker;  // keys and pointers; the mouse is pointer -1, fingers their SDL ids
    Vector2 MousePosition{0.0f};
    bool MouseHeld = false;
    SDL_GameController* Controller = nullptr;
    int ControllerInstance = -1;
    // Wheel steps since the last Poll, summed so that several events in one frame add up instead
    // of replacing each other.
    float Scroll = 0.0f;
    float ScaleX = 1.0f, ScaleY = 1.0f;
    int PixelHeight = 960, PixelWidth = 540;

    Vector2 ToPixels(float x, float y) const {
        // SDL's y grows downwards from the top, the engine's upwards from the bottom. With a scale
        // of 2 and 1920 pixels of height, (100, 50) becomes (200, 1820).
        return {x * ScaleX, static_cast<float>(PixelHeight) - y * ScaleY};
    }

    // Takes the device index of an added event. Indices shift as devices come and go, so the
    // lasting instance id is stored for the removal event to match. While one controller is open,
    // further ones are ignored.
    void OpenController(int deviceIndex) {
        if (Controller || !SDL_IsGameController(deviceIndex)) return;
        Controller = SDL_GameControllerOpen(deviceIndex);
        if (Controller)
            ControllerInstance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Controller));
    }
    void CloseController(int instance) {
        // Removal events carry an instance id, and one for another joystick must not close the
        // open controller.
        if (!Controller || instance != ControllerInstance) return;
        SDL_GameControllerClose(Controller);
        Controller = nullptr;
        ControllerInstance = -1;
    }
};

SdlInputSource::SdlInputSource() : m_impl(std::make_unique<Impl>()) {}
// Impl does not close its controller itself, so the handle is released here before m_impl frees
// the struct. SDL's controller subsystem must still be running at this point.
SdlInputSource::~SdlInputSource() {
    if (m_impl->Controller) SDL_GameControllerClose(m_impl->Controller);
}

void SdlInputSource::SetWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    // A window size of zero falls back to a scale of 1 instead of dividing by zero.
    m_impl->ScaleX =
        windowWidth > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(windowWidth) : 1.0f;
    m_impl->ScaleY =
        windowHeight > 0 ? static_cast<float>(pixelHeight) / static_cast<float>(windowHeight) : 1.0f;
    m_impl->PixelWidth = pixelWidth;
    m_impl->PixelHeight = pixelHeight;
}

Key SdlInputSource::MapScancode(int scancode) {
    // The three ranges map by offset, which needs Key to list A to Z, Alpha1 to Alpha9 and F1 to
    // F12 in the same unbroken order. SDL_SCANCODE_D is 3 past A, so it gives Key::A + 3.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (scancode - SDL_SCANCODE_F1));
    switch (scancode) {
        // SDL places 0 after 9, so it cannot join the range from 1 to 9 above.
        case SDL_SCANCODE_0:
            return Key::Alpha0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_LEFT:
            return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return Key::RightArrow;
        case SDL_SCANCODE_UP:
            return Key::UpArrow;
        case SDL_SCANCODE_DOWN:
            return Key::DownArrow;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightControl;
        default:
            return Key::Unknown;
    }
}

void SdlInputSource::HandleEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    Impl& s = *m_impl;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const Key k = MapScancode(e.key.keysym.scancode);
            if (k == Key::Unknown) break;
            s.Tracker.SetKey(k, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // already seen as a finger
            s.MousePosition = s.ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            s.Tracker.PointerMove(-1, s.MousePosition);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // A click also refreshes the position, so Poll passes on the place of the press even
            // when no motion event came before it.
            s.MousePosition = s.ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                s.MouseHeld = true;
                s.Tracker.PointerDown(-1, s.MousePosition);
            } else {
                s.MouseHeld = false;
                s.Tracker.PointerUp(-1, s.MousePosition, false);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID) s.Scroll += static_cast<float>(e.wheel.y);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse is handled as itself
            // Finger positions are fractions of the window from 0 to 1, so they scale by the pixel
            // size and not by ScaleX and ScaleY. On 540 by 960 pixels, (0.5, 0.25) becomes (270,
            // 720).
            const Vector2 p(e.tfinger.x * static_cast<float>(s.PixelWidth),
                            (1.0f - e.tfinger.y) * static_cast<float>(s.PixelHeight));
            // Clearing the sign bit keeps finger keys at zero or above, so none can equal the
            // mouse's -1.
            const long long key = static_cast<long long>(e.tfinger.fingerId) & 0x7fffffffffffffffLL;
            if (e.type == SDL_FINGERDOWN)
                s.Tracker.PointerDown(key, p);
            else if (e.type == SDL_FINGERMOTION)
                s.Tracker.PointerMove(key, p);
            else
                s.Tracker.PointerUp(key, p, false);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            s.OpenController(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            s.CloseController(e.cdevice.which);
            break;
        default:
            break;
    }
}

void SdlInputSource::Poll(InputState& state, float /*unscaledDeltaTime*/) {
    Impl& s = *m_impl;
    s.Tracker.Poll(state, s.MousePosition);
    state.SetScrollDelta(s.Scroll);
    // Cleared once delivered, or the same scroll would count again in the next frame.
    s.Scroll = 0.0f;

    state.SetGamepadConnected(s.Controller != nullptr);
    if (s.Controller) {
        auto axis = [&](SDL_GameControllerAxis a) {
            // The raw range is -32768 to 32767, so full negative deflection would come out just
            // below -1 without the max.
            return std::max(-1.0f, static_cast<float>(SDL_GameControllerGetAxis(s.Controller, a)) / 32767.0f);
        };
        // Stick up is positive, as the engine's vertical axes are.
        state.SetGamepadAxis(GamepadAxis::LeftX, axis(SDL_CONTROLLER_AXIS_LEFTX));
        state.SetGamepadAxis(GamepadAxis::LeftY, -axis(SDL_CONTROLLER_AXIS_LEFTY));
        state.SetGamepadAxis(GamepadAxis::RightX, axis(SDL_CONTROLLER_AXIS_RIGHTX));
        state.SetGamepadAxis(GamepadAxis::RightY, -axis(SDL_CONTROLLER_AXIS_RIGHTY));
        state.SetGamepadAxis(GamepadAxis::TriggerLeft, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        state.SetGamepadAxis(GamepadAxis::TriggerRight, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        const std::pair<GamepadButton, SDL_GameControllerButton> buttons[] = {
            {GamepadButton::South, SDL_CONTROLLER_BUTTON_A},
            {GamepadButton::East, SDL_CONTROLLER_BUTTON_B},
            {GamepadButton::West, SDL_CONTROLLER_BUTTON_X},
            {GamepadButton::North, SDL_CONTROLLER_BUTTON_Y},
            {GamepadButton::Back, SDL_CONTROLLER_BUTTON_BACK},
            {GamepadButton::Start, SDL_CONTROLLER_BUTTON_START},
            {GamepadButton::LeftShoulder, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
            {GamepadButton::RightShoulder, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
            {GamepadButton::DPadUp, SDL_CONTROLLER_BUTTON_DPAD_UP},
            {GamepadButton::DPadDown, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
            {GamepadButton::DPadLeft, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
            {GamepadButton::DPadRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
        };
        for (const auto& [engineButton, sdlButton] : buttons)
            state.SetGamepadButton(engineButton, SDL_GameControllerGetButton(s.Controller, sdlButton) != 0);
    } else {
        // With no controller the axes and buttons are written as released, so a pad unplugged with
        // a button down leaves nothing held.
        for (int a = 0; a < static_cast<int>(GamepadAxis::Count); ++a)
            state.SetGamepadAxis(static_cast<GamepadAxis>(a), 0.0f);
        for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b)
            state.SetGamepadButton(static_cast<GamepadButton>(b), false);
    }
}

}  // namespace engine::platform
