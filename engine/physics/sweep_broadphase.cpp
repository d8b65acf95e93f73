#include "engine/physics/sweep_broadphase.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <algorithm>

namespace engine {
namespace {

bool SameCorner(const btVector3& a, const btVector3& b) {
    return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
}

}  // namespace

SweepBroadphase::SweepBroadphase(const btVector3& worldMin, const btVector3& worldMax, unsigned maxHandles,
                                 btOverlappingPairCache* pairCache)
    : bt32BitAxisSweep3(worldMin, worldMax, maxHandles, pairCache, /*disableRaycastAccelerator=*/true),
      m_boundsSet(maxHandles, 0) {}

void SweepBroadphase::HoldNextRemoval() {
    CompleteHeldRemoval();
    m_holdNext = true;
}

void SweepBroadphase::EndHold() {
    m_holdNext = false;
    CompleteHeldRemoval();
}

void SweepBroadphase::CompleteHeldRemoval() {
    if (!m_held) return;
    const unsigned held = m_held;
    m_held = 0;
    // The pairs are gone already (so its walk over them finds none); what is left is sorting the edges
    // out and freeing the handle.
    removeHandle(held, m_heldDispatcher);
}

btBroadphaseProxy* SweepBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                int shapeType, void* userPtr, int collisionFilterGroup,
                                                int collisionFilterMask, btDispatcher* dispatcher) {
    if (m_held) {
        Handle* held = getHandle(m_held);
        if (held->m_clientObject == userPtr) {
            // Bullet would give the object the handle it just freed (the free list's head) again.
            m_held = 0;
            Return(held, aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher);
            m_boundsSet[static_cast<unsigned>(held->m_uniqueId)] = 0;
            return held;
        }
        CompleteHeldRemoval();
    }
    btBroadphaseProxy* proxy = bt32BitAxisSweep3::createProxy(
        aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher);
    m_highestUsed = std::max(m_highestUsed, static_cast<unsigned>(proxy->m_uniqueId));
    m_boundsSet[static_cast<unsigned>(proxy->m_uniqueId)] = 0;
    return proxy;
}

void SweepBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    CompleteHeldRemoval();
    if (!m_holdNext) {
        bt32BitAxisSweep3::destroyProxy(proxy, dispatcher);
        return;
    }
    m_holdNext = false;
    // What Bullet's removal does before it sorts the edges out (there is no ray tree to leave).
    Handle* handle = static_cast<Handle*>(proxy);
    if (!m_pairCache->hasDeferredRemoval())
        m_pairCache->removeOverlappingPairsContainingProxy(handle, dispatcher);
    m_held = static_cast<unsigned>(handle->m_uniqueId);
    m_heldDispatcher = dispatcher;
}

void SweepBroadphase::Return(Handle* handle, const btVector3& aabbMin, const btVector3& aabbMax, void* owner,
                             int group, int mask, btDispatcher* dispatcher) {
    unsigned min[3], max[3];
    quantize(min, aabbMin, 0);
    quantize(max, aabbMax, 1);
    handle->m_clientObject = owner;
    handle->m_collisionFilterGroup = group;
    handle->m_collisionFilterMask = mask;
    // Bullet sorts the new edges in axis by axis, finding pairs on the last axis only, where its min edge
    // walks down from the end past every edge above its place (a pair with each overlapping max edge) and
    // then its max edge does (a pair lost with each overlapping min edge). Those walks, read in place.
    Place(0, handle, min[0], max[0], dispatcher);
    Place(1, handle, min[1], max[1], dispatcher);
    const unsigned self = static_cast<unsigned>(handle->m_uniqueId);
    const Edge* edges = m_pEdges[2];
    const unsigned top = m_pHandles[0].m_maxEdges[2] - 1u;  // the edge below the end sentinel
    // Both walks end at the start sentinel at the latest (position 0, below every bound).
    // The handle's own edges still stand where they were, and are stepped over.
    for (unsigned i = top;; --i) {
        if (edges[i].m_handle == self) continue;
        if (!(min[2] < edges[i].m_pos)) break;
        if (!edges[i].IsMax()) continue;
        Handle* other = getHandle(edges[i].m_handle);
        if (!testOverlap2D(handle, other, 0, 1)) continue;
        m_pairCache->addOverlappingPair(handle, other);
        if (m_userPairCallback) m_userPairCallback->addOverlappingPair(handle, other);
    }
    for (unsigned i = top;; --i) {
        if (edges[i].m_handle == self) continue;
        if (!(max[2] < edges[i].m_pos)) break;
        if (edges[i].IsMax()) continue;
        Handle* other = getHandle(edges[i].m_handle);
        if (!testOverlap2D(handle, other, 0, 1)) continue;
        m_pairCache->removeOverlappingPair(handle, other, dispatcher);
        if (m_userPairCallback) m_userPairCallback->removeOverlappingPair(handle, other, dispatcher);
    }
    Place(2, handle, min[2], max[2], dispatcher);
}

// Sorting in from the end puts an edge after every other edge at or below its position; moving it from
// where it is by the same rules (down past greater ones, up past those at or below) ends at the same
// place, with the other edges in their order. The min edge goes first, so that the max edge, which lies
// above it, finishes above it.
void SweepBroadphase::Place(int axis, Handle* handle, unsigned min, unsigned max, btDispatcher* dispatcher) {
    m_pEdges[axis][handle->m_minEdges[axis]].m_pos = min;
    sortMinDown(axis, handle->m_minEdges[axis], dispatcher, false);
    sortMinUp(axis, handle->m_minEdges[axis], dispatcher, false);
    m_pEdges[axis][handle->m_maxEdges[axis]].m_pos = max;
    sortMaxDown(axis, handle->m_maxEdges[axis], dispatcher, false);
    sortMaxUp(axis, handle->m_maxEdges[axis], dispatcher, false);
}

void SweepBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
    CompleteHeldRemoval();
    // Bounds the edges already stand at would move nothing. Only this call writes a proxy's float bounds
    // (a new proxy holds those of the handle's last owner), hence the mark.
    const unsigned id = static_cast<unsigned>(proxy->m_uniqueId);
    if (m_boundsSet[id] && SameCorner(aabbMin, proxy->m_aabbMin) && SameCorner(aabbMax, proxy->m_aabbMax))
        return;
    bt32BitAxisSweep3::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    m_boundsSet[id] = 1;
}

void SweepBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                              btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                              const btVector3& aabbMax) {
    CompleteHeldRemoval();
    bt32BitAxisSweep3::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
}

void SweepBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                               btBroadphaseAabbCallback& callback) {
    CompleteHeldRemoval();
    bt32BitAxisSweep3::aabbTest(aabbMin, aabbMax, callback);
}

void SweepBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    CompleteHeldRemoval();
    bt32BitAxisSweep3::calculateOverlappingPairs(dispatcher);
}

void SweepBroadphase::resetPool(btDispatcher* /*dispatcher*/) {
    CompleteHeldRemoval();
    if (m_numHandles != 0) return;
    // Handles above the highest one given out still link as the constructor (or the last reset) left
    // them; below it, the free list is rebuilt as Bullet's reset builds it.
    m_firstFreeHandle = 1;
    const unsigned last = std::min(m_highestUsed, m_maxHandles - 1);
    for (unsigned i = 1; i <= last; ++i)
        m_pHandles[i].SetNextFree(i + 1 < m_maxHandles ? i + 1 : 0);
    m_highestUsed = 0;
}

std::vector<unsigned> SweepBroadphase::Layout() const {
    std::vector<unsigned> layout{m_numHandles, m_firstFreeHandle};
    for (int axis = 0; axis < 3; ++axis) {
        const unsigned end = m_pHandles[0].m_maxEdges[axis];
        for (unsigned i = 0; i <= end; ++i) {
            const Edge& edge = m_pEdges[axis][i];
            const Handle* handle = getHandle(edge.m_handle);
            layout.insert(layout.end(),
                          {edge.m_pos, edge.m_handle, handle->m_minEdges[axis], handle->m_maxEdges[axis],
                           static_cast<unsigned>(handle->m_collisionFilterGroup)});
        }
    }
    for (unsigned free = m_firstFreeHandle, n = 0; free && n < m_maxHandles;
         free = getHandle(free)->GetNextFree(), ++n)
        layout.push_back(free);
    return layout;
}

}  // namespace engine
