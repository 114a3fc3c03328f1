#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/async_operation.hpp"
#include "platform/engine/engine_subsystem.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/invoke_queue.hpp"
#include "platform/engine/routine_runner.hpp"
#include "platform/engine/time.hpp"

namespace lockhaul {

class FrameClock;
class Prefab;
class SceneFile;

/// The object world and its frame loop. One engine is current at a time (the game's, or a test's);
/// game code reaches it through static helpers (Time, GameObject::Find, Instantiate, Destroy).
///
/// One frame, in this order (Frame):
///   0. the frame clock, when one is set, decides the frame's real time (a replay gives back
///      the recorded one)
///   1. subsystems' FrameBegin (input)
///   2. Start of components that have not started
///   3. fixed steps: accumulated game time in steps of 0.02 s; each runs FixedUpdate on every
///      active component, then the subsystems' FixedStep (the Bullet step and contact events)
///   4. Update
///   5. named calls that are due (Invoke, InvokeRepeating)
///   6. routines that are due
///   7. LateUpdate
///   8. subsystems' Present (UI and drawing), then the frame clock's EndFrame
///   9. end of frame: queued destroys, then a finished scene load replaces the scene
class Engine {
public:
    struct Options {
        /// Real seconds are capped to this per frame before scaling.
        double maxDeltaSeconds = Time::kMaxDeltaSeconds;
        /// Game seconds per physics step.
        double fixedStepSeconds = Time::kFixedStepSeconds;
        /// When true, a scene load takes a fixed number of frames (headless runs are
        /// reproducible); when false, parsing runs on a worker thread as long as it takes.
        bool deterministicLoads = true;
    };

    Engine();
    explicit Engine(Options options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The current engine. Calling it with no engine alive is a programming error (aborts).
    static Engine& Current();
    static bool HasCurrent();

    // ---- objects -------------------------------------------------------------------------
    /// Creates an empty active object in the active scene (under `parent` when given).
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    /// Builds a copy of a template under `parent` (or as a root of the active scene). Returns null
    /// with an error line when the template is damaged.
    GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
    GameObject* Instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    /// Destroys the object (and its children) at the end of the frame, or after `delaySeconds`
    /// of game time.
    void Destroy(GameObject* object, float delaySeconds = 0);
    /// Removes the component at the end of the frame; its object stays.
    void Destroy(Component* component);
    /// Destroys at once, during this call.
    void DestroyImmediate(GameObject* object);
    void DestroyImmediate(Component* component);
    /// Moves the object's root into the persistent set that survives scene changes.
    void DontDestroyOnLoad(GameObject* object);

    /// Tells the subsystems that `object` was placed by hand and should be at rest there.
    void Teleported(GameObject& object) {
        for (EngineSubsystem* subsystem : subsystemOrder_) {
            subsystem->OnTeleported(object);
        }
    }
    /// First active object with this name (a path "A/B" walks from a root), or null.
    GameObject* FindObject(std::string_view nameOrPath) const;
    /// First active object with this tag, or null. O(1) in the number of objects.
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    /// First component of type T on an active object, or null: the first of exactly type T in
    /// creation order when there is one, else the first of a type derived from T.
    template <class T>
    T* FindObjectOfType() const {
        return dynamic_cast<T*>(FindFirstOfType(
            typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }));
    }
    /// Every component of type T or of a type derived from it on an active object: objects in
    /// creation order, each object's components in their own order. Costs a look at each
    /// component type in use, not at each component.
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        FindObjectsOfType(out);
        return out;
    }
    /// The same into `out` (cleared first), so that a caller asking every frame reuses its list.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out) const {
        out.clear();
        // Each one matched as a T: the cast needs no second look at its type.
        for (Component* c : ActiveComponentsMatching(
                 [](Component* candidate) { return dynamic_cast<T*>(candidate) != nullptr; })) {
            out.push_back(static_cast<T*>(c));
        }
    }
    /// Counts the changes to which components are on active objects (added, removed, shown,
    /// hidden): a caller that keeps a FindObjectsOfType list looks again only when it moved.
    uint64_t activeComponentChanges() const { return activeComponentChanges_; }
    /// Root objects: persistent ones first, then the active scene's, in creation order.
    std::vector<GameObject*> Roots() const;
    /// The object at a path from the roots ("Canvas/Panel/Button"), inactive ones included.
    GameObject* FindByPath(std::string_view path) const;
    size_t objectCount() const { return objects_.size(); }

    // ---- frames and time -----------------------------------------------------------------
    /// Runs one frame of `realDeltaSeconds` of real time (see the frame order above).
    void Frame(double realDeltaSeconds);
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double gameTime() const { return gameTime_; }
    double realTime() const { return realTime_; }
    long long frameCount() const { return frameCount_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale);
    float fixedDeltaTime() const { return static_cast<float>(options_.fixedStepSeconds); }
    /// Lets `clock` decide each frame's real time from the next frame on (null: the caller's
    /// measure). Not owned; whoever sets it clears it before it goes.
    void SetFrameClock(FrameClock* clock) { frameClock_ = clock; }
    FrameClock* frameClock() const { return frameClock_; }
    /// Drops the game time carried towards the next fixed step, so that the fixed steps of what
    /// comes now fall on the same frames however the frames before went.
    void RestartFixedSteps() { fixedAccumulator_ = 0; }

    // ---- scenes --------------------------------------------------------------------------
    /// Starts loading a shipped scene by name, replacing the current one when done. A name that
    /// is not shipped, or has a path separator, is refused: an error line, an operation that is
    /// done with `error` set, and the current scene stays.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    /// Loads a scene at once (start-up and tests). Returns false with an error line on failure.
    bool LoadScene(std::string_view name);
    const std::string& activeSceneName() const { return activeSceneName_; }
    /// Whether a scene file of that name is shipped.
    static bool IsShippedScene(std::string_view name);

    // ---- named calls and routines (used by Component) ------------------------------------
    InvokeQueue& invokes() { return invokes_; }
    RoutineRunner& routines() { return routines_; }

    /// The subsystem of type T, made on first use.
    template <class T>
    T& Subsystem() {
        auto it = subsystems_.find(typeid(T));
        if (it == subsystems_.end()) {
            auto made = std::make_unique<T>();
            T& ref = *made;
            subsystemOrder_.push_back(made.get());
            subsystems_.emplace(typeid(T), std::move(made));
            return ref;
        }
        return static_cast<T&>(*it->second);
    }
    template <class T>
    T* FindSubsystem() const {
        auto it = subsystems_.find(typeid(T));
        return it == subsystems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // ---- used by GameObject, Component and the scene builder ------------------------------
    /// Takes objects built from a file (roots first, children after them) into the world, in
    /// `sceneId`, then runs Awake and OnEnable for the active ones in file order.
    void Adopt(std::vector<std::unique_ptr<GameObject>> objects, int sceneId);
    void OnComponentAdded(GameObject& object, Component& component);
    void OnActiveChanged(GameObject& object);
    void OnTagChanged(GameObject& object, const std::string& oldTag);
    void OnNameChanged(GameObject& object, const std::string& oldName);
    void OnEnabledChanged(Component& component);
    int activeSceneId() const { return activeSceneId_; }
    /// A fresh order number for an object or component.
    uint64_t NextOrder() { return ++orderCounter_; }

    /// Calls `hook` on `component`, logging anything it throws.
    static void SafeHook(Component& component, void (Component::*hook)(), const char* hookName);

private:
    struct PendingLoad;
    Component* FindFirstOfType(std::type_index type, bool (*matches)(Component*)) const;
    // The components on active objects whose dynamic type `matches` (asked once per type):
    // objects in creation order, each object's components in their own order.
    // The list is kept for the next query: valid until then.
    const std::vector<Component*>& ActiveComponentsMatching(bool (*matches)(Component*)) const;
    void RefreshActive(GameObject& object, bool parentActive);
    void SetIndexed(GameObject& object, bool active);
    void EnableComponent(Component& component);
    void DisableComponent(Component& component);
    void FreeObject(GameObject* object);
    void RunStarts();
    enum HookList { kFixedUpdateList, kUpdateList, kLateUpdateList, kHookLists };
    void ForEachActive(HookList list, void (Component::*hook)(), const char* hookName);
    void ComponentChanged(Component& component);
    void RebuildSnapshot();
    void ProcessDestroys();
    void AdvanceLoads();
    void ReplaceScene(SceneFile& file, const std::string& name);
    void UnloadScene();
    GameObject* AdoptInstance(std::vector<std::unique_ptr<GameObject>> built, Transform* parent);

    Options options_;
    Engine* previous_ = nullptr;

    // Every live object, owned here, in creation order.
    std::map<uint64_t, std::unique_ptr<GameObject>> objects_;
    // Indices of objects that are active in the hierarchy, each in creation order.
    std::unordered_map<std::string, std::map<uint64_t, GameObject*>> activeByTag_;
    std::unordered_map<std::string, std::map<uint64_t, GameObject*>> activeByName_;
    std::unordered_map<std::type_index, std::map<uint64_t, Component*>> activeByType_;
    uint64_t activeComponentChanges_ = 0;
    // ActiveComponentsMatching's answers by matcher, each kept until the components on active
    // objects change: the renderers are asked for every drawn frame, and walking thousands of
    // index nodes with a cast each costs more than the frame's own use of them.
    struct Matching {
        std::vector<Component*> components;
        uint64_t at = 0;
        bool found = false;
    };
    mutable std::unordered_map<bool (*)(Component*), Matching> matching_;

    // Stable lists of the components to run each frame, one per hook (FixedUpdate, Update,
    // LateUpdate) with only the types that have it; rebuilt when the world changes.
    struct Slot {
        Component* component;
        uint32_t index;
        uint32_t generation;
    };
    std::vector<Slot> snapshot_[kHookLists];
    bool snapshotDirty_ = true;
    // While a list is walked it is not rebuilt (components added meanwhile run from the next
    // walk), so the walk needs no copy of it.
    int walksInProgress_ = 0;
    std::vector<Ref<Component>> pendingStarts_;

    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    struct DelayedDestroy {
        double due;
        Ref<GameObject> object;
    };
    std::vector<DelayedDestroy> delayedDestroys_;

    InvokeQueue invokes_;
    RoutineRunner routines_;

    std::unordered_map<std::type_index, std::unique_ptr<EngineSubsystem>> subsystems_;
    std::vector<EngineSubsystem*> subsystemOrder_;

    std::vector<std::unique_ptr<PendingLoad>> loads_;
    std::string activeSceneName_;
    int activeSceneId_ = 1;
    int nextSceneId_ = 2;

    uint64_t orderCounter_ = 0;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double gameTime_ = 0;
    double realTime_ = 0;
    double fixedAccumulator_ = 0;
    long long frameCount_ = 0;
    float timeScale_ = 1;
    bool inFixedStep_ = false;
    FrameClock* frameClock_ = nullptr;
};

/// Shorthands for game code, on the current engine.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
void Destroy(GameObject* object, float delaySeconds = 0);
void Destroy(Component* component);
void DestroyImmediate(GameObject* object);
void DontDestroyOnLoad(GameObject* object);
template <class T>
T* FindObjectOfType() {
    return Engine::Current().FindObjectOfType<T>();
}

}  // namespace lockhaul
