#pragma once
// Easing curves for tweens and animation keys: progress t in 0..1 to an eased factor (0 at t = 0, 1 at
// t = 1; the Back curves overshoot outside 0..1 in between).
namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    OutBounce
};

namespace Easing {
// Eased factor of `t` (clamped to 0..1).
float Evaluate(Ease ease, float t);
// Display name ("OutBack"), for logs.
const char* Name(Ease ease);
}  // namespace Easing

}  // namespace engine
