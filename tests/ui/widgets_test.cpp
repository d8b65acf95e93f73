/*
 * Tests the small UI components one at a time: pop-up, toggle, gauge, instruction sign, bouncing
 * button, safe-area panel and particle follower. Most objects are built inactive, given their
 * children and settings, and then activated, so that the component under test starts with
 * everything in place. Animated results are checked by stepping the world to a moment within the
 * motion and again after its end. Tests that pause the game set the time scale to zero and still
 * expect movement.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_particle_system.h"
#include "ui/gauge.h"
#include "ui/instruction_sign.h"
#include "ui/pop_up.h"
#include "ui/safe_area_rect_transform.h"
#include "ui/toggle_button.h"
#include "ui/ui_bouncing_scale.h"
#include "ui/ui_fixture.h"
#include "ui/ui_particle_target_follow.h"

namespace {

using namespace Vosk::UI;

class WidgetsTest : public derby::test::ViewTest {
protected:
    engine::GameObject* Rect(engine::GameObject* parent, const char* name, engine::Vector2 size = {100, 100},
                             engine::Vector2 position = {0, 0}) {
        // A null parent means the canvas itself.
        engine::GameObject* go = (parent ? parent : m_canvasObject)->AddChild(name);
        // Everything is centred on the parent, so `position` is an offset from the parent's
        // centre; the particle test relies on this for its distances.
        go->AddComponent<engine::RectTransform>()->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size,
                                                       position);
        return go;
    }
    engine::Text* Label(engine::GameObject* parent, const char* name) {
        return Rect(parent, name)->AddComponent<engine::Text>();
    }
    // A pop-up with an animator and (optionally) its two labels, created inactive until `activate`.
    PopUp* MakePopUp(bool withLabels) {
        engine::GameObject* go = Rect(nullptr, "PopUp", {600, 400});
        go->SetActive(false);
        auto* animator = go->AddComponent<engine::Animator>();
        animator->AddClip(engine::AnimClips::AppearPopUp());
        animator->AddClip(engine::AnimClips::DisappearPopUp());
        if (withLabels) {
            Label(go, "Title");
            Label(go, "Text");
        }
        // The pop-up is added after its animator and labels and returned inactive; the caller
        // decides when to activate it.
        return go->AddComponent<PopUp>();
    }
};

TEST_F(WidgetsTest, PopUpPlaysItsStatesOnlyWhenActiveAndReportsAtOnce) {
    PopUp* popup = MakePopUp(true);
    auto* animator = popup->GetComponent<engine::Animator>();
    int opened = 0, closed = 0;
    popup->OnOpenComplete.Add([&] { ++opened; });
    popup->OnCloseComplete.Add([&] { ++closed; });

    popup->Open();  // still inactive: no animation, but the event
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(animator->GetCurrentStateName(), "");

    popup->GetGameObject()->SetActive(true);
    popup->SetTitle("Settings");
    popup->SetMessage("Not enough money");
    EXPECT_EQ(popup->TitleLabel()->GetText(), "Settings");
    EXPECT_EQ(popup->MessageLabel()->GetText(), "Not enough money");
    popup->Open();
    // Open reports on each call, also when the pop-up was opened before, so the count goes from 1
    // to 2.
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(animator->IsPlaying("appearPopUp"));
    popup->OnCloseButtonCliked();
    EXPECT_EQ(closed, 1) << "the event does not wait for the animation";
    EXPECT_TRUE(animator->IsPlaying("disappearPopUp"));
}

TEST_F(WidgetsTest, PopUpWithoutLabelsIgnoresTexts) {
    PopUp* popup = MakePopUp(false);
    popup->GetGameObject()->SetActive(true);
    popup->SetTitle("x");
    popup->SetMessage("y");
    // Missing labels are allowed: the setters above must do nothing, and the accessors return
    // null.
    EXPECT_EQ(popup->TitleLabel(), nullptr);
    EXPECT_EQ(popup->MessageLabel(), nullptr);
}

class ToggleTest : public WidgetsTest {
protected:
    ToggleTest() {
        engine::GameObject* go = Rect(nullptr, "Toggle", {260, 120});
        go->SetActive(false);
        engine::GameObject* background = Rect(go, "Background", {260, 120});
        track = background->AddComponent<engine::Image>();
        knob = Rect(background, "Cursor", {110, 110})->GetComponent<engine::RectTransform>();
        toggle = go->AddComponent<ToggleButton>();
        toggle->m_colorEnabled = engine::Color::Green();
        toggle->m_colorDisabled = engine::Color::Red();
        // Only the "on" position is set here; the "off" position of -122 that the test expects
        // comes from the component itself.
        toggle->m_selectedPosition = {61, 0};
        // Connected before activation, so an empty `heard` also proves that start-up sends no
        // notification.
        toggle->OnToggleChanged.Add([this](bool on) { heard.push_back(on); });
        go->SetActive(true);
    }
    ToggleButton* toggle = nullptr;
    engine::Image* track = nullptr;
    engine::RectTransform* knob = nullptr;
    std::vector<bool> heard;
};

TEST_F(ToggleTest, StartsOnAndSetSelectedAppliesAtOnceNotifyingOnlyWhenAsked) {
    // Nothing in the fixture selects the toggle, so "on" is its own initial state.
    EXPECT_TRUE(toggle->Selected());
    EXPECT_EQ(knob->GetAnchoredPosition(), engine::Vector2(61, 0));
    toggle->SetSelected(false, false);
    EXPECT_EQ(knob->GetAnchoredPosition(), engine::Vector2(-122, 0));
    EXPECT_EQ(track->GetColor(), engine::Color::Red());
    EXPECT_TRUE(heard.empty());
    // The toggle is already off, so the notification depends on the flag and not on a change of
    // state.
    toggle->SetSelected(false, true);
    EXPECT_EQ(heard, std::vector<bool>{false});
}

TEST_F(ToggleTest, ClickSlidesOnRealTimeWhileGameIsPausedAndReportsNewState) {
    toggle->SetSelected(false, false);
    engine::Time::SetTimeScale(0.0f);
    // ClickOn steps three frames, enough for the click to register but not for the slide to
    // finish, so the knob is caught between its two ends.
    ClickOn(toggle->GetGameObject());
    ASSERT_EQ(heard, std::vector<bool>{true});
    EXPECT_TRUE(toggle->Selected());
    EXPECT_NE(knob->GetAnchoredPosition(), engine::Vector2(61, 0)) << "slides, not jumps";
    StepSeconds(0.2f);
    EXPECT_NEAR(knob->GetAnchoredPosition().x, 61.0f, 1e-3f);
    EXPECT_EQ(track->GetColor(), engine::Color::Green());
    toggle->Toggle();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

class GaugeTest : public WidgetsTest {
protected:
    GaugeTest() {
        engine::GameObject* go = Rect(nullptr, "Gauge", {600, 60});
        go->SetActive(false);
        frame = Rect(go, "frontGauge")->AddComponent<engine::Image>();
        fill = Rect(go, "contentGauge")->AddComponent<engine::Image>();
        // The tests read the gauge through the fill amount of this image.
        fill->SetType(engine::ImageType::Filled);
        start = Label(go, "startText");
        goal = Label(go, "goalText");
        // The gauge is handed no pointers to its parts, so all of them are placed under it before
        // it is activated.
        gauge = go->AddComponent<Gauge>();
        go->SetActive(true);
    }
    Gauge* gauge = nullptr;
    engine::Image *frame = nullptr, *fill = nullptr;
    engine::Text *start = nullptr, *goal = nullptr;
};

TEST_F(GaugeTest, LevelsShowTwoDigits) {
    const struct {
        int level;
        const char* start;
        const char* goal;
    } cases[] = {{9, "09", "10"}, {7, "07", "08"}, {12, "12", "13"}, {0, "00", "01"}, {99, "99", "100"}};
    // The goal is the level plus one, and two digits are a minimum width, not a limit: 9 gives
    // "09" and "10", 99 gives "99" and "100".
    for (const auto& c : cases) {
        gauge->SetLevel(c.level);
        EXPECT_EQ(start->GetText(), c.start) << c.level;
        EXPECT_EQ(goal->GetText(), c.goal) << c.level;
    }
}

TEST_F(GaugeTest, StartsEmptyEasesByItsShareEachFrameAndClamps) {
    EXPECT_EQ(fill->GetFillAmount(), 0.0f);
    // With false the value eases, covering 15% of the remaining distance each frame: 0.15 after
    // one frame, then 0.15 + 0.85 * 0.15 = 0.2775. With true, as used below, it jumps at once.
    gauge->SetValue(1.0f, false);
    StepFrame();
    EXPECT_NEAR(gauge->CurrentValue(), 0.15f, 1e-5f);
    StepFrame();
    EXPECT_NEAR(gauge->CurrentValue(), 0.15f + 0.85f * 0.15f, 1e-5f);
    EXPECT_EQ(fill->GetFillAmount(), gauge->CurrentValue());
    StepFrames(120);
    // The comparison is exact, so the easing has to land on its destination and not merely come
    // close.
    EXPECT_EQ(fill->GetFillAmount(), 1.0f);

    gauge->SetValue(-3.0f, true);
    // The destination itself is clamped to 0..1, not just the drawn amount: -3 becomes 0, and 7
    // fills the gauge completely.
    EXPECT_EQ(gauge->DestinationValue(), 0.0f);
    EXPECT_EQ(fill->GetFillAmount(), 0.0f);
    gauge->SetValue(7.0f, true);
    EXPECT_EQ(fill->GetFillAmount(), 1.0f);
    gauge->Reset();
    EXPECT_EQ(fill->GetFillAmount(), 0.0f);

    gauge->SetColors(engine::Color::Black(), engine::Color::Green(), engine::Color::Yellow());
    EXPECT_EQ(frame->GetColor(), engine::Color::Black());
    EXPECT_EQ(fill->GetColor(), engine::Color::Green());
    EXPECT_EQ(goal->GetColor(), engine::Color::Yellow());
}

TEST_F(WidgetsTest, InstructionSignFadesInAndOutThenDeactivates) {
    engine::GameObject* go = Rect(nullptr, "Sign");
    auto* sign = go->AddComponent<InstructionSign>();
    // The test never adds a CanvasGroup, so it has to come with the sign.
    auto* group = go->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Alpha, 0.0f);
    // Show is called on an inactive object to prove that it activates the object itself.
    go->SetActive(false);
    sign->Show();
    EXPECT_TRUE(go->ActiveSelf());
    StepSeconds(0.1f);
    EXPECT_GT(group->Alpha, 0.0f);
    EXPECT_LT(group->Alpha, 1.0f);
    StepSeconds(0.2f);
    EXPECT_EQ(group->Alpha, 1.0f);
    sign->Hide();
    StepSeconds(0.1f);
    // The object must stay active while it fades out, and is deactivated only once the fade has
    // ended.
    EXPECT_TRUE(go->ActiveSelf());
    StepSeconds(0.2f);
    EXPECT_EQ(group->Alpha, 0.0f);
    EXPECT_FALSE(go->ActiveSelf());
}

TEST_F(WidgetsTest, BouncingButtonBouncesUntilItIsNoLongerInteractable) {
    engine::GameObject* go = Rect(nullptr, "Button");
    go->SetActive(false);
    go->AddComponent<engine::Image>();
    auto* button = go->AddComponent<engine::Button>();
    // A start scale other than 1 shows that the bounce is relative to it: the top is 2.2, a tenth
    // above 2.0.
    go->GetTransform()->SetLocalScale(engine::Vector3(2.0f));
    go->AddComponent<UIBouncingScale>();  // rest 0.5 s, up 0.25 s, down 0.25 s
    go->SetActive(true);
    auto scale = [&] { return go->GetTransform()->GetLocalScale().x; };
    StepSeconds(0.4f);
    EXPECT_FLOAT_EQ(scale(), 2.0f) << "rests first";
    StepSeconds(0.35f);  // top of the bounce at 0.75 s
    // The tolerance allows for frames that do not land exactly on the top of the bounce.
    EXPECT_NEAR(scale(), 2.2f, 0.02f);
    StepSeconds(0.25f);
    EXPECT_NEAR(scale(), 2.0f, 0.02f);

    button->SetInteractable(false);
    StepSeconds(1.0f);  // the cycle already under way may still bounce
    float largest = 0.0f;
    // 120 frames are two seconds, or two full one-second cycles, so a bounce that was still
    // running would show in the maximum.
    for (int i = 0; i < 120; ++i) {
        StepFrame();
        largest = std::max(largest, scale());
    }
    EXPECT_FLOAT_EQ(largest, 2.0f) << "a disabled button rests at its start scale";
}

TEST_F(WidgetsTest, SafeAreaPanelFollowsTheSafeAreaAndIgnoresImpossibleOnes) {
    engine::GameObject* go = Rect(nullptr, "SafeArea");
    auto* rect = go->GetComponent<engine::RectTransform>();
    rect->SetAnchors({0, 0}, {1, 1});
    go->AddComponent<SafeAreaRectTransform>();
    auto& app = World().GetApplication();
    // The cases depend on their order, since an impossible area must leave the previous anchors in
    // place. Anchors are the area's edges divided by the screen size: a height of 900 on 960 gives
    // 0.9375, and a left inset of 60 on 960 gives 0.0625, with the right edge at (60 + 840) / 960
    // = 0.9375.
    const struct {
        const char* name;
        int width, height;
        engine::Rect area;
        engine::Vector2 min, max;
    } cases[] = {
        {"notch on top", 540, 960, {0, 0, 540, 900}, {0, 0}, {1, 0.9375f}},
        {"landscape with side inset", 960, 540, {60, 0, 840, 540}, {0.0625f, 0}, {0.9375f, 1}},
        {"beyond the screen: unchanged", 960, 540, {-30, 0, 900, 540}, {0.0625f, 0}, {0.9375f, 1}},
        {"no screen: unchanged", 0, 0, {0, 0, 10, 10}, {0.0625f, 0}, {0.9375f, 1}},
        {"full screen again", 540, 960, {0, 0, 540, 960}, {0, 0}, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.ScreenWidth = c.width;
        app.ScreenHeight = c.height;
        app.SafeArea = c.area;
        // One frame is enough, because the panel picks up a changed safe area by itself while the
        // world steps.
        StepFrame();
        EXPECT_NEAR(rect->GetAnchorMin().x, c.min.x, 1e-5f);
        EXPECT_NEAR(rect->GetAnchorMin().y, c.min.y, 1e-5f);
        EXPECT_NEAR(rect->GetAnchorMax().x, c.max.x, 1e-5f);
        EXPECT_NEAR(rect->GetAnchorMax().y, c.max.y, 1e-5f);
    }
}

TEST_F(WidgetsTest, ParticlesPastTheirStartRatioArePulledToTheGoal) {
    engine::GameObject* goal = Rect(nullptr, "Goal", {50, 50}, {200, 0});
    engine::GameObject* go = Rect(nullptr, "Burst");
    go->SetActive(false);
    auto* system = go->AddComponent<engine::UIParticleSystem>();
    // With no starting speed, any velocity found later comes from the follower.
    system->SpeedMin = system->SpeedMax = 0.0f;
    // At this scale the goal's offset of 200 is 100 in particle units, which puts the third
    // particle, at 150, beyond it.
    system->Scale = 2.0f;
    auto* follow = go->AddComponent<UIParticleTargetFollow>();
    follow->m_goal.Reset(goal->GetComponent<engine::RectTransform>());
    // The ratio is the part of its life a particle has used: 0.4 s left of 1 s is 0.6, past the
    // limit, while 0.9 s left is only 0.1.
    follow->m_startLifeRatio = 0.5f;
    follow->m_magnetMultiplier = 10.0f;
    go->SetActive(true);
    // The layout is computed before the first step so that the goal already has its place when the
    // particles are steered.
    World().GetSystem<engine::UiSystem>().UpdateLayout();

    engine::UIParticle particles[3];
    particles[0].StartLifetime = 1.0f;  // old enough, at the emitter: pulled right
    particles[0].RemainingLifetime = 0.4f;
    particles[1].StartLifetime = 1.0f;  // young: left alone
    particles[1].RemainingLifetime = 0.9f;
    particles[2].StartLifetime = 1.0f;  // old and already past the goal (goal at x = 100 particle units)
    particles[2].RemainingLifetime = 0.4f;
    particles[2].Position = {150, 0};
    system->Emit(3);
    // Overwrites the three emitted particles with the prepared ones, so their ages and positions
    // are known exactly.
    system->SetParticles(particles, 3);
    StepFrames(2);  // steered in the first frame, the ended one removed by the next simulation step
    engine::UIParticle after[3];
    ASSERT_EQ(system->GetParticles(after, 3), 2) << "the one past the goal ends";
    // The pull is close to the magnet multiplier of 10 and purely horizontal, because goal and
    // emitter are at the same height.
    EXPECT_GT(after[0].Velocity.x, 9.0f);
    EXPECT_NEAR(after[0].Velocity.y, 0.0f, 1e-3f);
    EXPECT_EQ(after[1].Velocity, engine::Vector2(0.0f));
}

}  // namespace
