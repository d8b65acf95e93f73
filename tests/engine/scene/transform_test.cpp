// Transform placement: world and local conversions under rotated, scaled parents, and the movers.
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "support/test_world.h"

namespace {

using derby::test::WorldTest;
using engine::GameObject;
using engine::Space;
using engine::Transform;
using engine::Vector3;
namespace Math = engine::Math;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TransformTest : public WorldTest {
protected:
    // parent at (0,0,10), turned 90 degrees about Y, scaled 2; child at local (1,0,0) turned 30 about Y.
    TransformTest() {
        m_parent = World().CreateGameObject("parent")->GetTransform();
        m_parent->SetPosition({0, 0, 10});
        m_parent->SetRotation(Math::Euler(0, 90, 0));
        m_parent->SetLocalScale({2, 2, 2});
        // The child gets only local values, so its world placement has to be derived through the
        // parent's position, turn and scale.
        m_child = m_parent->GetGameObject()->AddChild("child")->GetTransform();
        m_child->SetLocalPosition({1, 0, 0});
        m_child->SetLocalRotation(Math::Euler(0, 30, 0));
    }
    Transform* m_parent;
    Transform* m_child;
};

TEST_F(TransformTest, WorldPlacementComposesTheParents) {
    // Local (1, 0, 0) is scaled to (2, 0, 0), turned by the parent's yaw to (0, 0, -2), then moved
    // by (0, 0, 10).
    ExpectNear(m_child->GetPosition(), {0, 0, 8});
    // Both turns are about Y, so they simply add: 90 + 30.
    EXPECT_LT(Math::Angle(m_child->GetRotation(), Math::Euler(0, 120, 0)), 0.01f);
    ExpectNear(m_child->GetLossyScale(), {2, 2, 2});
    ExpectNear(m_child->Forward(), Math::Euler(0, 120, 0) * Math::Forward);
    ExpectNear(m_parent->Right(), Math::Back);
    ExpectNear(m_parent->Up(), Math::Up);
    ExpectNear(m_child->GetEulerAngles(), {0, 120, 0}, 1e-3f);
}

TEST_F(TransformTest, PointsAndVectorsRoundTripAndAgreeWithTheMatrix) {
    const Vector3 samples[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5f, 7}};
    for (const Vector3& p : samples) {
        const Vector3 world = m_child->TransformPoint(p);
        ExpectNear(m_child->InverseTransformPoint(world), p);
        // The fourth component of 1 makes the matrix apply its translation, as a point needs.
        ExpectNear(Vector3(m_child->LocalToWorldMatrix() * engine::Vector4(p, 1.0f)), world);
        ExpectNear(Vector3(m_child->WorldToLocalMatrix() * engine::Vector4(world, 1.0f)), p);
        ExpectNear(m_child->InverseTransformVector(m_child->TransformVector(p)), p);
        ExpectNear(m_child->InverseTransformDirection(m_child->TransformDirection(p)), p);
    }
    // Vectors take the scale and the turn but not the position: length 1 becomes 2, and the
    // parent's (0, 0, 10) does not show.
    ExpectNear(m_child->TransformVector({1, 0, 0}), Math::Euler(0, 120, 0) * Vector3(2, 0, 0));
}

TEST_F(TransformTest, SettingWorldValuesUnderAParent) {
    m_child->SetPosition({5, 1, 10});
    ExpectNear(m_child->GetPosition(), {5, 1, 10});
    // The offset from the parent is (5, 1, 0) in world axes. Undoing the 90 degree yaw turns world
    // X into local Z, giving (0, 1, 5), and undoing the scale of 2 halves it.
    ExpectNear(m_child->GetLocalPosition(), {0, 0.5f, 2.5f});
    m_child->SetRotation(Math::Identity);
    // To stand unrotated in the world, the child has to cancel the parent's yaw of 90.
    EXPECT_LT(Math::Angle(m_child->GetLocalRotation(), Math::Euler(0, -90, 0)), 0.01f);
    m_child->SetEulerAngles({0, 45, 0});
    EXPECT_LT(Math::Angle(m_child->GetRotation(), Math::Euler(0, 45, 0)), 0.01f);
}

TEST_F(TransformTest, MoversInSelfAndWorldSpace) {
    // position and forward are the world values expected after move has run on a freshly placed
    // object.
    struct Case {
        const char* name;
        std::function<void(Transform*)> move;
        Vector3 position;
        Vector3 forward;
    };
    // A root object at (1,0,0) facing right (turned 90 about Y).
    const std::vector<Case> cases = {
        {"translate self",
         [](Transform* t) {
             // Its own Z axis points along world X, so the 2 units take x from 1 to 3.
             t->Translate({0, 0, 2});
         },
         {3, 0, 0},
         Math::Right},
        {"translate world",
         [](Transform* t) {
             t->Translate({0, 0, 2}, Space::World);
         },
         {1, 0, 2},
         Math::Right},
        {"rotate self",
         [](Transform* t) {
             // Yaw 90 plus 90 makes 180, which faces back.
             t->Rotate({0, 90, 0});
         },
         {1, 0, 0},
         Math::Back},
        // Pitching down about its own right axis (world -Z) versus about the world X axis.
        {"pitch self",
         [](Transform* t) {
             t->Rotate({90, 0, 0});
         },
         {1, 0, 0},
         Math::Down},
        {"pitch world",
         [](Transform* t) {
             // The object faces along world X, the very axis of this turn, so its forward does not
             // change and only its up tips over.
             t->Rotate({90, 0, 0}, Space::World);
         },
         {1, 0, 0},
         Math::Right},
        {"rotate around origin",
         [](Transform* t) { t->RotateAround(Math::Zero3, Math::Up, 90); },
         {0, 0, -1},
         Math::Back},
        {"look at",
         [](Transform* t) {
             // The target is straight along +Z from the object, so the earlier yaw of 90 is
             // replaced and not added to.
             t->LookAt({1, 0, 5});
         },
         {1, 0, 0},
         Math::Forward},
        {"look at itself",
         [](Transform* t) {
             // The direction to its own position has zero length. The old facing must be kept;
             // falling back to the identity would turn it to forward.
             t->LookAt({1, 0, 0});
         },
         {1, 0, 0},
         Math::Right},
        {"set forward", [](Transform* t) { t->SetForward(Math::Left); }, {1, 0, 0}, Math::Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, because the moves change the transform and would otherwise
        // add up.
        Transform* t = World().CreateGameObject(c.name)->GetTransform();
        t->SetPosition({1, 0, 0});
        t->SetRotation(Math::Euler(0, 90, 0));
        c.move(t);
        ExpectNear(t->GetPosition(), c.position);
        ExpectNear(t->Forward(), c.forward);
    }
}

TEST_F(TransformTest, HierarchyQueries) {
    EXPECT_EQ(m_child->Root(), m_parent);
    EXPECT_TRUE(m_child->IsChildOf(m_parent));
    // A transform counts as a child of itself, so callers that want true descendants must exclude
    // that case.
    EXPECT_TRUE(m_child->IsChildOf(m_child));
    EXPECT_FALSE(m_parent->IsChildOf(m_child));
    // Taken before detaching, to show that the child stays where it was in the world although the
    // parent's turn and scale no longer apply to it.
    const Vector3 world = m_child->GetPosition();
    m_parent->DetachChildren();
    EXPECT_EQ(m_parent->ChildCount(), 0);
    EXPECT_EQ(m_child->GetParent(), nullptr);
    ExpectNear(m_child->GetPosition(), world);
    EXPECT_EQ(World().Find("child"), m_child->GetGameObject());
}

// World placements are cached, and a move only visits the nodes below it that were read since they were
// last marked stale. Whatever was read in between, every node must follow every move above it, also
// after it changed parents, and a node that went must not be reached by a later move. Nodes: 0 root, 1 a
// (under root), 2 b (under a), 3 c (under b), 4 d (under a).
TEST_F(TransformTest, CachedPlacementFollowsEveryMoveAboveWhateverWasReadInBetween) {
    enum Op { Move, Read, MoveCUnderD, DestroyC };
    struct Step {
        Op What;
        // Used by Move and Read only; the other two steps act on fixed nodes and carry a 0 as
        // filler.
        int Node;
    };
    // Each row aims at a different mix of fresh and stale nodes. In the second, moving 1 makes 3
    // stale and reading 1 refreshes just the upper part of the chain; the move of 0 must then
    // still reach 1, while 3 stays stale until the final check.
    const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
        {"leaf read, root moved", {{Read, 3}, {Move, 0}}},
        {"leaf read, middle moved, middle re-read, root moved", {{Read, 3}, {Move, 1}, {Read, 1}, {Move, 0}}},
        {"one branch read, the other's parent moved", {{Read, 4}, {Move, 1}, {Read, 3}, {Move, 2}}},
        {"reads and moves walking up",
         {{Read, 2}, {Move, 2}, {Read, 1}, {Move, 0}, {Read, 0}, {Move, 1}, {Read, 3}, {Move, 0}}},
        {"leaf read, moved to the other branch, new parent moved", {{Read, 3}, {MoveCUnderD, 0}, {Move, 4}}},
        {"leaf read under its new parent, old parent and new parent moved",
         {{MoveCUnderD, 0}, {Read, 3}, {Move, 2}, {Read, 3}, {Move, 4}, {Read, 2}, {Move, 1}}},
        {"leaf read and destroyed, its parent moved",
         {{Read, 3}, {DestroyC, 0}, {Move, 2}, {Read, 2}, {Move, 1}}},
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        std::vector<Transform*> nodes;
        nodes.push_back(World().CreateGameObject("root")->GetTransform());
        // Index of each node's parent, with -1 ending the chain at the root. The entry for node 3
        // holds only until it changes parents, after which cParent is the one to follow.
        const int parentOf[] = {-1, 0, 1, 2, 1};
        for (int i = 1; i < 5; ++i)
            nodes.push_back(nodes[parentOf[i]]->GetGameObject()->AddChild("n")->GetTransform());
        // Each node has its own x, so a wrong chain shows up in the sum: node 3 is at 1 + 2 + 3 +
        // 4 = 10 under node 2, but at 1 + 2 + 5 + 4 = 12 under node 4.
        for (int i = 0; i < 5; ++i)
            nodes[i]->SetLocalPosition({static_cast<float>(i + 1), 0, 0});
        int cParent = 2;
        bool cGone = false;
        float shift = 0.0f;
        for (const Step& step : steps) {
            // Shifts go along Z and grow by one each time (1, 2, 3), so they stay apart from the x
            // offsets and differ from each other.
            if (step.What == Move)
                nodes[step.Node]->SetLocalPosition(nodes[step.Node]->GetLocalPosition() +
                                                   Vector3(0, 0, shift += 1.0f));
            // The value is dropped on purpose; the read is there to fill the cache.
            if (step.What == Read) (void)nodes[step.Node]->GetPosition();
            if (step.What == MoveCUnderD) {
                nodes[3]->SetParent(nodes[4], false);
                cParent = 4;
            }
            if (step.What == DestroyC) {
                // From here on nodes[3] points to a destroyed transform, and cGone keeps the final
                // check away from it.
                World().DestroyImmediate(nodes[3]->GetGameObject());
                cGone = true;
            }
        }
        // Pure translations: a node's world position is the sum of the local ones up its chain.
        for (int i = 0; i < 5; ++i) {
            if (i == 3 && cGone) continue;
            Vector3 expected(0.0f);
            // Walks from the node to the root using the test's own record of parents, so the
            // expected value does not depend on the cached placements being tested.
            for (int n = i; n >= 0; n = n == 3 ? cParent : parentOf[n])
                expected += nodes[n]->GetLocalPosition();
            // Exact comparison works because all the sums are small whole numbers, which a float
            // holds without rounding.
            EXPECT_EQ(nodes[i]->GetPosition(), expected) << "node " << i;
        }
        // Removes this row's tree before the next row builds its own.
        World().DestroyImmediate(nodes[0]->GetGameObject());
    }
}

}  // namespace
