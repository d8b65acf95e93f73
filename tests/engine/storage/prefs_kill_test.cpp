// A child process saves preferences in a loop and is killed (SIGKILL) at random moments; after every
// kill the file on disk must load and hold one complete save: the last one the child finished, or the one
// it was in the middle of.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/random.h"
#include "engine/storage/prefs.h"
#include "support/temp_dir.h"

namespace {

using derby::test::TempDir;
using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
namespace fs = std::filesystem;

constexpr int c_kills = 400;
constexpr int c_keysPerSave = 16;

// Messages from the child, one per pipe write (atomic below PIPE_BUF).
struct Progress {
    int32_t Kind;  // 0: about to save Counter, 1: saved Counter
    int32_t Counter;
};

// The child's loop: every save rewrites the whole store with one counter value, so any mix of two saves
// shows up as keys disagreeing. The string grows and shrinks so the file size changes from save to save.
[[noreturn]] void SaveForever(const fs::path& file, int progressFd) {
    Prefs prefs(file);
    int counter = prefs.GetInt("Counter", 0);
    for (;;) {
        ++counter;
        prefs.DeleteAll();
        prefs.SetInt("Counter", counter);
        for (int k = 0; k < 1 + counter % c_keysPerSave; ++k)
            prefs.SetInt("Key" + std::to_string(k), counter);
        prefs.SetString("Text", std::to_string(counter) + std::string(counter % 997, 'x'));
        prefs.SetFloat("Half", counter * 0.5f);
        Progress started{0, counter};
        if (::write(progressFd, &started, sizeof started) != sizeof started) ::_exit(3);
        if (!prefs.Save()) ::_exit(2);
        Progress saved{1, counter};
        if (::write(progressFd, &saved, sizeof saved) != sizeof saved) ::_exit(3);
    }
}

// Checks that `prefs` holds one complete save and returns its counter (0 for an empty store).
int CheckConsistent(const Prefs& prefs, const std::string& what) {
    if (prefs.Values().empty()) return 0;
    const int counter = prefs.GetInt("Counter", -1);
    EXPECT_GT(counter, 0) << what;
    EXPECT_EQ(prefs.Values().size(), size_t(3 + 1 + counter % c_keysPerSave))
        << what << " counter " << counter;
    for (int k = 0; k < 1 + counter % c_keysPerSave; ++k)
        EXPECT_EQ(prefs.GetInt("Key" + std::to_string(k), -1), counter) << what << " key " << k;
    EXPECT_EQ(prefs.GetString("Text"), std::to_string(counter) + std::string(counter % 997, 'x')) << what;
    EXPECT_EQ(prefs.GetFloat("Half", -1.0f), counter * 0.5f) << what;
    return counter;
}

// Long enough for a few saves on this disk (fsync costs from tens of microseconds to milliseconds, and
// a freshly forked child saves slower than its parent): eight times the median of seven probe saves, kept
// within 2..30 ms so that one slow probe cannot stretch the run.
long KillWindowMicroseconds(const fs::path& probeFile) {
    Prefs probe(probeFile);
    std::vector<long> times;
    for (int i = 0; i < 7; ++i) {
        probe.SetInt("Counter", i);
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(probe.Save());
        times.push_back(static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
                .count()));
    }
    std::sort(times.begin(), times.end());
    return std::clamp(8 * times[times.size() / 2], 2000L, 30000L);
}

TEST(PrefsKillTest, FileHoldsOneCompleteSaveAfterEveryKill) {
    TempDir dir;
    const fs::path file = dir / "prefs.json";
    engine::RandomGenerator random(20261223);
    int lastSaved = 0;    // highest counter the child reported as saved
    int lastStarted = 0;  // highest counter the child began to save
    int killsDuringSaves = 0;
    const long maxPauseUs = KillWindowMicroseconds(dir / "probe.json");
    const auto begin = std::chrono::steady_clock::now();

    for (int kill = 0; kill < c_kills; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            SaveForever(file, fds[1]);
        }
        ::close(fds[1]);
        // Wait for the child to reach its first save (start-up time differs a lot between builds), then
        // let it run for a random part of a few saves.
        Progress message{};
        bool midSave = false;
        if (::read(fds[0], &message, sizeof message) == sizeof message) {
            lastStarted = message.Counter;
            midSave = true;
        }
        timespec pause{0, static_cast<long>(random.Range(0, static_cast<int>(maxPauseUs))) * 1000L};
        ::nanosleep(&pause, nullptr);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;

        while (::read(fds[0], &message, sizeof message) == sizeof message) {
            if (message.Kind == 0) {
                lastStarted = message.Counter;
                midSave = true;
            } else {
                lastSaved = message.Counter;
                midSave = false;
            }
        }
        ::close(fds[0]);
        killsDuringSaves += midSave ? 1 : 0;

        SCOPED_TRACE("kill " + std::to_string(kill));
        LogCapture log;
        Prefs current(file);
        const int counter = CheckConsistent(current, "file");
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
        if (lastSaved > 0) {
            EXPECT_EQ(current.LoadedFrom(), Prefs::Origin::File);
        }
        EXPECT_GE(counter, lastSaved);
        EXPECT_LE(counter, lastStarted);
        // The previous version is whole too, and older.
        const fs::path previous = Prefs::Companion(file, Prefs::c_previousSuffix);
        if (fs::exists(previous)) {
            Prefs older(previous);
            EXPECT_EQ(older.LoadedFrom(), Prefs::Origin::File);
            // Equal when the kill came between keeping the previous version and the rename over.
            EXPECT_LE(CheckConsistent(older, "previous"), counter);
        }
        ASSERT_FALSE(fs::exists(Prefs::Companion(file, Prefs::c_damagedSuffix)));
        if (HasFailure()) break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    RecordProperty("Kills", c_kills);
    RecordProperty("KillsDuringSaves", killsDuringSaves);
    RecordProperty("Saves", lastSaved);
    std::printf("[ prefs kill ] %d kills (%d in the middle of a save), %d saves, %.2f s\n", c_kills,
                killsDuringSaves, lastSaved, seconds);
    // The test means something only if the child really saved, and was often caught mid-save.
    EXPECT_GT(lastSaved, c_kills / 4);
    EXPECT_GT(killsDuringSaves, c_kills / 4);
}

// Two copies of the game saving the same file at once: every save still lands whole.
TEST(PrefsKillTest, TwoProcessesSavingTheSameFileTakeTurns) {
    TempDir dir;
    const fs::path file = dir / "prefs.json";
    constexpr int c_writers = 2;
    constexpr int c_savesEach = 60;
    pid_t children[c_writers];
    for (int w = 0; w < c_writers; ++w) {
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            Prefs prefs(file);
            // Writer w uses counters w+1, w+1+c_writers, ... so the file tells who wrote it last.
            for (int n = 0; n < c_savesEach; ++n) {
                const int counter = w + 1 + n * c_writers;
                prefs.DeleteAll();
                prefs.SetInt("Counter", counter);
                for (int k = 0; k < 1 + counter % c_keysPerSave; ++k)
                    prefs.SetInt("Key" + std::to_string(k), counter);
                prefs.SetString("Text", std::to_string(counter) + std::string(counter % 997, 'x'));
                prefs.SetFloat("Half", counter * 0.5f);
                if (!prefs.Save()) ::_exit(2);
            }
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    LogCapture log;
    Prefs prefs(file);
    EXPECT_EQ(prefs.LoadedFrom(), Prefs::Origin::File);
    const int counter = CheckConsistent(prefs, "file");
    EXPECT_GE(counter, c_writers * (c_savesEach - 1) + 1);  // the last save of one of the writers
    CheckConsistent(Prefs(Prefs::Companion(file, Prefs::c_previousSuffix)), "previous");
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
