#pragma once
// A clickable control: raises OnClick when the pointer goes down and up on it while it is interactable
// (its own flag and every CanvasGroup above). Tints its target graphic (the Image on its object unless set)
// while pressed or disabled. Needs a raycast-target graphic on its object or a child to receive the pointer.
#include "engine/base/color.h"
#include "engine/scene/event.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Button : public ComponentOf<Button>, public IPointerHandler {
public:
    Button() = default;
    Button(const Button& other);

    Event<> OnClick;

    Color NormalColor = Color::White();
    Color PressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Own flag.
    bool GetInteractable() const { return m_interactable; }
    void SetInteractable(bool interactable);
    // Own flag and the CanvasGroups above allow interaction; the object is active and this enabled.
    bool IsInteractable() const;
    bool IsPressed() const { return m_pressed; }

    // The graphic tinted by the state (default: the Graphic on this object).
    void SetTargetGraphic(Graphic* graphic) { m_target = graphic; }
    Graphic* GetTargetGraphic() const;

    // Raises OnClick as a click would (when interactable).
    void Press();

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void ApplyTint();

    Ref<Graphic> m_target;
    bool m_interactable = true;
    bool m_pressed = false;
};

}  // namespace engine
