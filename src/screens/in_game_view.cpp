/*
 * Runs the match screen as a chain of timed steps. Open resets the widgets, subscribes to car and
 * bonus events and starts the SetupCameras routine, which ends by starting the countdown. The
 * countdown's middle event brings in the game camera and, after a delay, the stick; its final
 * event starts the match, the loop sound and the pointers. Kills and pickups arrive as events and
 * become feed lines or reward texts. Close breaks the chain wherever it stands, by stopping the
 * routine, the countdown, the delayed call and the event subscriptions.
 */
#include "screens/in_game_view.h"

#include "bonuses/bonus_manager.h"
#include "engine/base/log.h"
#include "engine/cameras/virtual_camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "fx/camera_manager.h"
#include "fx/sound_manager.h"
#include "game/cars_manager.h"
#include "game/game_manager.h"
#include "input/virtual_stick.h"
#include "pilots/player.h"
#include "screens/car_pointers.h"
#include "screens/cars_counter.h"
#include "screens/count_down.h"
#include "screens/damage_state.h"
#include "screens/message_log_bloc.h"
#include "screens/reward_text_ingame.h"
#include "vehicles/car.h"

// The lengths of both arrays are repeated as bounds of the random draws in OnCarKilled and
// OnPlayerKilledCar, so a new phrase means changing the header and the draw as well.
const char* const InGameView::c_killPhrases[6] = {"goes home by bike",      "has blown up",
                                                  "ate his steering wheel", "will take the bus",
                                                  "needs a tow truck",      "searches a car on Craigslist"};
const char* const InGameView::c_killTexts[4] = {"OMG", "TAKE DOWN", "AWESOME", "GREAT"};

void InGameView::Initialize() {
    m_damageState = GetComponentInChildren<DamageState>(true);
    m_carsCounter = GetComponentInChildren<CarsCounter>(true);
    m_countDown = GetComponentInChildren<CountDown>(true);
    m_pointers = GetComponentInChildren<CarPointers>(true);
    m_stick = GetComponentInChildren<VirtualStick>(true);
    m_logs = GetComponentInChildren<MessageLogBloc>(true);
    m_rewardText = GetComponentInChildren<RewardTextIngame>(true);
    // These two subscriptions are made once and kept between matches, unlike those that Open makes
    // and Close drops.
    if (m_countDown) {
        m_midSubscription =
            engine::EventSubscription<>(m_countDown->OnMidCountDown, [this] { OnMidCountDown(); });
        m_completeSubscription =
            engine::EventSubscription<>(m_countDown->OnCountDownComplete, [this] { OnCountDownComplete(); });
    }
}

void InGameView::Open(const Vosk::UI::ViewParameters& parameters) {
    DerbyView::Open(parameters);
    // Normally the field is built while the previous screen fades out; opened straight from a state
    // change the game manager builds it just after, and the camera sequence binds it a frame later.
    if (Car* player = PlayerCar()) {
        if (m_damageState) m_damageState->Init(player->GetDamages());
    } else if (m_damageState) {
        m_damageState->Init(nullptr);
    }
    if (m_countDown) m_countDown->Reset();
    if (m_pointers) m_pointers->Reset();
    if (m_logs) m_logs->Reset();
    if (m_rewardText) m_rewardText->Reset();
    if (m_stick) m_stick->GetGameObject()->SetActive(false);

    // Dropping the old handlers first matters most for the bonus one: without a bonus manager it
    // is not assigned again below and would otherwise linger.
    RemoveHandlers();
    // The kill events are static members of Car, so one subscription covers every car on the
    // field.
    m_carKilledSubscription = engine::EventSubscription<const std::string&, const engine::Color&, bool>(
        Car::OnCarKilled, [this](const std::string& login, const engine::Color& color, bool exploded) {
            OnCarKilled(login, color, exploded);
        });
    m_playerKilledSubscription =
        engine::EventSubscription<>(Car::OnPlayerKilledCar, [this] { OnPlayerKilledCar(); });
    if (BonusManager* bonuses = BonusManager::Instance()) {
        m_bonusSubscription = engine::EventSubscription<const std::string&>(
            bonuses->OnBonusTaken, [this](const std::string& id) { OnBonusTaken(id); });
    }
    // Only one camera sequence may run; a second one would start the countdown again.
    if (m_cameraRoutine) StopRoutine(m_cameraRoutine);
    m_cameraRoutine = StartRoutine(SetupCameras());
}

void InGameView::Close() {
    DerbyView::Close();
    // A match left during its intro (the reset key) must not start behind the next screen while this
    // one fades out.
    if (m_cameraRoutine) StopRoutine(m_cameraRoutine);
    // Zero stands for no routine, which is what the tests before StopRoutine rely on.
    m_cameraRoutine = 0;
    if (m_countDown) m_countDown->StopCountDown();
    CancelInvoke(c_showStickInvoke);
    // The kill feed's lines leave on timers that stop with the closed HUD: without this the last ones
    // would stay in the scene until the next match opens it.
    if (m_logs) m_logs->Reset();
    if (auto* sound = Vosk::Sound::SoundManager::Instance()) sound->StopSound("game-loop");
    RemoveHandlers();
}

void InGameView::RemoveHandlers() {
    m_carKilledSubscription.Reset();
    m_playerKilledSubscription.Reset();
    m_bonusSubscription.Reset();
}

Car* InGameView::PlayerCar() {
    CarsManager* cars = CarsManager::Instance();
    return cars ? cars->GetPlayerCar() : nullptr;
}

engine::Routine InGameView::SetupCameras() {
    Car* player = PlayerCar();
    // The player's car gets one frame of grace. If it is still missing, the sequence goes on
    // without it, so the countdown and the match start all the same.
    if (!player) {
        co_await engine::NextFrame();
        player = PlayerCar();
        if (!player) engine::Log::Warning("[InGameView] No player car to show");
        // Open passed null to the damage display in this case, so it is bound to the car here.
        if (player && m_damageState) m_damageState->Init(player->GetDamages());
    }
    // The cast gives null when the car's pilot is not a Player, and the pilot's camera setup is
    // then skipped.
    if (auto* pilot = player ? dynamic_cast<Player*>(player->GetPilot()) : nullptr) pilot->SetupCameras();
    Vosk::FX::CameraManager* cameras = Vosk::FX::CameraManager::Instance();
    engine::VirtualCamera* intro = cameras ? cameras->GetVirtualCamera("IntroCamera") : nullptr;
    // Off for one frame and on again: the intro shot starts from its new target instead of blending.
    if (intro) intro->SetEnabled(false);
    co_await engine::NextFrame();
    if (intro) intro->SetEnabled(true);
    co_await engine::NextFrame();
    if (cameras) cameras->SwitchToVirtualCamera("IntroCamera");
    co_await engine::WaitForSeconds(c_introTime);
    if (m_countDown) m_countDown->StartCountDown();
}

void InGameView::OnMidCountDown() {
    if (auto* cameras = Vosk::FX::CameraManager::Instance()) cameras->SwitchToVirtualCamera("GameCamera");
    VirtualStick* stick = m_stick;
    // The call has a name so that Close can cancel it; otherwise the stick could appear after the
    // screen was closed during the delay.
    Invoke(c_showStickInvoke, c_stickDelay, [stick] {
        if (stick) stick->GetGameObject()->SetActive(true);
    });
}

void InGameView::OnCountDownComplete() {
    if (auto* sound = Vosk::Sound::SoundManager::Instance()) sound->PlaySound("game-loop");
    if (GameManager* game = GameManager::Instance()) game->StartGame();
    if (m_pointers) m_pointers->Init();
}

// Every path sets the colour, so the caller may pass one that holds no value yet.
std::string InGameView::BonusText(const std::string& bonusId, engine::Color& color) const {
    if (bonusId == BonusIds::Heal) {
        color = m_colorHeal;
        return "REPAIR";
    }
    if (bonusId == BonusIds::Gun) {
        color = m_colorKill;
        return "GUNS";
    }
    if (bonusId == BonusIds::Size) {
        color = m_colorBonus;
        return "BIGGY";
    }
    if (bonusId == BonusIds::Ball) {
        color = m_colorOther;
        return "ZORBY";
    }
    color = m_colorBonus;
    return "";
}

void InGameView::OnBonusTaken(const std::string& bonusId) {
    engine::Color color;
    const std::string text = BonusText(bonusId, color);
    if (m_rewardText) m_rewardText->ShowMessage(text, color);
}

void InGameView::OnPlayerKilledCar() {
    // The bound 4 is the length of c_killTexts.
    const int index = GetWorld()->GetRandom().Range(0, 4);
    if (m_rewardText) m_rewardText->ShowMessage(c_killTexts[index], m_colorKill);
}

void InGameView::OnCarKilled(const std::string& login, const engine::Color& color, bool) {
    // The draw comes before the widget test, so the world's random sequence advances equally with
    // or without a feed. The exploded flag is ignored: both kinds of kill share the phrases.
    const int index = GetWorld()->GetRandom().Range(0, 6);
    if (m_logs) m_logs->AddMessage(login, color, c_killPhrases[index]);
}
