#include "game/game_manager.h"

#include "bonuses/bonus_manager.h"
#include "core/save_manager.h"
#include "engine/input/input_state.h"
#include "game/cars_manager.h"
#include "game/level_manager.h"
#include "pilots/pilot_names.h"

GameManager* GameManager::Instance() {
    return dynamic_cast<GameManager*>(BaseGameManager::Instance());
}

void GameManager::Start() {
    BaseGameManager::Start();  // frame rate, subscription, then "menu" (its reaction runs inside)
    PilotNames::LoadNames("names");
    Invoke("DelayedStart", 0.1f, [this] { DelayedStart(); });
}

void GameManager::DelayedStart() {}

void GameManager::OnStateChanged(const std::string& stateId) {
    LevelManager* levels = LevelManager::Instance();
    CarsManager* cars = CarsManager::Instance();
    BonusManager* bonuses = BonusManager::Instance();
    if (stateId == "menu") {
        if (levels) levels->Clean();
        if (cars) cars->Clean();
        if (bonuses) bonuses->Clean();
        if (levels) levels->Init();
        if (bonuses) bonuses->Init();
    } else if (stateId == "garage") {
        if (levels) levels->Clean();
        if (cars) cars->Clean();
        if (bonuses) bonuses->Clean();
    } else if (stateId == "game") {
        if (levels) levels->Init();
        if (cars) cars->Init();
        if (bonuses) bonuses->Init();
    }
}

void GameManager::StartGame() {
    if (CarsManager* cars = CarsManager::Instance()) cars->StartGame();
    if (BonusManager* bonuses = BonusManager::Instance()) bonuses->StartGame();
}

void GameManager::CompleteLevel(bool) {
    if (auto* states = Vosk::Core::StateManager::Instance()) states->ChangeState("menu");
}

void GameManager::ResetGame() {
    auto* states = Vosk::Core::StateManager::Instance();
    if (states && states->CurrentState() == "game") states->ChangeState("menu");
}

void GameManager::Update() {
    if (engine::Input::GetKeyDown(engine::Key::R)) ResetGame();
}

void GameManager::OnApplicationPause(bool) {}
