// Two whole games in one process never see each other: the rounds that two seeded worlds play while
// they take turns frame by frame on one thread, or run at once on two threads, are byte for byte the
// rounds that the derby executable prints for the same seeds, each in a process of its own.
#include <fcntl.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "engine/storage/prefs.h"
#include "engine/storage/user_dirs.h"
#include "game/match_runner.h"
#include "prefabs/game_scene.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Game {
    uint32_t Seed;
    int Rounds;
};
// Two seeds whose rounds differ, two rounds each (the second starts from the first one's save).
constexpr Game c_games[] = {{3, 2}, {11, 2}};

// The JSON lines of `derby --headless --matches N --seed S` from a fresh data folder.
std::vector<std::string> ReferenceRounds(const Game& game, const fs::path& dataDir) {
    const fs::path out = dataDir.parent_path() / (dataDir.filename().string() + ".out");
    pid_t pid = ::fork();
    if (pid == 0) {
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(o, 1);
        ::dup2(null, 2);
        const std::string rounds = std::to_string(game.Rounds), seed = std::to_string(game.Seed);
        const std::string dir = dataDir.string();
        const char* argv[] = {DERBY_EXECUTABLE, "--headless", "--matches", rounds.c_str(), "--seed",
                              seed.c_str(),     "--data-dir", dir.c_str(), nullptr};
        ::execv(DERBY_EXECUTABLE, const_cast<char**>(argv));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "derby --seed " << game.Seed;
    std::istringstream text(derby::test::ReadFileBytes(out));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// The executable's headless set-up in a world of its own: the save in `dataDir`, the game scene, no
// drawing, the autopilot's runner.
class HeadlessGame {
public:
    HeadlessGame(const Game& game, const fs::path& dataDir) : m_game(game), m_world(Options(game, dataDir)) {
        m_world.GetApplication().DataDirectory = dataDir;
        m_scene = BuildGameScene(m_world, GameSceneSettings{});
        m_world.GetSystem<engine::RenderSystem>().SetDrawing(false);
        m_runner = std::make_unique<MatchRunner>(m_world, game.Seed);
    }

    MatchRunner& Runner() { return *m_runner; }
    engine::World& World() { return m_world; }
    const std::vector<std::string>& Rounds() const { return m_rounds; }

    void Play() {
        m_world.MakeCurrent();
        m_runner->Boot();
        for (int round = 0; round < m_game.Rounds; ++round) {
            m_rounds.push_back(m_runner->PlayMatch().ToJson().dump());
            EXPECT_TRUE(m_world.GetPrefs().Save());
        }
    }

private:
    static engine::WorldOptions Options(const Game& game, const fs::path& dataDir) {
        engine::WorldOptions options;
        options.Seed = game.Seed;
        options.Preferences = std::make_unique<engine::Prefs>(dataDir / engine::UserDirs::c_prefsFileName);
        return options;
    }

    Game m_game;
    engine::World m_world;
    GameScene m_scene;
    std::unique_ptr<MatchRunner> m_runner;
    std::vector<std::string> m_rounds;
};

// Runs tasks on one thread, each on a stack of its own, switching to the next task whenever the running
// one yields (after each of its frames) until all have finished.
class TakingTurns {
public:
    void Add(std::function<void()> body) {
        auto task = std::make_unique<Task>();
        task->Body = std::move(body);
        task->Stack.resize(c_stackBytes);
        getcontext(&task->Context);
        task->Context.uc_stack.ss_sp = task->Stack.data();
        task->Context.uc_stack.ss_size = task->Stack.size();
        task->Context.uc_link = &m_scheduler;
        makecontext(&task->Context, &TakingTurns::Entry, 0);
        m_tasks.push_back(std::move(task));
    }
    // From inside a task: lets the next one run.
    void Yield() { swapcontext(&m_tasks[m_running]->Context, &m_scheduler); }
    // Round robin until every task has returned; the number of switches made.
    long long Run() {
        long long switches = 0;
        for (bool any = true; any;) {
            any = false;
            for (m_running = 0; m_running < m_tasks.size(); ++m_running) {
                if (m_tasks[m_running]->Done) continue;
                any = true;
                s_self = this;
                swapcontext(&m_scheduler, &m_tasks[m_running]->Context);
                ++switches;
            }
        }
        return switches;
    }

private:
    static constexpr size_t c_stackBytes = 8u << 20;
    struct Task {
        ucontext_t Context;
        std::vector<char> Stack;
        std::function<void()> Body;
        bool Done = false;
    };
    static void Entry() {
        TakingTurns* self = s_self;
        Task& task = *self->m_tasks[self->m_running];
        task.Body();
        task.Done = true;  // returning resumes the scheduler through uc_link
    }

    static inline TakingTurns* s_self = nullptr;
    ucontext_t m_scheduler;
    std::vector<std::unique_ptr<Task>> m_tasks;
    size_t m_running = 0;
};

class TwoWorldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const Game& game : c_games)
            m_expected.push_back(ReferenceRounds(game, m_dir / ("reference-" + std::to_string(game.Seed))));
        ASSERT_EQ(m_expected[0].size(), static_cast<size_t>(c_games[0].Rounds));
        ASSERT_EQ(m_expected[1].size(), static_cast<size_t>(c_games[1].Rounds));
        ASSERT_NE(m_expected[0], m_expected[1]) << "the two seeds must play different rounds";
    }
    fs::path DataDir(const char* run, const Game& game) const {
        return m_dir / (std::string(run) + "-" + std::to_string(game.Seed));
    }

    derby::test::TempDir m_dir;
    std::vector<std::vector<std::string>> m_expected;
};

TEST_F(TwoWorldsTest, MatchesTakingTurnsFrameByFrameOnOneThreadPlayAsInSeparateProcesses) {
    std::vector<std::unique_ptr<HeadlessGame>> games;
    for (const Game& game : c_games) {
        fs::create_directories(DataDir("turns", game));
        games.push_back(std::make_unique<HeadlessGame>(game, DataDir("turns", game)));
    }
    TakingTurns turns;
    for (auto& game : games) {
        game->Runner().SetFrameObserver([&turns] { turns.Yield(); });
        turns.Add([&game] { game->Play(); });
    }
    const long long switches = turns.Run();
    EXPECT_GT(switches, 1000) << "the games did not take turns frame by frame";
    for (size_t i = 0; i < games.size(); ++i)
        EXPECT_EQ(games[i]->Rounds(), m_expected[i]) << "seed " << c_games[i].Seed;
}

TEST_F(TwoWorldsTest, MatchesOnTwoThreadsAtOncePlayAsInSeparateProcesses) {
    std::vector<std::vector<std::string>> rounds(std::size(c_games));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < std::size(c_games); ++i) {
        fs::create_directories(DataDir("threads", c_games[i]));
        threads.emplace_back([this, i, &rounds] {
            HeadlessGame game(c_games[i], DataDir("threads", c_games[i]));
            game.Play();
            rounds[i] = game.Rounds();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < rounds.size(); ++i)
        EXPECT_EQ(rounds[i], m_expected[i]) << "seed " << c_games[i].Seed;
}

}  // namespace
