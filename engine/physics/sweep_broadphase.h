#pragma once
// Bullet's 32-bit sweep and prune with these savings, each leaving the broad phase (edges, handles, pairs
// and their order) exactly as Bullet's own calls would:
// - A body switched between moving and kinematic leaves the world and comes straight back, so that
//   Bullet treats it as a new object (its pairs and contact points start again). Bullet sorts the six
//   edges of the leaving proxy to the end of the three axes and those of the returning one back from the
//   end, swapping with every edge on the way: in a field of 200 cars, which switch thousands of times a
//   round, that was a tenth of the round. A held removal leaves the edges where they are; the return
//   moves them only as far as the new bounds, and finds the pairs Bullet's sort would by reading the part
//   of the third axis that sort walks, in the order it walks it.
// - Emptying the pool rewrites the free list of the handles used since it was last emptied, not of all
//   of them.
// - Bounds handed over unchanged (the game fattens them, so most steps they are) are not quantized and
//   compared edge by edge again.
// - No mirror of the proxies in a dynamic tree for rays, which Bullet renews at every move: the game's
//   rays and overlap tests look through its own static tree and list of moving objects instead (see
//   physics_queries.cpp), and the broad phase's own ray and box tests, which the game does not call,
//   walk every proxy.
#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>

#include <cstdint>
#include <vector>

namespace engine {

class SweepBroadphase : public bt32BitAxisSweep3 {
public:
    SweepBroadphase(const btVector3& worldMin, const btVector3& worldMax, unsigned maxHandles,
                    btOverlappingPairCache* pairCache);

    // The next proxy destroyed is expected back, created for the same object, before any other call to
    // the broad phase. Any other call first completes the removal as Bullet would have done it then.
    void HoldNextRemoval();
    // Ends the hold: a held proxy that did not come back is removed now.
    void EndHold();

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin, const btVector3& aabbMax) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void resetPool(btDispatcher* dispatcher) override;

    // Every edge of the three axes with its handle's places and group, the handle count and the free
    // list: equal layouts mean equal broad phases (for tests; the free list is walked whole).
    std::vector<unsigned> Layout() const;

private:
    void CompleteHeldRemoval();
    void Return(Handle* handle, const btVector3& aabbMin, const btVector3& aabbMax, void* owner, int group,
                int mask, btDispatcher* dispatcher);
    // The handle's two edges on one axis, moved to where sorting them in from the end would put them.
    void Place(int axis, Handle* handle, unsigned min, unsigned max, btDispatcher* dispatcher);

    bool m_holdNext = false;
    unsigned m_held = 0;  // the held handle, 0 for none
    btDispatcher* m_heldDispatcher = nullptr;
    unsigned m_highestUsed = 0;        // the highest handle given out since the pool was last emptied
    std::vector<uint8_t> m_boundsSet;  // per handle: its edges stand at its float bounds
};

}  // namespace engine
