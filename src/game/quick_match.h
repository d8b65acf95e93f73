#pragma once
// Developer shortcut: plays round after round without going through the screens — garage (the equipped
// car), match with the cameras on the player's car, results for a few seconds, and again.
#include "engine/scene/component.h"

class QuickMatch : public engine::ComponentOf<QuickMatch> {
public:
    // Seconds from entering the match to its start (the length of the countdown).
    float m_countdown = 7.0f;
    // Seconds the results state is shown before the next round.
    float m_resultsTime = 3.0f;

    void Start() override;

private:
    engine::Routine Rounds();
};
