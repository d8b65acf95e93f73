/*
 * Connects the game's states to the managers that own levels, cars, bonuses, sound and saved
 * progress. A state change arrives in OnStateChanged, which clears or builds the round, and
 * StartGame later sets the cars and bonuses going. CompleteLevel and ResetGame do no clean-up
 * themselves: they ask for "menu", and the reaction to that state does it. Most managers are
 * looked up at each call and skipped when absent. Analytics are set up in a delayed step after
 * Start.
 */
#include "game/game_manager.h"

#include "analytics/analytics.h"
#include "analytics/facebook_analytics_engine.h"
#include "analytics/firebase_analytics_engine.h"
#include "analytics/game_analytics_engine.h"
#include "bonuses/bonus_manager.h"
#include "core/save_manager.h"
#include "engine/audio/audio_listener.h"
#include "engine/base/log.h"
#include "engine/input/input_state.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/time.h"
#include "engine/scene/world.h"
#include "engine/sdk/analytics_settings.h"
#include "engine/storage/resources.h"
#include "fx/sound_manager.h"
#include "game/cars_manager.h"
#include "game/level_manager.h"
#include "pilots/pilot_names.h"

GameManager* GameManager::Instance() {
    // The cast gives null when the singleton is absent or is another kind of manager, so callers
    // must test the result.
    return dynamic_cast<GameManager*>(BaseGameManager::Instance());
}

void GameManager::Start() {
    BaseGameManager::Start();  // frame rate, subscription, then "menu" (its reaction runs inside)
    PilotNames::LoadNames("names");
    Invoke("DelayedStart", 0.1f, [this] { DelayedStart(); });
    auto* save = Vosk::Core::SaveManager::Instance();
    // Only a save manager that says sound is off mutes the game; without one the volume is full.
    engine::AudioListener::SetVolume(save && !save->GetSoundEnabled() ? 0.0f : 1.0f);
}

void GameManager::DelayedStart() {
    if (auto* sounds = Vosk::Sound::SoundManager::Instance()) sounds->PlaySound("main-theme");
    SetupAnalytics();
}

// The three services record to <data directory>/analytics/*.jsonl; without a data directory they are
// not set up and reports go nowhere.
void GameManager::SetupAnalytics() {
    namespace Analytics = Tembril::Analytics;
    engine::World* world = GetWorld();
    const std::filesystem::path data = world->GetApplication().DataDirectory;
    if (data.empty()) {
        engine::Log::Info("[GameManager] No data directory: analytics reports are not recorded");
        return;
    }
    const std::filesystem::path outbox = data / "analytics";
    const auto settings = engine::sdk::AnalyticsSettings::Load(world->GetResources());
    // This SDK object is shared between the member and the analytics engine, so that
    // WaitForAnalyticsSetup can wait for its tasks later.
    m_firebaseSdk = std::make_shared<engine::sdk::FirebaseSdk>(settings.Firebase, outbox);
    Analytics::Analytics::Setup(
        Analytics::Consent::Unknown,
        {std::make_shared<Analytics::GameAnalytics::GameAnalyticsEngine>(
             std::make_shared<engine::sdk::GameAnalyticsSdk>(settings.GameAnalytics, outbox)),
         std::make_shared<Analytics::Facebook::FacebookAnalyticsEngine>(
             false, std::make_shared<engine::sdk::FacebookSdk>(settings.Facebook, outbox)),
         std::make_shared<Analytics::Firebase::FirebaseAnalyticsEngine>(m_firebaseSdk)});
}

// Returns at once when called before the delayed start has run, or when there is no data
// directory, because the SDK is still null then.
void GameManager::WaitForAnalyticsSetup() {
    if (m_firebaseSdk) m_firebaseSdk->WaitForPendingTasks();
}

void GameManager::OnStateChanged(const std::string& stateId) {
    LevelManager* levels = LevelManager::Instance();
    CarsManager* cars = CarsManager::Instance();
    BonusManager* bonuses = BonusManager::Instance();
    auto* sounds = Vosk::Sound::SoundManager::Instance();
    auto* save = Vosk::Core::SaveManager::Instance();
    if (stateId == "menu") {
        // All three are cleaned before anything is initialised again. Cars get no Init here, so
        // the menu has a level but no field of cars.
        if (levels) levels->Clean();
        if (cars) cars->Clean();
        if (bonuses) bonuses->Clean();
        if (levels) levels->Init();
        if (bonuses) bonuses->Init();
    } else if (stateId == "garage") {
        // The same clean-up as for the menu, with no Init after it.
        if (levels) levels->Clean();
        if (cars) cars->Clean();
        if (bonuses) bonuses->Clean();
    } else if (stateId == "game") {
        // Each round's physics starts from the objects there are, not from what earlier screens and
        // rounds added and took away: a round plays the same however the game got to it (replays).
        GetWorld()->GetSystem<engine::PhysicsSystem>().RequestBroadphaseRestart();
        if (sounds) sounds->StopSound("main-theme");
        if (levels) levels->Init();
        if (cars) cars->Init();
        if (bonuses) bonuses->Init();
        if (save) Tembril::Analytics::Analytics::LogLevelStart(save->GetLevel());
    } else if (stateId == "success" || stateId == "failed") {
        // A failed level is reported as failed, not as achieved.
        if (save) Tembril::Analytics::Analytics::LogLevelEnd(save->GetLevel(), stateId == "success");
        if (sounds) sounds->PlaySound("main-theme");
    }
}

void GameManager::StartGame() {
    // The cars go first because starting them can itself change the state, which the check below
    // then sees.
    if (CarsManager* cars = CarsManager::Instance()) cars->StartGame();
    // A match that could not start has gone back to the menu: no crates there.
    auto* states = Vosk::Core::StateManager::Instance();
    if (states && states->CurrentState() != "game") return;
    if (BonusManager* bonuses = BonusManager::Instance()) bonuses->StartGame();
}

void GameManager::CompleteLevel(bool) {
    if (auto* states = Vosk::Core::StateManager::Instance()) states->ChangeState("menu");
}

// The state test makes this harmless in the menu, the garage or the results, where Update can call
// it too.
void GameManager::ResetGame() {
    auto* states = Vosk::Core::StateManager::Instance();
    if (states && states->CurrentState() == "game") states->ChangeState("menu");
}

void GameManager::Update() {
    // Letting go of R clears both the time and the latch, so short presses do not add up.
    if (!engine::Input::GetKey(engine::Key::R)) {
        m_leaveHeld = 0.0f;
        m_leaveDone = false;
        return;
    }
    // Unscaled time keeps running when the game's time scale is changed or zero. At 60 frames a
    // second each frame adds about 0.017, so the hold completes after about 60 frames.
    m_leaveHeld += engine::Time::UnscaledDeltaTime();
    if (m_leaveDone || m_leaveHeld < c_leaveHoldTime) return;
    // Set even if ResetGame finds no round to leave. A hold that began in the menu is therefore
    // used up, and R must be released before it can end the next round.
    m_leaveDone = true;
    ResetGame();
}

void GameManager::OnApplicationPause(bool paused) {
    // Only the return to the foreground is reported.
    if (!paused) Tembril::Analytics::Analytics::OnResume();
}
