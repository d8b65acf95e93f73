#pragma once
// A small keyframed clip: curves of local scale, position offset and opacity over time. Each key carries
// the easing of the segment that leads to it. Clips are immutable once built and shared by pointer.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/tween/easing.h"

namespace engine {

template <typename T>
struct AnimKey {
    float Time = 0;  // seconds from the clip's start
    T Value{};
    Ease Curve = Ease::Linear;  // from the previous key to this one
};

struct AnimClip {
    std::string Name;
    float Length = 0;  // seconds; 0: the last key's time
    bool Loop = false;
    std::vector<AnimKey<Vector3>> Scale;  // local scale
    std::vector<AnimKey<Vector2>>
        Position;                         // offset from the rest position (anchored position on a UI object)
    std::vector<AnimKey<float>> Opacity;  // CanvasGroup alpha, or the Graphic's alpha without a group

    float Duration() const;
    // Values at `time` seconds (clamped to the clip); false when the clip has no such curve.
    bool SampleScale(float time, Vector3& out) const;
    bool SamplePosition(float time, Vector2& out) const;
    bool SampleOpacity(float time, float& out) const;
};

using AnimClipPtr = std::shared_ptr<const AnimClip>;

// Standard clips.
namespace AnimClips {
// Pop-up panel entering: scale 0 -> 1.1 -> 1 and opacity 0 -> 1.
AnimClipPtr AppearPopUp(float duration = 0.35f);
// Pop-up panel leaving: scale 1 -> 1.1 -> 0 and opacity 1 -> 0.
AnimClipPtr DisappearPopUp(float duration = 0.25f);
// A text or badge popping in: scale 0 -> 1.25 -> 1.
AnimClipPtr PopIn(const std::string& name = "PopIn", float duration = 0.3f);
// Opacity 0 -> 1 and 1 -> 0.
AnimClipPtr FadeIn(const std::string& name = "FadeIn", float duration = 0.25f);
AnimClipPtr FadeOut(const std::string& name = "FadeOut", float duration = 0.25f);
// Looping breathing scale 1 -> 1.08 -> 1.
AnimClipPtr Pulse(const std::string& name = "Pulse", float period = 1.0f);
// Slides in from `offset` (canvas units) to the rest position while fading in.
AnimClipPtr SlideIn(const std::string& name, const Vector2& offset, float duration = 0.3f);
}  // namespace AnimClips

}  // namespace engine
