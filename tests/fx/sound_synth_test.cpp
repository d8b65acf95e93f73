/*
 * Judges the synthesised sounds by measurement: loudness as RMS, noisiness and pitch as the rate
 * of sign changes, loop seams as differences between neighbouring samples. The general tests walk
 * the recipe names that SoundSynth reports, so a new recipe is covered without a change here,
 * while the tests on character use fixed names. The last part turns to the authored content: it
 * checks that the id list, sound list and engine profiles agree with each other and with the
 * recipes, then feeds the parser faulty records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/storage/resources.h"
#include "fx/sound_bank.h"
#include "fx/sound_synth.h"
#include "support/test_world.h"

namespace {

using Vosk::Sound::c_synthSampleRate;
using Vosk::Sound::SoundSynth;

// Root mean square over [from, to). An empty range gives 0 instead of dividing by zero.
double Rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += s[i] * s[i];
    return to > from ? std::sqrt(sum / (to - from)) : 0.0;
}

// Sign changes per second over [from, to).
double CrossingRate(const std::vector<float>& s, size_t from, size_t to) {
    // A tone changes sign twice per cycle, so 880 Hz reads as about 1760 here and must be halved
    // to get the pitch. Zero counts as positive. The range must not be empty, because its length
    // is the divisor.
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        crossings += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
    return crossings * static_cast<double>(c_synthSampleRate) / (to - from);
}

// Rounds down to whole samples.
size_t Samples(double seconds) {
    return static_cast<size_t>(seconds * c_synthSampleRate);
}

TEST(SoundSynthTest, EveryRecipeIsAudibleBoundedAndClickFreeAtItsEdges) {
    for (const std::string& name : SoundSynth::RecipeNames()) {
        SCOPED_TRACE(name);
        const auto s = SoundSynth::Render(name);
        ASSERT_GT(s.size(), Samples(0.05));
        float peak = 0.0f;
        for (float v : s) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_LE(peak, 0.9f + 1e-5f);
        // A lone spike could satisfy a peak test, so audibility is judged by the level over the
        // whole clip.
        EXPECT_GT(Rms(s, 0, s.size()), 0.02);
        // Loops are exempt, since they need not begin or end on silence; their seam has its own
        // test.
        if (!SoundSynth::IsLoop(name)) {
            EXPECT_LT(std::fabs(s.front()), 1e-3f);  // one-shots start and end on silence
            EXPECT_LT(std::fabs(s.back()), 1e-3f);
        }
    }
}

// Played looping, the last sample runs into the first: that step must look like any other step of
// the clip (no larger than its 99.9th percentile), or the seam clicks once per loop.
TEST(SoundSynthTest, LoopsJoinTheirEndToTheirStartWithoutAJump) {
    int loops = 0;
    for (const std::string& name : SoundSynth::RecipeNames()) {
        if (!SoundSynth::IsLoop(name)) continue;
        SCOPED_TRACE(name);
        ++loops;
        const auto s = SoundSynth::Render(name);
        std::vector<float> steps;
        for (size_t i = 1; i < s.size(); ++i)
            steps.push_back(std::fabs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        // For 10000 steps this is index 9990 of the sorted list, with 9 entries after it, so a few
        // rare large steps do not set the limit.
        const float p999 = steps[steps.size() * 999 / 1000];
        EXPECT_LE(std::fabs(s.front() - s.back()), p999);
        // And like the steps around it: no larger than 1.5 × the largest step in the 5 ms either side.
        const size_t near = Samples(0.005);
        float local = 0.0f;
        // Walks inward from both ends together: at i = 1 it takes the step between the first two
        // samples and the one between the last two. This local limit catches a seam in a quiet
        // passage that the loud parts of the clip would let through.
        for (size_t i = 1; i < near; ++i)
            local = std::max(
                {local, std::fabs(s[i] - s[i - 1]), std::fabs(s[s.size() - i] - s[s.size() - i - 1])});
        EXPECT_LE(std::fabs(s.front() - s.back()), 1.5f * local);
    }
    // Guards against a hollow pass: if IsLoop reported false for all recipes, the loop above would
    // check nothing.
    EXPECT_GE(loops, 6);
}

TEST(SoundSynthTest, RenderingIsDeterministicAndIndependentOfOrder) {
    const auto& names = SoundSynth::RecipeNames();
    std::vector<std::vector<float>> forward;
    for (const auto& name : names)
        forward.push_back(SoundSynth::Render(name));
    // Renders again in reverse order, so noise drawn from a generator shared between calls would
    // come out different. The condition tests i before decrementing it, which lets the unsigned
    // index reach 0 without wrapping round.
    for (size_t i = names.size(); i-- > 0;) {
        SCOPED_TRACE(names[i]);
        const auto again = SoundSynth::Render(names[i]);
        ASSERT_EQ(again.size(), forward[i].size());
        // Compares the bytes, because the repeat must be identical and not just close.
        EXPECT_EQ(std::memcmp(again.data(), forward[i].data(), again.size() * sizeof(float)), 0);
    }
}

TEST(SoundSynthTest, HitsHaveANoisyAttackThatDecays) {
    for (const char* name : {"impact1", "impact2", "impact-small1", "impact-small2", "explosion1",
                             "explosion2", "bang", "bullet"}) {
        SCOPED_TRACE(name);
        const auto s = SoundSynth::Render(name);
        const size_t attack = Samples(0.01);
        EXPECT_GT(CrossingRate(s, 0, attack), 3000.0);  // broadband, not a tone
        // Sets the first 50 ms against the last quarter of the clip; a factor of 4 in RMS is about
        // 12 dB.
        EXPECT_GT(Rms(s, 0, Samples(0.05)), 4.0 * Rms(s, s.size() * 3 / 4, s.size()));
    }
}

TEST(SoundSynthTest, BipsSoundAtTheirPitch) {
    struct Case {
        const char* name;
        double hz;
    };
    for (Case c : {Case{"bip1", 880.0}, Case{"bip2", 1760.0}}) {
        SCOPED_TRACE(c.name);
        const auto s = SoundSynth::Render(c.name);
        // Over 0.1 s a tone of 880 Hz gives about 176 sign changes. One more or less shifts the
        // result by 5 Hz, well within the 2 percent tolerance of 17.6 Hz.
        EXPECT_NEAR(CrossingRate(s, 0, Samples(0.1)) / 2.0, c.hz, c.hz * 0.02);
    }
}

// Build gives a null clip and Render an empty vector, so a misspelt recipe name shows up as a
// warning and missing sound, not as an exception.
TEST(SoundSynthTest, UnknownRecipeIsReportedAndGivesNothing) {
    engine::LogCapture log;
    EXPECT_EQ(SoundSynth::Build("kazoo"), nullptr);
    EXPECT_TRUE(SoundSynth::Render("kazoo").empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Unknown sound recipe: kazoo"));
}

// ---- the authored sound content ----

class SoundContentTest : public derby::test::WorldTest {};

TEST_F(SoundContentTest, SoundListCoversEveryIdThatTheGamePlays) {
    auto ids = World().GetResources().LoadJson("SoundIds");
    ASSERT_TRUE(ids && ids->contains("Ids"));
    std::set<std::string> listed;
    for (const auto& id : (*ids)["Ids"])
        listed.insert(id.get<std::string>());

    Vosk::Sound::SoundBank bank;
    const auto assets = bank.LoadSoundList(World().GetResources());
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error), 0u);
    std::set<std::string> registered;
    for (const auto& asset : assets) {
        SCOPED_TRACE(asset.id);
        // The second member of the insert result is false if the id was already in the set, which
        // is how duplicates are found.
        EXPECT_TRUE(registered.insert(asset.id).second) << "registered twice";
        EXPECT_TRUE(listed.count(asset.id)) << "not in SoundIds";
        ASSERT_NE(asset.clip, nullptr);
        // The clip's name is its recipe name, so the loop flag in the sound list can be held
        // against the recipe's own. A one-shot marked as looping, or the reverse, fails here.
        EXPECT_EQ(asset.loop, SoundSynth::IsLoop(asset.clip->Name()));
    }
    EXPECT_EQ(registered, listed);

    // The two files already match each other at this point; this fixed list catches an id that was
    // removed from both.
    const char* played[] = {"main-theme", "game-loop", "bip1",     "bip2",          "bang",
                            "cheer",      "impact1",   "impact2",  "s-rezirivuvo",  "select",
                            "vroom",      "startup",   "spray",    "repair",        "chains",
                            "bullet",     "reload",    "bassdrop", "impact-small1", "impact-small2",
                            "explosion1", "explosion2"};
    for (const char* id : played)
        EXPECT_TRUE(registered.count(id)) << id;

    auto profiles = World().GetResources().LoadData("engine_sounds.json");
    ASSERT_TRUE(profiles && (*profiles)["profiles"].is_array());
    ASSERT_FALSE((*profiles)["profiles"].empty());
    for (const auto& p : (*profiles)["profiles"]) {
        SCOPED_TRACE(p.value("name", "?"));
        // These three fields name recipes directly and must be loops, whereas the horn is a sound
        // id and is therefore looked up among the registered sounds.
        for (const char* clip : {"EngineOff", "EngineOn", "Drift"})
            EXPECT_TRUE(SoundSynth::IsLoop(p.value(clip, ""))) << clip;
        EXPECT_TRUE(registered.count(p.value("Horn", ""))) << "horn";
        EXPECT_LT(p["EnginePitchRange"]["min"].get<float>(), p["EnginePitchRange"]["max"].get<float>());
    }
}

// Each bad entry has a single fault, so each expected message can be tied to one rule. The first
// record has no loop field and is still accepted, which shows that this field may be left out.
TEST_F(SoundContentTest, BadRecordsAreReportedWithTheirFieldAndSkipped) {
    const auto document = nlohmann::json::parse(R"({"sounds": [
        {"id": "bip1", "clip": "bip1", "volume": 0.5, "maxSources": 2},
        {"id": "", "clip": "bip1"},
        {"id": "x", "clip": "kazoo"},
        {"id": "y", "clip": "bip2", "volume": 3},
        {"id": "z", "clip": "bip2", "maxSources": 0},
        {"id": "w", "clip": "bip2", "loop": "yes"},
        7]})");
    Vosk::Sound::SoundBank bank;
    const auto assets = bank.ParseSoundList(document, "test.json");
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].id, "bip1");
    EXPECT_FLOAT_EQ(assets[0].volume, 0.5f);
    EXPECT_EQ(assets[0].maxSources, 2);
    // The index is the position in the source array, counted from 0 with skipped records included,
    // so an author can go straight to the faulty entry.
    for (const char* where : {"sounds[1].id", "sounds[2].clip", "sounds[3].volume", "sounds[4].maxSources",
                              "sounds[5].loop", "sounds[6] is not an object"})
        EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, std::string("test.json: ") + where)) << where;
    // Clips are shared: asking again for a recipe gives the same clip.
    EXPECT_EQ(bank.GetClip("bip1"), assets[0].clip);
}

}  // namespace
