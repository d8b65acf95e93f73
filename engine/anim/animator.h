#pragma once
// Plays named clips on its object: local scale, a position offset (the anchored position on a UI object,
// the local position otherwise) and opacity (the object's CanvasGroup, else its Graphic). One clip plays at
// a time; Play restarts it from its first frame, which is applied at once. Runs after Update (LateUpdate).
// A deactivated animator starts clean when its object is shown again: the clip it was playing is dropped
// (never resumed), and the scale, position and opacity its clips changed are put back as they were before
// its first clip played.
#include <string>
#include <vector>

#include "engine/anim/anim_clip.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"

namespace engine {

class Animator : public ComponentOf<Animator> {
public:
    // Raised with the clip's name when a non-looping clip reaches its end.
    Event<const std::string&> OnFinished;
    // Real time instead of game time (pop-ups shown while the game is paused).
    bool UseUnscaledTime = false;
    // Plays the default clip whenever the object becomes active.
    bool PlayDefaultOnEnable = false;

    // Adds a clip (replacing one of the same name). The first clip added becomes the default.
    void AddClip(AnimClipPtr clip);
    bool HasClip(const std::string& name) const;
    const AnimClip* GetClip(const std::string& name) const;
    void SetDefaultClip(const std::string& name);
    const std::string& GetDefaultClip() const { return m_default; }

    // Starts `name` from the beginning; false (and a warning) for an unknown clip.
    bool Play(const std::string& name);
    // Starts the default clip.
    bool Play();
    // Stops where it is (the values stay).
    void Stop();
    bool IsPlaying() const { return m_playing; }
    bool IsPlaying(const std::string& name) const { return m_playing && m_state == name; }
    // Name of the clip played last ("" before the first Play since the object was last shown).
    const std::string& GetCurrentStateName() const { return m_state; }
    // 0..1 through the current clip (the fraction of the current loop for a looping clip).
    float GetNormalizedTime() const;
    // Moves the current clip to `seconds` and applies it.
    void Sample(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Apply(float seconds);
    // Remembers the scale and opacity that `clip` is about to change, if not yet remembered.
    void KeepRestValues(const AnimClip& clip);

    std::vector<AnimClipPtr> m_clips;
    std::string m_default;
    std::string m_state;
    const AnimClip* m_current = nullptr;
    float m_time = 0;
    bool m_playing = false;
    Vector2 m_restPosition{0.0f};
    bool m_hasRest = false;
    Vector3 m_restScale{1.0f};
    bool m_hasRestScale = false;
    float m_restOpacity = 1.0f;
    bool m_hasRestOpacity = false;
};

}  // namespace engine
