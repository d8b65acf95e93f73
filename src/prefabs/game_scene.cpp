#include "prefabs/game_scene.h"

#include "core/base_game_manager.h"
#include "core/pool/pool.h"
#include "core/save_manager.h"
#include "core/state_manager.h"
#include "engine/scene/world.h"

namespace {

// Adds manager T on a new root object named `name`. The object is created inactive and `configure` sets
// the authored fields before activation runs the component's creation hook.
template <typename T, typename Configure>
T* AddManager(engine::World& world, const std::string& name, Configure&& configure) {
    engine::GameObject* go = world.CreateGameObject(name);
    go->SetActive(false);
    T* manager = go->AddComponent<T>();
    configure(*manager);
    go->SetActive(true);
    return manager;
}

template <typename T>
T* AddManager(engine::World& world, const std::string& name) {
    return AddManager<T>(world, name, [](T&) {});
}

}  // namespace

GameScene BuildGameScene(engine::World& world, const GameSceneSettings& settings) {
    world.MakeCurrent();
    GameScene scene;
    scene.Save =
        AddManager<Vosk::Core::SaveManager>(world, "SaveManager", [&](Vosk::Core::SaveManager& save) {
            if (settings.SaveVersion) save.m_saveVersion = *settings.SaveVersion;
        });
    scene.States = AddManager<Vosk::Core::StateManager>(world, "StateManager");
    // Pooled templates are appended to m_pooledItems here as their builders are written.
    scene.Pool = AddManager<Vosk::Tools::Pool::Pool>(world, "Pool");
    // Last: its start enters the first state, which every other manager must be able to hear.
    scene.Game = AddManager<Vosk::Core::BaseGameManager>(world, "GameManager");
    return scene;
}
