/*
 * Evaluates keyframed animation clips and builds a set of ready-made ones. A clip carries separate
 * scale, position and opacity tracks, and one template samples them all, reporting an empty track
 * with false so that a caller can tell it from a real value. The builders place their keys at
 * fractions of the given duration and return a new clip on every call. Keys must be in ascending
 * time order, since sampling scans them from the front.
 */
#include "engine/anim/anim_clip.h"

#include <algorithm>

namespace engine {
namespace {

// Returns the track's value at `time`, or false with `out` untouched when there are no keys. Times
// outside the keys hold the first or last value.
template <typename T>
bool Sample(const std::vector<AnimKey<T>>& keys, float time, T& out) {
    if (keys.empty()) return false;
    if (time <= keys.front().Time) {
        out = keys.front().Value;
        return true;
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        const AnimKey<T>& b = keys[i];
        if (time > b.Time) continue;
        const AnimKey<T>& a = keys[i - 1];
        const float span = b.Time - a.Time;
        const float t = span > 0 ? (time - a.Time) / span : 1.0f;
        // The curve belongs to the later key of the pair. AppearPopUp(1.0) at 0.35 lies halfway to
        // its 0.7 key, where OutQuad gives 0.75, so the scale is 1.1 * 0.75 = 0.825.
        const float k = Easing::Evaluate(b.Curve, t);
        out = a.Value + (b.Value - a.Value) * k;
        return true;
    }
    out = keys.back().Value;
    return true;
}

template <typename T>
float LastTime(const std::vector<AnimKey<T>>& keys) {
    return keys.empty() ? 0.0f : keys.back().Time;
}

}  // namespace

// A positive Length wins even when the keys run past it or stop short of it; otherwise the latest
// last key decides, and a clip with no keys lasts 0.
float AnimClip::Duration() const {
    if (Length > 0) return Length;
    return std::max({LastTime(Scale), LastTime(Position), LastTime(Opacity)});
}

bool AnimClip::SampleScale(float time, Vector3& out) const {
    return Sample(Scale, time, out);
}
bool AnimClip::SamplePosition(float time, Vector2& out) const {
    return Sample(Position, time, out);
}
bool AnimClip::SampleOpacity(float time, float& out) const {
    return Sample(Opacity, time, out);
}

namespace AnimClips {

AnimClipPtr AppearPopUp(float duration) {
    auto clip = std::make_shared<AnimClip>();
    clip->Name = "appearPopUp";
    clip->Length = duration;
    clip->Scale = {{0.0f, Vector3(0.0f)},
                   {duration * 0.7f, Vector3(1.1f), Ease::OutQuad},
                   {duration, Vector3(1.0f), Ease::InOutQuad}};
    clip->Opacity = {{0.0f, 0.0f}, {duration * 0.5f, 1.0f, Ease::OutQuad}};
    return clip;
}

AnimClipPtr DisappearPopUp(float duration) {
    auto clip = std::make_shared<AnimClip>();
    clip->Name = "disappearPopUp";
    clip->Length = duration;
    clip->Scale = {{0.0f, Vector3(1.0f)},
                   {duration * 0.3f, Vector3(1.1f), Ease::OutQuad},
                   {duration, Vector3(0.0f), Ease::InQuad}};
    // The middle key holds full opacity for the first half; without it the fade would start at
    // once.
    clip->Opacity = {{0.0f, 1.0f}, {duration * 0.5f, 1.0f}, {duration, 0.0f, Ease::InQuad}};
    return clip;
}

AnimClipPtr PopIn(const std::string& name, float duration) {
    auto clip = std::make_shared<AnimClip>();
    clip->Name = name;
    clip->Length = duration;
    clip->Scale = {{0.0f, Vector3(0.0f)},
                   {duration * 0.6f, Vector3(1.25f), Ease::OutQuad},
                   {duration, Vector3(1.0f), Ease::InOutQuad}};
    return clip;
}

AnimClipPtr FadeIn(const std::string& name, float duration) {
    auto clip = std::make_shared<AnimClip>();
    clip->Name = name;
    clip->Length = duration;
    clip->Opacity = {{0.0f, 0.0f}, {duration, 1.0f, Ease::OutQuad}};
    return clip;
}

AnimClipPtr FadeOut(const std::string& name, float duration) {
    auto clip = std::make_shared<AnimClip>();
    clip->Name = name;
    clip->Length = duration;
    clip->Opacity = {{0.0f, 1.0f}, {duration, 0.0f, Ease::InQuad}};
    return clip;
}

AnimClipPtr Pulse(const std::string& name, float period) {
    auto clip = std::make_shared<AnimClip>();
    clip->Name = name;
    clip->Length = period;
    clip->Loop = true;
    // First and last keys are equal, so the loop restarts without a jump.
    clip->Scale = {{0.0f, Vector3(1.0f)},
                   {period * 0.5f, Vector3(1.08f), Ease::InOutQuad},
                   {period, Vector3(1.0f), Ease::InOutQuad}};
    return clip;
}

AnimClipPtr SlideIn(const std::string& name, const Vector2& offset, float duration) {
    auto clip = std::make_shared<AnimClip>();
    clip->Name = name;
    clip->Length = duration;
    clip->Position = {{0.0f, offset}, {duration, Vector2(0.0f), Ease::OutCubic}};
    clip->Opacity = {{0.0f, 0.0f}, {duration, 1.0f, Ease::OutQuad}};
    return clip;
}

}  // namespace AnimClips
}  // namespace engine
