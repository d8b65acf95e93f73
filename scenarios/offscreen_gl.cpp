/*
 * Picks SDL's video driver through the environment before creating the context.
 */
#include "scenarios/offscreen_gl.h"

#include <cstdlib>

namespace derby::scenarios {

std::unique_ptr<engine::platform::OffscreenContext> OpenOffscreenGl(int width, int height, std::string* why,
                                                                    VideoDriver driver) {
    // An overwrite flag of 0 keeps a value the user already set.
    setenv("SDL_VIDEODRIVER", "offscreen", driver == VideoDriver::Offscreen ? 1 : 0);
    return engine::platform::OffscreenContext::Create(width, height, why);
}

}  // namespace derby::scenarios
