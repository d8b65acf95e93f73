#pragma once
// A sliding on/off switch: a track image "Background" whose colour follows the state and a knob
// "Background/Cursor" that slides between two anchored positions. A pointer click on the object toggles
// it; the slide runs on real time so it moves while the game is paused.
#include "engine/base/color.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/ref.h"
#include "engine/ui/pointer_events.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace Vosk::UI {

class ToggleButton : public engine::ComponentOf<ToggleButton>, public engine::IPointerHandler {
public:
    // Raised with the new state.
    engine::Event<bool> OnToggleChanged;

    engine::Color m_colorEnabled{0.18f, 0.80f, 0.34f, 1.0f};
    engine::Color m_colorDisabled{0.35f, 0.35f, 0.40f, 1.0f};
    engine::Vector2 m_selectedPosition{0.0f, 0.0f};
    engine::Vector2 m_unselectedPosition{-122.0f, 0.0f};

    bool Selected() const { return m_selected; }
    // Sets the state, colour and knob at once; raises OnToggleChanged only when `notify`.
    void SetSelected(bool selected, bool notify);
    // Inverts the state with a short slide and raises OnToggleChanged.
    void Toggle();

    void OnPointerClick(const engine::PointerEventData&) override { Toggle(); }

protected:
    void Awake() override;

private:
    void Animate();

    engine::Ref<engine::RectTransform> m_toggleButton;
    engine::Ref<engine::Image> m_toggleBackground;
    bool m_selected = true;
};

}  // namespace Vosk::UI
