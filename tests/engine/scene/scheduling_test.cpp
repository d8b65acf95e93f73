// Routines (coroutines) and named delayed calls, on game time and on real time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "support/test_world.h"

namespace {

using derby::test::WorldTest;
using engine::GameObject;
using engine::Routine;
using ::testing::ElementsAre;

// Holds the routines of a test; records what they reach, with the frame number.
class Runner : public engine::ComponentOf<Runner> {
public:
    std::vector<std::string> Trace;
    // The frame number is read at the moment of the call, so a trace entry such as "frame@2"
    // proves both the order and the frame in which a routine resumed.
    void Mark(const std::string& what) {
        Trace.push_back(what + "@" + std::to_string(engine::Time::FrameCount()));
    }
};

// The world creates the object and its component, so the raw pointers here are not deleted by the
// fixture. They must not be used once a test has destroyed the object.
class SchedulingTest : public WorldTest {
protected:
    SchedulingTest() {
        m_object = World().CreateGameObject("runner");
        m_runner = m_object->AddComponent<Runner>();
    }
    GameObject* m_object;
    Runner* m_runner;
};

// The coroutine keeps only the raw pointer, so the Runner has to outlive each resume. With frames
// at 0 it would never wait and would finish inside the starting call.
Routine WaitFrames(Runner* r, int frames) {
    r->Mark("begin");
    for (int i = 0; i < frames; ++i) {
        co_await engine::NextFrame();
        r->Mark("frame");
    }
}

TEST_F(SchedulingTest, RoutineRunsToItsFirstWaitAtOnceThenOncePerFrame) {
    StepFrame();  // frame 1
    // The body runs up to its first co_await before StartRoutine returns, so "begin" is already in
    // the trace without another step.
    m_runner->StartRoutine(WaitFrames(m_runner, 2));
    EXPECT_THAT(m_runner->Trace, ElementsAre("begin@1"));
    // Steps through frames 2, 3 and 4. The routine ends in frame 3, so the last step must add
    // nothing.
    StepFrames(3);
    EXPECT_THAT(m_runner->Trace, ElementsAre("begin@1", "frame@2", "frame@3"));
}

Routine EndOfFrameThenNext(Runner* r) {
    co_await engine::EndOfFrame();
    r->Mark("end of frame");
    co_await engine::NextFrame();
    r->Mark("next");
}

// Puts a mark in the trace at LateUpdate, giving the routine's own marks something to be ordered
// against.
class LateMarker : public engine::ComponentOf<LateMarker> {
public:
    Runner* Target = nullptr;
    void LateUpdate() override { Target->Mark("late update"); }
};

TEST_F(SchedulingTest, EndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
    m_object->AddComponent<LateMarker>()->Target = m_runner;
    StepFrame();
    // The step to frame 1 has already marked a late update, which would otherwise lead the
    // expected trace.
    m_runner->Trace.clear();
    m_runner->StartRoutine(EndOfFrameThenNext(m_runner));
    StepFrames(2);
    // The two waits resume on opposite sides of LateUpdate: the end-of-frame one after it in frame
    // 2, the next-frame one before it in frame 3.
    EXPECT_THAT(m_runner->Trace, ElementsAre("late update@2", "end of frame@2", "next@3", "late update@3"));
}

Routine Wait(Runner* r, bool realtime, float seconds) {
    if (realtime)
        co_await engine::WaitForSecondsRealtime(seconds);
    else
        co_await engine::WaitForSeconds(seconds);
    r->Mark("done");
}

TEST_F(SchedulingTest, TimedWaitsUseGameOrRealTimeAndTimeScaleZeroHoldsOnlyGameTime) {
    struct Case {
        const char* name;
        bool realtime;
        float timeScale;
        int frames;  // at 0.1 s each
        bool done;
    };
    // The wait is 0.5 s and a frame 0.1 s. Four frames give 0.4 s and six give 0.6 s; at half
    // speed six give only 0.3 s of game time and eleven give 0.55 s. No row sits exactly on 0.5,
    // where rounding of the summed frame times could decide the result.
    const Case cases[] = {
        {"game time, before", false, 1.0f, 4, false},
        {"game time, after", false, 1.0f, 6, true},
        {"game time at half speed", false, 0.5f, 6, false},
        {"game time at half speed, later", false, 0.5f, 11, true},
        {"game time paused", false, 0.0f, 100, false},
        {"real time paused, before", true, 0.0f, 4, false},
        {"real time paused, after", true, 0.0f, 6, true},
        {"real time at half speed", true, 0.5f, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A world for each row, so clocks and time scale start afresh.
        engine::World world;
        auto* r = world.CreateGameObject("r")->AddComponent<Runner>();
        world.GetTime().TimeScale = c.timeScale;
        r->StartRoutine(Wait(r, c.realtime, 0.5f));
        for (int i = 0; i < c.frames; ++i)
            world.Step(0.1f);
        EXPECT_EQ(r->Trace.size(), c.done ? 1u : 0u);
    }
    // The worlds of the loop are gone by now, so the fixture's world is made the current one
    // again.
    m_world->MakeCurrent();
}

Routine Inner(Runner* r) {
    r->Mark("inner begin");
    co_await engine::NextFrame();
    r->Mark("inner end");
}

Routine Outer(Runner* r) {
    r->Mark("outer begin");
    co_await Inner(r);
    r->Mark("outer after inner");
    co_await Inner(r);
    r->Mark("outer end");
}

TEST_F(SchedulingTest, AwaitingARoutineRunsItInsideTheAwaitingOne) {
    StepFrame();
    m_runner->StartRoutine(Outer(m_runner));
    StepFrames(3);
    // Neither starting a nested routine nor returning from it costs a frame. In frame 2 the first
    // Inner ends, Outer goes on and the second Inner begins, so two one-frame waits end in frame
    // 3.
    EXPECT_THAT(m_runner->Trace,
                ElementsAre("outer begin@1", "inner begin@1", "inner end@2", "outer after inner@2",
                            "inner begin@2", "inner end@3", "outer end@3"));
}

TEST_F(SchedulingTest, RoutinesStopWhenTheObjectIsDeactivatedOrDestroyed) {
    StepFrame();
    m_runner->StartRoutine(WaitFrames(m_runner, 10));
    StepFrame();
    // No frame passes between the two calls, yet the routine is gone: deactivating ends it, and
    // activating again does not bring it back.
    m_object->SetActive(false);
    m_object->SetActive(true);
    StepFrames(3);
    EXPECT_THAT(m_runner->Trace, ElementsAre("begin@1", "frame@2"));

    // An inactive object cannot start one.
    m_object->SetActive(false);
    // An id of 0 means that no routine was started. The warning has to name the object, so that
    // the log shows which one was inactive.
    EXPECT_EQ(m_runner->StartRoutine(WaitFrames(m_runner, 1)), 0u);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "runner"));
    m_object->SetActive(true);

    // Destroying the object stops a routine waiting inside a nested one, and frees both frames.
    m_runner->Trace.clear();
    m_runner->StartRoutine(Outer(m_runner));
    // At this point Outer is suspended inside Inner. The trace is not read afterwards because the
    // Runner goes with its object; the steps only have to run through without resuming either
    // routine.
    World().Destroy(m_object);
    StepFrames(3);
}

Routine DeactivateSelf(Runner* r) {
    r->Mark("before");
    r->GetGameObject()->SetActive(false);
    r->Mark("same step");  // runs on to the next wait, then the routine is gone
    co_await engine::NextFrame();
    r->Mark("after");
}

// The co_return is what makes this function a coroutine, as it has no co_await.
Routine Finishing(Runner* r) {
    r->Mark("done at once");
    co_return;
}

TEST_F(SchedulingTest, RoutineThatDeactivatesItsObjectOrNeverWaits) {
    StepFrame();
    m_runner->StartRoutine(DeactivateSelf(m_runner));
    StepFrames(2);
    m_object->SetActive(true);
    StepFrames(2);
    // Activating the object again in frame 3 does not revive the routine, so "after" never
    // appears.
    EXPECT_THAT(m_runner->Trace, ElementsAre("before@1", "same step@1"));
    m_runner->Trace.clear();
    // An id comes back although the body has already finished inside the call. The frame is 5
    // here, after 1 + 2 + 2 steps.
    const auto id = m_runner->StartRoutine(Finishing(m_runner));
    m_runner->StopRoutine(id);  // already finished: nothing to stop
    StepFrame();
    EXPECT_THAT(m_runner->Trace, ElementsAre("done at once@5"));
}

TEST_F(SchedulingTest, StopRoutineStopsOnlyThatOne) {
    auto first = m_runner->StartRoutine(WaitFrames(m_runner, 3));
    m_runner->StartRoutine(WaitFrames(m_runner, 3));
    m_runner->StopRoutine(first);
    StepFrames(3);
    // Both routines would mark frame 3 if neither were stopped, and none would if the stop hit
    // both, so exactly one mark shows that the id was respected.
    EXPECT_EQ(std::count(m_runner->Trace.begin(), m_runner->Trace.end(), "frame@3"), 1);
}

TEST_F(SchedulingTest, InvokeRunsOnceAfterItsDelayInGameTime) {
    int calls = 0;
    m_runner->Invoke("Go", 0.5f, [&] { ++calls; });
    EXPECT_TRUE(m_runner->IsInvoking("Go"));
    EXPECT_FALSE(m_runner->IsInvoking("Other"));
    // 0.45 s falls short of the delay, and the next step takes the total to 0.55 s, leaving room
    // for rounding on both sides.
    StepSeconds(0.45f);
    EXPECT_EQ(calls, 0);
    StepSeconds(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(m_runner->IsInvoking("Go"));
    StepSeconds(1.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulingTest, InvokeRepeatingRunsEveryPeriodUntilCancelled) {
    int calls = 0;
    m_runner->InvokeRepeating("Tick", 0.2f, 0.25f, [&] { ++calls; });
    StepSeconds(1.0f, 0.05f);  // at 0.2, 0.45, 0.7, 0.95
    EXPECT_EQ(calls, 4);
    // The next call would be due at 1.2 s, so the second stretch of 1 s would add four more if the
    // cancel failed.
    m_runner->CancelInvoke("Tick");
    EXPECT_FALSE(m_runner->IsInvoking("Tick"));
    StepSeconds(1.0f, 0.05f);
    EXPECT_EQ(calls, 4);
}

TEST_F(SchedulingTest, CancelInvokeFromInsideTheCallAndByName) {
    int ticks = 0, others = 0;
    // The third call cancels its own repetition while it is still running, so the scheduler must
    // cope with its entry being removed during the callback and must not queue a fourth.
    m_runner->InvokeRepeating("Tick", 0.0f, 0.1f, [&] {
        if (++ticks == 3) m_runner->CancelInvoke("Tick");
    });
    m_runner->Invoke("Other", 0.35f, [&] { ++others; });
    m_runner->Invoke("Dropped", 0.1f, [&] { ++others; });
    m_runner->CancelInvoke("Dropped");
    StepSeconds(1.0f, 0.05f);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(others, 1);
    m_runner->Invoke("A", 0.1f, [&] { ++others; });
    m_runner->Invoke("B", 0.1f, [&] { ++others; });
    // Without a name every pending call of the component is dropped, so others stays at 1.
    m_runner->CancelInvoke();
    EXPECT_FALSE(m_runner->IsInvoking("A"));
    StepSeconds(1.0f);
    EXPECT_EQ(others, 1);
}

TEST_F(SchedulingTest, TimeScaleZeroHoldsInvokesWhileRealTimeRoutinesRun) {
    int invoked = 0;
    m_runner->Invoke("Later", 0.1f, [&] { ++invoked; });
    m_runner->StartRoutine(Wait(m_runner, true, 0.1f));
    // Set after both were scheduled: the scale acts on waits already under way, not just on new
    // ones.
    World().GetTime().TimeScale = 0.0f;
    StepFrames(30);
    EXPECT_EQ(invoked, 0);
    EXPECT_TRUE(m_runner->IsInvoking("Later"));
    EXPECT_EQ(m_runner->Trace.size(), 1u);
    World().GetTime().TimeScale = 1.0f;
    StepFrames(10);
    // The held call was delayed and not lost: it runs once when game time moves again.
    EXPECT_EQ(invoked, 1);
}

TEST_F(SchedulingTest, InvokesOfADestroyedComponentNeverRun) {
    int calls = 0;
    m_runner->Invoke("Go", 0.1f, [&] { ++calls; });
    // Destroyed before any step, so the call is still pending and has to go with its component.
    World().DestroyImmediate(m_object);
    StepSeconds(0.5f);
    EXPECT_EQ(calls, 0);
}

TEST_F(SchedulingTest, StepSecondsAtTimeScaleZeroStepsRealTimeInsteadOfHanging) {
    World().GetTime().TimeScale = 0.0f;
    StepSeconds(1.0f, 0.1f);
    // Game time would never reach the requested second at scale 0, so the stepping has to count
    // real time, here ten steps of 0.1 s.
    EXPECT_NEAR(World().GetTime().UnscaledTime, 1.0, 1e-5);
    EXPECT_EQ(World().GetTime().GameTime, 0.0);
}

TEST_F(SchedulingTest, BadFrameTimesAndTimeScalesDoNotPoisonTheClocks) {
    const float bad[] = {-1.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    // Each bad frame time must count as no time at all. One NaN or infinity added to a clock would
    // stay in every later sum.
    for (float frameTime : bad)
        StepFrame(frameTime);
    EXPECT_EQ(World().GetTime().UnscaledTime, 0.0);
    EXPECT_EQ(World().GetTime().GameTime, 0.0);
    engine::Time::SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    engine::Time::SetTimeScale(-2.0f);
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    // Writing the field goes past the clamping in SetTimeScale, so the step itself must also treat
    // NaN as 0 while real time still advances.
    World().GetTime().TimeScale = std::numeric_limits<float>::quiet_NaN();
    StepFrame(0.1f);
    EXPECT_EQ(World().GetTime().GameTime, 0.0);
    EXPECT_NEAR(World().GetTime().UnscaledTime, 0.1, 1e-6);
}

}  // namespace
