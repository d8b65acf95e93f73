#include "engine/platform/sdl_input.h"

#include "engine/input/input_state.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace engine::platform {
namespace {
constexpr int c_keyCount = static_cast<int>(Key::Count);

struct KeyTrack {
    bool Held = false;
    bool PressedSincePoll = false;
    bool ReleasePending = false;  // pressed and released between two polls: release on the next one
};

struct TouchTrack {
    int FingerId = 0;
    Vector2 Position{0.0f};
    Vector2 Reported{0.0f};  // position at the last poll
    bool Began = true;       // not yet reported
    bool Ended = false;
    bool Canceled = false;
};
}  // namespace

struct SdlInputSource::Impl {
    std::array<KeyTrack, c_keyCount> Keys{};
    Vector2 MousePosition{0.0f};
    bool MouseHeld = false;
    std::vector<std::pair<long long, TouchTrack>> Touches;  // keyed by SDL finger id, mouse = -1
    SDL_GameController* Controller = nullptr;
    int ControllerInstance = -1;
    float Scroll = 0.0f;
    float ScaleX = 1.0f, ScaleY = 1.0f;
    int PixelHeight = 960, PixelWidth = 540;

    Vector2 ToPixels(float x, float y) const {
        return {x * ScaleX, static_cast<float>(PixelHeight) - y * ScaleY};
    }

    int FreeFingerId() const {
        for (int id = 0;; ++id) {
            bool used = false;
            for (const auto& [key, t] : Touches)
                used = used || t.FingerId == id;
            if (!used) return id;
        }
    }

    TouchTrack* Find(long long key) {
        for (auto& [k, t] : Touches) {
            if (k == key && !t.Ended && !t.Canceled) return &t;
        }
        return nullptr;
    }

    void Press(long long key, const Vector2& p) {
        if (Find(key)) return;
        TouchTrack t;
        // The mouse is always the first touch (id 0) when it is down; fingers take the next free ids.
        t.FingerId = FreeFingerId();
        t.Position = t.Reported = p;
        Touches.emplace_back(key, t);
    }
    void Move(long long key, const Vector2& p) {
        if (TouchTrack* t = Find(key)) t->Position = p;
    }
    void Release(long long key, const Vector2& p, bool canceled) {
        if (TouchTrack* t = Find(key)) {
            t->Position = p;
            (canceled ? t->Canceled : t->Ended) = true;
        }
    }

    void OpenController(int deviceIndex) {
        if (Controller || !SDL_IsGameController(deviceIndex)) return;
        Controller = SDL_GameControllerOpen(deviceIndex);
        if (Controller)
            ControllerInstance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Controller));
    }
    void CloseController(int instance) {
        if (!Controller || instance != ControllerInstance) return;
        SDL_GameControllerClose(Controller);
        Controller = nullptr;
        ControllerInstance = -1;
    }
};

SdlInputSource::SdlInputSource() : m_impl(std::make_unique<Impl>()) {}
SdlInputSource::~SdlInputSource() {
    if (m_impl->Controller) SDL_GameControllerClose(m_impl->Controller);
}

void SdlInputSource::SetWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    m_impl->ScaleX =
        windowWidth > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(windowWidth) : 1.0f;
    m_impl->ScaleY =
        windowHeight > 0 ? static_cast<float>(pixelHeight) / static_cast<float>(windowHeight) : 1.0f;
    m_impl->PixelWidth = pixelWidth;
    m_impl->PixelHeight = pixelHeight;
}

Key SdlInputSource::MapScancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Alpha1) + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (scancode - SDL_SCANCODE_F1));
    switch (scancode) {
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
            KeyTrack& t = s.Keys[static_cast<size_t>(k)];
            if (e.type == SDL_KEYDOWN) {
                if (!t.Held) t.PressedSincePoll = true;
                t.Held = true;
                t.ReleasePending = false;
            } else if (t.PressedSincePoll) {
                t.ReleasePending = true;  // keep the press visible for one frame
            } else {
                t.Held = false;
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // already seen as a finger
            s.MousePosition = s.ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            s.Move(-1, s.MousePosition);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            s.MousePosition = s.ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                s.MouseHeld = true;
                s.Press(-1, s.MousePosition);
            } else {
                s.MouseHeld = false;
                s.Release(-1, s.MousePosition, false);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID) s.Scroll += static_cast<float>(e.wheel.y);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse is handled as itself
            const Vector2 p(e.tfinger.x * static_cast<float>(s.PixelWidth),
                            (1.0f - e.tfinger.y) * static_cast<float>(s.PixelHeight));
            const long long key = static_cast<long long>(e.tfinger.fingerId) & 0x7fffffffffffffffLL;
            if (e.type == SDL_FINGERDOWN)
                s.Press(key, p);
            else if (e.type == SDL_FINGERMOTION)
                s.Move(key, p);
            else
                s.Release(key, p, false);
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
    for (int i = 1; i < c_keyCount; ++i) {
        KeyTrack& t = s.Keys[static_cast<size_t>(i)];
        state.SetKey(static_cast<Key>(i), t.Held);
        t.PressedSincePoll = false;
        if (t.ReleasePending) {
            t.Held = false;
            t.ReleasePending = false;
        }
    }

    // Touches in the order they began; the mouse, when pressed first, is touch 0.
    std::vector<Touch> touches;
    for (auto& [key, t] : s.Touches) {
        Touch out;
        out.FingerId = t.FingerId;
        out.Position = t.Position;
        out.DeltaPosition = t.Began ? Vector2(0.0f) : t.Position - t.Reported;
        out.Phase = ReportedPhase(t.Began, t.Canceled, t.Ended, out.DeltaPosition);
        t.Began = false;
        t.Reported = t.Position;
        touches.push_back(out);
    }
    // Finished touches leave after being reported once (a tap within one frame shows Began first).
    s.Touches.erase(
        std::remove_if(s.Touches.begin(), s.Touches.end(),
                       [&](const auto& entry) {
                           const TouchTrack& t = entry.second;
                           if (!(t.Ended || t.Canceled)) return false;
                           for (const Touch& out : touches) {
                               if (out.FingerId == t.FingerId &&
                                   (out.Phase == TouchPhase::Ended || out.Phase == TouchPhase::Canceled))
                                   return true;
                           }
                           return false;
                       }),
        s.Touches.end());

    if (!touches.empty()) {
        const Touch& first = touches.front();
        state.SetPointer(first.Position,
                         first.Phase != TouchPhase::Ended && first.Phase != TouchPhase::Canceled);
    } else {
        state.SetPointer(s.MousePosition, false);
    }
    state.SetTouches(std::move(touches));
    state.SetScrollDelta(s.Scroll);
    s.Scroll = 0.0f;

    state.SetGamepadConnected(s.Controller != nullptr);
    if (s.Controller) {
        auto axis = [&](SDL_GameControllerAxis a) {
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
        for (int a = 0; a < static_cast<int>(GamepadAxis::Count); ++a)
            state.SetGamepadAxis(static_cast<GamepadAxis>(a), 0.0f);
        for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b)
            state.SetGamepadButton(static_cast<GamepadButton>(b), false);
    }
}

}  // namespace engine::platform
