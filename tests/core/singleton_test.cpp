/*
 * Exercises a per-world singleton through a small component that counts its own creation steps.
 * Each test builds objects in the fixture's world, lets the creation hooks run and compares what
 * Instance() returns with the component it expects. Order matters in two places: components added
 * to an inactive object get their hooks when it is activated, which leaves time to set fields or
 * add neighbours, and a duplicate is removed at the end of a frame, so its removal shows after a
 * step.
 */
#include "core/singleton_mb.h"

#include <gtest/gtest.h>

#include "support/test_world.h"

namespace {

class Manager : public engine::ComponentOf<Manager, Vosk::Core::SingletonMB<Manager>> {
public:
    int OwnAwakeSteps = 0;

protected:
    void Awake() override {
        SingletonMB::Awake();
        // Counted without asking how the base hook went, so a duplicate counts as well: the base
        // call returns normally even when it has marked the object for destruction.
        ++OwnAwakeSteps;
    }
};

// Asks for the singleton from its own creation hook, before the manager beside it has been created.
class EarlyCaller : public engine::ComponentOf<EarlyCaller> {
public:
    Manager* Seen = nullptr;

protected:
    void Awake() override { Seen = Manager::Instance(); }
};

using SingletonTest = derby::test::WorldTest;

TEST_F(SingletonTest, DuplicateDestroysItsOwnObjectAndTheFirstStaysRegistered) {
    engine::GameObject* first = World().CreateGameObject("First");
    Manager* original = first->AddComponent<Manager>();
    engine::GameObject* second = World().CreateGameObject("Second");
    second->AddChild("Child");
    Manager* duplicate = second->AddComponent<Manager>();
    // The raw pointer must not be used once the object is gone; the Ref can still be asked, and
    // turns false.
    engine::Ref<engine::GameObject> secondRef(second);

    EXPECT_EQ(Manager::Instance(), original);
    // The subclass's own step still ran on the duplicate; the engine removes it at the end of the frame.
    EXPECT_EQ(duplicate->OwnAwakeSteps, 1);
    EXPECT_TRUE(secondRef);
    StepFrame();
    EXPECT_FALSE(secondRef);
    EXPECT_TRUE(first->IsAlive());
    EXPECT_EQ(Manager::Instance(), original);
}

TEST_F(SingletonTest, InstanceBeforeCreationHookFindsTheComponent) {
    engine::GameObject* go = World().CreateGameObject("Managers");
    // Inactive while both components are added, so no hook runs until activation; the caller,
    // added first, then asks while the manager's own hook is still to come.
    go->SetActive(false);
    EarlyCaller* caller = go->AddComponent<EarlyCaller>();
    Manager* manager = go->AddComponent<Manager>();
    go->SetActive(true);
    EXPECT_EQ(caller->Seen, manager);
    // One step and a living object: the manager already found by the caller is not taken for a
    // duplicate of itself when its hook runs.
    EXPECT_EQ(manager->OwnAwakeSteps, 1);
    EXPECT_TRUE(go->IsAlive());
    EXPECT_EQ(Manager::Instance(), manager);
}

TEST_F(SingletonTest, DestroyedInstanceIsReplacedByTheNextOneInTheScene) {
    EXPECT_EQ(Manager::Instance(), nullptr);
    engine::GameObject* first = World().CreateGameObject("First");
    first->AddComponent<Manager>();
    World().DestroyImmediate(first);
    EXPECT_EQ(Manager::Instance(), nullptr);
    Manager* next = World().CreateGameObject("Next")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), next);
}

TEST_F(SingletonTest, PersistentInstanceBecomesARootObject) {
    engine::GameObject* parent = World().CreateGameObject("Parent");
    engine::GameObject* holder = parent->AddChild("Holder");
    holder->SetActive(false);
    // Set before activation, so the flag is in place when the creation hook runs.
    holder->AddComponent<Manager>()->m_persistAcrossScene = true;
    holder->SetActive(true);
    EXPECT_EQ(holder->GetTransform()->GetParent(), nullptr);
}

// Each world has its own slot: a manager of another world is never returned, and is no duplicate.
TEST_F(SingletonTest, EachWorldHasItsOwnInstance) {
    Manager* inA = World().CreateGameObject("A")->AddComponent<Manager>();
    {
        engine::World other;  // now current
        EXPECT_EQ(Manager::Instance(), nullptr) << "world A's manager seen from world B";
        engine::GameObject* holder = other.CreateGameObject("B");
        Manager* inB = holder->AddComponent<Manager>();
        other.Step(1.0f / 60.0f);
        EXPECT_TRUE(holder->IsAlive()) << "B's manager taken for a duplicate of A's";
        EXPECT_EQ(Manager::Instance(), inB);
        World().MakeCurrent();
        EXPECT_EQ(Manager::Instance(), inA);
        // Makes the inner world current again before it is destroyed, so the checks after the
        // block cover the loss of the current world.
        other.MakeCurrent();
    }
    EXPECT_EQ(engine::World::Current(), &World()) << "the surviving world is current again";
    EXPECT_EQ(Manager::Instance(), inA);
}

}  // namespace
