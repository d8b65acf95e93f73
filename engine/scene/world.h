#pragma once
// The World owns the scene (root objects and their trees), templates, time, the scheduler of delayed
// calls and routines, input, preferences, resources, layers and the systems (physics, rendering, audio,
// UI...). World::Current() is the one ambient context that the static facades read.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/scene/application.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/random.h"
#include "engine/scene/routine.h"
#include "engine/scene/time.h"
#include "engine/scene/world_system.h"

namespace engine {

// The services below are used by a few files each; those include their headers
// (engine/input/input_state.h, engine/storage/prefs.h, engine/storage/resources.h), so that a plain
// component that includes this file does not compile them (nor the JSON library behind resources).
class InputSource;
class InputState;
class Prefs;
class Resources;

// Storage of one World::Local<T> object. A type whose constructor is private befriends WorldLocal<T>.
struct WorldLocalBase {
    virtual ~WorldLocalBase() = default;
};
template <typename T>
struct WorldLocal final : WorldLocalBase {
    T Value;
};

// Deletes a store where Prefs is complete (world.cpp), so WorldOptions stays a plain aggregate that
// files without engine/storage/prefs.h can make; takes any std::unique_ptr<Prefs>.
struct PrefsDeleter {
    PrefsDeleter() = default;
    PrefsDeleter(std::default_delete<Prefs>) {}
    void operator()(Prefs* prefs) const;
};

struct WorldOptions {
    uint32_t Seed = 1;
    std::filesystem::path ContentDir = DERBY_DEFAULT_CONTENT_DIR;
    std::unique_ptr<Prefs, PrefsDeleter> Preferences;  // null: an in-memory store
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world the facades read on this thread: the most recently constructed or made current one
    // (while a world is being stepped, that world). When it is destroyed, the newest remaining world
    // made on this thread becomes current. Each thread has its own: two threads may step two worlds.
    static World* Current();
    void MakeCurrent();

    // Advances one frame by `frameTime` real seconds. Frame order:
    //  1. clocks: unscaled time += frameTime; scaled delta = min(frameTime * timeScale, maximum delta)
    //  2. input: the state's edges are cleared and the input source polls
    //  3. systems' pointer stage (UI pointer events)
    //  4. Start for every newcomer (components enabled since the last frame)
    //  5. fixed steps while the scaled accumulator holds one: FixedUpdate of every component, then the
    //     systems' fixed step (Bullet step, poses to transforms, contacts and triggers in a fixed order)
    //  6. Update
    //  7. due delayed calls (Invoke) and routines waiting on frames or time
    //  8. systems' tween stage
    //  9. LateUpdate
    // 10. systems' camera stage (the camera brain)
    // 11. OnGUI (immediate-mode overlay), then the systems' render stage (render list, audio sync)
    // 12. end-of-frame routines, systems' end of frame, then the destructions asked during the frame
    // Components run in the order they entered the scene. Objects created during a pass get their Start
    // at the next newcomer stage; objects destroyed with Destroy go at stage 12.
    void Step(float frameTime);
    // Steps until `seconds` of game time have passed, at a fixed frame time. While the time scale is 0
    // game time cannot advance, so stepping then ends once `seconds` of real time have passed.
    void StepSeconds(float seconds, float frameTime = 1.0f / 60.0f);

    // --- objects ---
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // Deep copy of `original` (a template or a scene object) into the scene under `parent`.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                            bool worldPositionStays = false);
    GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);
    // Moves a detached tree into the scene.
    GameObject* AddToScene(std::unique_ptr<GameObject> tree, Transform* parent = nullptr);
    // Destroyed at the end of the frame (or once `delay` seconds of game time have passed).
    void Destroy(GameObject* object, float delay = 0.0f);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* object);
    void DestroyImmediate(Component* component);
    // Root object by name, or a path "root/child/grandchild".
    GameObject* Find(const std::string& path) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return m_roots; }
    // Number of objects in the scene, inactive ones included.
    size_t CountObjects() const;

    // --- templates (prefabs) ---
    void RegisterTemplate(const std::string& name, std::unique_ptr<GameObject> root);
    GameObject* GetTemplate(const std::string& name) const;

    // --- services ---
    TimeState& GetTime() { return m_time; }
    const TimeState& GetTime() const { return m_time; }
    RandomGenerator& GetRandom() { return m_random; }
    InputState& GetInput() { return *m_input; }
    void SetInputSource(std::unique_ptr<InputSource> source);
    InputSource* GetInputSource() const { return m_inputSource.get(); }
    // Hands the source over (to another world in the same window); this world then has none.
    std::unique_ptr<InputSource> TakeInputSource();
    // Called each frame right after the input source has polled (stage 2), before anything reads the
    // state: a recorder reads what the frame will see, a playback writes the recorded state over it.
    void SetInputHook(std::function<void(InputState&)> hook) { m_inputHook = std::move(hook); }
    // Scaled seconds not yet taken by a fixed step; with the clocks, what decides when fixed steps fall.
    double FixedAccumulator() const { return m_fixedAccumulator; }
    void SetFixedAccumulator(double seconds) { m_fixedAccumulator = seconds; }
    Prefs& GetPrefs() { return *m_prefs; }
    void SetPrefs(std::unique_ptr<Prefs> prefs);
    Resources& GetResources() { return *m_resources; }
    LayerTable& GetLayers() { return m_layers; }
    ApplicationState& GetApplication() { return m_application; }
    // Raises OnApplicationPause(paused) on every component in the scene.
    void SetApplicationPaused(bool paused);

    // This world's one object of type T, default-constructed on first use and destroyed with the world,
    // after its scene and its systems: what would otherwise be process-wide game state (manager slots,
    // events shared by every object of a kind, nickname lists, synthesized-sound caches).
    template <typename T>
    T& Local();

    // Counters that caches compare against (see Transform::LastEdit and GameObject::SetLayer): every
    // change of a placement or parent, and every layer change, of an object in this scene.
    uint64_t TransformEdits() const { return m_transformEdits; }
    uint64_t LayerChanges() const { return m_layerChanges; }

    // The system of type T, created on first use (T is constructed from World&).
    template <typename T>
    T& GetSystem();
    template <typename T>
    T* FindSystem() const;

    // --- used by Component ---
    void AddInvoke(Component* owner, const std::string& name, float delay, float period,
                   std::function<void()> fn);
    void CancelInvokes(const Component* owner, const std::string* name);
    bool HasInvoke(const Component* owner, const std::string& name) const;
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutines(const Component* owner);

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    struct InvokeEntry;
    struct PendingDestroy;

    void RegisterComponent(Component* component);
    void UnregisterComponent(Component* component);
    void QueueStart(Component* component);
    void RunStarts();
    void RunFixedSteps();
    template <typename Fn>
    void ForEachRunning(uint8_t hook, Fn&& fn);  // hook: its bit in Component::m_defaultHooks
    void RunInvokes();
    void RunRoutines(bool endOfFrame);
    void ResumeRoutine(RoutineState* state);
    void ProcessDestroyQueue();
    void DestroyObjectNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void RunDestroyHooks(GameObject* object);
    void CompactRegistry();
    static int HookIndex(uint8_t hook);
    void AddHookSlots(int slot);
    // Puts a component that was just enabled back into the hook lists it was dropped from while disabled.
    void RelistHooks(Component* component);
    std::unique_ptr<GameObject> TakeOwnership(GameObject* object);
    WorldSystem* FindSystemByType(std::type_index type) const;
    void AddSystem(std::type_index type, std::unique_ptr<WorldSystem> system);
    // A small dense index per type that has a Local slot (assigned on first use, the same in every world).
    static size_t NextLocalIndex();
    template <typename T>
    static size_t LocalIndex() {
        static const size_t index = NextLocalIndex();
        return index;
    }

    TimeState m_time;
    double m_fixedAccumulator = 0.0;
    RandomGenerator m_random;
    std::unique_ptr<InputState> m_input;
    std::unique_ptr<InputSource> m_inputSource;
    std::function<void(InputState&)> m_inputHook;
    std::unique_ptr<Prefs> m_prefs;
    std::unique_ptr<Resources> m_resources;
    LayerTable m_layers;
    ApplicationState m_application;

    std::vector<std::unique_ptr<GameObject>> m_roots;
    std::map<std::string, std::unique_ptr<GameObject>> m_templates;
    std::vector<Component*> m_components;  // scene components in the order they entered; null = removed
    // Per per-frame hook: the slots of enabled components that may have it, ascending. A component found
    // disabled in a pass leaves the list; enabling puts it back in its place (RelistHooks). Disabled ones
    // (pooled objects, closed screens) are most of a scene's components that have per-frame hooks.
    std::array<std::vector<int>, 4> m_hookSlots;
    std::vector<uint8_t> m_hookListed;   // per slot: bit HookIndex(hook) set while it is in that list
    std::array<size_t, 4> m_hookPass{};  // per hook: the index its running pass is at
    std::array<bool, 4> m_hookPassRunning{};
    size_t m_registryHoles = 0;  // null entries in m_components
    std::vector<Ref<Component>> m_startQueue;
    std::vector<std::unique_ptr<InvokeEntry>> m_invokes;
    std::vector<std::unique_ptr<RoutineState>> m_routines;
    RoutineHandle m_nextRoutine = 0;
    uint64_t m_nextInvokeSeq = 0;
    std::vector<PendingDestroy> m_destroyQueue;
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> m_systems;
    std::vector<std::unique_ptr<WorldLocalBase>> m_locals;  // by LocalIndex; null until first used
    uint64_t m_transformEdits = 0;
    uint64_t m_layerChanges = 0;
};

// Shorthands over World::Current().
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                        bool worldPositionStays = false);
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
void Destroy(GameObject* object, float delay = 0.0f);
void Destroy(Component* component);
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);

template <typename T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (const auto& root : m_roots) {
        if (T* found = root->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> result;
    for (const auto& root : m_roots) {
        auto part = root->GetComponentsInChildren<T>(includeInactive);
        result.insert(result.end(), part.begin(), part.end());
    }
    return result;
}

template <typename T>
T& World::GetSystem() {
    if (WorldSystem* existing = FindSystemByType(typeid(T))) return static_cast<T&>(*existing);
    auto system = std::make_unique<T>(*this);
    T& ref = *system;
    AddSystem(typeid(T), std::move(system));
    return ref;
}

template <typename T>
T& World::Local() {
    const size_t index = LocalIndex<T>();
    if (index >= m_locals.size()) m_locals.resize(index + 1);
    if (!m_locals[index]) m_locals[index] = std::make_unique<WorldLocal<T>>();
    return static_cast<WorldLocal<T>*>(m_locals[index].get())->Value;
}

template <typename T>
T* World::FindSystem() const {
    return static_cast<T*>(FindSystemByType(typeid(T)));
}

}  // namespace engine
