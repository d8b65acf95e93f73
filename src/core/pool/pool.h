#pragma once
// Keeps inactive copies of frequently spawned objects (pick-ups, bullets, thrown wheels, contact
// particles, decals) so that a match reuses them instead of creating and destroying objects. Idle copies
// are inactive children of the pool's object; copies in use are active and belong to whoever took them.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/id_list.h"
#include "core/pool/poolable.h"
#include "core/singleton_mb.h"

namespace Vosk::Tools::Pool {

// One authored entry: a template (a Poolable on a registered template tree) and how many copies to
// make when the pool is created.
struct PoolItem {
    Poolable* m_template = nullptr;
    int m_amount = 0;
};

class Pool : public engine::ComponentOf<Pool, Core::SingletonMB<Pool>> {
public:
    // Authored before the pool's object becomes active: registered, in order, when it is created.
    std::vector<PoolItem> m_pooledItems;

    // Adds `objectTemplate` under its pool id (as entry 0 when the id is new) and parks `amount` copies
    // named "<template name> <i>".
    void RegisterObject(Poolable* objectTemplate, int amount);
    bool IsRegistered(const std::string& poolId) const;
    // Entry 0 of the id; logs "<id> type is not registered in pool" and returns null when unknown.
    Poolable* GetTemplate(const std::string& id) const;
    // The oldest idle copy, or (unless onlyPooled) a new copy named "<name> <running clone number>".
    // The result is active, a root object, and has had PoolInit. Null for an unknown id (logged) or an
    // empty pool with onlyPooled.
    Poolable* GetObject(const std::string& id, bool onlyPooled = false);
    // Takes a copy back: PoolRelease, deactivated, parked under the pool. Returning twice is harmless; an
    // object of an unregistered id is destroyed at once.
    void PoolObject(Poolable* obj);
    // Destroys the idle copies of an id at once and forgets the id; the template and copies in use stay.
    void DestroyPool(const std::string& poolId);

    // Number of idle copies of an id (0 when unknown).
    int CountPooled(const std::string& poolId) const;
    const std::optional<Core::IdList>& Ids() const { return m_ids; }

protected:
    void Awake() override;

private:
    // Entry 0 is the template, entries 1.. the idle copies. Refs: a copy destroyed behind the pool's back
    // reads as null and is skipped.
    using Entries = std::vector<engine::Ref<Poolable>>;

    Poolable* CreateCopy(Poolable* objectTemplate, const std::string& name);

    std::optional<Core::IdList> m_ids;
    std::map<std::string, Entries> m_pooledObjects;
    int m_indexClones = 0;
};

}  // namespace Vosk::Tools::Pool
