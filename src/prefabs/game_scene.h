#pragma once
// Builds the one game scene: every manager on its own root object, created in a fixed order so that
// their creation and start hooks run in that order (save store first, game manager last: its start
// enters "menu" once everything else exists), plus the cameras, the light and the driving stick.
#include <optional>
#include <string>

namespace engine {
class World;
}
namespace Vosk::Core {
class BaseGameManager;
class SaveManager;
class StateManager;
}  // namespace Vosk::Core
namespace Vosk::Tools::Pool {
class Pool;
}
namespace Vosk::FX {
class CameraManager;
}
class CarsManager;
class LevelManager;
class VirtualStick;

struct GameSceneSettings {
    // Replaces SaveManager::m_saveVersion (developer runs that show the wipe of an old save).
    std::optional<std::string> SaveVersion;
};

// The managers of the built scene (valid while the scene lives).
struct GameScene {
    Vosk::Core::SaveManager* Save = nullptr;
    Vosk::Core::StateManager* States = nullptr;
    Vosk::Tools::Pool::Pool* Pool = nullptr;
    LevelManager* Levels = nullptr;
    CarsManager* Cars = nullptr;
    Vosk::FX::CameraManager* Cameras = nullptr;
    VirtualStick* Stick = nullptr;
    Vosk::Core::BaseGameManager* Game = nullptr;
};

// Registers the templates (cars, arenas, pooled objects) and builds the scene.
GameScene BuildGameScene(engine::World& world, const GameSceneSettings& settings = {});
