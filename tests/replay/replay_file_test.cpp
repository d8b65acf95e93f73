// The replay file: what is written reads back exactly, and every kind of damaged file is refused with
// its reason, never read past its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "replay/replay.h"
#include "replay/replay_store.h"

namespace {

using derby::replay::Frame;
using derby::replay::Replay;

// Builds the replay shared by the tests below: 303 frames, of which the first 300 are identical
// and the last returns to that same still frame after two with input.
Replay SampleReplay() {
    Replay r;
    r.Head.GameVersion = "Derby 1.2.3";
    r.Head.Seed = 42;
    r.Head.RandomState = {1, 2, 3, 4};
    r.Head.GameTime = 12.5;
    r.Head.FixedAccumulator = 0.0125;
    r.Head.FrameCount = 750;
    r.Head.ScreenWidth = 540;
    r.Head.ScreenHeight = 960;
    r.Head.Level = 3;
    r.Head.Arena = "arena_bowl";
    r.Head.FieldSize = 6;
    r.Head.PlayerCar = "car_jeep";
    r.Head.Opponents = {"car_a", "car_b"};
    r.Head.Save = {{"Coins", 120}, {"Volume", 0.5f}, {"Name", std::string("Ann")}};
    Frame still;
    still.FrameTime = 1.0f / 60.0f;
    for (int i = 0; i < 300; ++i)
        r.Frames.push_back(still);  // long runs of repeated frames
    Frame held = still;
    held.Input.PointerPressed = true;
    held.Input.Pointer = {100.5f, -0.0f};
    held.Input.Keys = uint64_t{1} << 5;
    held.Input.GamepadConnected = true;
    held.Input.Axes[2] = -0.75f;
    held.Input.Buttons = 3;
    held.Input.Scroll = 1.0f;
    held.Input.Touches = {engine::Touch{7, {1.0f, 2.0f}, {0.5f, 0.0f}, engine::TouchPhase::Moved}};
    r.Frames.push_back(held);
    // Only the frame time differs from the frame before, so an encoder that merged frames by
    // comparing input alone would lose this one.
    held.FrameTime = 0.0171f;
    r.Frames.push_back(held);
    r.Frames.push_back(still);
    r.SecondHashes = {0x0123456789abcdefull, 7};
    r.End = {"success", 1, 4, 6};
    return r;
}

TEST(ReplayFileTest, WhatIsWrittenReadsBackExactly) {
    const Replay original = SampleReplay();
    const std::string bytes = derby::replay::Encode(original);
    std::string why;
    const auto back = derby::replay::Decode(bytes, why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->Head.GameVersion, original.Head.GameVersion);
    EXPECT_EQ(back->Head.RandomState, original.Head.RandomState);
    // Times are compared for exact equality, not within a tolerance, because the file has to give
    // back the very same values.
    EXPECT_EQ(back->Head.GameTime, original.Head.GameTime);
    EXPECT_EQ(back->Head.FixedAccumulator, original.Head.FixedAccumulator);
    EXPECT_EQ(back->Head.Opponents, original.Head.Opponents);
    EXPECT_EQ(back->Head.Save, original.Head.Save);
    ASSERT_EQ(back->Frames.size(), original.Frames.size());
    for (size_t i = 0; i < original.Frames.size(); ++i) {
        EXPECT_EQ(back->Frames[i].FrameTime, original.Frames[i].FrameTime) << i;
        EXPECT_TRUE(back->Frames[i].Input == original.Frames[i].Input) << i;
    }
    EXPECT_EQ(back->SecondHashes, original.SecondHashes);
    EXPECT_EQ(back->End.EndState, "success");
    EXPECT_EQ(back->End.Kills, 4);
    // 300 still frames cost a few run bytes, not 300 entries.
    EXPECT_LT(bytes.size(), 600u);
}

TEST(ReplayFileTest, DamagedFilesAreRefusedWithTheirReason) {
    const std::string good = derby::replay::Encode(SampleReplay());
    // Works on a copy and inverts a single bit, so the good bytes stay intact for the other cases.
    auto flip = [&](size_t at) {
        std::string b = good;
        b[at] = static_cast<char>(b[at] ^ 0x40);
        return b;
    };
    std::string otherVersion = good;
    // The checksum is not recomputed after this change, yet the expected reason names the version.
    // Decode must therefore report the version ahead of a checksum mismatch.
    otherVersion[8] = 9;  // the format version's low byte
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a Derby replay"},
        {"another kind of file", "{\"format\": \"derby-prefs\"}", "not a Derby replay"},
        {"another format version", otherVersion, "format version 9"},
        {"truncated", good.substr(0, good.size() - 10), "truncated"},
        {"bytes appended", good + "xx", "bytes after the end"},
        {"a flipped payload bit", flip(40), "checksum"},
        {"a flipped checksum bit", flip(good.size() - 1), "checksum"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a reason left by an earlier one cannot satisfy the search below.
        std::string why;
        EXPECT_FALSE(derby::replay::Decode(c.bytes, why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
}

TEST(ReplayFileTest, AFileThatIsNoRegularFileIsNotRead) {
    std::string why;
    // A directory exists but is no regular file, and it must be refused for a different reason
    // than the missing path below.
    EXPECT_FALSE(derby::replay::Load(std::filesystem::temp_directory_path().string(), why));
    EXPECT_NE(why.find("not a replay file"), std::string::npos) << why;
    EXPECT_FALSE(derby::replay::Load("/nonexistent/round.replay", why));
    EXPECT_NE(why.find("cannot read"), std::string::npos) << why;
}

TEST(ReplayStoreTest, KeepsTheLastRoundsAndEveryWonOneOldestDroppedFirst) {
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("derby-replay-store-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // Clears what an earlier run with the same seed may have left, since old rounds would upset
    // the counts and numbers checked below.
    std::filesystem::remove_all(folder);
    derby::replay::ReplayStore store(folder / "replays");
    Replay round = SampleReplay();
    // Ten more than the limit forces the store to drop rounds. The file names expected below
    // assume a limit of 20, so they have to change together with c_keptRounds.
    const size_t total = derby::replay::ReplayStore::c_keptRounds + 10;
    for (size_t i = 0; i < total; ++i) {
        // Rounds 0, 3, 6, ... won; the others lost.
        round.End = {"success", i % 3 == 0 ? 1 : 2, 0, 6};
        std::string why;
        // Keep returns an empty path on failure and puts the cause in why.
        ASSERT_FALSE(store.Keep(round, why).empty()) << why;
    }
    const auto kept = store.Rounds();
    // The newest 20 whatever their result, plus the won ones among the 10 older: 0, 3, 6, 9.
    ASSERT_EQ(kept.size(), derby::replay::ReplayStore::c_keptRounds + 4);
    // File numbers start at 1 while i starts at 0, so the old won rounds 0, 3, 6 and 9 are files
    // 1, 4, 7 and 10. They fill places 0 to 3, and place 4 is file 11, the oldest of the newest
    // 20. That is i = 10, a lost round, hence no "-won" in its name.
    EXPECT_EQ(kept.front().filename().string(), "round-000001-won.replay");
    EXPECT_EQ(kept[4].filename().string(), "round-000011.replay");
    EXPECT_EQ(kept.back().filename().string(), "round-000030.replay");
    // Every file kept is a whole replay.
    for (const auto& path : kept) {
        std::string why;
        EXPECT_TRUE(derby::replay::Load(path.string(), why)) << why;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
