/*
 * Runs an endless routine that rests, grows and shrinks the object between OnEnable and OnDisable.
 * Its rest scale is the one Awake found.
 */
#include "ui/ui_bouncing_scale.h"

#include "engine/tween/tween.h"
#include "engine/ui/button.h"

namespace Vosk::UI {

void UIBouncingScale::Awake() {
    m_startScale = GetTransform()->GetLocalScale();
}

void UIBouncingScale::OnEnable() {
    m_routine = StartRoutine(Bounce());
}

void UIBouncingScale::OnDisable() {
    StopRoutine(m_routine);
    m_routine = 0;
    engine::Tween::Kill(GetTransform());
}

engine::Routine UIBouncingScale::Bounce() {
    const float half = m_bounceTime * 0.5f;
    engine::Transform* transform = GetTransform();
    for (;;) {
        const engine::Button* button = GetComponent<engine::Button>();
        // Read once per cycle, before the rest, so a button disabled later in the cycle still
        // finishes that bounce.
        const bool skip = button && !button->GetInteractable();
        engine::Tween::Kill(transform);
        // Also clears the partial scale left when disabling cut a bounce short.
        transform->SetLocalScale(m_startScale);
        co_await engine::WaitForSeconds(m_idleTime);
        // Skipping only after the wait keeps a resting button from spinning this loop without
        // yielding.
        if (skip) continue;
        engine::Tween::Scale(transform, m_startScale * m_bounceAmplitude, half).SetEase(engine::Ease::Linear);
        co_await engine::WaitForSeconds(half);
        engine::Tween::Scale(transform, m_startScale, half).SetEase(engine::Ease::Linear);
        co_await engine::WaitForSeconds(half);
    }
}

}  // namespace Vosk::UI
