/*
 * Drives the object pool through its cycle: filling from templates, handing out copies, taking
 * them back, growing, trimming and dropping an id. Templates are inactive object trees owned by
 * the world, and the pool clones them into idle copies parked under its own transform. The tests
 * follow this through the idle and in-use counts, the number of objects in the world and the hook
 * counters of a small poolable. A pool fills itself when it is activated and needs the PoolIds
 * text for that, so the fixture adds the text first.
 */
#include "core/pool/pool.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/state_manager.h"
#include "engine/storage/resources.h"
#include "support/test_world.h"

namespace {

using Vosk::Tools::Pool::Pool;
using Vosk::Tools::Pool::Poolable;
using Vosk::Tools::Pool::PoolItem;

// Counts its hooks so the tests can see when the pool calls them.
class CountingPoolable : public engine::ComponentOf<CountingPoolable, Poolable> {
public:
    int Inits = 0;
    // Parking a new copy already counts as a release, so a copy handed out for the first time
    // shows one release and one init.
    int Releases = 0;
    void PoolInit() override { ++Inits; }
    void PoolRelease() override { ++Releases; }
};

// Returns itself to the pool from its own Update, as a spent bullet does.
class SelfReturning : public engine::ComponentOf<SelfReturning, Poolable> {
public:
    // Stays at 1 however many frames run, because the first update parks the object and an
    // inactive object is not updated.
    int Updates = 0;

protected:
    void Update() override {
        ++Updates;
        // This runs inside the object's own update, so the pool has to park the copy here without
        // destroying it.
        Pool::Instance()->PoolObject(this);
    }
};

class PoolTest : public derby::test::WorldTest {
protected:
    // Added in the constructor so that it is there before a test builds its pool; without the text
    // the pool registers none of its items.
    PoolTest() { World().GetResources().AddText("PoolIds", R"(["bullet", "wheel"])"); }

    // A registered, inactive template tree named `name` carrying a CountingPoolable of `id`.
    Poolable* MakeTemplate(const std::string& name, const std::string& id) {
        auto root = std::make_unique<engine::GameObject>(name);
        root->SetActive(false);
        root->AddChild("Mesh");
        root->AddComponent<CountingPoolable>()->m_poolId = id;
        // Taken before the unique_ptr is moved away. The move changes the owner and not the
        // address, so the pointer still works once the world holds the tree.
        engine::GameObject* raw = root.get();
        World().RegisterTemplate(name, std::move(root));
        return raw->GetComponent<Poolable>();
    }

    // A pool whose authored list is filled before it is created, as the scene builder does.
    Pool* MakePool(std::vector<PoolItem> items = {}) {
        engine::GameObject* go = World().CreateGameObject("Pool");
        go->SetActive(false);
        Pool* pool = go->AddComponent<Pool>();
        pool->m_pooledItems = std::move(items);
        // Activation makes the pool register and fill its items, so the list must be complete
        // before this line. The copies are ready on return, with no frame step needed.
        go->SetActive(true);
        return pool;
    }
};

TEST_F(PoolTest, AuthoredAmountIsHandedOutBeforeANewCloneIsMade) {
    Poolable* bullet = MakeTemplate("Bullet", "bullet");
    Pool* pool = MakePool({{bullet, 3}});
    ASSERT_TRUE(pool->IsRegistered("bullet"));
    EXPECT_EQ(pool->CountPooled("bullet"), 3);
    // Counted after the fill, so the three parked copies are already included and a later rise can
    // only come from a new clone.
    const size_t objectsAfterFill = World().CountObjects();

    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        Poolable* obj = pool->GetObject("bullet");
        ASSERT_NE(obj, nullptr);
        names.push_back(obj->GetGameObject()->GetName());
        EXPECT_TRUE(obj->GetGameObject()->ActiveInHierarchy());
        // A copy in use is a root object: handing it out takes it from under the pool.
        EXPECT_EQ(obj->GetTransform()->GetParent(), nullptr);
        EXPECT_EQ(static_cast<CountingPoolable*>(obj)->Inits, 1);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Bullet 0", "Bullet 1", "Bullet 2"}));
    EXPECT_EQ(World().CountObjects(), objectsAfterFill) << "hand-outs must not create objects";

    Poolable* fourth = pool->GetObject("bullet");
    ASSERT_NE(fourth, nullptr);
    // Clones made on demand are numbered from 0 again, apart from the authored ones, so two copies
    // in use can both be called Bullet 0. A name does not identify a copy.
    EXPECT_EQ(fourth->GetGameObject()->GetName(), "Bullet 0");
    EXPECT_GT(World().CountObjects(), objectsAfterFill);
    EXPECT_EQ(pool->GetObject("bullet")->GetGameObject()->GetName(), "Bullet 1");
    // The template itself is never handed out nor brought into the scene.
    EXPECT_FALSE(bullet->GetGameObject()->IsInScene());
}

TEST_F(PoolTest, OnlyPooledOnAnEmptyPoolGivesNothingAndCreatesNothing) {
    Pool* pool = MakePool({{MakeTemplate("Wheel", "wheel"), 0}});
    const size_t before = World().CountObjects();
    // The authored amount of 0 leaves no idle copy, and the true argument forbids cloning one.
    EXPECT_EQ(pool->GetObject("wheel", true), nullptr);
    EXPECT_EQ(World().CountObjects(), before);
}

TEST_F(PoolTest, ReturningTwiceKeepsOneEntryAndParksTheObject) {
    Pool* pool = MakePool({{MakeTemplate("Bullet", "bullet"), 1}});
    auto* obj = static_cast<CountingPoolable*>(pool->GetObject("bullet"));
    ASSERT_NE(obj, nullptr);
    pool->PoolObject(obj);
    // The second return must change nothing: no further release and no second idle entry.
    pool->PoolObject(obj);
    EXPECT_EQ(pool->CountPooled("bullet"), 1);
    EXPECT_EQ(obj->Releases, 2) << "one release when parked at creation, one for the first return only";
    EXPECT_FALSE(obj->GetGameObject()->ActiveSelf());
    EXPECT_EQ(obj->GetTransform()->GetParent(), pool->GetTransform());
    // Handed out again: the same object, no new clone.
    EXPECT_EQ(pool->GetObject("bullet"), obj);
    // With a duplicate entry this call would return obj again, and two callers would share one
    // object.
    EXPECT_EQ(pool->GetObject("bullet", true), nullptr);
}

TEST_F(PoolTest, ACopyComesBackOutWhereAFreshCopyWouldNotWhereItWasLastUsed) {
    Poolable* bullet = MakeTemplate("Bullet", "bullet");
    // The template is posed before the pool is filled, so both copies are cloned with this
    // position and scale.
    bullet->GetTransform()->SetLocalPosition(engine::Vector3(1.0f, 2.0f, 3.0f));
    bullet->GetTransform()->SetLocalScale(engine::Vector3(0.5f));
    Pool* pool = MakePool({{bullet, 2}});
    // The pool is moved off the origin so that a copy parked with the wrong pose relative to it
    // would come out in a different place from the untouched one.
    pool->GetTransform()->SetPosition(engine::Vector3(0.0f, -50.0f, 0.0f));
    Poolable* used = pool->GetObject("bullet");
    Poolable* fresh = pool->GetObject("bullet");
    ASSERT_NE(used, nullptr);
    ASSERT_NE(fresh, nullptr);
    used->GetTransform()->SetPosition(engine::Vector3(40.0f, 7.0f, -9.0f));
    used->GetTransform()->SetRotation(engine::Math::Euler(engine::Vector3(0.0f, 90.0f, 0.0f)));
    used->GetTransform()->SetLocalScale(engine::Vector3(3.0f));
    pool->PoolObject(used);
    pool->PoolObject(fresh);  // never moved: parked as it was made
    Poolable* again = pool->GetObject("bullet");
    Poolable* second = pool->GetObject("bullet");
    // Copies go out in the order they came back. The comparisons below rely on this to tell the
    // used copy from the untouched one.
    ASSERT_EQ(again, used);
    ASSERT_EQ(second, fresh);
    EXPECT_EQ(again->GetTransform()->GetPosition(), second->GetTransform()->GetPosition());
    EXPECT_EQ(again->GetTransform()->GetRotation(), second->GetTransform()->GetRotation());
    EXPECT_EQ(again->GetTransform()->GetLossyScale(), second->GetTransform()->GetLossyScale());
    // Guards against both copies being equal but wrong: the template's 0.5 has to come back, not
    // the 3 set during use.
    EXPECT_EQ(again->GetTransform()->GetLossyScale(), engine::Vector3(0.5f));
}

TEST_F(PoolTest, ReturningAnUnregisteredObjectDestroysIt) {
    Pool* pool = MakePool();
    engine::GameObject* stray = World().CreateGameObject("Stray");
    // The id is in the PoolIds text, but this pool was given no item for it. Being listed does not
    // make an id registered.
    stray->AddComponent<Poolable>()->m_poolId = "bullet";
    // The Ref turns false when its object is destroyed, so it can be tested afterwards where a raw
    // pointer would dangle.
    engine::Ref<engine::GameObject> ref(stray);
    pool->PoolObject(stray->GetComponent<Poolable>());
    EXPECT_FALSE(ref) << "destroyed at once, not at the end of the frame";
}

TEST_F(PoolTest, UnknownIdsAreReportedAsNotRegistered) {
    Pool* pool = MakePool();
    // The flag must make no difference for an unknown id, as there is no template to clone from
    // either.
    for (bool onlyPooled : {false, true}) {
        // Cleared on each pass so that the message has to come from this call and not from the one
        // before.
        m_log.Clear();
        EXPECT_EQ(pool->GetObject("ghost", onlyPooled), nullptr);
        EXPECT_TRUE(m_log.Contains(engine::LogLevel::Info, "ghost type is not registered in pool"));
    }
    m_log.Clear();
    EXPECT_EQ(pool->GetTemplate("ghost"), nullptr);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Info, "ghost type is not registered in pool"));
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(PoolTest, DestroyPoolForgetsTheIdAndDestroysOnlyIdleCopies) {
    Poolable* bullet = MakeTemplate("Bullet", "bullet");
    Pool* pool = MakePool({{bullet, 3}});
    Poolable* inUse = pool->GetObject("bullet");
    // One of the three copies is out and no longer a child of the pool, so child 0 is one of the
    // two idle ones.
    engine::Ref<engine::GameObject> idle(pool->GetTransform()->GetChild(0)->GetGameObject());
    ASSERT_TRUE(idle);

    pool->DestroyPool("bullet");
    EXPECT_FALSE(pool->IsRegistered("bullet"));
    EXPECT_FALSE(idle);
    EXPECT_EQ(pool->GetTransform()->ChildCount(), 0);
    EXPECT_TRUE(inUse->IsAlive());
    EXPECT_TRUE(bullet->IsAlive());
    m_log.Clear();
    EXPECT_EQ(pool->GetTemplate("bullet"), nullptr);
    EXPECT_TRUE(m_log.Contains("bullet type is not registered in pool"));
    // Returned after its pool is gone, the copy in use is destroyed like any stranger.
    engine::Ref<Poolable> inUseRef(inUse);
    pool->PoolObject(inUse);
    EXPECT_FALSE(inUseRef);
}

TEST_F(PoolTest, MissingIdListIsReportedAndRegistersNothing) {
    // A separate world is needed because the fixture's own already holds a PoolIds text. This one
    // points at a content directory without the list.
    engine::World bare(
        engine::WorldOptions{.ContentDir = ::testing::TempDir() + "/no-content", .Preferences = nullptr});
    engine::GameObject* go = bare.CreateGameObject("Pool");
    go->SetActive(false);
    Pool* pool = go->AddComponent<Pool>();
    // The template belongs to the fixture's world and not to bare, which does not matter here
    // because no copy is made.
    pool->m_pooledItems = {{MakeTemplate("Bullet", "bullet"), 2}};
    go->SetActive(true);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "PoolIds file not found in Resources"));
    EXPECT_FALSE(pool->IsRegistered("bullet"));
    EXPECT_EQ(go->GetTransform()->ChildCount(), 0);
}

TEST_F(PoolTest, AuthoredIdListNamesEveryPooledKind) {
    engine::World game;  // the real content directory
    auto ids = Vosk::Core::IdList::Load("PoolIds");
    ASSERT_TRUE(ids);
    // The list may hold more ids than these; the test fails only when one of them is missing.
    for (const char* id : {"bonus_heal", "bonus_size", "bonus_gun", "bonus_ball", "bonus_random",
                           "gun_bullet", "wrecking_ball", "car_wheel", "car_part", "explosion_projector"})
        EXPECT_TRUE(ids->Exists(id)) << id;
}

TEST_F(PoolTest, ObjectReturningItselfDuringUpdateIsParkedAndReused) {
    auto root = std::make_unique<engine::GameObject>("Shot");
    root->SetActive(false);
    root->AddComponent<SelfReturning>()->m_poolId = "bullet";
    // Fetched before the move on the next line, which leaves root empty.
    Poolable* shotTemplate = root->GetComponent<Poolable>();
    World().RegisterTemplate("Shot", std::move(root));
    Pool* pool = MakePool({{shotTemplate, 2}});
    auto* a = static_cast<SelfReturning*>(pool->GetObject("bullet"));
    auto* b = static_cast<SelfReturning*>(pool->GetObject("bullet"));
    // Each copy parks itself in the first of the three frames; the other two show that a parked
    // copy is not updated again.
    StepFrames(3);
    EXPECT_EQ(a->Updates, 1);
    EXPECT_EQ(b->Updates, 1);
    EXPECT_EQ(pool->CountPooled("bullet"), 2);
    EXPECT_FALSE(a->GetGameObject()->ActiveSelf());
    EXPECT_EQ(pool->GetObject("bullet"), a) << "the oldest idle copy goes out first";
}

TEST_F(PoolTest, CopiesDestroyedElsewhereAreSkipped) {
    Pool* pool = MakePool({{MakeTemplate("Bullet", "bullet"), 2}});
    // The pool is not asked to do this, so the next request has to pass over the dead Bullet 0 and
    // reach Bullet 1.
    World().DestroyImmediate(pool->GetTransform()->GetChild(0)->GetGameObject());
    Poolable* obj = pool->GetObject("bullet", true);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->GetGameObject()->GetName(), "Bullet 1");
    // One copy is destroyed and the other is in use, so no idle one is left.
    EXPECT_EQ(pool->GetObject("bullet", true), nullptr);
}

TEST_F(PoolTest, AFixedSizeIdHandsOutItsOldestCopyInUseInsteadOfGrowing) {
    // The true marks the id as fixed in size: when both copies are out, a request recalls one
    // instead of cloning a third.
    Pool* pool = MakePool({{MakeTemplate("Spark", "bullet"), 2, true}});
    const size_t objects = World().CountObjects();
    auto* first = static_cast<CountingPoolable*>(pool->GetObject("bullet"));
    Poolable* second = pool->GetObject("bullet");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const int releases = first->Releases;  // parking at creation counts as one
    // Both copies are in use: the third request takes the oldest back and hands it out again.
    Poolable* third = pool->GetObject("bullet");
    EXPECT_EQ(third, first);
    // The recall runs both hooks as a normal return and hand-out would: releases go from 1 to 2
    // and inits from 1 to 2.
    EXPECT_EQ(first->Releases, releases + 1);
    EXPECT_EQ(first->Inits, 2);
    EXPECT_TRUE(first->GetGameObject()->ActiveInHierarchy());
    EXPECT_EQ(pool->CountInUse("bullet"), 2);
    // Being handed out again made first the newest in use, so second is now the oldest and is
    // recalled next.
    EXPECT_EQ(pool->GetObject("bullet"), second);
    EXPECT_EQ(World().CountObjects(), objects);
    // Returned by hand, it is an idle copy like any other.
    pool->PoolObject(first);
    EXPECT_EQ(pool->CountInUse("bullet"), 1);
    EXPECT_EQ(pool->GetObject("bullet", true), first);
}

TEST_F(PoolTest, ReturnAllTakesBackEveryCopyInUseAndTrimsWhatTheRoundGrew) {
    struct Case {
        std::string id;
        int taken;  // copies handed out during the "round", authored amount 2
    };
    // In the last case two of the five copies are authored and three are cloned on demand.
    // ReturnAll must end with two idle copies and the object count from before the round.
    const Case cases[] = {{"fewer_than_authored", 1}, {"all_authored", 2}, {"grown_by_three", 5}};
    Pool* pool = MakePool();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // These ids are not in the fixture's PoolIds text; registering directly gives them a pool
        // all the same. A new id per case also starts each one with two unused copies.
        pool->RegisterObject(MakeTemplate("Wheel_" + c.id, c.id), 2);
        const size_t objects = World().CountObjects();
        // The first copy rolls under a wreck that is destroyed at the end of the frame.
        engine::GameObject* wreck = World().CreateGameObject("Wreck");
        std::vector<Poolable*> out;
        for (int i = 0; i < c.taken; ++i)
            out.push_back(pool->GetObject(c.id));
        out.front()->GetTransform()->SetParent(wreck->GetTransform(), true);
        // Destroy waits for the end of the frame, unlike DestroyImmediate, which leaves ReturnAll
        // time to move the copy out from under the wreck.
        World().Destroy(wreck);
        EXPECT_EQ(pool->CountInUse(c.id), c.taken);

        pool->ReturnAll();
        // Ends the frame and with it the wreck; a copy still parented to it would be destroyed
        // here too.
        StepFrame();
        EXPECT_EQ(pool->CountInUse(c.id), 0);
        EXPECT_EQ(pool->CountPooled(c.id), 2);
        EXPECT_EQ(pool->AuthoredAmount(c.id), 2);
        EXPECT_EQ(World().CountObjects(), objects);
        // The copy parked under the wreck came back before the wreck went, and the authored copies are
        // the ones kept.
        EXPECT_TRUE(out.front()->IsAlive());
        std::vector<std::string> names;
        for (int i = 0; i < 2; ++i)
            names.push_back(pool->GetObject(c.id, true)->GetGameObject()->GetName());
        // Sorted because the order in which ReturnAll parks the copies is not part of the check.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Wheel_" + c.id + " 0", "Wheel_" + c.id + " 1"}));
        pool->ReturnAll();
    }
}

TEST_F(PoolTest, EnteringAnAuthoredStateReturnsEverythingInUse) {
    auto* states = World().CreateGameObject("StateManager")->AddComponent<Vosk::Core::StateManager>();
    engine::GameObject* go = World().CreateGameObject("Pool");
    go->SetActive(false);
    Pool* pool = go->AddComponent<Pool>();
    pool->m_pooledItems = {{MakeTemplate("Bullet", "bullet"), 3}};
    pool->m_returnAllOnStates = {"menu"};
    go->SetActive(true);
    StepFrame();
    ASSERT_NE(pool->GetObject("bullet"), nullptr);
    ASSERT_NE(pool->GetObject("bullet"), nullptr);
    states->ChangeState("game");
    // The state game is not in the pool's list, so both copies stay out until menu is entered.
    EXPECT_EQ(pool->CountInUse("bullet"), 2);
    states->ChangeState("menu");
    EXPECT_EQ(pool->CountInUse("bullet"), 0);
    // The two returned copies and the one that was not handed out make 3.
    EXPECT_EQ(pool->CountPooled("bullet"), 3);
}

}  // namespace
