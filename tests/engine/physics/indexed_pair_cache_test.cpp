// The broad phase's pair cache finds a leaving object's pairs by its partners; the pairs must stay in
// exactly the order Bullet's own cache keeps them in (it decides the order of manifolds and contacts),
// through any mix of pairs found, lost, and objects leaving.
#include "engine/physics/indexed_pair_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "pair_order.h"

namespace {

TEST(IndexedPairCacheTest, KeepsBulletsPairOrderThroughFindsLossesAndLeavingObjects) {
    constexpr int c_proxies = 40;
    std::vector<std::unique_ptr<btBroadphaseProxy>> proxies;
    for (int i = 0; i < c_proxies; ++i) {
        auto proxy = std::make_unique<btBroadphaseProxy>();
        proxy->m_uniqueId = i + 1;
        proxy->m_collisionFilterGroup = 1;
        proxy->m_collisionFilterMask = 1;
        proxies.push_back(std::move(proxy));
    }
    btHashedOverlappingPairCache bullets;
    engine::IndexedPairCache ours;
    std::mt19937 random(5);
    auto pick = [&]() { return proxies[std::uniform_int_distribution<int>(0, c_proxies - 1)(random)].get(); };
    int leaves = 0, removedByLeaving = 0;
    for (int step = 0; step < 6000; ++step) {
        const int what = std::uniform_int_distribution<int>(0, 99)(random);
        btBroadphaseProxy* a = pick();
        btBroadphaseProxy* b = pick();
        if (what < 60) {
            if (a == b) continue;
            const bool foundBullet = bullets.addOverlappingPair(a, b) != nullptr;
            EXPECT_EQ(ours.addOverlappingPair(a, b) != nullptr, foundBullet);
        } else if (what < 85) {
            bullets.removeOverlappingPair(a, b, nullptr);
            ours.removeOverlappingPair(a, b, nullptr);
        } else if (what < 92) {
            bullets.cleanProxyFromPairs(a, nullptr);
            ours.cleanProxyFromPairs(a, nullptr);
        } else {
            const int before = bullets.getNumOverlappingPairs();
            bullets.removeOverlappingPairsContainingProxy(a, nullptr);
            ours.removeOverlappingPairsContainingProxy(a, nullptr);
            removedByLeaving += before - bullets.getNumOverlappingPairs();
            ++leaves;
        }
        ASSERT_EQ(PairOrder(ours), PairOrder(bullets)) << "after step " << step;
    }
    EXPECT_GT(leaves, 300);
    EXPECT_GT(removedByLeaving, 1000) << "objects left with many pairs";
    EXPECT_GT(bullets.getNumOverlappingPairs(), 50);
}

}  // namespace
