#pragma once
// Tweens: a value moved from its current state to a target over a duration with an easing curve, run by
// the TweenSystem in the world's tween stage. The start value is read when the tween starts (after its
// delay). Targets are held weakly: a destroyed target ends its tween silently (no completion callback).
//
//   Tween::Scale(label->GetTransform(), 1.0f, 0.25f).SetEase(Ease::OutBack);
//   Tween::Fade(group, 0.0f, 0.15f).SetEase(Ease::InQuad).OnComplete([this] { Destroy(GetGameObject()); });
//   Tween::AnchorPosY(rect, -40.0f, 0.15f).SetEase(Ease::OutQuad).SetUpdate(true);  // on real time
#include <functional>
#include <memory>

#include "engine/base/color.h"
#include "engine/base/math.h"
#include "engine/scene/ref.h"
#include "engine/tween/easing.h"

namespace engine {

class Transform;
class RectTransform;
class Graphic;
class Image;
class CanvasGroup;
struct TweenState;

enum class LoopType { Restart, Yoyo };

// A handle on a running tween; safe to keep after the tween has ended (it then does nothing).
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<TweenState> state) : m_state(std::move(state)) {}

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    // true: runs on unscaled (real) time, so it moves while the time scale is 0.
    TweenHandle& SetUpdate(bool unscaledTime);
    // Plays `loops` times in all (-1: forever); Yoyo plays every second loop backward.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Called once when the tween ends by itself or is killed with complete = true.
    TweenHandle& OnComplete(std::function<void()> callback);
    // Called after every step with the eased progress.
    TweenHandle& OnUpdate(std::function<void(float)> callback);

    bool IsActive() const;
    // Stops it; with `complete` the end value is applied and OnComplete called.
    void Kill(bool complete = false);
    float Duration() const;

private:
    std::shared_ptr<TweenState> m_state;
};

class Tween {
public:
    // Transform values.
    static TweenHandle Scale(Transform* target, const Vector3& to, float duration);
    static TweenHandle Scale(Transform* target, float to, float duration);
    static TweenHandle Move(Transform* target, const Vector3& to, float duration);  // world position
    static TweenHandle LocalMove(Transform* target, const Vector3& to, float duration);
    static TweenHandle LocalMoveX(Transform* target, float to, float duration);
    static TweenHandle LocalMoveY(Transform* target, float to, float duration);
    static TweenHandle LocalMoveZ(Transform* target, float to, float duration);
    // RectTransform anchored position.
    static TweenHandle AnchorPos(RectTransform* target, const Vector2& to, float duration);
    static TweenHandle AnchorPosX(RectTransform* target, float to, float duration);
    static TweenHandle AnchorPosY(RectTransform* target, float to, float duration);
    // Opacity (alpha of an Image or Text colour, or of a CanvasGroup).
    static TweenHandle Fade(Graphic* target, float to, float duration);
    static TweenHandle Fade(CanvasGroup* target, float to, float duration);
    // Colour of an Image or Text, alpha included.
    static TweenHandle ColorTo(Graphic* target, const Color& to, float duration);
    static TweenHandle FillAmount(Image* target, float to, float duration);
    // Generic float: `setter` receives values from `from` to `to`. With an `owner` the tween dies with it
    // and Kill(owner) stops it.
    static TweenHandle Float(float from, float to, float duration, std::function<void(float)> setter,
                             const Object* owner = nullptr);

    // Stops every tween on `target` (the object given when they were made); with `complete` their end
    // values are applied and their OnComplete called. Returns how many were stopped.
    static int Kill(const Object* target, bool complete = false);
    static int Kill(const Transform* target, bool complete = false);
    static bool IsTweening(const Object* target);
    static bool IsTweening(const Transform* target);
};

}  // namespace engine
