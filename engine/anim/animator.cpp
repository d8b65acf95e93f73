/*
 * Plays one clip at a time by writing its sampled scale, position and opacity straight onto the
 * game object. Play looks the clip up by name, records the values it is about to change, then
 * applies the first frame; LateUpdate advances the clock and passes the clip time to Apply.
 * Position curves are offsets added to a stored rest position, while scale and opacity curves
 * replace the current values. OnDisable writes the recorded values back and forgets them, so the
 * next Play records afresh.
 */
#include "engine/anim/animator.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// A replacement takes over the old clip's slot, and the default name is left as it was. Null is
// ignored.
void Animator::AddClip(AnimClipPtr clip) {
    if (!clip) return;
    for (auto& existing : m_clips) {
        if (existing->Name == clip->Name) {
            // m_current is a raw pointer into a clip held by m_clips, so it must move to the new
            // clip before the next line releases the old one. Playback carries on at the same
            // m_time with the new curves.
            if (m_current == existing.get()) m_current = clip.get();
            existing = std::move(clip);
            return;
        }
    }
    if (m_default.empty()) m_default = clip->Name;
    m_clips.push_back(std::move(clip));
}

// The returned pointer does not own the clip, which can be destroyed once AddClip replaces it and
// nobody else shares it.
const AnimClip* Animator::GetClip(const std::string& name) const {
    for (const auto& clip : m_clips) {
        if (clip->Name == name) return clip.get();
    }
    return nullptr;
}

bool Animator::HasClip(const std::string& name) const {
    return GetClip(name) != nullptr;
}

void Animator::SetDefaultClip(const std::string& name) {
    m_default = name;
}

bool Animator::Play(const std::string& name) {
    const AnimClip* clip = GetClip(name);
    if (!clip) {
        Log::Warning("[Animator] Unknown clip \"" + name + "\" on " +
                     (GetGameObject() ? GetGameObject()->GetName() : std::string("?")));
        return false;
    }
    // The rest position is taken while nothing that moves the object is playing, so that restarting a
    // clip half way does not shift the object for good.
    const bool moving = m_playing && m_current && !m_current->Position.empty();
    // With a rest x of 100 and a running offset of 30 the object stands at 130; reading that as
    // the rest would add 30 on each restart. After Stop or a finished clip nothing is moving, so
    // the place where the object then stands becomes the rest.
    if (!clip->Position.empty() && !moving) {
        const GameObject* go = GetGameObject();
        if (const RectTransform* rt = go->GetComponent<RectTransform>()) {
            m_restPosition = rt->GetAnchoredPosition();
        } else {
            const Vector3& p = go->GetTransform()->GetLocalPosition();
            m_restPosition = {p.x, p.y};
        }
        m_hasRest = true;
    }
    // Must come before Apply, which overwrites the scale and opacity being recorded here.
    KeepRestValues(*clip);
    m_current = clip;
    m_state = name;
    m_time = 0.0f;
    m_playing = true;
    Apply(0.0f);
    return true;
}

bool Animator::Play() {
    if (m_default.empty()) {
        Log::Warning("[Animator] No default clip on " +
                     (GetGameObject() ? GetGameObject()->GetName() : std::string("?")));
        return false;
    }
    return Play(m_default);
}

void Animator::Stop() {
    m_playing = false;
}

float Animator::GetNormalizedTime() const {
    if (!m_current) return 0.0f;
    const float duration = m_current->Duration();
    if (duration <= 0) return 1.0f;
    // The clock of a looping clip is never wrapped, so the fraction is taken here: m_time 2.25
    // with a duration of 1 gives 0.25.
    if (m_current->Loop) return std::fmod(m_time, duration) / duration;
    return Math::Clamp01(m_time / duration);
}

// Does not change m_playing: a playing clip continues from the new time, a stopped one just shows
// that pose. Negative times become 0.
void Animator::Sample(float seconds) {
    if (!m_current) return;
    m_time = std::max(0.0f, seconds);
    Apply(m_time);
}

void Animator::OnEnable() {
    if (PlayDefaultOnEnable && !m_default.empty()) Play();
}

// The flags stay set until OnDisable, so a clip started over another does not record half-animated
// values as the originals. CanvasGroup is tried before Graphic, the same order Apply and OnDisable
// use, so the value goes back to the component it was read from.
void Animator::KeepRestValues(const AnimClip& clip) {
    GameObject* go = GetGameObject();
    if (!go) return;
    if (!clip.Scale.empty() && !m_hasRestScale) {
        m_restScale = go->GetTransform()->GetLocalScale();
        m_hasRestScale = true;
    }
    if (!clip.Opacity.empty() && !m_hasRestOpacity) {
        if (const CanvasGroup* group = go->GetComponent<CanvasGroup>()) {
            m_restOpacity = group->Alpha;
        } else if (const Graphic* graphic = go->GetComponent<Graphic>()) {
            m_restOpacity = graphic->GetColor().a;
        }
        m_hasRestOpacity = true;
    }
}

void Animator::OnDisable() {
    // Hidden part way through a clip (a view faded out while its pop-up shrinks), the object would
    // otherwise come back with the clip resuming from where it stopped.
    GameObject* go = GetGameObject();
    if (go && m_hasRestScale) go->GetTransform()->SetLocalScale(m_restScale);
    if (go && m_hasRest) {
        if (RectTransform* rt = go->GetComponent<RectTransform>()) {
            rt->SetAnchoredPosition(m_restPosition);
        } else {
            const Vector3& local = go->GetTransform()->GetLocalPosition();
            // The rest position has only x and y, so the current z is kept.
            go->GetTransform()->SetLocalPosition({m_restPosition.x, m_restPosition.y, local.z});
        }
    }
    if (go && m_hasRestOpacity) {
        if (CanvasGroup* group = go->GetComponent<CanvasGroup>()) {
            group->Alpha = m_restOpacity;
        } else if (Graphic* graphic = go->GetComponent<Graphic>()) {
            graphic->SetAlpha(m_restOpacity);
        }
    }
    // Clearing the flags makes the next Play record the values the object has then.
    m_hasRest = m_hasRestScale = m_hasRestOpacity = false;
    m_playing = false;
    // With no current clip, Sample does nothing and GetNormalizedTime returns 0 until the next
    // Play.
    m_current = nullptr;
    m_state.clear();
    m_time = 0.0f;
}

void Animator::LateUpdate() {
    if (!m_playing || !m_current) return;
    m_time += UseUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
    const float duration = m_current->Duration();
    // A non-looping clip of zero duration ends here on its first update. The time is set to the
    // exact end so that the last pose is not skipped by a long frame.
    if (!m_current->Loop && m_time >= duration) {
        m_time = duration;
        Apply(duration);
        // Cleared before the event is raised, so that a handler calling Play is not undone
        // afterwards.
        m_playing = false;
        const std::string finished = m_state;  // a handler may start another clip
        OnFinished.Invoke(finished);
        return;
    }
    // The duration check keeps fmod from dividing by zero. A loop of 0.25 s at m_time 0.6 is
    // sampled at 0.1.
    Apply(m_current->Loop && duration > 0 ? std::fmod(m_time, duration) : m_time);
}

void Animator::Apply(float seconds) {
    GameObject* go = GetGameObject();
    if (!go || !m_current) return;
    Vector3 scale;
    if (m_current->SampleScale(seconds, scale)) go->GetTransform()->SetLocalScale(scale);
    Vector2 offset;
    if (m_hasRest && m_current->SamplePosition(seconds, offset)) {
        // Computed from the rest each time rather than from the current position, so offsets do
        // not add up over frames: rest (10, 0) with offset (0, -40) gives (10, -40).
        const Vector2 p = m_restPosition + offset;
        if (RectTransform* rt = go->GetComponent<RectTransform>()) {
            rt->SetAnchoredPosition(p);
        } else {
            const Vector3& local = go->GetTransform()->GetLocalPosition();
            go->GetTransform()->SetLocalPosition({p.x, p.y, local.z});
        }
    }
    float opacity = 1.0f;
    if (m_current->SampleOpacity(seconds, opacity)) {
        if (CanvasGroup* group = go->GetComponent<CanvasGroup>()) {
            group->Alpha = Math::Clamp01(opacity);
        } else if (Graphic* graphic = go->GetComponent<Graphic>()) {
            graphic->SetAlpha(Math::Clamp01(opacity));
        }
    }
}

}  // namespace engine
