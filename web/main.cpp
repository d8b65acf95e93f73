// The derby page's program: the same game scene as the desktop executable, on the browser platform
// layer. Start-up is asynchronous: the data folder is loaded from IndexedDB first, then the world and
// the scene are built and the browser runs the frames.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/save_manager.h"
#include "core/state_manager.h"
#include "engine/haptics/haptics.h"
#include "engine/platform/web/browser_loop.h"
#include "engine/platform/web/browser_storage.h"
#include "engine/scene/world.h"
#include "engine/storage/prefs.h"
#include "engine/storage/user_dirs.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/cars_manager.h"
#include "game/progression_manager.h"
#include "prefabs/game_scene.h"
#include "vehicles/car.h"

namespace {

using engine::platform::web::BrowserLoop;
using engine::platform::web::BrowserStorage;

constexpr const char* c_dataFolder = "/data";

// Tells the page how start-up went ("ready", or "error" with the reason); the page shows the reason.
// The JavaScript inside EM_JS is not C++: the formatter would break its operators.
// clang-format off
EM_JS(void, derby_page_event, (const char* kind, const char* text), {
    if (Module.onDerbyEvent) Module.onDerbyEvent(UTF8ToString(kind), UTF8ToString(text));
});
// clang-format on

// True when the page address asks for the benchmark match (?bench=match20).
// The JavaScript inside EM_JS is not C++: the formatter would break its operators.
// clang-format off
EM_JS(int, derby_page_wants_bench_match, (), {
    return new URLSearchParams(window.location.search).get('bench') === 'match20' ? 1 : 0;
});
// clang-format on

// The benchmark's scene: level 16 (twenty cars in the pit), the equipped car, straight into the match,
// as the native renderer's match benchmark sets it up.
void OpenBenchmarkMatch(engine::World& world, GameScene& scene) {
    for (int i = 0; i < 10 && scene.States->CurrentState() != "menu"; ++i)
        world.Step(1.0f / 60.0f);
    world.StepSeconds(0.25f, 1.0f / 60.0f);
    scene.Save->ForceLevel(16);
    scene.States->ChangeState("garage");
    ProgressionManager* progression = ProgressionManager::Instance();
    progression->EquipCar(progression->GetEquipedCar());
    scene.States->ChangeState("game");
}

struct Game {
    std::unique_ptr<engine::World> World;
    GameScene Scene;
    std::unique_ptr<BrowserLoop> Loop;
};
Game* g_game = nullptr;  // lives as long as the page

void StartGame(bool /*persistent*/, void*) {
    auto prefs = std::make_unique<engine::Prefs>(std::filesystem::path(c_dataFolder) /
                                                 engine::UserDirs::c_prefsFileName);
    prefs->SetAfterSave([] { BrowserStorage::Sync(); });
    engine::WorldOptions options;
    options.Preferences = std::move(prefs);
    auto game = std::make_unique<Game>();
    game->World = std::make_unique<engine::World>(std::move(options));
    game->World->GetApplication().DataDirectory = c_dataFolder;
    game->Scene = BuildGameScene(*game->World, GameSceneSettings{});
    game->Loop = std::make_unique<BrowserLoop>(*game->World);
    std::string why;
    if (!game->Loop->Open(&why)) {
        derby_page_event("error", why.c_str());
        return;
    }
    if (derby_page_wants_bench_match()) OpenBenchmarkMatch(*game->World, game->Scene);
    g_game = game.release();
    g_game->Loop->Start();
    derby_page_event("ready", "");
}

}  // namespace

extern "C" {
// What the page (and its tests) can ask the running game: the screen that is up, the frame count, the
// drawing size, the writes to IndexedDB, the player's car, and where a UI object is (its path below
// "UICanvas"), so that taps land on buttons without a table of coordinates per viewport. Returns JSON.
EMSCRIPTEN_KEEPALIVE const char* derby_probe(const char* uiPath) {
    static std::string answer;
    nlohmann::json out = nlohmann::json::object();
    if (g_game) {
        const engine::ApplicationState& app = g_game->World->GetApplication();
        out["state"] = g_game->Scene.States ? g_game->Scene.States->CurrentState() : std::string();
        out["frames"] = g_game->Loop->FrameCount();
        out["paused"] = app.Paused;
        out["vibration"] = g_game->World->GetSystem<engine::HapticsSystem>().DeviceSupportsVibration();
        out["width"] = app.ScreenWidth;
        out["height"] = app.ScreenHeight;
        out["saves_synced"] = BrowserStorage::CompletedSyncs();
        out["persistent"] = BrowserStorage::IsPersistent();
        out["saved_to_indexeddb"] = BrowserStorage::AllWritten();
        if (g_game->Scene.Cars) out["cars_alive"] = g_game->Scene.Cars->CarsAlive();
        if (CarsManager* cars = CarsManager::Instance(); cars && cars->GetPlayerCar()) {
            const engine::Vector3 p = cars->GetPlayerCar()->GetPosition();
            out["player"] = {{"x", p.x}, {"y", p.y}, {"z", p.z}, {"alive", cars->GetPlayerCar()->Alive()}};
        }
        if (uiPath && *uiPath) {
            engine::GameObject* target = g_game->World->Find(std::string("UICanvas/") + uiPath);
            if (target && target->ActiveInHierarchy()) {
                if (auto* rect = target->GetComponent<engine::RectTransform>()) {
                    const engine::Rect r = rect->GetWorldRect();
                    // Pixels with the origin at the top left, as the page measures them.
                    out["ui"] = {{"x", r.X},
                                 {"y", app.ScreenHeight - r.Y - r.Height},
                                 {"w", r.Width},
                                 {"h", r.Height}};
                    if (auto* button = target->GetComponent<engine::Button>())
                        out["ui"]["interactable"] = button->IsInteractable();
                }
            }
        }
    }
    answer = out.dump();
    return answer.c_str();
}
}

int main() {
    BrowserStorage::Mount(c_dataFolder, StartGame, nullptr);
    return 0;
}
