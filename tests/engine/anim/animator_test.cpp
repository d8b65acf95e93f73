/*
 * Samples clips on their own, then plays named clips through an animator onto a panel's scale,
 * anchored position and group opacity. The fixture puts the rect, the group, the animator and two
 * pop-up clips on one object; tests call Play, step frames of a fixed length, and read back the
 * panel and the finish events. Play applies the clip's first frame at once, so values can be
 * checked before any step. The animator also remembers how the panel was at rest, as the base for
 * position keys and as the state to return to after the object was hidden.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "support/test_world.h"

namespace {
using namespace engine;
using derby::test::WorldTest;

TEST(AnimClip, SamplesKeysWithTheirEasing) {
    AnimClip clip;
    clip.Name = "test";
    // Easing belongs to the key being approached: InQuad on the third key shapes the way from 10
    // back to 0. At 1.5 s the progress is 0.5 squared, 0.25, and the value 10 - 10 * 0.25 = 7.5.
    // The stretch before it is linear, giving 2.5 at 0.25 s.
    clip.Opacity = {{0.0f, 0.0f}, {1.0f, 10.0f}, {2.0f, 0.0f, Ease::InQuad}};
    clip.Scale = {{0.5f, Vector3(2.0f)}};
    struct Case {
        float time, opacity;
    };
    // Times outside the keys take the value of the nearest end key, as at -1 and 9 s.
    const Case cases[] = {
        {-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 2.5f}, {1.0f, 10.0f}, {1.5f, 10.0f - 10.0f * 0.25f},
        {2.0f, 0.0f},  {9.0f, 0.0f}};
    for (const Case& c : cases) {
        // Matches no expected value, so a sample that reported success without writing would fail.
        float v = -99;
        ASSERT_TRUE(clip.SampleOpacity(c.time, v));
        EXPECT_NEAR(v, c.opacity, 1e-5f) << "t = " << c.time;
    }
    Vector3 s;
    ASSERT_TRUE(clip.SampleScale(0.0f, s));  // a single key holds its value everywhere
    EXPECT_EQ(s, Vector3(2.0f));
    Vector2 p;
    // A track without keys answers false instead of a zero offset, so the caller can tell that the
    // clip does not drive this property.
    EXPECT_FALSE(clip.SamplePosition(0.5f, p));
    EXPECT_FLOAT_EQ(clip.Duration(), 2.0f);
    // An explicit length reaches past the last key at 2 s; during the extra second the last values
    // hold.
    clip.Length = 3.0f;
    EXPECT_FLOAT_EQ(clip.Duration(), 3.0f);
}

class AnimatorTest : public WorldTest {
protected:
    AnimatorTest() {
        m_panel = World().CreateGameObject("PopUp");
        m_panel->AddComponent<RectTransform>();
        m_group = m_panel->AddComponent<CanvasGroup>();
        m_animator = m_panel->AddComponent<Animator>();
        m_animator->AddClip(AnimClips::AppearPopUp(0.4f));
        m_animator->AddClip(AnimClips::DisappearPopUp(0.2f));
    }
    GameObject* m_panel;
    CanvasGroup* m_group;
    Animator* m_animator;
};

TEST_F(AnimatorTest, PopUpClipsPlayByNameAndReportTheirEnd) {
    std::vector<std::string> finished;
    m_animator->OnFinished.Add([&](const std::string& name) { finished.push_back(name); });
    ASSERT_TRUE(m_animator->Play("appearPopUp"));
    // The first frame applies at once: the panel starts invisible at scale 0.
    EXPECT_EQ(m_panel->GetTransform()->GetLocalScale(), Vector3(0.0f));
    EXPECT_FLOAT_EQ(m_group->Alpha, 0.0f);
    EXPECT_EQ(m_animator->GetCurrentStateName(), "appearPopUp");

    StepFrames(12, 0.02f);  // 0.24 s of 0.4
    // 12 steps of 0.02 s are 0.24 s, and 0.24 / 0.4 = 0.6: the first step after Play already
    // counts in full.
    EXPECT_NEAR(m_animator->GetNormalizedTime(), 0.6f, 1e-3f);
    EXPECT_GT(m_panel->GetTransform()->GetLocalScale().x, 0.5f);
    EXPECT_FLOAT_EQ(m_group->Alpha, 1.0f);
    EXPECT_TRUE(finished.empty());

    // 22 steps make 0.44 s, past the end at 0.4. The surplus is dropped: the normalized time stays
    // at 1, the scale rests on its last key and the end is reported once.
    StepFrames(10, 0.02f);
    EXPECT_EQ(m_panel->GetTransform()->GetLocalScale(), Vector3(1.0f));
    EXPECT_FALSE(m_animator->IsPlaying());
    EXPECT_FLOAT_EQ(m_animator->GetNormalizedTime(), 1.0f);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], "appearPopUp");

    m_animator->Play("disappearPopUp");
    StepFrames(15, 0.02f);
    EXPECT_EQ(m_panel->GetTransform()->GetLocalScale(), Vector3(0.0f));
    EXPECT_FLOAT_EQ(m_group->Alpha, 0.0f);
    EXPECT_EQ(finished.size(), 2u);
    // The name outlasts the clip, so it tells what played last; ask IsPlaying whether it still
    // runs.
    EXPECT_EQ(m_animator->GetCurrentStateName(), "disappearPopUp");
}

TEST_F(AnimatorTest, UnknownClipIsReportedAndChangesNothing) {
    EXPECT_FALSE(m_animator->Play("spin"));
    EXPECT_TRUE(m_log.Contains(LogLevel::Warning, "Unknown clip \"spin\""));
    EXPECT_EQ(m_animator->GetCurrentStateName(), "");
    EXPECT_EQ(m_panel->GetTransform()->GetLocalScale(), Vector3(1.0f));
}

TEST_F(AnimatorTest, DefaultLoopingAndUnscaledClips) {
    // The first clip added is the default.
    EXPECT_EQ(m_animator->GetDefaultClip(), "appearPopUp");
    m_animator->AddClip(AnimClips::Pulse("Pulse", 0.5f));
    m_animator->SetDefaultClip("Pulse");
    int finished = 0;
    m_animator->OnFinished.Add([&](const std::string&) { ++finished; });
    m_animator->UseUnscaledTime = true;
    // With scaled time stopped, progress can come from the unscaled clock alone.
    World().GetTime().TimeScale = 0.0f;
    ASSERT_TRUE(m_animator->Play());
    StepFrames(50, 0.02f);  // two whole periods on real time
    EXPECT_TRUE(m_animator->IsPlaying("Pulse"));
    // A looping clip passes its end without reporting it, so code waiting on OnFinished would wait
    // forever for this one.
    EXPECT_EQ(finished, 0);
    EXPECT_NEAR(m_panel->GetTransform()->GetLocalScale().x, 1.0f, 1e-3f);
    StepFrames(12, 0.02f);  // about half a period later: near the top of the breath
    EXPECT_GT(m_panel->GetTransform()->GetLocalScale().x, 1.05f);
}

TEST_F(AnimatorTest, PositionKeysAreOffsetsFromTheRestPosition) {
    auto* rect = m_panel->GetComponent<RectTransform>();
    rect->SetAnchoredPosition({100, 50});
    m_animator->AddClip(AnimClips::SlideIn("SlideIn", {0, -200}, 0.3f));
    m_animator->Play("SlideIn");
    // The rest position (100, 50) plus the first key's offset (0, -200).
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2(100, -150));
    StepFrames(5, 0.03f);
    // The panel is displaced at this moment. Taking its present position as the new base would
    // make the slide end away from (100, 50).
    m_animator->Play("SlideIn");  // restarting half way keeps the same rest position
    StepFrames(20, 0.03f);
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2(100, 50));
}

TEST_F(AnimatorTest, HiddenPartWayAndShownAgainItStartsClean) {
    auto* rect = m_panel->GetComponent<RectTransform>();
    rect->SetAnchoredPosition({100, 50});
    // Differs from full opacity, so putting back the panel's own alpha can be told from a plain
    // reset to 1.
    m_group->Alpha = 0.8f;
    m_animator->AddClip(AnimClips::SlideIn("SlideIn", {0, -200}, 0.3f));
    m_animator->Play("SlideIn");
    // The slide is cut off after 0.06 s of 0.3, so the checks below cover a position touched by an
    // earlier clip as well as the scale and alpha of the one playing.
    StepFrames(3, 0.02f);
    m_animator->Play("disappearPopUp");  // shrinking and fading out
    StepFrames(4, 0.02f);                // 0.08 s of 0.2
    ASSERT_TRUE(m_animator->IsPlaying("disappearPopUp"));
    ASSERT_NE(m_panel->GetTransform()->GetLocalScale(), Vector3(1.0f));

    // Shown and hidden again as a view does: each time it comes back as it was before its first clip,
    // with nothing playing, and stays so however long it is shown.
    for (int showing = 2; showing <= 3; ++showing) {
        SCOPED_TRACE(showing);
        m_panel->SetActive(false);
        StepFrames(2, 0.02f);
        m_panel->SetActive(true);
        EXPECT_FALSE(m_animator->IsPlaying());
        EXPECT_EQ(m_animator->GetCurrentStateName(), "");
        // 0.4 s is twice the length of the clip that was cut off; had it resumed on showing, it
        // would have reached its end and left the scale at 0.
        StepFrames(20, 0.02f);
        EXPECT_EQ(m_panel->GetTransform()->GetLocalScale(), Vector3(1.0f));
        EXPECT_FLOAT_EQ(m_group->Alpha, 0.8f);
        EXPECT_EQ(rect->GetAnchoredPosition(), Vector2(100, 50));
        // Leaves the panel half shrunk for the next hide, which would show up if the rest values
        // were captured anew from an animated panel.
        m_animator->Play("disappearPopUp");
        StepFrames(4, 0.02f);
    }
    // A clip played after coming back plays from its first frame.
    m_panel->SetActive(false);
    m_panel->SetActive(true);
    m_animator->Play("appearPopUp");
    EXPECT_EQ(m_panel->GetTransform()->GetLocalScale(), Vector3(0.0f));
    StepFrames(25, 0.02f);
    EXPECT_EQ(m_panel->GetTransform()->GetLocalScale(), Vector3(1.0f));
}

}  // namespace
