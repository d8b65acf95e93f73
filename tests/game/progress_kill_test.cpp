// Progress survives a game killed without warning: each kind of reward is earned in a real child process
// through the real screens (the pointer on the buttons), the process is then killed with SIGKILL (no
// destructor, no save on the way out), and the game started again on the same data folder finds every
// value the killed game held in memory.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/save_manager.h"
#include "core/state_manager.h"
#include "engine/input/scripted_input.h"
#include "engine/scene/world.h"
#include "engine/storage/prefs.h"
#include "engine/storage/user_dirs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/cars_manager.h"
#include "game/inventory_manager.h"
#include "game/level_manager.h"
#include "prefabs/game_scene.h"
#include "screens/success_view.h"
#include "support/temp_dir.h"
#include "vehicles/car.h"

namespace {

namespace fs = std::filesystem;

// The game as the executable runs it: the whole scene on a save file in a data folder, driven by a
// pointer script. Used inside the child process only, so it reports failures as text, not assertions.
class Game {
public:
    explicit Game(const fs::path& dataDir) {
        engine::WorldOptions options;
        options.Preferences = std::make_unique<engine::Prefs>(dataDir / engine::UserDirs::c_prefsFileName);
        m_world = std::make_unique<engine::World>(std::move(options));
        m_scene = BuildGameScene(*m_world);
        auto script = std::make_unique<engine::ScriptedInput>(engine::ScriptedInput::Clock::Frames);
        m_script = script.get();
        m_world->SetInputSource(std::move(script));
        m_world->Step(c_frame);  // the save store's version check; "menu"
        Seconds(0.6f);           // the menu faded in
    }

    engine::World& World() { return *m_world; }
    engine::Prefs& Prefs() { return m_world->GetPrefs(); }
    const std::string& State() const { return m_scene.States->CurrentState(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            m_world->Step(c_frame);
    }
    void Seconds(float s) { m_world->StepSeconds(s, c_frame); }

    // Presses and releases the pointer at the centre of the object's rectangle; false when it is not shown.
    bool Click(const std::string& path) {
        engine::GameObject* go = m_world->Find("UICanvas/" + path);
        if (!go || !go->ActiveInHierarchy()) return Fail("not shown: " + path);
        m_world->GetSystem<engine::UiSystem>().UpdateLayout();
        const engine::Rect r = go->GetComponent<engine::RectTransform>()->GetWorldRect();
        m_script->Tap(m_script->Now() + 1, {r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f});
        Frames(3);
        return true;
    }

    // Menu to garage, then the arrow until the car at `index` of the catalogue is shown.
    bool OpenGarageOn(int index) {
        if (!Click("MenuView/SafeArea/LaunchButton")) return false;
        Seconds(1.2f);  // the garage faded in: it takes presses
        for (int i = 0; i < index; ++i) {
            if (!Click("GarageView/All/LeftArrow")) return false;
        }
        Seconds(0.3f);
        return State() == "garage" || Fail("not in the garage but in " + State());
    }

    // A round played into its results: every opponent destroyed (a win) or the player's car (a loss).
    bool PlayRoundToResults(bool win) {
        if (!OpenGarageOn(0) || !Click("GarageView/All/PlayButton")) return false;
        CarsManager* cars = CarsManager::Instance();
        for (int i = 0; i < 1800 && !cars->InGame(); ++i)
            Frames(1);
        if (!cars->InGame()) return Fail("the match did not start");
        for (Car* car : cars->GetCars()) {
            if (car->IsPlayer() != win) car->Kill();
        }
        for (int i = 0; i < 900 && State() != "success"; ++i)
            Frames(1);
        if (State() != "success") return Fail("no results after the round, state " + State());
        // The results book the round's rewards as they open, once the screen before has faded out.
        auto* results = m_world->FindObjectOfType<SuccessView>(true);
        for (int i = 0; i < 300 && results && !results->IsOpened(); ++i)
            Frames(1);
        if (!results || !results->IsOpened()) return Fail("the results screen did not open");
        Seconds(0.5f);  // the panel popped in: its button takes presses
        return true;
    }

    bool Fail(const std::string& why) {
        m_error = why;
        return false;
    }
    const std::string& Error() const { return m_error; }

private:
    static constexpr float c_frame = 1.0f / 60.0f;
    std::unique_ptr<engine::World> m_world;
    GameScene m_scene;
    engine::ScriptedInput* m_script = nullptr;
    std::string m_error;
};

std::string CoinKey() {
    return std::string(Vosk::Core::SaveManager::c_currencyPrefix) + "coin";
}
std::string ExperienceKey() {
    return std::string(Vosk::Core::SaveManager::c_currencyPrefix) + "exp";
}
std::string StateKey(int carIndex) {
    auto* inventory = Vosk::Inventory::InventoryManager::Instance();
    const auto cars = inventory->GetItems("car");
    return std::string(Vosk::Core::SaveManager::c_itemStatePrefix) +
           cars.at(static_cast<size_t>(carIndex))->Id;
}
int Price(int carIndex) {
    return Vosk::Inventory::InventoryManager::Instance()
        ->GetItems("car")
        .at(static_cast<size_t>(carIndex))
        ->CurrencyAmount;
}

// One kind of reward: the saved state it starts from, how the player earns it, and the keys it changes.
struct Earning {
    const char* Name;
    std::function<void(Game&)> Setup;
    std::function<bool(Game&)> Earn;
    std::function<std::vector<std::string>()> Keys;
};

const Earning c_earnings[] = {
    {"RoundCoinsCollected", [](Game&) {},
     [](Game& g) {
         if (!g.PlayRoundToResults(true) || !g.Click("SuccessView/NextButton/PlayButton")) return false;
         g.Seconds(2.5f);  // the coin burst, the credit, back to the menu
         return g.State() == "menu" || g.Fail("still in " + g.State());
     },
     [] { return std::vector<std::string>{CoinKey()}; }},
    {"ExperienceOfALostRound", [](Game&) {}, [](Game& g) { return g.PlayRoundToResults(false); },
     [] { return std::vector<std::string>{ExperienceKey()}; }},
    {"LevelUpWithItsClearedExperience",
     [](Game& g) {
         const auto level = LevelManager::Instance()->GetLevel();
         g.Prefs().SetInt(ExperienceKey(), level ? level->ExperienceToNextLevel - 1 : 0);
     },
     [](Game& g) { return g.PlayRoundToResults(true); },
     [] {
         return std::vector<std::string>{"Level", ExperienceKey()};
     }},
    {"CarBought", [](Game& g) { g.Prefs().SetInt(CoinKey(), Price(1) + 120); },
     [](Game& g) { return g.OpenGarageOn(1) && g.Click("GarageView/All/BuyButton"); },
     [] {
         return std::vector<std::string>{StateKey(1), CoinKey()};
     }},
    {"CarEquipped", [](Game& g) { g.Prefs().SetInt(StateKey(1), 1); },
     [](Game& g) { return g.OpenGarageOn(1) && g.Click("GarageView/All/PlayButton"); },
     [] {
         return std::vector<std::string>{StateKey(0), StateKey(1)};
     }},
    {"ColourChosen", [](Game&) {},
     [](Game& g) { return g.OpenGarageOn(0) && g.Click("GarageView/All/ColorsAndStats/Colors/Swatch2"); },
     [] { return std::vector<std::string>{Vosk::Core::SaveManager::c_carColorKey}; }},
    {"SpeedUpgraded", [](Game& g) { g.Prefs().SetInt(CoinKey(), 5000); },
     [](Game& g) {
         return g.OpenGarageOn(0) &&
                g.Click("GarageView/All/ColorsAndStats/Stats/SpeedBar/ButtonUpgrade/Button");
     },
     [] {
         auto* inventory = Vosk::Inventory::InventoryManager::Instance();
         return std::vector<std::string>{
             Vosk::Core::SaveManager::c_speedPrefix + inventory->GetItems("car").at(0)->Id, CoinKey()};
     }},
};

void PrintTo(const Earning& earning, std::ostream* out) {
    *out << earning.Name;
}

std::string ReadValue(const engine::Prefs& prefs, const std::string& key) {
    auto it = prefs.Values().find(key);
    if (it == prefs.Values().end()) return "<absent>";
    if (const int* i = std::get_if<int>(&it->second)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&it->second)) return std::to_string(*f);
    return std::get<std::string>(it->second);
}

// In the child: sets up and saves the starting state, earns the reward, reports every key's value before
// and after ("key before after" lines, then "ready") and waits to be killed.
[[noreturn]] void EarnAndWait(const Earning& earning, const fs::path& dataDir, int out) {
    auto send = [out](const std::string& line) {
        const std::string text = line + "\n";
        if (::write(out, text.data(), text.size()) < 0) ::_exit(3);
    };
    Game game(dataDir);
    earning.Setup(game);
    if (!game.Prefs().Save()) send("error the starting state could not be saved");
    const std::vector<std::string> keys = earning.Keys();
    std::map<std::string, std::string> before;
    for (const std::string& key : keys)
        before[key] = ReadValue(game.Prefs(), key);
    if (!earning.Earn(game)) send("error " + game.Error());
    for (const std::string& key : keys)
        send("value " + key + " " + before[key] + " " + ReadValue(game.Prefs(), key));
    send("ready");
    for (;;)
        ::pause();
}

class ProgressKillTest : public ::testing::TestWithParam<Earning> {};

TEST_P(ProgressKillTest, RewardIsOnDiskWhenTheGameIsKilledRightAfterIt) {
    const Earning& earning = GetParam();
    derby::test::TempDir dir;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipeFds[0]);
        EarnAndWait(earning, dir.Path(), pipeFds[1]);
    }
    ::close(pipeFds[1]);

    // Read the child's report until "ready" (a round takes some seconds of stepping).
    std::string report;
    bool ready = false;
    for (int waited = 0; waited < 240 && !ready; ++waited) {
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) continue;
        char buffer[512];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof(buffer));
        if (n <= 0) break;
        report.append(buffer, static_cast<size_t>(n));
        ready = report.find("ready\n") != std::string::npos;
    }
    ::close(pipeFds[0]);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(ready) << "the game did not earn the reward:\n" << report;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    EXPECT_EQ(report.find("error"), std::string::npos) << report;

    // Started again on the same folder, past the save store's start-up check.
    Game restarted(dir.Path());
    std::istringstream lines(report);
    std::string line;
    int compared = 0, changed = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind, key, before, after;
        if (!(words >> kind >> key >> before >> after) || kind != "value") continue;
        SCOPED_TRACE(key);
        ++compared;
        changed += before != after ? 1 : 0;
        EXPECT_EQ(ReadValue(restarted.Prefs(), key), after) << "earned from " << before;
    }
    EXPECT_GT(compared, 0) << report;
    EXPECT_GT(changed, 0) << "the reward changed none of its values:\n" << report;
}

INSTANTIATE_TEST_SUITE_P(EveryReward, ProgressKillTest, ::testing::ValuesIn(c_earnings),
                         [](const ::testing::TestParamInfo<Earning>& info) { return info.param.Name; });

}  // namespace
