/*
 * Turns pointer events into a click callback and a colour on a target graphic. Pointer down and up
 * set the pressed flag, a click goes through Press, and IsInteractable gates both. ApplyTint works
 * the colour out again from the current flags after each change and in LateUpdate, so it holds no
 * state of its own.
 */
#include "engine/ui/button.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas_group.h"

namespace engine {

Button::Button(const Button& other)
    : ComponentOf<Button>(other),
      IPointerHandler(other),
      NormalColor(other.NormalColor),
      PressedColor(other.PressedColor),
      DisabledColor(other.DisabledColor),
      m_interactable(other.m_interactable) {}  // the target is found again on the copy's own object

void Button::SetInteractable(bool interactable) {
    m_interactable = interactable;
    if (!interactable) m_pressed = false;
    ApplyTint();
}

bool Button::IsInteractable() const {
    const GameObject* go = GetGameObject();
    return m_interactable && go && IsActiveAndEnabled() && CanvasGroup::InteractableInHierarchy(go);
}

Graphic* Button::GetTargetGraphic() const {
    if (Graphic* g = m_target.Get()) return g;
    return GetGameObject() ? GetGameObject()->GetComponent<Graphic>() : nullptr;
}

void Button::Press() {
    if (IsInteractable()) OnClick.Invoke();
}

void Button::OnPointerDown(const PointerEventData&) {
    // A press that starts while the button is not interactable stays unpressed, even if the button
    // becomes interactable before the release.
    m_pressed = IsInteractable();
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData&) {
    m_pressed = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::OnDisable() {
    m_pressed = false;
    ApplyTint();
}

void Button::LateUpdate() {
    // Interactability can change from above (a CanvasGroup), so the tint follows every frame.
    ApplyTint();
}

// Not interactable wins over pressed: when a CanvasGroup switches off during a press, the disabled
// colour shows while m_pressed stays set.
void Button::ApplyTint() {
    Graphic* target = GetTargetGraphic();
    if (!target) return;
    if (!IsInteractable()) {
        target->SetStateTint(DisabledColor);
    } else if (m_pressed) {
        target->SetStateTint(PressedColor);
    } else {
        target->SetStateTint(NormalColor);
    }
}

}  // namespace engine
