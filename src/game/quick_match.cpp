#include "game/quick_match.h"

#include "core/state_manager.h"
#include "fx/camera_manager.h"
#include "game/cars_manager.h"
#include "game/game_manager.h"
#include "game/progression_manager.h"
#include "pilots/player.h"
#include "vehicles/car.h"

void QuickMatch::Start() {
    StartRoutine(Rounds());
}

void QuickMatch::Update() {
    auto* cars = CarsManager::Instance();
    Car* player = cars ? cars->GetPlayerCar() : nullptr;
    if (!player || !player->IsPlaying()) {
        m_hasLast = false;
        return;
    }
    engine::Vector3 position = player->GetPosition();
    position.y = 0.0f;
    if (m_hasLast) m_playerDistance += engine::Math::Distance(position, m_last);
    m_last = position;
    m_hasLast = true;
}

engine::Routine QuickMatch::Rounds() {
    co_await engine::NextFrame();  // the game manager has entered "menu"
    while (true) {
        auto* states = Vosk::Core::StateManager::Instance();
        auto* progression = ProgressionManager::Instance();
        auto* game = GameManager::Instance();
        if (!states || !progression || !game) co_return;
        states->ChangeState("garage");
        progression->EquipCar(progression->GetEquipedCar());
        states->ChangeState("game");

        auto* cars = CarsManager::Instance();
        auto* cameras = Vosk::FX::CameraManager::Instance();
        Car* player = cars ? cars->GetPlayerCar() : nullptr;
        if (player) {
            if (auto* pilot = player->GetGameObject()->GetComponent<Player>()) pilot->SetupCameras();
        }
        if (cameras) cameras->SwitchToVirtualCamera("IntroCamera");
        co_await engine::WaitForSeconds(m_countdown * 0.5f);
        if (cameras) cameras->SwitchToVirtualCamera("GameCamera");
        co_await engine::WaitForSeconds(m_countdown * 0.5f);
        game->StartGame();
        ++m_rounds;
        while (states->CurrentState() == "game")
            co_await engine::NextFrame();
        co_await engine::WaitForSeconds(m_resultsTime);
        game->CompleteLevel(cars && cars->PlayerPosition() == 1);
        co_await engine::NextFrame();
    }
}
