#pragma once
// The game's top-level manager: starts the application, reacts to every state by building or tearing
// down the level and the field of cars, starts a match when the countdown ends, leaves the results for
// the menu, and handles the reset key and the return from the background.
#include <memory>
#include <string>

#include "core/base_game_manager.h"

namespace engine::sdk {
class FirebaseSdk;
}

class GameManager : public engine::ComponentOf<GameManager, Vosk::Core::BaseGameManager> {
public:
    // The BaseGameManager singleton seen as a GameManager (null when it is missing or another kind).
    static GameManager* Instance();

    // Starts every car (and the bonus timer).
    void StartGame();
    // Back to "menu", won or not; the saved level advances on the results screen, not here.
    void CompleteLevel(bool hasWon) override;
    // While in "game": back to "menu".
    void ResetGame();

    // Blocks until the analytics services set up at the delayed start are ready to take reports (the
    // Firebase check runs on its own thread); headless runs call it so that no report races it.
    void WaitForAnalyticsSetup();

    // Holding R for c_leaveHoldTime leaves a round (ResetGame); a press by mistake does nothing.
    void Update() override;
    void OnApplicationPause(bool paused) override;

    // Seconds of real time R must be held to leave a round.
    static constexpr float c_leaveHoldTime = 1.0f;

protected:
    void Start() override;
    void OnStateChanged(const std::string& stateId) override;

private:
    void DelayedStart();
    void SetupAnalytics();

    std::shared_ptr<engine::sdk::FirebaseSdk> m_firebaseSdk;
    float m_leaveHeld = 0.0f;  // seconds R has been held
    bool m_leaveDone = false;  // this hold already left a round: wait for R's release
};
