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
#include "engine/scene/event.h"

namespace Vosk::Tools::Pool {

// One authored entry: a template (a Poolable on a registered template tree), how many copies to make
// when the pool is created and, with m_reuseOldest, a fixed size: once every copy is in use the oldest
// one in use is taken back and handed out again (for short effects and decals, where cutting the oldest
// short is better than growing). Without it the pool grows on demand during a round.
struct PoolItem {
    Poolable* m_template = nullptr;
    int m_amount = 0;
    bool m_reuseOldest = false;
};

class Pool : public engine::ComponentOf<Pool, Core::SingletonMB<Pool>> {
public:
    // Authored before the pool's object becomes active: registered, in order, when it is created.
    std::vector<PoolItem> m_pooledItems;

    // Entering one of these states ends a round: ReturnAll runs (authored, e.g. the menu and the garage).
    std::vector<std::string> m_returnAllOnStates;

    // Adds `objectTemplate` under its pool id (as entry 0 when the id is new) and parks `amount` copies
    // named "<template name> <i>". The authored amounts of one id add up; reuseOldest makes its size fixed
    // (see PoolItem).
    void RegisterObject(Poolable* objectTemplate, int amount, bool reuseOldest = false);
    bool IsRegistered(const std::string& poolId) const;
    // Entry 0 of the id; logs "<id> type is not registered in pool" and returns null when unknown.
    Poolable* GetTemplate(const std::string& id) const;
    // The oldest idle copy, or (unless onlyPooled) for a fixed-size id the oldest copy in use, taken back
    // first, or else a new copy named "<name> <running clone number>". The result is active, a root
    // object, and has had PoolInit. Null for an unknown id (logged) or an empty pool with onlyPooled.
    Poolable* GetObject(const std::string& id, bool onlyPooled = false);
    // Takes a copy back: PoolRelease, deactivated, parked under the pool. Returning twice is harmless; an
    // object of an unregistered id is destroyed at once.
    void PoolObject(Poolable* obj);
    // Destroys the idle copies of an id at once and forgets the id; the template and copies in use stay.
    void DestroyPool(const std::string& poolId);
    // The end of a round: every copy still in use comes back (wherever it is parked, even under an object
    // about to be destroyed), the idle copies of each id line up again in the order they were made (so the
    // next round hands them out as a fresh game would, whatever order this one gave them back in), then
    // each id that grew beyond its authored amount destroys its newest copies down to that amount.
    void ReturnAll();

    // Number of copies of an id handed out and not back yet (0 when unknown).
    int CountInUse(const std::string& poolId) const;
    // Copies of an id made when the pool was created (0 when unknown).
    int AuthoredAmount(const std::string& poolId) const;
    // Number of idle copies of an id (0 when unknown).
    int CountPooled(const std::string& poolId) const;
    const std::optional<Core::IdList>& Ids() const { return m_ids; }

protected:
    void Awake() override;
    void Start() override;

private:
    // Entry 0 is the template, entries 1.. the idle copies. Refs: a copy destroyed behind the pool's back
    // reads as null and is skipped.
    using Entries = std::vector<engine::Ref<Poolable>>;
    // What the pool knows of an id besides its entries.
    struct Usage {
        int Authored = 0;
        bool ReuseOldest = false;
        Entries InUse;  // copies handed out, oldest first; destroyed ones read as null
    };

    Poolable* CreateCopy(Poolable* objectTemplate, const std::string& name);
    // The oldest live copy in use of a fixed-size id, taken back; null when none.
    Poolable* TakeBackOldest(const std::string& id);

    std::optional<Core::IdList> m_ids;
    std::map<std::string, Entries> m_pooledObjects;
    std::map<std::string, Usage> m_usage;
    engine::EventSubscription<const std::string&> m_stateSubscription;
    int m_indexClones = 0;
    int m_copiesMade = 0;
};

}  // namespace Vosk::Tools::Pool
