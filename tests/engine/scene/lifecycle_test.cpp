// Component hooks and their order, activation, newcomers, fixed steps, destruction and Ref.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/hook_recorder.h"
#include "support/test_world.h"

namespace {

using derby::test::HookRecorder;
using derby::test::Journal;
using derby::test::WorldTest;
using engine::Component;
using engine::GameObject;
using engine::Ref;
using ::testing::ElementsAre;

// Runs a callback from one hook (once), to change the scene from inside a pass.
class Hooked : public engine::ComponentOf<Hooked> {
public:
    std::function<void(Hooked&)> OnUpdate;
    // Unlike the update callback this one is not cleared before it runs.
    std::function<void(Hooked&)> OnDestroyed;
    void Update() override {
        // The callback is moved out before the call, so it may set a new OnUpdate for the next
        // frame without destroying the function that is running.
        if (auto fn = std::exchange(OnUpdate, nullptr)) fn(*this);
    }
    void OnDestroy() override {
        if (OnDestroyed) OnDestroyed(*this);
    }
};

class LifecycleTest : public WorldTest {
protected:
    HookRecorder* Recorder(GameObject* go, const std::string& name) {
        // On an active object this writes Awake and OnEnable to the journal right away, so tests
        // that look only at later hooks call Take first.
        return go->AddComponent<HookRecorder>(m_journal, name);
    }
    // Returns what was written since the last call and empties the journal itself, so components
    // holding it go on writing to the same one.
    std::vector<std::string> Take() { return std::exchange(*m_journal, {}); }
    // Shared with the components that write to it, because the inherited members, the world among
    // them, are destroyed after this one.
    std::shared_ptr<Journal> m_journal = std::make_shared<Journal>();
};

TEST_F(LifecycleTest, HooksRunAwakeOnEnableAtOnceThenStartUpdateLateUpdate) {
    GameObject* go = World().CreateGameObject("a");
    Recorder(go, "a");
    EXPECT_THAT(Take(), ElementsAre("a.Awake", "a.OnEnable"));
    StepFrame();
    EXPECT_THAT(Take(), ElementsAre("a.Start", "a.Update", "a.LateUpdate"));
    StepFrame();
    EXPECT_THAT(Take(), ElementsAre("a.Update", "a.LateUpdate"));
}

TEST_F(LifecycleTest, FixedUpdatesRunAfterStartAndBeforeUpdate) {
    HookRecorder* r = Recorder(World().CreateGameObject("a"), "a");
    r->JournalFixedUpdates = true;
    Take();
    // Twice the fixed step of 0.02 s, hence two fixed updates in one frame.
    StepFrame(0.04f);
    EXPECT_THAT(Take(), ElementsAre("a.Start", "a.FixedUpdate", "a.FixedUpdate", "a.Update", "a.LateUpdate"));
}

// The count is scaled time divided by the 0.02 s step, with the remainder carried over: 60 frames
// of 1/60 s make 1 s and 50 steps, and four frames of 0.05 s make 0.2 s and 10 steps. At half
// speed ten frames of 0.02 s count as 0.1 s, so 5.
TEST_F(LifecycleTest, FixedUpdatesPerFrameFollowTheScaledAccumulator) {
    struct Case {
        const char* name;
        float frameTime;
        float timeScale;
        int frames;
        int fixedUpdates;
    };
    const Case cases[] = {
        {"60 Hz for a second", 1.0f / 60.0f, 1.0f, 60, 50},
        {"exactly the fixed step", 0.02f, 1.0f, 10, 10},
        {"two and a half steps a frame", 0.05f, 1.0f, 4, 10},
        {"half speed", 0.02f, 0.5f, 10, 5},
        {"paused", 0.02f, 0.0f, 10, 0},
        // A long frame is capped at the maximum delta (0.1 s): five steps, not fifty.
        {"one-second hitch", 1.0f, 1.0f, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A world of its own for each row, so that no time left over from the row before adds a
        // step.
        engine::World world;
        GameObject* go = world.CreateGameObject("a");
        auto* r = go->AddComponent<HookRecorder>();
        // A frame of no length gets Start out of the way without adding time. It also runs one
        // Update, which is the extra one expected below.
        world.Step(0.0f);  // Start
        world.GetTime().TimeScale = c.timeScale;
        for (int i = 0; i < c.frames; ++i)
            world.Step(c.frameTime);
        EXPECT_EQ(r->FixedUpdates, c.fixedUpdates);
        // Update follows frames and not game time, so it runs even in the paused row.
        EXPECT_EQ(r->Updates, c.frames + 1);
    }
    // Makes the fixture's world current again after the loop's own worlds.
    m_world->MakeCurrent();
}

TEST_F(LifecycleTest, FixedUpdateSeesTheFixedStepAsDeltaTime) {
    struct Probe : engine::ComponentOf<Probe> {
        std::vector<float> Deltas;
        void FixedUpdate() override { Deltas.push_back(engine::Time::DeltaTime()); }
    };
    auto* p = World().CreateGameObject("a")->AddComponent<Probe>();
    // The frame time differs from the fixed step on purpose; with equal values the test could not
    // tell which one the hook sees.
    StepFrames(10, 0.05f);
    // Without this check the loop would pass when no fixed update ran at all.
    ASSERT_FALSE(p->Deltas.empty());
    for (float d : p->Deltas)
        EXPECT_FLOAT_EQ(d, 0.02f);
}

TEST_F(LifecycleTest, AwakeWaitsUntilTheObjectIsFirstActiveAndRunsOnce) {
    GameObject* go = World().CreateGameObject("a");
    go->SetActive(false);
    Recorder(go, "a");
    StepFrame();
    EXPECT_TRUE(Take().empty());
    go->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("a.Awake", "a.OnEnable"));
    // Going off and on again repeats OnEnable but not Awake.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("a.OnDisable", "a.OnEnable"));
    StepFrame();
    // Start was still owed, since no frame had run while the object was active.
    EXPECT_THAT(Take(), ElementsAre("a.Start", "a.Update", "a.LateUpdate"));
}

TEST_F(LifecycleTest, ParentDeactivationDisablesTheSubtreeOnlyWhereItWasActive) {
    GameObject* parent = World().CreateGameObject("p");
    GameObject* child = parent->AddChild("c");
    GameObject* hidden = parent->AddChild("h");
    // Switched off before its recorder is added, so that component has had no Awake when the
    // parent changes.
    hidden->SetActive(false);
    Recorder(parent, "p");
    Recorder(child, "c");
    Recorder(hidden, "h");
    StepFrame();
    Take();

    parent->SetActive(false);
    // No entry for h: it was never enabled, so there is nothing to disable.
    EXPECT_THAT(Take(), ElementsAre("p.OnDisable", "c.OnDisable"));
    EXPECT_FALSE(child->ActiveInHierarchy());
    // The child's own flag is left alone, which is how it comes back with the parent while h stays
    // off.
    EXPECT_TRUE(child->ActiveSelf());
    StepFrame();
    EXPECT_TRUE(Take().empty());

    parent->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("p.OnEnable", "c.OnEnable"));
    hidden->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("h.Awake", "h.OnEnable"));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesAndStartsWhenEnabled) {
    GameObject* go = World().CreateGameObject("a");
    go->SetActive(false);
    HookRecorder* r = Recorder(go, "a");
    // Disabled while the object is still inactive, so activating it cannot run OnEnable first.
    r->SetEnabled(false);
    go->SetActive(true);
    // Awake depends on the object being active and not on the component being enabled; OnEnable
    // and Start need both.
    EXPECT_THAT(Take(), ElementsAre("a.Awake"));
    StepFrame();
    EXPECT_TRUE(Take().empty());
    r->SetEnabled(true);
    EXPECT_THAT(Take(), ElementsAre("a.OnEnable"));
    StepFrame();
    EXPECT_THAT(Take(), ElementsAre("a.Start", "a.Update", "a.LateUpdate"));
    r->SetEnabled(false);
    StepFrame();
    EXPECT_THAT(Take(), ElementsAre("a.OnDisable"));
}

// Writes its Update to the journal and runs a callback from the first one.
class Switcher : public engine::ComponentOf<Switcher> {
public:
    // Has to be set before the first frame, as Update writes through it unchecked.
    std::shared_ptr<Journal> Out;
    std::function<void()> Once;
    void Update() override {
        Out->push_back("switch.Update");
        if (auto fn = std::exchange(Once, nullptr)) fn();
    }
};

// Components disabled for a while leave the per-frame passes; enabled again from inside a pass, the one
// registered before the running component waits for the next frame, the one after it is called in this
// pass, the running one is not called twice, and a disable and enable within the pass changes nothing.
TEST_F(LifecycleTest, ComponentsEnabledDuringAPassKeepTheRegistryOrder) {
    // Creation order sets the registry order: before, switch, after, flicker.
    HookRecorder* before = Recorder(World().CreateGameObject("before"), "before");
    auto* switcher = World().CreateGameObject("switch")->AddComponent<Switcher>();
    switcher->Out = m_journal;
    HookRecorder* after = Recorder(World().CreateGameObject("after"), "after");
    HookRecorder* flicker = Recorder(World().CreateGameObject("flicker"), "flicker");
    // Uses up the Start hooks, so they do not appear in the frames compared below.
    StepFrame();
    before->SetEnabled(false);
    after->SetEnabled(false);
    StepFrame();
    StepFrame();
    Take();
    switcher->Once = [&] {
        before->SetEnabled(true);
        after->SetEnabled(true);
        flicker->SetEnabled(false);
        flicker->SetEnabled(true);
    };
    StepFrame();
    // "before" misses the Update pass, which had already gone past its place, but LateUpdate is a
    // separate pass that starts later, so it is called there, and first.
    EXPECT_THAT(Take(), ElementsAre("switch.Update", "before.OnEnable", "after.OnEnable", "flicker.OnDisable",
                                    "flicker.OnEnable", "after.Update", "flicker.Update", "before.LateUpdate",
                                    "after.LateUpdate", "flicker.LateUpdate"));
    StepFrame();
    EXPECT_THAT(Take(), ElementsAre("before.Update", "switch.Update", "after.Update", "flicker.Update",
                                    "before.LateUpdate", "after.LateUpdate", "flicker.LateUpdate"));
}

// Destroyed components leave holes in the registry that are closed only once there are enough of them,
// and closing them re-numbers the rest. Neither the holes nor the re-numbering may change who runs or in
// which order, also for components that were disabled across it and come back.
TEST_F(LifecycleTest, RegistryHolesAndTheirClosingKeepTheOrder) {
    std::vector<HookRecorder*> recorders;
    for (int i = 0; i < 10; ++i)
        recorders.push_back(Recorder(World().CreateGameObject("r"), std::to_string(i)));
    StepFrame();
    // These two are out of the passes while the holes are made and closed, so their places must be
    // kept up to date without them running.
    recorders[6]->SetEnabled(false);
    recorders[8]->SetEnabled(false);
    const auto updates = [&] {
        std::vector<std::string> out;
        for (const std::string& entry : Take()) {
            // The dot keeps LateUpdate entries out, because "0.LateUpdate" does not end with
            // ".Update". What precedes the dot is the recorder's name.
            if (entry.ends_with(".Update")) out.push_back(entry.substr(0, entry.find('.')));
        }
        return out;
    };
    // One hole in ten stays open; three are closed at the end of their frame.
    for (const std::vector<int>& gone : {std::vector<int>{1}, std::vector<int>{3, 4}}) {
        // The numbers index the vector, which keeps its size, so 3 and 4 still mean the same
        // recorders after the first round. Pointers to destroyed ones stay in it and must not be
        // used again.
        for (int i : gone)
            World().Destroy(recorders[i]->GetGameObject());
        // The objects go at the end of this frame; the next one runs without them, and only the
        // third is compared.
        StepFrame();
        StepFrame();
        Take();
        StepFrame();
        const std::vector<std::string> expected =
            gone.size() == 1 ? std::vector<std::string>{"0", "2", "3", "4", "5", "7", "9"}
                             : std::vector<std::string>{"0", "2", "5", "7", "9"};
        EXPECT_EQ(updates(), expected);
    }
    // Enabled in reverse on purpose: 6 must still run before 8, as registered.
    recorders[8]->SetEnabled(true);
    recorders[6]->SetEnabled(true);
    StepFrame();
    Take();
    StepFrame();
    EXPECT_EQ(updates(), (std::vector<std::string>{"0", "2", "5", "6", "7", "8", "9"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
    auto* spawner = World().CreateGameObject("spawner")->AddComponent<Hooked>();
    // The spawner has its first frame without a callback, so the next one contains nothing but the
    // spawning.
    StepFrame();
    spawner->OnUpdate = [&](Hooked&) {
        Recorder(World().CreateGameObject("late"), "late");
        m_journal->push_back("spawned");
    };
    StepFrame();
    // Awake and OnEnable run inside AddComponent, before "spawned" is written. The newcomer gets
    // neither Start nor LateUpdate in this frame.
    EXPECT_THAT(Take(), ElementsAre("late.Awake", "late.OnEnable", "spawned"));
    StepFrame();
    EXPECT_THAT(Take(), ElementsAre("late.Start", "late.Update", "late.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    GameObject* go = World().CreateGameObject("victim");
    GameObject* child = go->AddChild("child");
    Recorder(go, "v");
    Recorder(child, "c");
    Ref<GameObject> ref(go);
    Ref<HookRecorder> childComponent(child->GetComponent<HookRecorder>());
    // Created last, so the victims have had their Update when it makes the request.
    auto* killer = World().CreateGameObject("killer")->AddComponent<Hooked>();
    bool foundDuringFrame = false;
    StepFrame();
    Take();
    killer->OnUpdate = [&](Hooked&) {
        World().Destroy(go);
        // Until the frame ends the objects can still be found by path, the child included.
        foundDuringFrame = World().Find("victim") == go && World().Find("victim/child") == child;
    };
    StepFrame();
    EXPECT_TRUE(foundDuringFrame);
    // The victim still had its LateUpdate in the frame of the request; it was destroyed after it.
    EXPECT_THAT(Take(), ElementsAre("v.Update", "c.Update", "v.LateUpdate", "c.LateUpdate", "v.OnDisable",
                                    "v.OnDestroy", "c.OnDisable", "c.OnDestroy"));
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_FALSE(childComponent);
    EXPECT_EQ(World().Find("victim"), nullptr);
    // Only the killer is left; the child went with its parent.
    EXPECT_EQ(World().CountObjects(), 1u);
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsForGameTime) {
    GameObject* go = World().CreateGameObject("a");
    Ref<GameObject> ref(go);
    World().Destroy(go, 0.5f);
    // 0.4 s is short of the 0.5 s delay and 0.6 s in total is past it, which leaves 0.1 s on
    // either side for the length of a frame.
    StepSeconds(0.4f);
    EXPECT_TRUE(ref);
    StepSeconds(0.2f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyImmediateRunsOnDestroyAtOnce) {
    GameObject* go = World().CreateGameObject("a");
    HookRecorder* r = Recorder(go, "a");
    Ref<HookRecorder> ref(r);
    Take();
    World().DestroyImmediate(go);
    EXPECT_THAT(Take(), ElementsAre("a.OnDisable", "a.OnDestroy"));
    EXPECT_FALSE(ref);
    EXPECT_EQ(World().Find("a"), nullptr);
    // A further frame shows that nothing was left queued to run the hooks a second time.
    StepFrame();
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
    GameObject* go = World().CreateGameObject("a");
    HookRecorder* r = Recorder(go, "a");
    StepFrame();
    Take();
    World().Destroy(r);
    EXPECT_EQ(go->GetComponent<HookRecorder>(), r);  // until the end of the frame
    StepFrame();
    // The component still gets both updates in the frame of the request, then OnDisable and
    // OnDestroy at its end.
    EXPECT_THAT(Take(), ElementsAre("a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"));
    EXPECT_EQ(go->GetComponent<HookRecorder>(), nullptr);
    EXPECT_TRUE(go->IsAlive());
}

TEST_F(LifecycleTest, DestructionAskedByOnDestroyRunsInTheSamePass) {
    GameObject* a = World().CreateGameObject("a");
    GameObject* b = World().CreateGameObject("b");
    Ref<GameObject> refB(b);
    // This request comes while the end-of-frame destruction is already running. It must be handled
    // before StepFrame returns, not one frame later.
    a->AddComponent<Hooked>()->OnDestroyed = [&](Hooked&) { World().Destroy(b); };
    World().Destroy(a);
    StepFrame();
    EXPECT_FALSE(refB);
    EXPECT_EQ(World().CountObjects(), 0u);
}

TEST_F(LifecycleTest, InactiveObjectIsDestroyedWithoutHooks) {
    GameObject* go = World().CreateGameObject("a");
    go->SetActive(false);
    // Added to an inactive object, the component never had Awake, so there is no OnDisable or
    // OnDestroy to match it.
    Recorder(go, "a");
    World().Destroy(go);
    StepFrame();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(World().CountObjects(), 0u);
}

TEST_F(LifecycleTest, RefReadsNullOnceItsTargetIsDestroyed) {
    GameObject* go = World().CreateGameObject("a");
    HookRecorder* r = go->AddComponent<HookRecorder>();
    Ref<HookRecorder> typed(r);
    // A typed reference converts to one of a base class and follows the same target.
    Ref<Component> base(typed);
    Ref<GameObject> object(go);
    Ref<GameObject> copy = object;
    EXPECT_TRUE(typed == r);
    EXPECT_EQ(base.Get(), r);
    EXPECT_EQ(copy->GetName(), "a");
    World().DestroyImmediate(go);
    EXPECT_FALSE(typed);
    EXPECT_FALSE(base);
    EXPECT_FALSE(object);
    EXPECT_FALSE(copy);
    // A reference whose target is gone equals one that never had a target.
    EXPECT_TRUE(copy == Ref<GameObject>());
}

TEST_F(LifecycleTest, WorldTeardownRunsOnDestroyOfSceneObjects) {
    // Declared outside the block, so it can still be read after the world is destroyed.
    auto journal = std::make_shared<Journal>();
    {
        engine::World world;
        world.CreateGameObject("a")->AddComponent<HookRecorder>(journal, "a");
    }
    m_world->MakeCurrent();
    // No frame was stepped, so there is no Start; the world's destructor disables the component
    // before destroying it.
    EXPECT_THAT(*journal, ElementsAre("a.Awake", "a.OnEnable", "a.OnDisable", "a.OnDestroy"));
}

}  // namespace
