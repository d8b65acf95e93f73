#pragma once
// The pairs of a broad phase's pair cache in array order, as proxy ids: the order decides the order of
// manifolds and contacts, so tests of the caches compare it whole.
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <utility>
#include <vector>

inline std::vector<std::pair<int, int>> PairOrder(btOverlappingPairCache& cache) {
    std::vector<std::pair<int, int>> out;
    const btBroadphasePairArray& pairs = cache.getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
        out.emplace_back(pairs[i].m_pProxy0->m_uniqueId, pairs[i].m_pProxy1->m_uniqueId);
    return out;
}
