/*
 * Exercises small helpers: random ranges, list picking and shuffling, transform edits, a state
 * machine, a frame-rate overlay and id lookups. The random ones are sampled often enough that a
 * missing value or a lopsided result would show, while the others are held to exact results or
 * tight bounds. Tests with components build them in the fixture's world and step frames, because
 * updates, overlay drawing and deferred destruction happen there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/fsm/fsm_behaviour.h"
#include "core/id_vocabularies.h"
#include "core/monitoring/fps_display.h"
#include "core/types/min_max.h"
#include "core/utils/list_utils.h"
#include "core/utils/transform_utils.h"
#include "support/test_world.h"

namespace {

using namespace Vosk;
using UtilsTest = derby::test::WorldTest;

TEST_F(UtilsTest, MinMaxIntExcludesItsMaximum) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // With both ends equal nothing lies below the excluded maximum, yet the range still
        // answers with that one value.
        EXPECT_EQ(Types::MinMaxInt(0, 0).Value(), 0);
        seen.insert(Types::MinMaxInt(2, 5).Value());
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4}));
}

TEST_F(UtilsTest, MinMaxFloatStaysWithinBothEnds) {
    Types::MinMaxFloat range(-1.5f, 2.0f);
    // Both start beyond the opposite end of the range, so the first draw replaces them.
    float low = 10.0f, high = -10.0f;
    for (int i = 0; i < 5000; ++i) {
        const float v = range.Value();
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_GE(low, -1.5f);
    EXPECT_LE(high, 2.0f);
    // The draws must also come close to both ends. With an even spread, the lowest 0.1 of a range
    // 3.5 wide gets about 2.9 % of them, some 143 of 5000.
    EXPECT_LT(low, -1.4f);
    EXPECT_GT(high, 1.9f);
    EXPECT_EQ(Types::MinMaxFloat(3.0f, 3.0f).Value(), 3.0f);
}

TEST_F(UtilsTest, RandomPickCoversTheListAndReportsAnEmptyOne) {
    EXPECT_EQ(Core::ListUtils::Random(std::vector<std::string>{"only"}), "only");
    std::set<int> seen;
    const std::vector<int> list{4, 5, 6};
    for (int i = 0; i < 300; ++i)
        seen.insert(Core::ListUtils::Random(list));
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6}));
    // An empty list yields the element type's default value besides the logged error, so for ints
    // the result alone cannot be told from a picked 0.
    EXPECT_EQ(Core::ListUtils::Random(std::vector<int>{}), 0);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "empty list"));
}

TEST_F(UtilsTest, ShuffleIsUniform) {
    // Two elements swap half of the time; the six orders of three elements come up equally often (a
    // shuffle drawing j from the whole list, or from i + 1 on, fails this).
    constexpr int c_trials = 12000;
    int swaps = 0;
    std::map<std::vector<int>, int> orders;
    for (int t = 0; t < c_trials; ++t) {
        std::vector<int> two{0, 1};
        Core::ListUtils::Shuffle(two);
        // Adds 1 when the pair came out as {1, 0}; an even shuffle gives about 6000 of 12000, and
        // the bounds below are 5400 and 6600.
        swaps += two[0] == 1;
        std::vector<int> three{0, 1, 2};
        Core::ListUtils::Shuffle(three);
        ++orders[three];
    }
    EXPECT_GT(swaps, c_trials * 0.45);
    EXPECT_LT(swaps, c_trials * 0.55);
    // The loop below visits just the orders that occurred, so an order that never came up has to
    // be caught here.
    ASSERT_EQ(orders.size(), 6u);
    for (const auto& [order, count] : orders) {
        EXPECT_GT(count, c_trials / 6 * 0.85);
        EXPECT_LT(count, c_trials / 6 * 1.15);
    }
    std::vector<int> one{7};
    Core::ListUtils::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});
}

TEST_F(UtilsTest, TransformUtils) {
    engine::GameObject* root = World().CreateGameObject("Root");
    engine::GameObject* child = root->AddChild("Child");
    engine::GameObject* grandchild = child->AddChild("Grandchild");
    root->AddChild("Other");

    // The grandchild is among the objects checked, so setting the layer on direct children alone
    // would fail.
    Core::TransformUtils::SetLayerRecursively(root, 5);
    for (engine::GameObject* go : {root, child, grandchild})
        EXPECT_EQ(go->GetLayer(), 5) << go->GetName();

    engine::Transform* t = child->GetTransform();
    t->SetLocalPosition({1, 2, 3});
    t->SetLocalEulerAngles({0, 90, 0});
    t->SetLocalScale({2, 2, 2});
    Core::TransformUtils::Reset(t);
    EXPECT_EQ(t->GetLocalPosition(), engine::Vector3(0.0f));
    // The identity rotation, with w as the first argument.
    EXPECT_EQ(t->GetLocalRotation(), engine::Quaternion(1, 0, 0, 0));
    EXPECT_EQ(t->GetLocalScale(), engine::Vector3(1.0f));

    // Clear destroys the children and leaves the object itself alone. A caller that refills the
    // transform in the same frame has old and new children side by side until the frame ends.
    Core::TransformUtils::Clear(root->GetTransform());
    EXPECT_EQ(root->GetTransform()->ChildCount(), 2) << "destruction waits for the end of the frame";
    StepFrame();
    EXPECT_EQ(root->GetTransform()->ChildCount(), 0);
    EXPECT_TRUE(root->IsAlive());
}

class RecordingState : public Tools::FSM::IState {
public:
    explicit RecordingState(std::string name, std::vector<std::string>& log)
        : m_name(std::move(name)), m_log(log) {}
    void Enter() override { m_log.push_back(m_name + ".Enter"); }
    void Update() override { m_log.push_back(m_name + ".Update"); }
    void Exit() override { m_log.push_back(m_name + ".Exit"); }

private:
    std::string m_name;
    // Held by reference, so several states write into one vector and it shows the order of calls
    // across them; the vector must outlive the states.
    std::vector<std::string>& m_log;
};

TEST_F(UtilsTest, FsmCallsExitThenEnterAndUpdatesTheCurrentState) {
    std::vector<std::string> calls;
    RecordingState a("a", calls), b("b", calls);
    auto* fsm = World().CreateGameObject("Fsm")->AddComponent<Tools::FSM::FSMBehaviour>();
    StepFrame();
    EXPECT_TRUE(calls.empty());
    fsm->ChangeState(&a);
    EXPECT_EQ(calls, std::vector<std::string>{"a.Enter"});
    StepFrame();
    fsm->ChangeState(&b);
    // No b.Update, because no frame is stepped after the second change: ChangeState runs Exit and
    // Enter at once, while Update waits for a frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Enter", "a.Update", "a.Exit", "b.Enter"}));
}

TEST_F(UtilsTest, FpsDisplayDrawsTheSmoothedFrameTimeAtTheTopLeft) {
    World().GetApplication().ScreenWidth = 1920;
    World().GetApplication().ScreenHeight = 1080;
    auto* fps = World().CreateGameObject("Fps")->AddComponent<Tools::Monitoring::FPSDisplay>();
    fps->m_color = engine::Color::Yellow();
    StepFrame();
    const auto& overlay = World().GetApplication().Overlay;
    ASSERT_EQ(overlay.size(), 1u);
    EXPECT_EQ(overlay[0].FontSize, 28);
    // The strip is as high as the font, 28, and as wide as the screen.
    EXPECT_EQ(overlay[0].Area, (engine::Rect{0, 0, 1920, 28}));
    EXPECT_EQ(overlay[0].Anchor, engine::TextAnchor::UpperLeft);
    EXPECT_EQ(overlay[0].TextColor.g, engine::Color::Yellow().g);
    // One frame of 1/60 s moves the average a tenth of the way from 0.
    EXPECT_EQ(overlay[0].Text, "1.7 ms (600 fps)");
    // Each further frame closes a tenth of the remaining gap, so after 201 frames about 0.9^201 of
    // it is left, less than a billionth, and the text has settled on 1/60 s.
    StepFrames(200);
    EXPECT_EQ(World().GetApplication().Overlay.at(0).Text, "16.7 ms (60 fps)");

    // A very low screen gives size 0 and not a minimum of 1.
    EXPECT_EQ(Tools::Monitoring::FPSDisplay::FontSize(37), 0);
    EXPECT_EQ(Tools::Monitoring::FPSDisplay::FontSize(960), 25);
    // A zero frame time must give 0 fps instead of being divided by.
    EXPECT_EQ(Tools::Monitoring::FPSDisplay::FormatText(0.0f), "0.0 ms (0 fps)");
}

TEST_F(UtilsTest, AbsentIdIsInNoList) {
    // Null is a valid question with the answer false, so a caller with an optional id need not
    // check it first.
    EXPECT_FALSE(Core::CurrencyIds().Exists(nullptr));
    EXPECT_FALSE(Core::StateIds().Exists(""));
    EXPECT_TRUE(Core::BuyMethodIds().Exists("rewarded"));
}

}  // namespace
