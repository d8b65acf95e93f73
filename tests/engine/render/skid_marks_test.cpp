// Skid-mark strips: continuation, new strips, the bounded ring and what the render list gets.
#include "engine/render/skid_marks.h"

#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "support/test_world.h"

namespace {
using engine::SkidMarks;
using engine::Vector3;

class SkidMarksTest : public derby::test::WorldTest {
protected:
    SkidMarks* Marks(int maxSegments) {
        auto* sm = World().CreateGameObject("Skids")->AddComponent<SkidMarks>();
        sm->MaxSegments = maxSegments;
        sm->MinDistance = 0.1f;
        return sm;
    }
    // Lays `count` segments along +Z, one strip; returns the last index.
    static int Strip(SkidMarks* sm, float x, int count, int last = -1) {
        for (int i = 0; i < count; ++i)
            last = sm->AddSkidMark({x, 0, static_cast<float>(i)}, {0, 1, 0}, 0.5f, last);
        return last;
    }
};

TEST_F(SkidMarksTest, StripsContinueFromTheGivenIndexAndStartFreshWithMinusOne) {
    SkidMarks* sm = Marks(16);
    const int first = sm->AddSkidMark({0, 0, 0}, {0, 1, 0}, 0.8f, -1);
    const int second = sm->AddSkidMark({0, 0, 1}, {0, 1, 0}, 0.8f, first);
    EXPECT_NE(first, second);
    EXPECT_FALSE(sm->IsLinked(first));
    EXPECT_TRUE(sm->IsLinked(second));
    // Too close to the previous segment: nothing laid, the strip end stays.
    EXPECT_EQ(sm->AddSkidMark({0, 0, 1.05f}, {0, 1, 0}, 0.8f, second), second);
    const int other = sm->AddSkidMark({5, 0, 0}, {0, 1, 0}, 0.8f, -1);
    EXPECT_FALSE(sm->IsLinked(other));
    EXPECT_EQ(sm->SegmentCount(), 3);
    // The strip lies on the ground (lifted a little) and is as wide as a mark, across the travel.
    const auto& s = sm->Segments()[static_cast<size_t>(second)];
    EXPECT_NEAR(s.Position.y, sm->GroundOffset, 1e-5);
    EXPECT_NEAR(glm::distance(s.Left, s.Right), sm->MarkWidth, 1e-5);
    EXPECT_NEAR(s.Left.z, 1.0f, 1e-5);
    EXPECT_LT(s.Left.x, s.Right.x) << "left is -X when driving along +Z";
    EXPECT_FLOAT_EQ(s.Opacity, 0.8f);
    // Out-of-range or unused indices start a new strip.
    EXPECT_FALSE(sm->IsLinked(sm->AddSkidMark({9, 0, 0}, {0, 1, 0}, 1.0f, 12345)));
    EXPECT_FALSE(sm->IsLinked(sm->AddSkidMark({9, 0, 5}, {0, 1, 0}, 1.0f, 15)));
}

TEST_F(SkidMarksTest, AContinuationAcrossAGapStartsANewStripInsteadOfABar) {
    SkidMarks* sm = Marks(16);
    const int start = sm->AddSkidMark({0, 0, 0}, {0, 1, 0}, 0.8f, -1);
    // One long frame at speed still joins.
    const int near = sm->AddSkidMark({0, 0, sm->MaxJoinDistance - 0.5f}, {0, 1, 0}, 0.8f, start);
    EXPECT_TRUE(sm->IsLinked(near));
    // The wheel stopped marking and came back 12 units on: no straight bar across the gap.
    const int resumed = sm->AddSkidMark({3, 0, 15}, {0, 1, 0}, 0.8f, near);
    EXPECT_NE(resumed, near);
    EXPECT_FALSE(sm->IsLinked(resumed));
    // The new strip goes on from there.
    EXPECT_TRUE(sm->IsLinked(sm->AddSkidMark({3, 0, 16}, {0, 1, 0}, 0.8f, resumed)));
}

TEST_F(SkidMarksTest, FullRingReusesTheOldestAndCutsTheStripThroughIt) {
    SkidMarks* sm = Marks(4);
    const int a = Strip(sm, 0, 4);  // fills the ring: segments 0..3, one strip
    EXPECT_EQ(sm->SegmentCount(), 4);
    // Continuing overwrites segment 0; segment 1 linked to the old 0 must not join the new one.
    const int b = sm->AddSkidMark({0, 0, 4}, {0, 1, 0}, 0.5f, a);
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(sm->IsLinked(b));
    EXPECT_FALSE(sm->IsLinked(1));
    EXPECT_EQ(sm->SegmentCount(), 4);
    sm->Clear();
    EXPECT_EQ(sm->SegmentCount(), 0);
    EXPECT_FALSE(sm->IsLinked(b));
}

TEST_F(SkidMarksTest, EachLinkedPairBecomesOneQuadFadedByOpacity) {
    World().CreateGameObject("Camera")->AddComponent<engine::Camera>();
    SkidMarks* sm = Marks(64);
    Strip(sm, 0, 5);
    Strip(sm, 3, 3);
    auto& rs = World().GetSystem<engine::RenderSystem>();
    rs.Gather();
    const auto& list = rs.FrameList();
    ASSERT_EQ(list.Strips.size(), 1u);
    EXPECT_EQ(list.Strips[0].IndexCount, (4u + 2u) * 6u);
    EXPECT_FLOAT_EQ(list.StripVertices[0].Tint.a, sm->MarkColor.a * 0.5f);
}

}  // namespace
