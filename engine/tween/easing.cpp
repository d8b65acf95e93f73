/*
 * Maps linear progress to an eased factor with closed-form polynomials. The ends are settled
 * before the curve is chosen, so each curve starts at exactly 0 and ends at exactly 1 whatever the
 * rounding in its formula. The functions keep no state.
 */
#include "engine/tween/easing.h"

namespace engine::Easing {
namespace {
// Overshoot of the Back curves: about 10% past the end value.
constexpr float c_back = 1.70158f;
// About 2.595. The larger factor makes up for each half of the in-out curve being scaled to half
// height.
constexpr float c_backInOut = c_back * 1.525f;

// Four parabolas of equal steepness that meet at height 1. As n equals d squared, the first
// reaches 1 at t = 1/d. The later ones are centred at 1.5/d, 2.25/d and 2.625/d, with low points
// 0.75, 0.9375 and 0.984375; the last is back at 1 when t = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
}  // namespace

float Evaluate(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also NaN
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            // The second half is the first turned about (0.5, 0.5): t = 0.25 gives 0.125 and t =
            // 0.75 gives 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::InBack:
            // Negative until t is about 0.63, so the value first pulls back: t = 0.5 gives about
            // -0.088.
            return t * t * ((c_back + 1.0f) * t - c_back);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            // InBack mirrored, 1 - InBack(1 - t), so t = 0.5 gives about 1.088.
            return 1.0f + u * u * ((c_back + 1.0f) * u + c_back);
        }
        case Ease::InOutBack: {
            const float s = c_backInOut;
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return 0.5f * (u * u * ((s + 1.0f) * u - s));
            }
            // Here u runs from -1 to 0; both halves give 0.5 at t = 0.5, so the curve has no jump.
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
        }
        case Ease::OutBounce:
            return OutBounce(t);
    }
    // Reached only by a value outside the enumerators, which then eases linearly.
    return t;
}

const char* Name(Ease ease) {
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::InCubic:
            return "InCubic";
        case Ease::OutCubic:
            return "OutCubic";
        case Ease::InOutCubic:
            return "InOutCubic";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
        case Ease::InOutBack:
            return "InOutBack";
        case Ease::OutBounce:
            return "OutBounce";
    }
    return "?";
}

}  // namespace engine::Easing
