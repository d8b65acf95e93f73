#pragma once
// Input source fed by SDL events: keyboard (mapped to engine::Key), mouse (as the first touch and the
// pointer), touch fingers, one game controller (left/right sticks, triggers, buttons) and the wheel.
// The window loop hands it every event; World::Step polls it once per frame.
#include <memory>

#include "engine/input/input_state.h"

namespace engine::platform {

class SdlInputSource : public InputSource {
public:
    SdlInputSource();
    ~SdlInputSource() override;

    // One SDL_Event (passed as a pointer so that this header needs no SDL include).
    void HandleEvent(const void* sdlEvent);
    // Window size in SDL's coordinates and in pixels; positions are reported in pixels, origin bottom left.
    void SetWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
    void Poll(InputState& state, float unscaledDeltaTime) override;

    // Engine key of an SDL scancode (Key::Unknown when unmapped).
    static Key MapScancode(int scancode);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine::platform
