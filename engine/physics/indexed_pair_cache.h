#pragma once
// Bullet's hashed pair cache, which also knows each broad-phase proxy's partners. When an object leaves
// the world, Bullet's own cache walks every pair to find that object's few (twice: once to release their
// contact algorithms, once to remove them); a full field takes a car's sphere and box out and back in at
// every switch between rolling and flying, so that walk grew with the square of the field. This cache
// finds them by the partners instead and then does exactly what Bullet's walks do, in the same order (the
// pairs' order in the cache decides the order of manifolds and so of contacts).
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <unordered_map>
#include <vector>

namespace engine {

class IndexedPairCache : public btHashedOverlappingPairCache {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
    void* removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                btDispatcher* dispatcher) override;
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

private:
    // Places in the pair array of the proxy's pairs, ascending.
    void PairPlaces(btBroadphaseProxy* proxy, std::vector<int>& places);
    void Unlink(btBroadphaseProxy* from, btBroadphaseProxy* to);

    std::unordered_map<btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> m_partners;
    std::vector<int> m_places;  // scratch
};

}  // namespace engine
