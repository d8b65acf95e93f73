// Templates and Instantiate, parenting, paths, sibling order and component lookups in the tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/hook_recorder.h"
#include "support/test_world.h"

namespace {

using derby::test::HookRecorder;
using derby::test::Journal;
using derby::test::WorldTest;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
namespace Math = engine::Math;
using ::testing::ElementsAre;

// Builds small object trees and checks how they are cloned, re-parented, reordered and searched.
// The turret tree is built detached, handed to the world under a name and copied with Instantiate;
// other tests add objects to the scene directly. Positions are compared per component with an
// absolute tolerance, because rotations leave rounding errors. Where activation matters, a
// HookRecorder journal shows which hooks a change set off.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Settings that a clone must copy, and a lookup it must redo in its own tree.
class Turret : public engine::ComponentOf<Turret> {
public:
    float Range = 5.0f;
    // Stays 0 in a template, so a clone reads 1 after its own Awake even if the count is copied
    // along.
    int AwakeCalls = 0;
    Transform* Barrel = nullptr;
    void Awake() override {
        ++AwakeCalls;
        // The path is resolved from this object's own transform, so a clone finds the barrel of
        // its own tree and not the template's.
        Barrel = GetTransform()->Find("Body/Barrel");
    }
};

class Marker : public engine::ComponentOf<Marker> {
public:
    int Id = 0;
};

// The caller owns the returned tree. It is in no scene, so adding the Turret here runs no Awake.
std::unique_ptr<GameObject> BuildTurretTemplate() {
    auto root = std::make_unique<GameObject>("Turret");
    root->SetLayer(3);
    root->GetTransform()->SetLocalPosition({1, 2, 3});
    GameObject* body = root->AddChild("Body");
    GameObject* barrel = body->AddChild("Barrel");
    // Body keeps its default place, so the barrel ends up at (1,2,3) + (0,0,2) = (1,2,5) in the
    // world.
    barrel->GetTransform()->SetLocalPosition({0, 0, 2});
    GameObject* spare = root->AddChild("Spare");
    // Gives the tree an inactive branch: a clone must keep the flag, and the Marker below it is
    // found only when inactive objects are included.
    spare->SetActive(false);
    spare->AddComponent<Marker>()->Id = 9;
    auto* turret = root->AddComponent<Turret>();
    turret->Range = 42.0f;
    return root;
}

class HierarchyTest : public WorldTest {};

TEST_F(HierarchyTest, InstantiateCopiesSettingsRunsAwakeOnTheCopyAndLeavesTheTemplateAlone) {
    // Ownership moves to the world here; the pointer fetched next only refers to the registered
    // tree.
    World().RegisterTemplate("Turret", BuildTurretTemplate());
    GameObject* tpl = World().GetTemplate("Turret");
    ASSERT_NE(tpl, nullptr);
    Turret* original = tpl->GetComponent<Turret>();
    EXPECT_EQ(original->AwakeCalls, 0);  // templates live outside the scene

    GameObject* copy = World().Instantiate(*tpl);
    Turret* clone = copy->GetComponent<Turret>();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, original);
    EXPECT_EQ(clone->Range, 42.0f);
    EXPECT_EQ(clone->AwakeCalls, 1);
    // Equality with the copy's own path proves that the lookup was redone; a copied pointer would
    // be the template's, which is null.
    EXPECT_EQ(clone->Barrel, copy->GetTransform()->Find("Body/Barrel"));
    EXPECT_NE(clone->Barrel, nullptr);
    EXPECT_EQ(copy->GetLayer(), 3);
    ExpectNear(copy->GetTransform()->GetPosition(), {1, 2, 3});
    ExpectNear(clone->Barrel->GetPosition(), {1, 2, 5});
    EXPECT_FALSE(copy->GetTransform()->Find("Spare")->GetGameObject()->ActiveSelf());
    EXPECT_EQ(copy->GetComponentInChildren<Marker>(true)->Id, 9);

    // Writes to the clone to show that the two Turrets share no settings.
    clone->Range = 1.0f;
    EXPECT_EQ(original->Range, 42.0f);
    EXPECT_EQ(original->AwakeCalls, 0);
    EXPECT_FALSE(tpl->IsInScene());
    // Turret, Body, Barrel and Spare of the copy. The registered template adds nothing to the
    // objects or to the roots.
    EXPECT_EQ(World().CountObjects(), 4u);
    EXPECT_EQ(World().Roots().size(), 1u);
}

TEST_F(HierarchyTest, InstantiateAtAPoseUnderAParent) {
    World().RegisterTemplate("Turret", BuildTurretTemplate());
    GameObject* parent = World().CreateGameObject("Parent");
    parent->GetTransform()->SetPosition({10, 0, 0});
    parent->GetTransform()->SetRotation(Math::Euler(0, 90, 0));
    const Quaternion rotation = Math::Euler(0, 45, 0);
    // The pose is in world space: it replaces the template's (1,2,3) and is not shifted or turned
    // by the parent at (10,0,0).
    GameObject* copy = World().Instantiate(*World().GetTemplate("Turret"), Vector3(0, 0, 5), rotation,
                                           parent->GetTransform());
    EXPECT_EQ(copy->GetTransform()->GetParent(), parent->GetTransform());
    ExpectNear(copy->GetTransform()->GetPosition(), {0, 0, 5});
    EXPECT_LT(Math::Angle(copy->GetTransform()->GetRotation(), rotation), 0.01f);

    // Without a pose, the local values of the template are kept under the parent.
    GameObject* local = World().Instantiate(*World().GetTemplate("Turret"), parent->GetTransform());
    ExpectNear(local->GetTransform()->GetLocalPosition(), {1, 2, 3});
}

TEST_F(HierarchyTest, InstantiatingAnInactiveTemplateRunsNoHooksUntilActivated) {
    auto journal = std::make_shared<Journal>();
    auto root = std::make_unique<GameObject>("T");
    // The clone's recorder reports to the same journal under the same name, so an empty journal
    // speaks for the template and the copy alike.
    root->AddComponent<HookRecorder>(journal, "t");
    root->SetActive(false);
    World().RegisterTemplate("T", std::move(root));
    GameObject* copy = World().Instantiate(*World().GetTemplate("T"));
    EXPECT_TRUE(journal->empty());
    copy->SetActive(true);
    // No Start yet, because that hook waits for a frame and none is stepped here.
    EXPECT_THAT(*journal, ElementsAre("t.Awake", "t.OnEnable"));
}

TEST_F(HierarchyTest, SetParentKeepsWorldPlacementOrLocalValues) {
    struct Case {
        const char* name;
        bool worldPositionStays;
        // With local values kept, (1,0,0) is scaled to (2,0,0), turned 90 degrees about Y to
        // (0,0,-2) and moved by (0,0,10) to (0,0,8).
        Vector3 expectedWorld;
    };
    const Case cases[] = {
        {"world placement kept", true, {1, 0, 0}},
        // Local (1,0,0) under a parent at (0,0,10) turned 90 degrees about Y, scaled 2: (0,0,8).
        {"local values kept", false, {0, 0, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = World().CreateGameObject("parent");
        parent->GetTransform()->SetPosition({0, 0, 10});
        parent->GetTransform()->SetRotation(Math::Euler(0, 90, 0));
        parent->GetTransform()->SetLocalScale({2, 2, 2});
        GameObject* child = World().CreateGameObject("child");
        child->GetTransform()->SetPosition({1, 0, 0});
        child->GetTransform()->SetRotation(Math::Euler(0, 30, 0));
        child->GetTransform()->SetParent(parent->GetTransform(), c.worldPositionStays);
        EXPECT_EQ(child->GetTransform()->GetParent(), parent->GetTransform());
        ExpectNear(child->GetTransform()->GetPosition(), c.expectedWorld);
        if (c.worldPositionStays) {
            EXPECT_LT(Math::Angle(child->GetTransform()->GetRotation(), Math::Euler(0, 30, 0)), 0.01f);
            // The parent is scaled by 2, so keeping a world scale of 1 means that the child's
            // local scale has to change to 0.5.
            ExpectNear(child->GetTransform()->GetLossyScale(), {1, 1, 1});
        } else {
            ExpectNear(child->GetTransform()->GetLocalPosition(), {1, 0, 0});
            // The child's own 30 degrees now count from the parent's 90, giving 120.
            EXPECT_LT(Math::Angle(child->GetTransform()->GetRotation(), Math::Euler(0, 120, 0)), 0.01f);
        }
        // Back to the root: world placement kept, and it is a root again.
        const Vector3 before = child->GetTransform()->GetPosition();
        // Called without the flag, SetParent keeps the world placement.
        child->GetTransform()->SetParent(nullptr);
        EXPECT_EQ(child->GetTransform()->GetParent(), nullptr);
        ExpectNear(child->GetTransform()->GetPosition(), before);
        EXPECT_EQ(World().Find("child"), child);
        // Both go before the next row, whose lookup of "child" could otherwise find this one. The
        // child is a root again by now, so it is not destroyed along with the parent.
        World().DestroyImmediate(parent);
        World().DestroyImmediate(child);
    }
}

TEST_F(HierarchyTest, SetParentRefusesCyclesAndFollowsTheNewParentsActivity) {
    auto journal = std::make_shared<Journal>();
    GameObject* a = World().CreateGameObject("a");
    GameObject* b = a->AddChild("b");
    // Since b is a child of a, this would close a loop. The call leaves the tree as it was and
    // logs an error.
    a->GetTransform()->SetParent(b->GetTransform());
    EXPECT_EQ(a->GetTransform()->GetParent(), nullptr);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "descendant"));

    GameObject* hidden = World().CreateGameObject("hidden");
    hidden->SetActive(false);
    GameObject* mover = World().CreateGameObject("mover");
    mover->AddComponent<HookRecorder>(journal, "m");
    // Drops the Awake and OnEnable written when the recorder was added, leaving only what the move
    // causes.
    journal->clear();
    // The mover's own flag is still set, but its new parent is inactive, so it counts as disabled
    // and gets OnDisable.
    mover->GetTransform()->SetParent(hidden->GetTransform());
    EXPECT_FALSE(mover->ActiveInHierarchy());
    EXPECT_THAT(*journal, ElementsAre("m.OnDisable"));
}

TEST_F(HierarchyTest, FindFollowsSlashSeparatedPathsInHierarchyOrder) {
    GameObject* a = World().CreateGameObject("a");
    // Two siblings share a name and only the second has a child, so a search that settles on the
    // first match of each step would miss "a/b/c".
    GameObject* b1 = a->AddChild("b");
    GameObject* b2 = a->AddChild("b");
    GameObject* c2 = b2->AddChild("c");
    struct Case {
        const char* path;
        GameObject* expected;
    };
    // World paths start at a root, and an empty step, whether from an empty path or a trailing
    // slash, matches nothing.
    const Case cases[] = {
        {"a", a},
        {"a/b", b1},    // first match in sibling order
        {"a/b/c", c2},  // found under the second "b" when the first has no "c"
        {"a/x", nullptr},
        {"b", nullptr},  // not a root
        {"a/b/c/d", nullptr},
        {"", nullptr},
        {"a/", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(World().Find(c.path), c.expected);
    }
    // Called on a transform, the path starts among its children, so "a" is left out.
    EXPECT_EQ(a->GetTransform()->Find("b/c"), c2->GetTransform());
}

TEST_F(HierarchyTest, SiblingOrderCanBeChangedForChildrenAndRoots) {
    GameObject* p = World().CreateGameObject("p");
    GameObject* a = p->AddChild("a");
    GameObject* b = p->AddChild("b");
    GameObject* c = p->AddChild("c");
    auto order = [&] {
        std::string names;
        for (int i = 0; i < p->GetTransform()->ChildCount(); ++i)
            names += p->GetTransform()->GetChild(i)->GetGameObject()->GetName();
        return names;
    };
    EXPECT_EQ(order(), "abc");
    EXPECT_EQ(c->GetTransform()->GetSiblingIndex(), 2);
    c->GetTransform()->SetAsFirstSibling();
    EXPECT_EQ(order(), "cab");
    c->GetTransform()->SetAsLastSibling();
    EXPECT_EQ(order(), "abc");
    // The index is the place after the move: taking a out of "abc" leaves "bc", and putting it at
    // 1 gives "bac".
    a->GetTransform()->SetSiblingIndex(1);
    EXPECT_EQ(order(), "bac");
    // An index past the end is clamped to the last place.
    b->GetTransform()->SetSiblingIndex(99);
    EXPECT_EQ(order(), "acb");
    EXPECT_EQ(p->GetTransform()->GetChild(3), nullptr);

    GameObject* q = World().CreateGameObject("q");
    // Roots are ordered among themselves like siblings, so moving q to the front pushes p from 0
    // to 1.
    q->GetTransform()->SetAsFirstSibling();
    EXPECT_EQ(q->GetTransform()->GetSiblingIndex(), 0);
    EXPECT_EQ(p->GetTransform()->GetSiblingIndex(), 1);
}

TEST_F(HierarchyTest, ComponentLookupsInChildrenAndParents) {
    GameObject* root = World().CreateGameObject("root");
    GameObject* mid = root->AddChild("mid");
    // Added before the leaf, so a search that includes inactive objects meets its Marker, Id 1,
    // first.
    GameObject* off = mid->AddChild("off");
    GameObject* leaf = mid->AddChild("leaf");
    off->SetActive(false);
    off->AddComponent<Marker>()->Id = 1;
    leaf->AddComponent<Marker>()->Id = 2;
    root->AddComponent<Turret>();

    EXPECT_EQ(root->GetComponentInChildren<Marker>()->Id, 2);  // the inactive one is skipped
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true)->Id, 1);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
    EXPECT_EQ(leaf->GetComponentInParent<Turret>(), root->GetComponent<Turret>());
    EXPECT_EQ(leaf->GetComponentInParent<Marker>()->Id, 2);  // itself first
    // The search goes up from mid through root, so the Markers on its children do not count.
    EXPECT_EQ(mid->GetComponentInParent<Marker>(), nullptr);
    // The world-wide search skips inactive objects as well unless told otherwise.
    EXPECT_EQ(World().FindObjectOfType<Marker>()->Id, 2);
    EXPECT_EQ(World().FindObjectsOfType<Marker>(true).size(), 2u);
}

TEST_F(HierarchyTest, TemplateTreesTrackActivityBelowANewChild) {
    // Built detached, as the template builders do: a finished branch added under an inactive object.
    auto root = std::make_unique<GameObject>("T");
    GameObject* off = root->AddChild("off");
    off->SetActive(false);
    auto branch = std::make_unique<GameObject>("branch");
    GameObject* leaf = branch->AddChild("leaf");
    leaf->AddComponent<Marker>()->Id = 5;
    // Ownership of the branch moves to the tree, but the objects stay where they are, so the leaf
    // pointer remains usable.
    off->AddChild(std::move(branch));
    // The leaf was active in its own detached branch; attaching the branch must update the state
    // two levels down, not just on the object attached.
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    // The object searched is part of the search, and it is skipped while inactive even when it is
    // the starting point.
    EXPECT_EQ(leaf->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(leaf->GetComponentInChildren<Marker>(true)->Id, 5);
    off->SetActive(true);
    EXPECT_TRUE(leaf->ActiveInHierarchy());
}

}  // namespace
