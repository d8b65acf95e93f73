/*
 * Keeps an on/off state and shows it as a track colour and a knob position. SetSelected jumps to
 * the new look, while Toggle slides to it through Animate; both kill the tweens of a part first,
 * so an older slide cannot pull it back. Missing parts are skipped, and the state and the event
 * work without them.
 */
#include "ui/toggle_button.h"

#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace Vosk::UI {

namespace {
constexpr float c_slideTime = 0.15f;  // seconds, real time
}

void ToggleButton::Awake() {
    if (engine::Transform* background = GetTransform()->Find("Background"))
        m_toggleBackground.Reset(background->GetGameObject()->GetComponent<engine::Image>());
    if (engine::Transform* cursor = GetTransform()->Find("Background/Cursor"))
        m_toggleButton.Reset(cursor->GetGameObject()->GetComponent<engine::RectTransform>());
    // The switch starts on without raising the event; a state set before Awake is replaced here.
    SetSelected(true, false);
}

void ToggleButton::SetSelected(bool selected, bool notify) {
    m_selected = selected;
    if (engine::Image* track = m_toggleBackground.Get()) {
        engine::Tween::Kill(track);
        track->SetColor(m_selected ? m_colorEnabled : m_colorDisabled);
    }
    if (engine::RectTransform* knob = m_toggleButton.Get()) {
        engine::Tween::Kill(knob);
        knob->SetAnchoredPosition(m_selected ? m_selectedPosition : m_unselectedPosition);
    }
    if (notify) OnToggleChanged.Invoke(m_selected);
}

void ToggleButton::Toggle() {
    m_selected = !m_selected;
    // Animate reads its targets from m_selected, so the flip comes first. The event comes last, so
    // a handler that answers with SetSelected has the final word.
    Animate();
    OnToggleChanged.Invoke(m_selected);
}

void ToggleButton::Animate() {
    if (engine::Image* track = m_toggleBackground.Get()) {
        engine::Tween::Kill(track);
        engine::Tween::ColorTo(track, m_selected ? m_colorEnabled : m_colorDisabled, c_slideTime)
            .SetEase(engine::Ease::OutCubic)
            .SetUpdate(true);
    }
    if (engine::RectTransform* knob = m_toggleButton.Get()) {
        engine::Tween::Kill(knob);
        engine::Tween::AnchorPos(knob, m_selected ? m_selectedPosition : m_unselectedPosition, c_slideTime)
            .SetEase(engine::Ease::OutCubic)
            .SetUpdate(true);
    }
}

}  // namespace Vosk::UI
