#include "game/quick_match.h"

#include <cmath>

#include "core/state_manager.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "game/cars_manager.h"
#include "game/game_manager.h"
#include "game/progression_manager.h"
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
    const engine::Vector3 direction = player->GetDirection();
    const float heading = std::atan2(direction.x, direction.z) * engine::Math::Rad2Deg;
    if (m_hasLast) {
        const float step = engine::Math::Distance(position, m_last);
        m_playerDistance += step;
        if (engine::Math::Dot(position - m_last, direction) < 0.0f) m_playerReverseDistance += step;
        m_playerTurn += std::remainder(heading - m_lastHeading, 360.0f);
    }
    m_last = position;
    m_lastHeading = heading;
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

        // The in-game screen points the cameras, counts down and starts the match.
        auto* cars = CarsManager::Instance();
        for (float waited = 0.0f; cars && !cars->InGame() && waited < m_countdown * 3.0f; waited += 0.1f)
            co_await engine::WaitForSeconds(0.1f);
        ++m_rounds;
        while (states->CurrentState() == "game")
            co_await engine::NextFrame();
        co_await engine::WaitForSeconds(m_resultsTime);
        // The results leave through their collect button, as a player's do, so the round's coins are
        // credited (and saved); its sequence returns to the menu by itself.
        engine::GameObject* collect = GetWorld()->Find(c_collectButton);
        auto* button =
            collect && collect->ActiveInHierarchy() ? collect->GetComponent<engine::Button>() : nullptr;
        if (states->CurrentState() == "success" && button) {
            button->Press();
            for (float waited = 0.0f; states->CurrentState() == "success" && waited < c_collectLimit;
                 waited += 0.1f)
                co_await engine::WaitForSeconds(0.1f);
        }
        if (states->CurrentState() != "menu") game->CompleteLevel(cars && cars->PlayerPosition() == 1);
        co_await engine::NextFrame();
    }
}
