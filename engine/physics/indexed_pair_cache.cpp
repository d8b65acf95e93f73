#include "engine/physics/indexed_pair_cache.h"

#include <algorithm>

namespace engine {

btBroadphasePair* IndexedPairCache::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    if (!needsBroadphaseCollision(proxy0, proxy1)) return nullptr;
    const bool known = findPair(proxy0, proxy1) != nullptr;
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
    if (pair && !known) {
        m_partners[proxy0].push_back(proxy1);
        m_partners[proxy1].push_back(proxy0);
    }
    return pair;
}

void* IndexedPairCache::removeOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1,
                                              btDispatcher* dispatcher) {
    if (findPair(proxy0, proxy1)) {
        Unlink(proxy0, proxy1);
        Unlink(proxy1, proxy0);
    }
    return btHashedOverlappingPairCache::removeOverlappingPair(proxy0, proxy1, dispatcher);
}

void IndexedPairCache::Unlink(btBroadphaseProxy* from, btBroadphaseProxy* to) {
    auto it = m_partners.find(from);
    if (it == m_partners.end()) return;
    std::vector<btBroadphaseProxy*>& partners = it->second;
    auto at = std::find(partners.begin(), partners.end(), to);
    if (at != partners.end()) {
        *at = partners.back();
        partners.pop_back();
    }
    if (partners.empty()) m_partners.erase(it);
}

void IndexedPairCache::PairPlaces(btBroadphaseProxy* proxy, std::vector<int>& places) {
    places.clear();
    auto it = m_partners.find(proxy);
    if (it == m_partners.end()) return;
    const btBroadphasePair* first = &getOverlappingPairArray()[0];
    for (btBroadphaseProxy* partner : it->second) {
        if (const btBroadphasePair* pair = findPair(proxy, partner))
            places.push_back(static_cast<int>(pair - first));
    }
    std::sort(places.begin(), places.end());
}

// Bullet's walk calls each of the proxy's pairs in array order and leaves the array as it was.
void IndexedPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    PairPlaces(proxy, m_places);
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    for (const int place : m_places)
        cleanOverlappingPair(pairs[place], dispatcher);
}

// Bullet's walk goes up the array removing each of the proxy's pairs; a removal moves the last pair into
// the freed place, where the walk looks again. The same removals in the same order: the lowest place
// first, and a pair of the proxy that was last takes the freed place, to go next.
void IndexedPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                             btDispatcher* dispatcher) {
    PairPlaces(proxy, m_places);
    std::vector<int>& places = m_places;
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    while (!places.empty()) {
        const int place = places.front();
        const int last = pairs.size() - 1;
        const bool lastIsTheProxys = places.size() > 1 && places.back() == last;
        const btBroadphasePair pair = pairs[place];
        removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
        places.erase(places.begin());
        if (lastIsTheProxys) {
            places.pop_back();
            places.insert(places.begin(), place);
        }
    }
}

}  // namespace engine
