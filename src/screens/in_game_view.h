#pragma once
// The match screen, opened by the state "game": points the cameras at the player's car, runs the
// countdown and only then starts the match; meanwhile it shows the player's damage, the alive counter,
// the opponent pointers, the kill feed and reward texts, and owns the driving stick (hidden until 1.5 s
// after "3").
//
// Timeline from Open: intro camera after two frames, countdown from about 0.7 s, "3" and the game camera
// at about 3.7 s, the stick at about 5.2 s, the match start (GameManager::StartGame) at about 7.7 s.
#include <string>

#include "engine/base/color.h"
#include "engine/scene/event.h"
#include "ui/derby_view.h"

class Car;
class CarPointers;
class CarsCounter;
class CountDown;
class DamageState;
class MessageLogBloc;
class RewardTextIngame;
class VirtualStick;

class InGameView : public engine::ComponentOf<InGameView, Vosk::UI::DerbyView> {
public:
    // Kill texts and "GUNS".
    engine::Color m_colorKill;
    // "BIGGY" and unknown bonuses.
    engine::Color m_colorBonus;
    // "REPAIR".
    engine::Color m_colorHeal;
    // "ZORBY".
    engine::Color m_colorOther;

    // Seconds of game time between switching to the intro camera and starting the countdown.
    static constexpr float c_introTime = 0.7f;
    // Seconds of game time between "3" and the stick showing.
    static constexpr float c_stickDelay = 1.5f;
    static constexpr const char* c_showStickInvoke = "ShowStick";

    void Open(const Vosk::UI::ViewParameters& parameters) override;
    void Close() override;

    // Reward text and colour for a bonus id ("" in the bonus colour for an unknown id).
    std::string BonusText(const std::string& bonusId, engine::Color& color) const;
    // Phrases of the kill feed and the player's kill texts, in draw order.
    static const char* const c_killPhrases[6];
    static const char* const c_killTexts[4];

    DamageState* GetDamageState() const { return m_damageState; }
    CarsCounter* GetCarsCounter() const { return m_carsCounter; }
    CountDown* GetCountDown() const { return m_countDown; }
    CarPointers* GetPointers() const { return m_pointers; }
    VirtualStick* GetStick() const { return m_stick; }
    MessageLogBloc* GetLogs() const { return m_logs; }
    RewardTextIngame* GetRewardText() const { return m_rewardText; }

protected:
    void Initialize() override;

private:
    engine::Routine SetupCameras();
    void OnMidCountDown();
    void OnCountDownComplete();
    void OnBonusTaken(const std::string& bonusId);
    void OnPlayerKilledCar();
    void OnCarKilled(const std::string& login, const engine::Color& color, bool exploded);
    void RemoveHandlers();
    static Car* PlayerCar();

    DamageState* m_damageState = nullptr;
    CarsCounter* m_carsCounter = nullptr;
    CountDown* m_countDown = nullptr;
    CarPointers* m_pointers = nullptr;
    VirtualStick* m_stick = nullptr;
    MessageLogBloc* m_logs = nullptr;
    RewardTextIngame* m_rewardText = nullptr;

    engine::RoutineHandle m_cameraRoutine = 0;
    engine::EventSubscription<> m_midSubscription;
    engine::EventSubscription<> m_completeSubscription;
    engine::EventSubscription<const std::string&, const engine::Color&, bool> m_carKilledSubscription;
    engine::EventSubscription<> m_playerKilledSubscription;
    engine::EventSubscription<const std::string&> m_bonusSubscription;
};
