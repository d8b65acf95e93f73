#pragma once
// Developer shortcut: plays round after round without going through the screens — garage (the equipped
// car), match with the cameras on the player's car, results for a few seconds, and again.
#include "engine/base/math.h"
#include "engine/scene/component.h"

class QuickMatch : public engine::ComponentOf<QuickMatch> {
public:
    // Seconds of the in-game countdown; a match not started after three times this is played anyway.
    float m_countdown = 7.0f;
    // Seconds the results state is shown before the next round.
    float m_resultsTime = 3.0f;

    // Ground distance the player's car has covered while its matches ran (units).
    float PlayerDistance() const { return m_playerDistance; }
    // Of that, the distance covered backing up (moving against the car's heading; units).
    float PlayerReverseDistance() const { return m_playerReverseDistance; }
    // Signed turn of the player's car while its matches ran (degrees, + clockwise seen from above).
    float PlayerTurn() const { return m_playerTurn; }
    int RoundsStarted() const { return m_rounds; }

    void Start() override;
    void Update() override;

private:
    // Seconds the results' collect sequence may take before the round is ended without it.
    static constexpr float c_collectLimit = 5.0f;
    static constexpr const char* c_collectButton = "UICanvas/SuccessView/NextButton/PlayButton";
    engine::Routine Rounds();
    float m_playerDistance = 0.0f;
    float m_playerReverseDistance = 0.0f;
    float m_playerTurn = 0.0f;
    float m_lastHeading = 0.0f;
    int m_rounds = 0;
    bool m_hasLast = false;
    engine::Vector3 m_last{0.0f};
};
