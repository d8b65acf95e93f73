#include "prefabs/game_scene.h"

#include "bonuses/bonus_manager.h"
#include "core/pool/pool.h"
#include "core/save_manager.h"
#include "core/state_manager.h"
#include "engine/cameras/camera_brain.h"
#include "engine/cameras/camera_deoccluder.h"
#include "engine/cameras/virtual_camera.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "engine/render/skid_marks.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "engine/storage/resources.h"
#include "fx/camera_manager.h"
#include "fx/haptic_manager.h"
#include "fx/sound_manager.h"
#include "game/arena.h"
#include "game/cars_manager.h"
#include "game/game_manager.h"
#include "game/inventory_manager.h"
#include "game/level_manager.h"
#include "game/progression_manager.h"
#include "input/input_manager.h"
#include "input/virtual_stick.h"
#include "prefabs/arenas/arena_templates.h"
#include "prefabs/bonuses/bonus_templates.h"
#include "prefabs/cars/car_templates.h"
#include "prefabs/cars/car_tuning.h"
#include "prefabs/particles/combat_scene.h"
#include "prefabs/screens/screens.h"
#include "prefabs/test_arena.h"
#include "scenery/orbit_camera.h"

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

void RegisterTemplates(engine::World& world) {
    RegisterCarTemplates(world);
    RegisterArenaTemplates(world);
    RegisterTestArena(world);
}

// The real camera and the virtual cameras the states and the match switch between.
Vosk::FX::CameraManager* BuildCameras(engine::World& world) {
    engine::GameObject* main = world.CreateGameObject("Main Camera");
    auto* camera = main->AddComponent<engine::Camera>();
    auto* brain = main->AddComponent<engine::CameraBrain>();
    brain->OnFieldOfView = [camera](float fov) { camera->FieldOfView = fov; };
    main->GetTransform()->SetPosition({0, 60, -120});

    engine::GameObject* root = world.CreateGameObject("VirtualCameras");
    auto addCamera = [&](const char* name, const engine::Vector3& position, const engine::Vector3& lookAt) {
        engine::GameObject* go = root->AddChild(name);
        go->GetTransform()->SetPosition(position);
        go->GetTransform()->LookAt(lookAt);
        auto* vcam = go->AddComponent<engine::VirtualCamera>();
        vcam->Priority = 0;
        return vcam;
    };
    // Menu: a slow orbit high over the arena of the saved level.
    auto* menu = addCamera("MenuCamera", {0, 55, -110}, {0, 0, 0});
    auto* orbit = menu->GetGameObject()->AddComponent<engine::OrbitalFollow>();
    orbit->Radius = 120.0f;
    orbit->Height = 55.0f;
    engine::GameObject* centre = root->AddChild("ArenaCentre");
    menu->SetFollow(centre->GetTransform());
    menu->SetLookAt(centre->GetTransform());
    menu->GetGameObject()->AddComponent<OrbitCamera>()->speed = 3.0f;
    auto* garage = addCamera("GarageCamera", {0, 3.5f, -9}, {0, 1, 0});
    // Match cameras: the player's pilot points them at its car when the match opens.
    auto* intro = addCamera("IntroCamera", {0, 8, -18}, {0, 0, 0});
    intro->FollowOffset = {6.0f, 4.0f, 10.0f};
    intro->PositionDamping = 0.0f;
    auto* game = addCamera("GameCamera", {0, 12, -20}, {0, 0, 0});
    game->FollowOffset = {0.0f, 11.0f, -17.0f};
    game->PositionDamping = 0.35f;
    game->AimDamping = 0.12f;
    game->GetGameObject()->AddComponent<engine::CameraNoise>();
    // Both match cameras keep the car in sight: over or in front of anything that would hide it, above
    // the arenas' floor (top at 0), and holding at the edge once the car drops below the lowest terrace.
    for (engine::VirtualCamera* chase : {intro, game}) {
        auto* sight = chase->GetGameObject()->AddComponent<engine::CameraDeoccluder>();
        sight->ObstacleMask = engine::LayerMask::GetMask({"Ground", "Wall", "Props", "Scenery"});
        sight->MinimumHeight = 1.5f;
        sight->FallHeight = -9.0f;
    }
    auto* results = addCamera("ResultsCamera", {30, 25, -60}, {0, 0, 0});

    return AddManager<Vosk::FX::CameraManager>(world, "CameraManager", [&](Vosk::FX::CameraManager& manager) {
        manager.m_targetCamera.Reset(main);
        manager.m_virtualCameras.Reset(root);
        manager.m_autolinkedCameras = {
            {"menu", menu}, {"garage", garage}, {"success", results}, {"failed", results}};
    });
}

void BuildLight(engine::World& world) {
    engine::GameObject* sun = world.CreateGameObject("Sun");
    sun->GetTransform()->SetRotation(engine::Math::Euler(50.0f, -35.0f, 0.0f));
    sun->AddComponent<engine::Light>();
}

}  // namespace

GameScene BuildGameScene(engine::World& world, const GameSceneSettings& settings) {
    world.MakeCurrent();
    // The arenas' outer scenery draws as a few combined meshes: fewer draw calls, which is what a phone's
    // GPU is short of (on llvmpipe it is even: the combined pieces are no longer culled one by one).
    world.GetSystem<engine::RenderSystem>().Settings.RuntimeStaticBatching = true;
    RegisterTemplates(world);
    GameScene scene;
    scene.Save =
        AddManager<Vosk::Core::SaveManager>(world, "SaveManager", [&](Vosk::Core::SaveManager& save) {
            if (settings.SaveVersion) save.m_saveVersion = *settings.SaveVersion;
        });
    scene.States = AddManager<Vosk::Core::StateManager>(world, "StateManager");
    // Crates, bullets and the wrecking ball are authored items of the pool, parked when it is created.
    scene.Pool = AddManager<Vosk::Tools::Pool::Pool>(world, "Pool", [&](Vosk::Tools::Pool::Pool& pool) {
        const auto bonusItems = BuildBonusPoolItems(world);
        pool.m_pooledItems.insert(pool.m_pooledItems.end(), bonusItems.begin(), bonusItems.end());
        // Leaving a round for the menu or the garage takes back whatever is still out (sparks in the
        // air, wheels parked under wrecks) and trims pools grown during the round.
        pool.m_returnAllOnStates = {"menu", "garage"};
    });
    // Combat parts on the car templates, pooled wheels/sparks/scorch marks and the particle manager.
    InstallCombat(world, *scene.Pool);
    AddManager<Vosk::Inventory::InventoryManager>(world, "InventoryManager");
    AddManager<ProgressionManager>(world, "ProgressionManager");
    scene.Levels = AddManager<LevelManager>(world, "LevelManager");
    scene.Cars = AddManager<CarsManager>(world, "CarsManager", [](CarsManager& cars) {
        // The shared skid-mark strip lives beside the cars manager, which finds it when created.
        cars.GetGameObject()->AddComponent<engine::SkidMarks>();
        const CarStatRanges ranges = LoadCarTuning().StatRanges;
        cars.m_velocityRange = {ranges.VelocityMin, ranges.VelocityMax};
        cars.m_accelerationRange = {ranges.AccelerationMin, ranges.AccelerationMax};
        cars.m_steeringRange = {ranges.SteeringMin, ranges.SteeringMax};
        cars.m_damageMultiplierRange = {ranges.DamageMultiplierMin, ranges.DamageMultiplierMax};
    });
    AddManager<BonusManager>(world, "BonusManager");
    AddManager<Vosk::FX::HapticManager>(world, "HapticManager");
    // Every clip is synthesized now, so that none is built during play.
    Vosk::Sound::SharedSoundBank(world).BuildAll();
    AddManager<Vosk::Sound::SoundManager>(world, "SoundManager", [&](Vosk::Sound::SoundManager& sounds) {
        sounds.m_soundList = Vosk::Sound::SharedSoundBank(world).LoadSoundList(world.GetResources());
    });
    AddManager<Vosk::Inputs::InputManager>(world, "InputManager");
    scene.Cameras = BuildCameras(world);
    BuildLight(world);
    // The canvas, every screen and the view manager; it must hear the first state change.
    BuildScreens(world);
    // The driving stick belongs to the in-game HUD, which hides it until the countdown is half way.
    scene.Stick = world.FindObjectOfType<VirtualStick>(true);
    // Last: its start enters the first state, which every other manager must be able to hear.
    scene.Game = AddManager<GameManager>(world, "GameManager");
    return scene;
}
