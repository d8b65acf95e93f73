// The static query tree is rebuilt by the engine's own top-down rebuild; it must give exactly the tree
// Bullet's optimizeTopDown gives from the same leaves (same shape, volumes and child order), since the
// order in which a ray meets the leaves decides which of two equally near hits it reports.
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/physics/dbvt_rebuild.h"

namespace {

bool SameVolume(const btDbvtVolume& a, const btDbvtVolume& b) {
    for (int i = 0; i < 3; ++i) {
        if (a.Mins()[i] != b.Mins()[i] || a.Maxs()[i] != b.Maxs()[i]) return false;
    }
    return true;
}

// Walks both trees in step; empty when they match, else where they part.
std::string Difference(const btDbvtNode* a, const btDbvtNode* b, const std::string& path) {
    if (!a || !b) return a == b ? "" : path + ": one tree ends";
    if (a->isleaf() != b->isleaf()) return path + ": leaf against inner node";
    if (!SameVolume(a->volume, b->volume)) return path + ": volumes differ";
    if (a->isleaf()) return a->data == b->data ? "" : path + ": different leaves";
    if (a->childs[0]->parent != a || b->childs[0]->parent != b || a->childs[1]->parent != a ||
        b->childs[1]->parent != b)
        return path + ": child without its parent";
    const std::string left = Difference(a->childs[0], b->childs[0], path + "0");
    return left.empty() ? Difference(a->childs[1], b->childs[1], path + "1") : left;
}

struct TreeCase {
    const char* Name;
    int Leaves;
    int Threshold;
    enum Layout {
        Scattered,
        Grid,
        Stacked
    } Place;  // at random; on a regular grid (many equal pair
              // sizes); all the very same box (every size equal)
};

class DbvtRebuild : public ::testing::TestWithParam<TreeCase> {};

TEST_P(DbvtRebuild, GivesBulletsTopDownTree) {
    const TreeCase& c = GetParam();
    btDbvt ours, bullets;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-200.0f, 200.0f), extent(0.1f, 12.0f);
    for (int i = 0; i < c.Leaves; ++i) {
        btVector3 center, half;
        if (c.Place == TreeCase::Stacked) {
            center = btVector3(5.0f, 1.0f, -3.0f);
            half = btVector3(1.0f, 1.0f, 2.0f);
        } else if (c.Place == TreeCase::Grid) {
            center = btVector3(static_cast<float>(i % 17) * 4.0f, 0.0f, static_cast<float>(i / 17) * 4.0f);
            half = btVector3(2.0f, 0.5f, 2.0f);
        } else {
            center = btVector3(place(random), place(random) * 0.1f, place(random));
            half = btVector3(extent(random), extent(random), extent(random));
        }
        const btDbvtVolume volume = btDbvtVolume::FromCE(center, half);
        void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1));
        ours.insert(volume, data);
        bullets.insert(volume, data);
    }
    bullets.optimizeTopDown(c.Threshold);
    engine::RebuildDbvtTopDown(ours, c.Threshold);
    EXPECT_EQ(ours.m_leaves, bullets.m_leaves);
    EXPECT_EQ(Difference(ours.m_root, bullets.m_root, "root/"), "");
    // Rebuilt again from its own (already balanced) order: still the same as Bullet's.
    bullets.optimizeTopDown(c.Threshold);
    engine::RebuildDbvtTopDown(ours, c.Threshold);
    EXPECT_EQ(Difference(ours.m_root, bullets.m_root, "root/"), "");
}

INSTANTIATE_TEST_SUITE_P(Trees, DbvtRebuild,
                         ::testing::Values(TreeCase{"Empty", 0, 128, TreeCase::Scattered},
                                           TreeCase{"OneLeaf", 1, 128, TreeCase::Scattered},
                                           TreeCase{"TwoLeaves", 2, 128, TreeCase::Scattered},
                                           TreeCase{"BottomUpOnly", 100, 128, TreeCase::Scattered},
                                           TreeCase{"Scattered", 3000, 128, TreeCase::Scattered},
                                           TreeCase{"EqualSizesOnAGrid", 1500, 128, TreeCase::Grid},
                                           TreeCase{"AllTheSameBox", 200, 128, TreeCase::Stacked},
                                           TreeCase{"SmallThreshold", 700, 4, TreeCase::Scattered}),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return info.param.Name; });

}  // namespace
