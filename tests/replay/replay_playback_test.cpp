// A round recorded in one game world plays back bit for bit in another, freshly built one in the same
// process (whose allocation history is different): every per-second hash and the result line agree;
// and a recording whose hash was altered is caught at that very second.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "engine/storage/prefs.h"
#include "game/level_manager.h"
#include "game/match_runner.h"
#include "prefabs/game_scene.h"
#include "replay/recorded_save.h"
#include "replay/replay_verifier.h"
#include "replay/round_recorder.h"

namespace {

using derby::replay::Replay;

std::unique_ptr<engine::World> PlaybackWorld(const Replay& replay) {
    engine::WorldOptions options;
    options.Seed = replay.Head.Seed;
    options.Preferences = derby::replay::RecordedSave(replay.Head);
    auto world = std::make_unique<engine::World>(std::move(options));
    GameScene scene = BuildGameScene(*world);
    if (scene.Levels) scene.Levels->SetFieldSize(replay.Head.FieldSize);
    world->GetSystem<engine::RenderSystem>().SetDrawing(false);
    return world;
}

TEST(ReplayPlaybackTest, ARecordedRoundPlaysBackBitForBitAndAnAlteredHashIsFoundAtItsSecond) {
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    std::optional<Replay> recorded;
    std::string line;
    {
        engine::WorldOptions options;
        options.Seed = 3;
        engine::World world(std::move(options));
        GameScene scene = BuildGameScene(world);
        world.GetSystem<engine::RenderSystem>().SetDrawing(false);
        // A smaller field keeps the round short.
        scene.Levels->SetFieldSize(4);
        world.GetSystem<derby::replay::RoundRecorder>().Start("test", 3,
                                                              [&](const Replay& r) { recorded = r; });
        MatchRunner runner(world, 3);
        runner.Boot();
        line = runner.PlayMatch().ToJson().dump();
    }
    ASSERT_TRUE(recorded);
    ASSERT_GT(recorded->SecondHashes.size(), 5u);
    EXPECT_EQ(recorded->Head.FieldSize, 4);
    EXPECT_EQ(recorded->Head.Opponents.size(), 4u);

    const size_t altered = recorded->SecondHashes.size() / 2;
    const struct {
        const char* name;
        std::optional<size_t> alter;
    } cases[] = {{"as recorded", std::nullopt}, {"one hash altered", altered}};
    for (const auto& c : cases) {
        Replay replay = *recorded;
        if (c.alter) replay.SecondHashes[*c.alter] ^= 1;
        auto world = PlaybackWorld(replay);
        const derby::replay::Verification v = derby::replay::Verify(*world, replay);
        EXPECT_EQ(v.FirstMismatch, c.alter) << c.name;
        EXPECT_TRUE(v.ResultEqual) << c.name << ": " << v.ResultDifference;
        EXPECT_EQ(v.HashesChecked, recorded->SecondHashes.size()) << c.name;
        EXPECT_EQ(v.Report.ToJson().dump(), line) << c.name;
    }
}

}  // namespace
