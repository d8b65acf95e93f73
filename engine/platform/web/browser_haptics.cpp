#include "engine/platform/web/browser_haptics.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

// Browsers ignore vibrate() before the first user gesture and where it is missing; both are silent.
// The JavaScript inside EM_JS is not C++: the formatter would break its operators.
// clang-format off
EM_JS(int, derby_can_vibrate, (), { return typeof navigator !== 'undefined' && 'vibrate' in navigator ? 1 : 0; });
EM_JS(void, derby_vibrate, (int ms), {
    try {
        navigator.vibrate(ms);
    } catch (e) {
    }
});
// clang-format on

namespace engine::platform::web {
namespace {
constexpr int c_maxVibrationMs = 5000;  // one request never holds the motor longer than this
}

bool VibrateDevice::SupportsVibration() const {
    return derby_can_vibrate() != 0;
}

int VibrateDevice::VibrationMilliseconds(float lowFrequency, float highFrequency, float duration) {
    const float strength = std::max(lowFrequency, highFrequency);
    if (!(strength > 0.0f) || !(duration > 0.0f) || !std::isfinite(duration)) return 0;
    return std::clamp(static_cast<int>(std::lround(duration * 1000.0f)), 1, c_maxVibrationMs);
}

void VibrateDevice::Rumble(float lowFrequency, float highFrequency, float duration) {
    const int ms = VibrationMilliseconds(lowFrequency, highFrequency, duration);
    if (ms > 0 && SupportsVibration()) derby_vibrate(ms);
}

void VibrateDevice::StopRumble() {
    if (SupportsVibration()) derby_vibrate(0);
}

}  // namespace engine::platform::web
