// The broad phase that holds a switching body's place must end every operation exactly where Bullet's
// own removal and return would: the same edges in the same order on every axis, the same handles, the
// same free list and the same pairs in the same order (they decide the order of contacts). A crowd of
// boxes on a coarse grid (so that many bounds touch and many edge positions tie) is moved, switched,
// removed for good while a hold waits, added, handed unchanged bounds, and emptied, the same way in two
// broad phases: one with the holds and the passed-over bounds, one with Bullet's plain calls (its own
// bounds update and pool reset, no holds).
#include "engine/physics/sweep_broadphase.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/physics/indexed_pair_cache.h"
#include "pair_order.h"

namespace {

struct Broadphase {
    engine::IndexedPairCache Pairs;
    engine::SweepBroadphase Sweep{btVector3(-100, -100, -100), btVector3(100, 100, 100), 256, &Pairs};
    std::vector<btBroadphaseProxy*> Proxies;  // by object, null while the object is out
    // The proxies left at the end are destroyed, as a world destroys its objects before it goes.
    ~Broadphase() {
        for (btBroadphaseProxy* proxy : Proxies) {
            if (proxy) Sweep.destroyProxy(proxy, nullptr);
        }
    }
};

TEST(SweepBroadphaseTest, HeldSwitchesLeaveTheBroadphaseAsBulletsRemovalAndReturnDo) {
    constexpr int c_objects = 60;
    std::vector<int> owners(c_objects);  // the objects' addresses stand for their collision objects
    Broadphase held, plain;
    held.Proxies.assign(c_objects, nullptr);
    plain.Proxies.assign(c_objects, nullptr);
    std::mt19937 random(11);
    auto coarse = [&](int range) { return 0.5f * std::uniform_int_distribution<int>(-range, range)(random); };
    auto bounds = [&](btVector3& min, btVector3& max) {
        min = btVector3(coarse(20), coarse(4), coarse(20));
        max = min + btVector3(3.0f + coarse(2), 2.0f + coarse(1), 3.0f + coarse(2));
    };
    auto add = [&](Broadphase& b, int object, const btVector3& min, const btVector3& max, int group) {
        b.Proxies[object] =
            b.Sweep.createProxy(min, max, BOX_SHAPE_PROXYTYPE, &owners[object], group, 3, nullptr);
    };
    auto remove = [&](Broadphase& b, int object) {
        b.Sweep.destroyProxy(b.Proxies[object], nullptr);
        b.Proxies[object] = nullptr;
    };
    // Handles whose bounds were handed over once: Bullet writes a proxy's bounds only then.
    std::vector<bool> handedBounds(256, false);
    int switches = 0, switchesWithPairs = 0, interruptedHolds = 0, resets = 0, staleHandovers = 0;
    for (int step = 0; step < 4000; ++step) {
        const int object = std::uniform_int_distribution<int>(0, c_objects - 1)(random);
        const int what = std::uniform_int_distribution<int>(0, 99)(random);
        const int group = 1 + std::uniform_int_distribution<int>(0, 2)(random) % 2;
        btVector3 min, max;
        bounds(min, max);
        if (!plain.Proxies[object]) {
            add(held, object, min, max, group);
            add(plain, object, min, max, group);
            const int handle = plain.Proxies[object]->getUid();
            if (what < 50 && handedBounds[handle]) {
                // Handed the bounds the new proxy holds, which are its handle's last owner's (as the
                // game's fattened bounds are, when the shape still lies inside them).
                held.Sweep.getAabb(held.Proxies[object], min, max);
                held.Sweep.setAabb(held.Proxies[object], min, max, nullptr);
                plain.Sweep.bt32BitAxisSweep3::setAabb(plain.Proxies[object], min, max, nullptr);
                ++staleHandovers;
            }
        } else if (what < 45) {
            // Moved a little or far, or handed the same bounds again.
            if (what < 35) {
                held.Sweep.getAabb(held.Proxies[object], min, max);
                const btVector3 shift =
                    what < 28 ? btVector3(coarse(2), coarse(1), coarse(2)) : btVector3(0, 0, 0);
                min += shift;
                max += shift;
            }
            held.Sweep.setAabb(held.Proxies[object], min, max, nullptr);
            plain.Sweep.bt32BitAxisSweep3::setAabb(plain.Proxies[object], min, max, nullptr);
            handedBounds[plain.Proxies[object]->getUid()] = true;
        } else if (what < 85) {
            // Switched: out and straight back in, the bounds grown or shrunk or moved on the way.
            const int pairsBefore = plain.Pairs.getNumOverlappingPairs();
            held.Sweep.HoldNextRemoval();
            remove(held, object);
            add(held, object, min, max, group);
            held.Sweep.EndHold();
            remove(plain, object);
            add(plain, object, min, max, group);
            ++switches;
            if (pairsBefore > 0 && plain.Pairs.getNumOverlappingPairs() > 0) ++switchesWithPairs;
        } else if (what < 95) {
            // Out for good while held: another object's arrival, or the hold's end, completes the removal.
            held.Sweep.HoldNextRemoval();
            remove(held, object);
            remove(plain, object);
            const int next = (object + 1) % c_objects;
            if (what < 90 && !plain.Proxies[next]) {
                add(held, next, min, max, group);
                add(plain, next, min, max, group);
            }
            held.Sweep.EndHold();
            ++interruptedHolds;
        } else if (what == 99) {
            // Emptied, the last removal held, and the pool reset.
            for (int i = 0; i < c_objects; ++i) {
                if (!plain.Proxies[i]) continue;
                held.Sweep.HoldNextRemoval();
                remove(held, i);
                remove(plain, i);
            }
            held.Sweep.resetPool(nullptr);
            held.Sweep.EndHold();
            plain.Sweep.btAxisSweep3Internal<unsigned int>::resetPool(nullptr);  // Bullet's own reset
            ++resets;
        }
        ASSERT_EQ(held.Sweep.Layout(), plain.Sweep.Layout()) << "after step " << step;
        ASSERT_EQ(PairOrder(held.Pairs), PairOrder(plain.Pairs)) << "after step " << step;
    }
    EXPECT_GT(switches, 1000);
    EXPECT_GT(switchesWithPairs, 800);
    EXPECT_GT(interruptedHolds, 200);
    EXPECT_GT(resets, 10);
    EXPECT_GT(staleHandovers, 100);
    EXPECT_GT(plain.Pairs.getNumOverlappingPairs(), 20) << "a crowd, with pairs to keep in order";
}

}  // namespace
