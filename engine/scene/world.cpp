#include "engine/scene/world.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <mutex>
#include <thread>

#include "engine/base/log.h"
#include "engine/input/input_state.h"
#include "engine/scene/routine_state.h"
#include "engine/storage/prefs.h"
#include "engine/storage/resources.h"

namespace engine {
namespace {
// Each thread steps its own world, so the ambient world is per thread.
thread_local World* g_current = nullptr;

// The input facade sits below the World: it learns the current world's input state from here.
void SetCurrent(World* world) {
    g_current = world;
    Input::SetCurrentState(world ? &world->GetInput() : nullptr);
}

// Live worlds in construction order with the thread that made each: when the current world of a thread
// goes, the newest survivor made on that thread becomes current. Only this bookkeeping is shared
// between threads, under its mutex; no world's state is.
struct LiveWorld {
    World* Live;
    std::thread::id Maker;
};
std::mutex& LiveWorldsMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<LiveWorld>& LiveWorlds() {
    static std::vector<LiveWorld> worlds;
    return worlds;
}
}  // namespace

size_t World::NextLocalIndex() {
    static std::atomic<size_t> next{0};
    return next++;
}

struct World::InvokeEntry {
    Component* Owner;
    std::shared_ptr<LifeToken> OwnerLife;
    std::string Name;
    double Due;
    float Period;  // < 0: once
    std::function<void()> Fn;
    uint64_t Seq;
    bool Cancelled = false;
};

struct World::PendingDestroy {
    Ref<GameObject> Object;
    Ref<Component> Single;
    double Due;
};

World::World(WorldOptions options)
    : m_random(options.Seed),
      m_input(std::make_unique<InputState>()),
      m_prefs(options.Preferences.release()),
      m_resources(std::make_unique<Resources>(options.ContentDir)) {
    if (!m_prefs) m_prefs = std::make_unique<Prefs>();
    {
        std::lock_guard lock(LiveWorldsMutex());
        LiveWorlds().push_back({this, std::this_thread::get_id()});
    }
    SetCurrent(this);
}

World::~World() {
    World* const previous = g_current;
    MakeCurrent();
    // Scene objects first (their OnDestroy may still use systems), then templates, then systems.
    while (!m_roots.empty())
        DestroyObjectNow(m_roots.back().get());
    m_templates.clear();
    for (auto& routine : m_routines)
        routine->Root.destroy();
    m_routines.clear();
    m_invokes.clear();
    m_systems.clear();
    // Newest first: a later slot may refer to an earlier one while it goes.
    while (!m_locals.empty()) {
        std::unique_ptr<WorldLocalBase> last = std::move(m_locals.back());
        m_locals.pop_back();
    }
    std::lock_guard lock(LiveWorldsMutex());
    auto& live = LiveWorlds();
    std::erase_if(live, [this](const LiveWorld& w) { return w.Live == this; });
    // Another world that was current stays current.
    const auto alive = [&live](World* w) {
        return std::any_of(live.begin(), live.end(), [w](const LiveWorld& l) { return l.Live == w; });
    };
    if (previous != this && alive(previous)) {
        SetCurrent(previous);
        return;
    }
    SetCurrent(nullptr);
    const std::thread::id self = std::this_thread::get_id();
    for (auto it = live.rbegin(); it != live.rend(); ++it) {
        if (it->Maker == self) {
            SetCurrent(it->Live);
            break;
        }
    }
}

void PrefsDeleter::operator()(Prefs* prefs) const {
    delete prefs;
}

void World::SetInputSource(std::unique_ptr<InputSource> source) {
    m_inputSource = std::move(source);
}

std::unique_ptr<InputSource> World::TakeInputSource() {
    return std::move(m_inputSource);
}

void World::SetPrefs(std::unique_ptr<Prefs> prefs) {
    m_prefs = std::move(prefs);
}

World* World::Current() {
    return g_current;
}
void World::MakeCurrent() {
    SetCurrent(this);
}

// ---------------------------------------------------------------- frame

void World::Step(float frameTime) {
    // Systems are stepped by index: a hook may create a system (GetSystem) while they are being stepped.
    MakeCurrent();
    // A negative or non-finite frame time (a clock glitch) would poison every clock: count it as 0.
    if (!std::isfinite(frameTime) || frameTime < 0.0f) frameTime = 0.0f;
    if (!std::isfinite(m_time.TimeScale) || m_time.TimeScale < 0.0f) m_time.TimeScale = 0.0f;
    m_time.FrameCount += 1;
    m_time.UnscaledDeltaTime = frameTime;
    m_time.UnscaledTime += frameTime;
    m_time.DeltaTime = std::min(frameTime * m_time.TimeScale, m_time.MaximumDeltaTime);
    m_time.GameTime += m_time.DeltaTime;

    m_input->BeginFrame();
    if (m_inputSource) m_inputSource->Poll(*m_input, frameTime);
    if (m_inputHook) m_inputHook(*m_input);
    for (size_t i = 0; i < m_systems.size(); ++i)
        m_systems[i].second->OnPointerStage();

    RunStarts();
    m_fixedAccumulator += m_time.DeltaTime;
    RunFixedSteps();

    ForEachRunning(Component::c_defaultUpdate, [](Component* c) { c->Update(); });
    RunInvokes();
    RunRoutines(false);
    for (size_t i = 0; i < m_systems.size(); ++i)
        m_systems[i].second->OnTweenStage();
    ForEachRunning(Component::c_defaultLateUpdate, [](Component* c) { c->LateUpdate(); });
    for (size_t i = 0; i < m_systems.size(); ++i)
        m_systems[i].second->OnCameraStage();

    m_application.Overlay.clear();
    ForEachRunning(Component::c_defaultOnGUI, [](Component* c) { c->OnGUI(); });
    for (size_t i = 0; i < m_systems.size(); ++i)
        m_systems[i].second->OnRenderStage();

    RunRoutines(true);
    for (size_t i = 0; i < m_systems.size(); ++i)
        m_systems[i].second->OnEndOfFrame();
    ProcessDestroyQueue();
    CompactRegistry();
}

void World::StepSeconds(float seconds, float frameTime) {
    if (frameTime <= 0.0f) {
        Log::Error("[World] StepSeconds needs a positive frame time");
        return;
    }
    const double gameEnd = m_time.GameTime + seconds - 1e-6;
    const double realEnd = m_time.UnscaledTime + seconds - 1e-6;
    while (m_time.GameTime < gameEnd) {
        Step(frameTime);
        // Game time stands still at a time scale of 0: count real time instead of looping forever.
        if (m_time.DeltaTime <= 0.0f && m_time.UnscaledTime >= realEnd) break;
    }
}

namespace {
// How many components ahead a hook pass asks for (see ForEachRunning).
constexpr size_t c_passPrefetchDistance = 4;
// Registry holes tolerated before compacting however large the registry (see CompactRegistry).
constexpr size_t c_minHolesToCompact = 256;
}  // namespace

template <typename Fn>
void World::ForEachRunning(uint8_t hook, Fn&& fn) {
    // Each hook keeps the registry slots of the enabled components that may have it, in registry order,
    // so a pass costs the components with real work, not the thousands without. The list may grow while
    // it runs: newcomers have not started and are skipped; a component enabled during the pass is put in
    // its place, and is called in this pass if its slot is still ahead (as when it had stayed listed).
    const int h = HookIndex(hook);
    std::vector<int>& slots = m_hookSlots[h];
    const auto gone = [&](int slot) {
        const Component* c = m_components[slot];
        return !c || (c->m_defaultHooks & hook) || !c->m_enabledCalled;
    };
    bool stale = false;
    size_t& i = m_hookPass[h];
    m_hookPassRunning[h] = true;
    for (i = 0; i < slots.size(); ++i) {
        // A full field lists thousands of components scattered over the heap; the pass is bound by
        // fetching each one. Ask for the one a few places ahead now, so it arrives while this one runs.
        if (i + c_passPrefetchDistance < slots.size()) {
            if (const Component* ahead = m_components[slots[i + c_passPrefetchDistance]])
                __builtin_prefetch(&ahead->m_defaultHooks);  // with the flags the pass tests
        }
        // Most hooks first ask their object (its world, whether it is active): for the one two places
        // ahead, whose component has arrived by now, ask for that too.
        if (i + c_passPrefetchDistance / 2 < slots.size()) {
            const Component* near = m_components[slots[i + c_passPrefetchDistance / 2]];
            if (near && near->m_gameObject) __builtin_prefetch(&near->m_gameObject->m_world);
        }
        Component* c = m_components[slots[i]];
        if (gone(slots[i])) {
            stale = true;
            continue;
        }
        if (!c->m_started || c->m_destroyRequested) continue;
        fn(c);
        // The hook may have destroyed or disabled this component (its slot emptied) or found itself empty.
        stale = stale || gone(slots[i]);
    }
    m_hookPassRunning[h] = false;
    if (stale) {
        const uint8_t bit = static_cast<uint8_t>(1u << h);
        std::erase_if(slots, [&](int slot) {
            if (!gone(slot)) return false;
            m_hookListed[slot] &= static_cast<uint8_t>(~bit);
            return true;
        });
    }
}

int World::HookIndex(uint8_t hook) {
    return std::countr_zero(hook);  // the hook bits are 1, 2, 4, 8
}

void World::AddHookSlots(int slot) {
    if (m_hookListed.size() <= static_cast<size_t>(slot)) m_hookListed.resize(slot + 1, 0);
    for (const uint8_t hook : {Component::c_defaultFixedUpdate, Component::c_defaultUpdate,
                               Component::c_defaultLateUpdate, Component::c_defaultOnGUI}) {
        if (!(m_components[slot]->m_defaultHooks & hook)) {
            m_hookSlots[HookIndex(hook)].push_back(slot);
            m_hookListed[slot] |= hook;  // the hook bits are 1 << HookIndex(hook)
        }
    }
}

void World::RelistHooks(Component* component) {
    const int slot = component->m_registryIndex;
    if (slot < 0 || static_cast<size_t>(slot) >= m_components.size() || m_components[slot] != component)
        return;
    for (const uint8_t hook : {Component::c_defaultFixedUpdate, Component::c_defaultUpdate,
                               Component::c_defaultLateUpdate, Component::c_defaultOnGUI}) {
        if ((component->m_defaultHooks & hook) || (m_hookListed[slot] & hook)) continue;
        const int h = HookIndex(hook);
        std::vector<int>& slots = m_hookSlots[h];
        const auto at = std::lower_bound(slots.begin(), slots.end(), slot);
        const size_t index = static_cast<size_t>(at - slots.begin());
        slots.insert(at, slot);
        // A running pass keeps its place: the entry it is at moved one on.
        if (m_hookPassRunning[h] && index <= m_hookPass[h]) ++m_hookPass[h];
        m_hookListed[slot] |= hook;
    }
}

void World::RunStarts() {
    for (size_t i = 0; i < m_startQueue.size(); ++i) {
        Component* c = m_startQueue[i].Get();
        if (!c || c->m_started || !c->IsActiveAndEnabled() || !c->m_enabledCalled) continue;
        c->m_started = true;
        c->Start();
    }
    m_startQueue.clear();
}

void World::RunFixedSteps() {
    const double step = m_time.FixedDeltaTime;
    while (m_fixedAccumulator >= step - 1e-9) {
        m_fixedAccumulator -= step;
        m_time.InFixedStep = true;
        m_time.FixedTime += step;
        ForEachRunning(Component::c_defaultFixedUpdate, [](Component* c) { c->FixedUpdate(); });
        for (size_t i = 0; i < m_systems.size(); ++i)
            m_systems[i].second->OnFixedStep(static_cast<float>(step));
        m_time.InFixedStep = false;
    }
}

// ---------------------------------------------------------------- registry

void World::RegisterComponent(Component* component) {
    if (component->m_registryIndex >= 0) return;
    component->m_registryIndex = static_cast<int>(m_components.size());
    m_components.push_back(component);
    AddHookSlots(component->m_registryIndex);
}

void World::UnregisterComponent(Component* component) {
    int index = component->m_registryIndex;
    if (index >= 0 && index < static_cast<int>(m_components.size()) && m_components[index] == component) {
        m_components[index] = nullptr;
        ++m_registryHoles;
    }
    component->m_registryIndex = -1;
}

void World::CompactRegistry() {
    if (m_registryHoles == 0) return;
    // A hole costs each pass one skipped entry, and closing the holes re-numbers every component behind
    // the first one (each a separate heap object): wait until they are a good part of the registry, so
    // a full field that loses a few components a frame does not walk all of them every frame.
    const size_t size = m_components.size();
    if (m_registryHoles < c_minHolesToCompact && m_registryHoles * 4 < size) return;
    std::vector<int> moved(size, -1);  // old slot -> new slot, -1 for a hole
    size_t out = 0;
    for (size_t i = 0; i < size; ++i) {
        if (!m_components[i]) continue;
        moved[i] = static_cast<int>(out);
        if (out != i) {
            m_components[out] = m_components[i];
            m_components[out]->m_registryIndex = static_cast<int>(out);
            m_hookListed[out] = m_hookListed[i];
        }
        ++out;
    }
    m_components.resize(out);
    m_hookListed.resize(out);
    m_registryHoles = 0;
    // The hook lists keep their order (ascending slots) under the re-numbering.
    for (std::vector<int>& slots : m_hookSlots) {
        std::erase_if(slots, [&](int slot) { return moved[slot] < 0; });
        for (int& slot : slots)
            slot = moved[slot];
    }
}

void World::QueueStart(Component* component) {
    // Called wherever a component has just been enabled.
    RelistHooks(component);
    if (!component->m_started) m_startQueue.emplace_back(component);
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(std::move(name));
    return AddToScene(std::move(object), parent);
}

GameObject* World::AddToScene(std::unique_ptr<GameObject> tree, Transform* parent) {
    if (!tree) return nullptr;
    if (parent && parent->GetGameObject()->GetWorld() != this) {
        Log::Error("[World] Cannot add '" + tree->GetName() + "' under an object outside the scene");
        parent = nullptr;
    }
    GameObject* raw = tree.get();
    raw->GetTransform()->m_parent = parent;
    raw->GetTransform()->MarkDirty(this);
    if (parent)
        parent->m_children.push_back(std::move(tree));
    else
        m_roots.push_back(std::move(tree));
    raw->SetWorldRecursive(this);
    raw->RefreshActivation(parent ? parent->GetGameObject()->ActiveInHierarchy() : true);
    return raw;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    std::unique_ptr<GameObject> copy = original.CloneTree();
    if (parent && worldPositionStays) {
        // Keep the original's world placement under the new parent.
        Transform* t = copy->GetTransform();
        const Transform* source = original.GetTransform();
        Vector3 position = source->GetPosition();
        Quaternion rotation = source->GetRotation();
        t->m_parent = parent;
        t->SetPosition(position);
        t->SetRotation(rotation);
        t->LeaveCleanList();  // it is not the parent's child yet
        t->m_parent = nullptr;
        t->MarkDirty();
    }
    return AddToScene(std::move(copy), parent);
}

GameObject* World::Instantiate(const GameObject& original, const Vector3& position,
                               const Quaternion& rotation, Transform* parent) {
    std::unique_ptr<GameObject> copy = original.CloneTree();
    Transform* t = copy->GetTransform();
    t->m_parent = parent;
    t->SetPosition(position);
    t->SetRotation(rotation);
    t->LeaveCleanList();  // it is not the parent's child yet
    t->m_parent = nullptr;
    t->MarkDirty();
    return AddToScene(std::move(copy), parent);
}

std::unique_ptr<GameObject> World::TakeOwnership(GameObject* object) {
    auto it = std::find_if(m_roots.begin(), m_roots.end(), [&](const auto& r) { return r.get() == object; });
    if (it == m_roots.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    m_roots.erase(it);
    return owned;
}

void World::Destroy(GameObject* object, float delay) {
    if (!object || !object->IsAlive()) return;
    if (!object->GetWorld()) {
        Log::Error("[World] Destroy of an object outside the scene: " + object->GetName());
        return;
    }
    m_destroyQueue.push_back(
        {Ref<GameObject>(object), Ref<Component>(), m_time.GameTime + std::max(0.0f, delay)});
}

void World::Destroy(Component* component) {
    if (!component || !component->IsAlive()) return;
    m_destroyQueue.push_back({Ref<GameObject>(), Ref<Component>(component), m_time.GameTime});
}

void World::DestroyImmediate(GameObject* object) {
    if (object && object->IsAlive() && object->GetWorld() == this) DestroyObjectNow(object);
}

void World::DestroyImmediate(Component* component) {
    if (component && component->IsAlive()) DestroyComponentNow(component);
}

void World::ProcessDestroyQueue() {
    // Destructions asked by OnDestroy hooks run in the same pass, in order.
    std::vector<PendingDestroy> later;
    for (size_t i = 0; i < m_destroyQueue.size(); ++i) {
        PendingDestroy pending = m_destroyQueue[i];
        if (pending.Due > m_time.GameTime + 1e-9) {
            later.push_back(pending);
            continue;
        }
        if (GameObject* object = pending.Object.Get())
            DestroyObjectNow(object);
        else if (Component* component = pending.Single.Get())
            DestroyComponentNow(component);
    }
    m_destroyQueue = std::move(later);
}

void World::RunDestroyHooks(GameObject* object) {
    object->m_destroyRequested = true;
    for (size_t i = 0; i < object->m_components.size(); ++i) {
        Component* c = object->m_components[i].get();
        if (c->m_destroyRequested) continue;
        c->m_destroyRequested = true;
        if (c->m_enabledCalled) {
            c->m_enabledCalled = false;
            c->OnDisable();
        }
        if (c->m_awoken) c->OnDestroy();
        CancelInvokes(c, nullptr);
        StopRoutines(c);
    }
    for (size_t i = 0; i < object->m_transform.m_children.size(); ++i) {
        GameObject* child = object->m_transform.m_children[i].get();
        if (!child->m_destroyRequested) RunDestroyHooks(child);
    }
}

void World::DestroyObjectNow(GameObject* object) {
    if (object->m_destroyRequested && !object->IsAlive()) return;
    Ref<GameObject> guard(object);
    if (!object->m_destroyRequested) RunDestroyHooks(object);
    if (!guard) return;  // a hook already freed it
    object->MarkDead();
    std::unique_ptr<GameObject> owned;
    if (Transform* parent = object->m_transform.m_parent) {
        object->m_transform.LeaveCleanList();
        auto& siblings = parent->m_children;
        auto it =
            std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == object; });
        if (it != siblings.end()) {
            owned = std::move(*it);
            siblings.erase(it);
        }
    } else {
        owned = TakeOwnership(object);
    }
    // `owned` frees the tree here; components unregister in their destructors.
}

void World::DestroyComponentNow(Component* component) {
    GameObject* owner = component->m_gameObject;
    if (!component->m_destroyRequested) {
        component->m_destroyRequested = true;
        if (component->m_enabledCalled) {
            component->m_enabledCalled = false;
            component->OnDisable();
        }
        if (component->m_awoken) component->OnDestroy();
    }
    if (!owner) return;
    auto& list = owner->m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == component; });
    if (it != list.end()) list.erase(it);
}

GameObject* World::Find(const std::string& path) const {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (const auto& root : m_roots) {
        if (root->m_destroyRequested || root->GetName() != head) continue;
        if (slash == std::string::npos) return root.get();
        if (Transform* t = root->GetTransform()->Find(path.substr(slash + 1))) return t->GetGameObject();
    }
    return nullptr;
}

size_t World::CountObjects() const {
    size_t count = 0;
    auto countTree = [&](auto&& self, const GameObject* go) -> void {
        ++count;
        for (const auto& child : go->m_transform.m_children)
            self(self, child.get());
    };
    for (const auto& root : m_roots)
        countTree(countTree, root.get());
    return count;
}

void World::RegisterTemplate(const std::string& name, std::unique_ptr<GameObject> root) {
    m_templates[name] = std::move(root);
}

GameObject* World::GetTemplate(const std::string& name) const {
    auto it = m_templates.find(name);
    return it == m_templates.end() ? nullptr : it->second.get();
}

void World::SetApplicationPaused(bool paused) {
    m_application.Paused = paused;
    for (size_t i = 0; i < m_components.size(); ++i) {
        Component* c = m_components[i];
        if (c && c->m_awoken && !c->m_destroyRequested) c->OnApplicationPause(paused);
    }
}

// ---------------------------------------------------------------- systems

WorldSystem* World::FindSystemByType(std::type_index type) const {
    for (const auto& [t, system] : m_systems) {
        if (t == type) return system.get();
    }
    return nullptr;
}

void World::AddSystem(std::type_index type, std::unique_ptr<WorldSystem> system) {
    m_systems.emplace_back(type, std::move(system));
}

// ---------------------------------------------------------------- delayed calls

void World::AddInvoke(Component* owner, const std::string& name, float delay, float period,
                      std::function<void()> fn) {
    auto entry = std::make_unique<InvokeEntry>();
    entry->Owner = owner;
    entry->OwnerLife = owner->Life();
    entry->Name = name;
    entry->Due = m_time.GameTime + std::max(0.0f, delay);
    entry->Period = period;
    entry->Fn = std::move(fn);
    entry->Seq = m_nextInvokeSeq++;
    m_invokes.push_back(std::move(entry));
}

void World::CancelInvokes(const Component* owner, const std::string* name) {
    for (auto& entry : m_invokes) {
        if (entry->Owner == owner && (!name || entry->Name == *name)) entry->Cancelled = true;
    }
}

bool World::HasInvoke(const Component* owner, const std::string& name) const {
    for (const auto& entry : m_invokes) {
        if (!entry->Cancelled && entry->Owner == owner && entry->Name == name && entry->OwnerLife->Alive)
            return true;
    }
    return false;
}

void World::RunInvokes() {
    // Due calls in (due time, order of asking); calls added while running wait for the next frame.
    std::vector<InvokeEntry*> due;
    for (auto& entry : m_invokes) {
        if (!entry->Cancelled && entry->Due <= m_time.GameTime + 1e-9) due.push_back(entry.get());
    }
    std::sort(due.begin(), due.end(), [](const InvokeEntry* a, const InvokeEntry* b) {
        return a->Due != b->Due ? a->Due < b->Due : a->Seq < b->Seq;
    });
    for (InvokeEntry* entry : due) {
        if (entry->Cancelled || !entry->OwnerLife->Alive) {
            entry->Cancelled = true;
            continue;
        }
        std::function<void()> fn = entry->Fn;
        if (entry->Period >= 0.0f) {
            // A zero period repeats every frame.
            entry->Due =
                std::max(entry->Due + entry->Period, entry->Period > 0.0f ? 0.0 : m_time.GameTime + 1e-6);
        } else {
            entry->Cancelled = true;
        }
        fn();
    }
    m_invokes.erase(std::remove_if(m_invokes.begin(), m_invokes.end(),
                                   [](const auto& e) { return e->Cancelled || !e->OwnerLife->Alive; }),
                    m_invokes.end());
}

// ---------------------------------------------------------------- routines

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
    if (!routine.Valid()) return 0;
    auto state = std::make_unique<RoutineState>();
    state->Id = ++m_nextRoutine;
    state->Owner = owner;
    state->OwnerLife = owner->Life();
    state->Root = routine.Release();
    state->Root.promise().State = state.get();
    state->Current = state->Root;
    RoutineState* raw = state.get();
    RoutineHandle id = raw->Id;
    m_routines.push_back(std::move(state));
    ResumeRoutine(raw);
    return id;
}

void World::ResumeRoutine(RoutineState* state) {
    state->Wait = RoutineWait::None;
    state->Running = true;
    state->Current.resume();
    state->Running = false;
    if (state->Done || state->StopRequested) {
        auto it = std::find_if(m_routines.begin(), m_routines.end(),
                               [&](const auto& r) { return r.get() == state; });
        if (it != m_routines.end()) {
            (*it)->Root.destroy();
            m_routines.erase(it);
        }
    }
}

void World::StopRoutine(RoutineHandle handle) {
    for (size_t i = 0; i < m_routines.size(); ++i) {
        RoutineState* state = m_routines[i].get();
        if (state->Id != handle) continue;
        if (state->Running) {
            state->StopRequested = true;
        } else {
            state->Root.destroy();
            m_routines.erase(m_routines.begin() + i);
        }
        return;
    }
}

void World::StopRoutines(const Component* owner) {
    for (size_t i = 0; i < m_routines.size();) {
        RoutineState* state = m_routines[i].get();
        if (state->Owner != owner) {
            ++i;
            continue;
        }
        if (state->Running) {
            state->StopRequested = true;
            ++i;
        } else {
            state->Root.destroy();
            m_routines.erase(m_routines.begin() + i);
        }
    }
}

void World::RunRoutines(bool endOfFrame) {
    // Snapshot the ids: resuming may start or stop routines.
    std::vector<RoutineHandle> ids;
    ids.reserve(m_routines.size());
    for (const auto& r : m_routines)
        ids.push_back(r->Id);
    for (RoutineHandle id : ids) {
        auto it =
            std::find_if(m_routines.begin(), m_routines.end(), [&](const auto& r) { return r->Id == id; });
        if (it == m_routines.end()) continue;
        RoutineState* state = it->get();
        if (state->Running || state->Done) continue;
        if (!state->OwnerLife->Alive) {
            StopRoutine(id);
            continue;
        }
        bool ready = false;
        switch (state->Wait) {
            case RoutineWait::EndOfFrame:
                ready = endOfFrame;
                break;
            case RoutineWait::NextFrame:
                ready = !endOfFrame && m_time.FrameCount > state->SuspendFrame;
                break;
            case RoutineWait::GameTime:
                ready = !endOfFrame && m_time.FrameCount > state->SuspendFrame &&
                        m_time.GameTime >= state->Until - 1e-9;
                break;
            case RoutineWait::RealTime:
                ready = !endOfFrame && m_time.FrameCount > state->SuspendFrame &&
                        m_time.UnscaledTime >= state->Until - 1e-9;
                break;
            case RoutineWait::None:
                ready = false;
                break;
        }
        if (ready) ResumeRoutine(state);
    }
}

// ---------------------------------------------------------------- shorthands

GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    return World::Current()->Instantiate(original, parent, worldPositionStays);
}
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return World::Current()->Instantiate(original, position, rotation, parent);
}
void Destroy(GameObject* object, float delay) {
    World::Current()->Destroy(object, delay);
}
void Destroy(Component* component) {
    World::Current()->Destroy(component);
}
void DestroyImmediate(GameObject* object) {
    World::Current()->DestroyImmediate(object);
}
void DestroyImmediate(Component* component) {
    World::Current()->DestroyImmediate(component);
}

}  // namespace engine
