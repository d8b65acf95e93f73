#pragma once
// The start countdown of a match: "3", "2", "1", "CRASH" popping on the child label "Text", on game time.
// Timeline after StartCountDown: "3" at 3 s (with OnMidCountDown), "2" at 4 s, "1" at 5 s, "CRASH" at
// 6 s, then the object hides itself and OnCountDownComplete is raised at 7 s.
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/routine.h"

namespace engine {
class Text;
}

class CountDown : public engine::ComponentOf<CountDown> {
public:
    // "3" is showing: half way.
    engine::Event<> OnMidCountDown;
    // The countdown is over and its object hidden: the match may start.
    engine::Event<> OnCountDownComplete;

    void Awake() override;
    // Empty label at scale 0, object active.
    void Reset();
    // Starts the countdown, replacing one already running on this component.
    void StartCountDown();
    // Stops a running countdown where it is (neither event is raised).
    void StopCountDown();

    engine::Text* GetLabel() const { return m_label; }

    static constexpr float c_volume = 0.2f;

private:
    engine::Routine CountDownRoutine();

    engine::Text* m_label = nullptr;
    engine::RoutineHandle m_routine = 0;
};
