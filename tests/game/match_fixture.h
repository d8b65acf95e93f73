#pragma once
// The whole game scene on the plain test arena, with a level list built in code.
#include <memory>
#include <vector>

#include "core/state_manager.h"
#include "game/cars_manager.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/progression_manager.h"
#include "prefabs/game_scene.h"
#include "support/test_world.h"
#include "vehicles/car.h"

namespace derby::test {

class MatchTest : public WorldTest {
protected:
    void SetUp() override {
        m_scene = BuildGameScene(World());
        SetLevel(4, {"car_rally"});
        StepFrame();  // starts: the save store's version check, the game manager enters "menu"
    }
    // Replaces the level list with one level on the test arena.
    void SetLevel(int opponents, std::vector<std::string> cars, Vosk::Types::MinMaxInt extra = {0, 0}) {
        auto level = std::make_shared<LevelData>();
        level->Arena = "test_arena";
        level->OpponentsCount = opponents;
        level->OpponentsCars = std::move(cars);
        level->OpponentsExtraStats = extra;
        m_scene.Levels->SetLevels({level});
    }
    void EnterGame() {
        m_scene.States->ChangeState("garage");
        // What the garage does before its play button: the shown (default) car is equipped.
        ProgressionManager* progression = ProgressionManager::Instance();
        progression->EquipCar(progression->GetEquipedCar());
        m_scene.States->ChangeState("game");
        StepFrame();
    }
    CarsManager& Cars() { return *m_scene.Cars; }
    GameScene m_scene;
};

}  // namespace derby::test
