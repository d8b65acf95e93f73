#pragma once
// An idle "breathing" bounce for buttons: rest, grow to the amplitude, shrink back, on game time, while
// the component is enabled. A button on the object that is not interactable rests instead of bouncing.
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/routine.h"

namespace Vosk::UI {

class UIBouncingScale : public engine::ComponentOf<UIBouncingScale> {
public:
    float m_bounceAmplitude = 1.1f;  // scale factor at the top of a bounce
    float m_bounceTime = 0.5f;       // seconds of a whole bounce
    float m_idleTime = 0.5f;         // seconds of rest between bounces

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Bounce();

    engine::Vector3 m_startScale{1.0f};
    engine::RoutineHandle m_routine = 0;
};

}  // namespace Vosk::UI
