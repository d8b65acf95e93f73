/*
 * Checks easing curves at known points, then runs tweens in a test world and compares the animated
 * values with results worked out by hand. A tween is started on a component, transform or plain
 * callback, and stepping frames is what advances it. Frame count times frame length gives the
 * instant being checked, so changing either one, or a duration, moves the expected value. Some
 * runs go a few frames past the end, to absorb rounding or to show that nothing more happens.
 */
#include <gtest/gtest.h>

#include "engine/tween/easing.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "support/test_world.h"

namespace {
using namespace engine;
using derby::test::WorldTest;

TEST(Easing, ValuesAtStartMiddleAndEnd) {
    struct Case {
        Ease ease;
        // A curve may leave 0..1 on the way: InBack at the middle is 0.25 * (2.70158 * 0.5 -
        // 1.70158) = -0.0876975, and OutBack mirrors it to 1.0876975.
        float middle;
    };
    // Middle values worked out from the curves' formulas (Back overshoot 1.70158).
    const Case cases[] = {
        {Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},        {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},  {Ease::InCubic, 0.125f},      {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f}, {Ease::InBack, -0.0876975f},  {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},  {Ease::OutBounce, 0.765625f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Easing::Evaluate(c.ease, 0.0f), 0.0f) << Easing::Name(c.ease);
        EXPECT_NEAR(Easing::Evaluate(c.ease, 0.5f), c.middle, 1e-5f) << Easing::Name(c.ease);
        EXPECT_FLOAT_EQ(Easing::Evaluate(c.ease, 1.0f), 1.0f) << Easing::Name(c.ease);
        // Outside 0..1 the progress is clamped.
        EXPECT_FLOAT_EQ(Easing::Evaluate(c.ease, -1.0f), 0.0f) << Easing::Name(c.ease);
        EXPECT_FLOAT_EQ(Easing::Evaluate(c.ease, 2.0f), 1.0f) << Easing::Name(c.ease);
    }
    // Quarter points that separate the in/out pairs.
    EXPECT_NEAR(Easing::Evaluate(Ease::InOutQuad, 0.25f), 0.125f, 1e-6f);
    // Linear and the InOut curves all pass through 0.5 at the middle, so only an off-centre point
    // tells them apart: here InOutCubic gives 1 - 4 * 0.25^3 = 0.9375, where InOutQuad would give
    // 0.875.
    EXPECT_NEAR(Easing::Evaluate(Ease::InOutCubic, 0.75f), 0.9375f, 1e-6f);
    EXPECT_NEAR(Easing::Evaluate(Ease::OutBounce, 0.25f), 7.5625f * 0.0625f, 1e-6f);
}

class TweenTest : public WorldTest {
protected:
    GameObject* Object(const char* name) { return World().CreateGameObject(name); }
};

TEST_F(TweenTest, ScaleReachesItsTargetAlongTheCurve) {
    Transform* t = Object("Label")->GetTransform();
    t->SetLocalScale(Vector3(0.6f));
    int completed = 0;
    Tween::Scale(t, 1.0f, 0.25f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    StepFrames(6, 0.025f);  // 0.15 s
    // 0.15 s of 0.25 s is 0.6 of the way from 0.6 to 1.0, a distance of 0.4, which makes 0.84.
    EXPECT_NEAR(t->GetLocalScale().x, 0.6f + 0.4f * 0.6f, 1e-4f);
    StepFrames(4, 0.025f);
    EXPECT_FLOAT_EQ(t->GetLocalScale().y, 1.0f);
    EXPECT_EQ(completed, 1);
    // Frames after the end show that the callback does not fire again.
    StepFrames(3, 0.025f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, UnscaledTweenRunsWhileTheGameIsPaused) {
    GameObject* go = Object("Knob");
    auto* group = go->AddComponent<CanvasGroup>();
    Transform* held = Object("Held")->GetTransform();
    World().GetTime().TimeScale = 0.0f;
    // SetUpdate(true) makes this tween follow unscaled time; the one on held lacks it and stands
    // still at TimeScale 0.
    Tween::Fade(group, 0.0f, 0.2f).SetEase(Ease::Linear).SetUpdate(true);
    Tween::LocalMoveY(held, 10.0f, 0.2f).SetEase(Ease::Linear);
    StepFrames(6, 0.02f);
    EXPECT_NEAR(group->Alpha, 0.4f, 1e-4f);
    EXPECT_FLOAT_EQ(held->GetLocalPosition().y, 0.0f);
    StepFrames(6, 0.02f);
    EXPECT_FLOAT_EQ(group->Alpha, 0.0f);

    World().GetTime().TimeScale = 1.0f;
    // The paused time was not saved up: 0.1 s of 0.2 s gives half of 10, not a jump to the end.
    StepFrames(5, 0.02f);
    EXPECT_NEAR(held->GetLocalPosition().y, 5.0f, 1e-3f);
}

TEST_F(TweenTest, KillByTargetStopsOrCompletes) {
    GameObject* go = Object("Gauge");
    go->AddComponent<RectTransform>();
    auto* image = go->AddComponent<Image>();
    auto* rect = go->GetComponent<RectTransform>();
    int completed = 0;
    Tween::FillAmount(image, 0.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Tween::ColorTo(image, Color::Red(), 1.0f).OnComplete([&] { ++completed; });
    Tween::AnchorPosY(rect, 100.0f, 3.0f).OnComplete([&] { ++completed; });
    StepFrames(5, 0.1f);
    EXPECT_TRUE(Tween::IsTweening(image));
    // Tweens belong to the component they were made on, so the one on rect survives although it
    // shares the GameObject. Without the second argument the values stay where they are and no
    // callback runs.
    EXPECT_EQ(Tween::Kill(image), 2);  // only the tweens made on the image
    const float heldFill = image->GetFillAmount();
    StepFrames(5, 0.1f);
    EXPECT_FLOAT_EQ(image->GetFillAmount(), heldFill);
    EXPECT_NEAR(heldFill, 0.5f, 1e-4f);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(Tween::IsTweening(image));

    Tween::AnchorPosX(rect, 50.0f, 5.0f);
    // After 1 s the 3 s y tween is still running, so it counts along with the new x tween. Passing
    // true moves both to their end values and runs their callbacks.
    EXPECT_EQ(Tween::Kill(rect, true), 2);
    EXPECT_FLOAT_EQ(rect->GetAnchoredPosition().x, 50.0f);
    EXPECT_FLOAT_EQ(rect->GetAnchoredPosition().y, 100.0f);
    EXPECT_EQ(completed, 1);  // only the anchored-y tween had a callback
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweenSilently) {
    GameObject* go = Object("Line");
    Transform* t = go->GetTransform();
    int completed = 0;
    auto handle = Tween::LocalMove(t, {0, 50, 0}, 0.5f).OnComplete([&] { ++completed; });
    StepFrames(3);
    World().DestroyImmediate(go);
    // go and t point at a destroyed object from here on, so the checks use only the handle, the
    // counter and the system's count.
    StepFrames(60);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(World().GetSystem<TweenSystem>().ActiveCount(), 0u);
    handle.Kill(true);  // harmless once the target is gone
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, DelayLoopsAndCallbacksThatStartTweens) {
    // Lies outside the tween's 0..10, so it shows whether the setter was called during the delay.
    float value = -1.0f;
    int completed = 0;
    auto handle = Tween::Float(0.0f, 10.0f, 0.5f, [&](float v) { value = v; })
                      .SetEase(Ease::Linear)
                      .SetDelay(0.25f)
                      .SetLoops(2, LoopType::Yoyo)
                      .OnComplete([&] { ++completed; });
    StepFrames(10, 0.02f);  // 0.2 s: still waiting
    EXPECT_FLOAT_EQ(value, -1.0f);
    StepFrames(15, 0.02f);  // 0.5 s: 0.25 s into the first play
    EXPECT_NEAR(value, 5.0f, 1e-3f);
    // The delay comes once, before the first play. If it were repeated before the second, value
    // would still be 10 here.
    StepFrames(25, 0.02f);  // 1.0 s: half way back
    EXPECT_NEAR(value, 5.0f, 1e-3f);
    StepFrames(20, 0.02f);
    EXPECT_FLOAT_EQ(value, 0.0f);  // a yoyo with two plays ends where it began
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(handle.IsActive());

    // A completion callback may start the next tween.
    Transform* t = Object("Pulse")->GetTransform();
    Tween::Scale(t, 1.1f, 0.1f).SetEase(Ease::Linear).OnComplete([t] {
        Tween::Scale(t, 1.0f, 0.1f).SetEase(Ease::Linear);
    });
    // The first tween ends on the fifth frame and its callback starts the second, which must not
    // move the scale in that same frame, or the exact 1.1 below would fail.
    StepFrames(5, 0.02f);
    EXPECT_FLOAT_EQ(t->GetLocalScale().x, 1.1f);
    StepFrames(6, 0.02f);
    EXPECT_FLOAT_EQ(t->GetLocalScale().x, 1.0f);
}

TEST_F(TweenTest, OutBounceDropsOntoTheTarget) {
    Transform* car = Object("Car")->GetTransform();
    car->SetLocalPosition({0, 20, 0});
    Tween::LocalMoveY(car, 0.0f, 1.0f).SetEase(Ease::OutBounce);
    float lowest = 20.0f;
    bool bouncedUp = false;
    float previous = 20.0f;
    for (int i = 0; i < 70; ++i) {  // a little past the second
        StepFrame();
        const float y = car->GetLocalPosition().y;
        lowest = std::min(lowest, y);
        // The margin keeps rounding from passing as a bounce. A real one is large: the car first
        // touches 0 at about 0.36 s, then climbs back to 20 * 0.25 = 5.
        if (y > previous + 1e-4f) bouncedUp = true;
        previous = y;
    }
    EXPECT_GE(lowest, -1e-4f);  // never below the stand
    EXPECT_TRUE(bouncedUp);
    EXPECT_FLOAT_EQ(car->GetLocalPosition().y, 0.0f);
}

}  // namespace
