/*
 * Hands out copies of registered templates and takes them back, making new ones when no idle copy
 * is left. Two maps keyed by pool id carry the state: m_pooledObjects holds the template followed
 * by the idle copies, m_usage the copies in use and the authored size. GetObject moves a copy from
 * the first to the second, and PoolObject moves it back. Awake registers the authored items; Start
 * ties ReturnAll to state changes, so that ids which grew during a round shrink again.
 */
#include "core/pool/pool.h"

#include <algorithm>

#include "core/state_manager.h"
#include "engine/base/log.h"
#include "engine/storage/resources.h"

namespace Vosk::Tools::Pool {

namespace {
void LogNotRegistered(const std::string& id) {
    engine::Log::Info(id + " type is not registered in pool");
}
}  // namespace

void Pool::Awake() {
    SingletonMB::Awake();
    m_ids = Core::IdList::Load("PoolIds");
    if (!m_ids) {
        engine::Log::Error("PoolIds file not found in Resources");
        // The authored items stay unregistered in this case, so GetObject logs their ids as
        // unknown and returns null.
        return;
    }
    m_indexClones = 0;
    m_pooledObjects.clear();
    m_usage.clear();
    for (const PoolItem& item : m_pooledItems)
        RegisterObject(item.m_template, item.m_amount, item.m_reuseOldest);
}

void Pool::Start() {
    // With no such states authored there is no subscription, and ReturnAll runs only when called
    // directly.
    if (m_returnAllOnStates.empty()) return;
    auto* states = Core::StateManager::Instance();
    if (!states) {
        engine::Log::Warning(
            "[Pool] No StateManager in the scene; copies in use come back only when returned");
        return;
    }
    m_stateSubscription = {states->OnStateChanged, [this](const std::string& state) {
                               if (std::find(m_returnAllOnStates.begin(), m_returnAllOnStates.end(), state) !=
                                   m_returnAllOnStates.end())
                                   ReturnAll();
                           }};
}

void Pool::RegisterObject(Poolable* objectTemplate, int amount, bool reuseOldest) {
    if (!objectTemplate) {
        engine::Log::Error("[Pool] Cannot register a missing template");
        return;
    }
    Entries& list = m_pooledObjects[objectTemplate->GetPoolId()];
    list.emplace_back(objectTemplate);
    Usage& usage = m_usage[objectTemplate->GetPoolId()];
    // A negative amount counts as 0 and cannot lower the total: 5 followed by -2 stays 5.
    usage.Authored += std::max(0, amount);
    usage.ReuseOldest = usage.ReuseOldest || reuseOldest;
    const std::string& baseName = objectTemplate->GetGameObject()->GetName();
    for (int i = 0; i < amount; ++i) {
        // A new copy is parked by the same path as a returned one, so its PoolRelease runs once
        // before its first PoolInit.
        if (Poolable* copy = CreateCopy(objectTemplate, baseName + " " + std::to_string(i))) PoolObject(copy);
    }
}

bool Pool::IsRegistered(const std::string& poolId) const {
    return m_pooledObjects.count(poolId) != 0;
}

Poolable* Pool::GetTemplate(const std::string& id) const {
    auto it = m_pooledObjects.find(id);
    if (it == m_pooledObjects.end() || it->second.empty()) {
        LogNotRegistered(id);
        return nullptr;
    }
    return it->second.front().Get();
}

Poolable* Pool::GetObject(const std::string& id, bool onlyPooled) {
    auto it = m_pooledObjects.find(id);
    if (it == m_pooledObjects.end() || it->second.empty()) {
        LogNotRegistered(id);
        return nullptr;
    }
    Entries& list = it->second;
    Poolable* result = nullptr;
    // Oldest idle copy first; copies destroyed elsewhere are dropped on the way.
    while (!result && list.size() >= 2) {
        result = list[1].Get();
        // Live or destroyed, the entry leaves the idle list, so index 1 is the next oldest copy on
        // the following pass.
        list.erase(list.begin() + 1);
    }
    // This reference and `list` stay valid while TakeBackOldest edits the maps, because std::map
    // does not move its elements.
    Usage& usage = m_usage[id];
    if (!result && !onlyPooled && usage.ReuseOldest) {
        if (TakeBackOldest(id)) {
            // TakeBackOldest has just parked the copy at the back of the list through PoolObject,
            // so it is taken from there. The copy gets PoolRelease before the PoolInit below, as
            // if its user had returned it.
            result = list.back().Get();
            list.pop_back();
        }
    }
    if (!result && !onlyPooled) {
        Poolable* objectTemplate = list.front().Get();
        if (!objectTemplate) {
            engine::Log::Error("[Pool] The template of " + id + " no longer exists");
            return nullptr;
        }
        result = CreateCopy(objectTemplate,
                            objectTemplate->GetGameObject()->GetName() + " " + std::to_string(m_indexClones));
        // One counter serves all ids: two clones of one id and then one of another are numbered 0,
        // 1 and 2.
        ++m_indexClones;
    }
    if (!result) return nullptr;
    // Appending keeps InUse in the order of handing out, which TakeBackOldest relies on.
    usage.InUse.emplace_back(result);
    result->GetTransform()->SetParent(nullptr, true);
    result->GetGameObject()->SetActive(true);
    result->PoolInit();
    return result;
}

void Pool::PoolObject(Poolable* obj) {
    if (!obj || !obj->IsAlive()) return;
    auto it = m_pooledObjects.find(obj->GetPoolId());
    if (it == m_pooledObjects.end()) {
        // Nothing can ever hand it out again: free it rather than leak it.
        if (obj->GetGameObject()->IsInScene()) engine::DestroyImmediate(obj->GetGameObject());
        return;
    }
    Entries& list = it->second;
    // A second entry for the same copy would let GetObject give it to two users at once.
    if (std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.Get() == obj; })) return;
    list.emplace_back(obj);
    Entries& inUse = m_usage[obj->GetPoolId()].InUse;
    // Also sweeps out copies destroyed elsewhere. Both lists are up to date before PoolRelease
    // runs, so a nested return of the same object from there stops at the duplicate check above.
    std::erase_if(inUse, [obj](const auto& entry) { return !entry || entry.Get() == obj; });
    obj->PoolRelease();
    obj->GetGameObject()->SetActive(false);
    obj->GetTransform()->SetParent(GetTransform(), false);
    // Parked as a fresh copy is: at the template's pose, so that where a copy is handed out from (and the
    // path it takes to where its user puts it) never depends on where it was used last.
    if (const Poolable* objectTemplate = list.front().Get(); objectTemplate && objectTemplate != obj) {
        const engine::Transform* pose = objectTemplate->GetTransform();
        engine::Transform* parked = obj->GetTransform();
        parked->SetLocalPosition(pose->GetLocalPosition());
        parked->SetLocalRotation(pose->GetLocalRotation());
        parked->SetLocalScale(pose->GetLocalScale());
    }
}

void Pool::DestroyPool(const std::string& poolId) {
    auto it = m_pooledObjects.find(poolId);
    if (it == m_pooledObjects.end()) return;
    Entries& list = it->second;
    // Stops before entry 0, the template: a list of 3 visits indices 2 and 1.
    for (size_t i = list.size(); i-- > 1;) {
        if (Poolable* idle = list[i].Get()) engine::DestroyImmediate(idle->GetGameObject());
    }
    m_pooledObjects.erase(it);
    // Copies still in use are no longer counted or reached by ReturnAll; when returned later they
    // take PoolObject's path for unregistered ids.
    m_usage.erase(poolId);
}

Poolable* Pool::TakeBackOldest(const std::string& id) {
    Entries& inUse = m_usage[id].InUse;
    while (!inUse.empty()) {
        Poolable* oldest = inUse.front().Get();
        // Each pass drops the front entry, destroyed or not, so the loop ends.
        inUse.erase(inUse.begin());
        if (!oldest) continue;
        PoolObject(oldest);
        return oldest;
    }
    return nullptr;
}

void Pool::ReturnAll() {
    for (auto& [id, usage] : m_usage) {
        // A copy of the list: PoolObject edits it.
        const Entries inUse = usage.InUse;
        for (const auto& entry : inUse) {
            if (Poolable* copy = entry.Get()) PoolObject(copy);
        }
        // Matters when all entries were destroyed copies: then no PoolObject call has swept the
        // list.
        usage.InUse.clear();
        auto it = m_pooledObjects.find(id);
        if (it == m_pooledObjects.end()) continue;
        Entries& list = it->second;
        if (list.empty()) continue;
        // Entry 0 is the template; copies destroyed elsewhere leave, the newest idle copies are at the back.
        list.erase(std::remove_if(list.begin() + 1, list.end(), [](const auto& entry) { return !entry; }),
                   list.end());
        // Needs the removal above, since the comparison dereferences both entries. Copies returned
        // as 3, 0, 2 line up as 0, 2, 3.
        std::stable_sort(list.begin() + 1, list.end(), [](const auto& a, const auto& b) {
            return a.Get()->m_copyNumber < b.Get()->m_copyNumber;
        });
        // Destroyed at the end of the frame: the state change that ends a round may come in mid-frame.
        while (static_cast<int>(list.size()) - 1 > usage.Authored) {
            // The template is left out of the count: with an authored amount of 2 and idle copies
            // 0, 2, 3, 5, copies 5 and 3 go.
            if (Poolable* extra = list.back().Get()) engine::Destroy(extra->GetGameObject());
            // The entry goes at once although its object lives until the end of the frame, so
            // GetObject cannot hand out a doomed copy.
            list.pop_back();
        }
    }
}

int Pool::CountInUse(const std::string& poolId) const {
    auto it = m_usage.find(poolId);
    if (it == m_usage.end()) return 0;
    // Destroyed copies may linger in the list as null refs, so its size would overstate the
    // number.
    return static_cast<int>(std::count_if(it->second.InUse.begin(), it->second.InUse.end(),
                                          [](const auto& entry) { return entry.Get() != nullptr; }));
}

int Pool::AuthoredAmount(const std::string& poolId) const {
    auto it = m_usage.find(poolId);
    return it == m_usage.end() ? 0 : it->second.Authored;
}

int Pool::CountPooled(const std::string& poolId) const {
    auto it = m_pooledObjects.find(poolId);
    if (it == m_pooledObjects.end()) return 0;
    // Skips the template; the check for an empty list keeps the start from passing the end.
    return static_cast<int>(std::count_if(it->second.begin() + (it->second.empty() ? 0 : 1), it->second.end(),
                                          [](const auto& entry) { return entry.Get() != nullptr; }));
}

Poolable* Pool::CreateCopy(Poolable* objectTemplate, const std::string& name) {
    engine::World* world = GetWorld();
    if (!world) return nullptr;
    // Made straight under the pool so a fresh copy never shows up as a root object.
    engine::GameObject* copy = world->Instantiate(*objectTemplate->GetGameObject(), GetTransform(), false);
    copy->SetName(name);
    Poolable* poolable = copy->GetComponent<Poolable>();
    if (!poolable) {
        engine::Log::Error("[Pool] Template '" + name + "' lost its Poolable");
        engine::DestroyImmediate(copy);
        return nullptr;
    }
    // The counter spans all ids, so the numbers of one id may have gaps, but they still rise in
    // the order of creation, which is what ReturnAll sorts by.
    poolable->m_copyNumber = m_copiesMade++;
    return poolable;
}

}  // namespace Vosk::Tools::Pool
