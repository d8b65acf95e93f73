#pragma once
// The GL set-up of render tests and benchmarks: a context with an offscreen framebuffer through SDL's
// offscreen video driver (Mesa llvmpipe over EGL, no X server), and GL render backends made in it.
#include <memory>
#include <string>

#include "engine/platform/offscreen_context.h"

namespace derby::scenarios {

enum class VideoDriver {
    Offscreen,   // always SDL's offscreen driver (tests: the same pixels everywhere)
    UsersFirst,  // SDL_VIDEODRIVER when the user set one, else offscreen (benchmarks)
};

// A current context of `width` x `height` pixels; null, with the reason in `why`, when none can be made.
std::unique_ptr<engine::platform::OffscreenContext> OpenOffscreenGl(
    int width, int height, std::string* why, VideoDriver driver = VideoDriver::Offscreen);

}  // namespace derby::scenarios
