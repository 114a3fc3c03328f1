/*
 * Runs the object world: it owns the game objects, drives component hooks frame by frame, and
 * loads and swaps scenes. New objects are built detached and enter through Adopt, which files them
 * by creation order and lets RefreshActive wake them. Activation keeps the tag, name and type
 * indexes in step, and the lookups read those. Frame runs starts, fixed steps, Update, timed
 * calls, routines and LateUpdate, then frees what was queued and advances scene loads. Hooks may
 * change the world while it is being walked, so many walks go over copies or Refs that are checked
 * again before use.
 */
#include "platform/engine/engine.hpp"

#include <algorithm>
#include <cstdlib>
#include <future>
#include <unordered_set>

#include "platform/engine/asset.hpp"
#include "platform/engine/frame_clock.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/scene_file.hpp"

namespace lockhaul {
namespace {

Engine* current = nullptr;

// A frame never runs more physics steps than this; the rest of a long stall is dropped so the
// game does not spiral.
constexpr int kMaxFixedStepsPerFrame = 50;

// Progress reported while a scene file is parsed, and once it is parsed and waits to be built.
constexpr float kProgressParsed = 0.9f;

// What the parsing thread hands back: a null `file` means the read failed and `error` says why.
struct ParseResult {
    std::unique_ptr<SceneFile> file;
    std::string error;
};

// Lists a parent before its children. For A with children B and D, where B has child C, the result
// is A, B, C, D; DestroyImmediate relies on this when it frees in reverse.
void CollectSubtree(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (Transform* child : object.transform().children()) {
        CollectSubtree(child->gameObject(), out);
    }
}

}  // namespace

// One queued load. It moves through three states: not started, `parse` running, and `file` set and
// waiting to be built. AdvanceLoads moves it on by at most one state per call.
struct Engine::PendingLoad {
    std::shared_ptr<AsyncOperation> operation;
    std::string name;
    std::filesystem::path path;
    std::future<ParseResult> parse;
    std::unique_ptr<SceneFile> file;
    bool started = false;
};

Engine::Engine() : Engine(Options{}) {}

// Engines nest: the newest becomes current and its destructor restores the one before it, so they
// must be destroyed in reverse order of creation.
Engine::Engine(Options options) : options_(options), previous_(current) {
    current = this;
    activeSceneName_ = "";
}

Engine::~Engine() {
    // Free every object as a shutdown: no OnDisable/OnDestroy, since the world is going away.
    routines_.Clear();
    invokes_.Clear();
    // A load that has not started has no valid future. One that has is waited for, so no thread is
    // still parsing when the loads are dropped.
    for (auto& load : loads_) {
        if (load->parse.valid()) {
            load->parse.wait();
        }
    }
    loads_.clear();
    // Objects go before the subsystems, so component destructors run while the subsystems still
    // exist. `current` is reset last for the same reason.
    objects_.clear();
    subsystemOrder_.clear();
    subsystems_.clear();
    current = previous_;
}

Engine& Engine::Current() {
    // Having no engine ends the program, so code that may run without one must ask HasCurrent
    // first.
    if (!current) {
        Log::Error("No engine is running");
        std::abort();
    }
    return *current;
}

bool Engine::HasCurrent() {
    return current != nullptr;
}

// Keeps a throwing hook from ending the frame. Callers set awoken_, enableState_ or started_
// before the call, so an Awake, OnEnable or Start that throws counts as done and is not tried
// again.
void Engine::SafeHook(Component& component, void (Component::*hook)(), const char* hookName) {
    try {
        (component.*hook)();
    } catch (const std::exception& e) {
        Log::Error(component.typeName() + "." + hookName + " on '" + component.gameObject().name() +
                   "': " + e.what());
    } catch (...) {
        Log::Error(component.typeName() + "." + hookName + ": unknown exception");
    }
}

// ---- objects ---------------------------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
    std::vector<std::unique_ptr<GameObject>> built;
    built.push_back(std::make_unique<GameObject>(std::move(name)));
    return AdoptInstance(std::move(built), parent);
}

GameObject* Engine::AdoptInstance(std::vector<std::unique_ptr<GameObject>> built,
                                  Transform* parent) {
    // The first object of `built` is taken as the root, so the list must not be empty. The parent
    // is attached before Adopt, which derives the starting activity from it.
    GameObject* root = built.front().get();
    if (parent) {
        root->transform().SetParent(parent, false);
    }
    // The scene id comes from the top of the parent's tree, so an object created below a
    // persistent root is persistent too.
    const int sceneId = parent ? parent->root().gameObject().sceneId_ : activeSceneId_;
    Adopt(std::move(built), sceneId);
    return root;
}

GameObject* Engine::Instantiate(const Prefab& prefab, Transform* parent) {
    std::vector<std::unique_ptr<GameObject>> built;
    std::string error;
    // A prefab that builds without error but yields no objects is also refused, since
    // AdoptInstance needs a root.
    if (!prefab.Build(built, error) || built.empty()) {
        Log::Error("Instantiate '" + prefab.assetName() + "': " + error);
        return nullptr;
    }
    return AdoptInstance(std::move(built), parent);
}

GameObject* Engine::Instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                                Transform* parent) {
    std::vector<std::unique_ptr<GameObject>> built;
    std::string error;
    if (!prefab.Build(built, error) || built.empty()) {
        Log::Error("Instantiate '" + prefab.assetName() + "': " + error);
        return nullptr;
    }
    GameObject* root = built.front().get();
    if (parent) {
        root->transform().SetParent(parent, false);
    }
    // Placed after parenting and before Adopt, so Awake and OnEnable already see the object where
    // it belongs.
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
    Adopt(std::move(built), parent ? parent->root().gameObject().sceneId_ : activeSceneId_);
    return root;
}

// Takes ownership of detached objects and brings them to life in two passes. The first files every
// object and component; the second activates the roots. No hook runs until the whole batch is in
// the world, so an Awake can reach its siblings.
void Engine::Adopt(std::vector<std::unique_ptr<GameObject>> objects, int sceneId) {
    std::unordered_set<const GameObject*> batch;
    for (const auto& owned : objects) {
        batch.insert(owned.get());
    }
    // Roots of the batch: objects whose parent is outside it (or who have none).
    std::vector<Ref<GameObject>> roots;
    for (auto& owned : objects) {
        GameObject* object = owned.get();
        object->order_ = NextOrder();
        object->sceneId_ = sceneId;
        object->inWorld_ = true;
        // Starting from inactive makes RefreshActive see a change for each object that should be
        // active, which is what runs its Awake and OnEnable.
        object->activeInHierarchy_ = false;
        for (auto& component : object->components_) {
            component->order_ = NextOrder();
        }
        const Transform* parent = object->transform().parent();
        if (!parent || !batch.count(&parent->gameObject())) {
            roots.emplace_back(object);
        }
        objects_.emplace(object->order_, std::move(owned));
    }
    snapshotDirty_ = true;
    // An Awake may destroy later roots of the same batch (a second copy of a service).
    for (Ref<GameObject>& root : roots) {
        if (!root) {
            continue;
        }
        // The parent is read again here, because an Awake of an earlier root may have moved this
        // one.
        const Transform* parent = root->transform().parent();
        RefreshActive(*root, !parent || parent->gameObject().activeInHierarchy_);
    }
}

// Works out whether the object is active from its own flag and its parent's state, then carries a
// change down the tree. If nothing changed the walk ends, since the children's state depends on
// this object's.
void Engine::RefreshActive(GameObject& object, bool parentActive) {
    const bool active = parentActive && object.activeSelf_ && object.inWorld_;
    if (active == object.activeInHierarchy_) {
        return;
    }
    Ref<GameObject> alive(&object);
    // The flag and the indexes change before any hook runs, so a lookup made from an Awake already
    // finds this object.
    object.activeInHierarchy_ = active;
    SetIndexed(object, active);
    // Copies: a hook may add components or re-parent children while we walk.
    std::vector<Ref<Component>> components;
    for (auto& c : object.components_) {
        components.emplace_back(c.get());
    }
    for (Ref<Component>& ref : components) {
        Component* c = ref.Get();
        // If a hook flipped the object back, the nested call has already dealt with its
        // components, and going on would undo that.
        if (!c || !alive || object.activeInHierarchy_ != active) {
            continue;
        }
        if (active) {
            // Awake runs once in a component's life and does not depend on `enabled_`; only
            // OnEnable does.
            if (!c->awoken_) {
                c->awoken_ = true;
                SafeHook(*c, &Component::Awake, "Awake");
            }
            // The Awake just run may have destroyed or disabled this component, or hidden its
            // object, so all three are checked again.
            if (ref && c->enabled_ && object.activeInHierarchy_) {
                EnableComponent(*c);
            }
        } else {
            DisableComponent(*c);
            routines_.StopAll(*c);
        }
    }
    if (!alive) {
        return;
    }
    std::vector<Ref<GameObject>> children;
    for (Transform* child : object.transform().children()) {
        children.emplace_back(&child->gameObject());
    }
    for (Ref<GameObject>& child : children) {
        if (child && alive) {
            // Passes the current state and not `active`, because a hook of an earlier child may
            // have changed this object meanwhile.
            RefreshActive(*child, object.activeInHierarchy_);
        }
    }
}

// Adds the object and its components to the lookup indexes, or removes them. Entries are keyed by
// creation order, so the first of each bucket is the oldest. Disabled components of an active
// object are indexed too. Removal uses the present tag and name, which is why OnTagChanged and
// OnNameChanged must move the entries on a change.
void Engine::SetIndexed(GameObject& object, bool active) {
    auto& byTag = activeByTag_[object.tag_];
    auto& byName = activeByName_[object.name_];
    if (active) {
        byTag.emplace(object.order_, &object);
        byName.emplace(object.order_, &object);
    } else {
        byTag.erase(object.order_);
        byName.erase(object.order_);
    }
    ++activeComponentChanges_;
    for (auto& c : object.components_) {
        auto& byType = activeByType_[typeid(*c)];
        if (active) {
            byType.emplace(c->order_, c.get());
        } else {
            byType.erase(c->order_);
        }
    }
    for (EngineSubsystem* subsystem : subsystemOrder_) {
        subsystem->OnActivationChanged(object, active);
    }
}

// Subsystems hear of the change before OnEnable runs. The state flag makes a second call do
// nothing, so OnEnable and OnDisable alternate.
void Engine::EnableComponent(Component& c) {
    if (c.enableState_) {
        return;
    }
    c.enableState_ = true;
    // A component switched off and on before its first Start is queued twice; RunStarts skips the
    // second entry through `started_`.
    if (!c.started_) {
        pendingStarts_.emplace_back(&c);
    }
    ComponentChanged(c);
    SafeHook(c, &Component::OnEnable, "OnEnable");
}

void Engine::ComponentChanged(Component& component) {
    // A subsystem made during these calls can make the vector reallocate. An index survives that,
    // and the count taken beforehand leaves the newcomer out.
    for (size_t i = 0, made = subsystemOrder_.size(); i < made; ++i) {
        subsystemOrder_[i]->OnComponentChanged(component);
    }
}

void Engine::DisableComponent(Component& c) {
    if (!c.enableState_) {
        return;
    }
    c.enableState_ = false;
    ComponentChanged(c);
    SafeHook(c, &Component::OnDisable, "OnDisable");
}

// Subsystems learn of the component even if its object is inactive. In that case Awake waits until
// RefreshActive activates the object.
void Engine::OnComponentAdded(GameObject& object, Component& component) {
    component.order_ = NextOrder();
    snapshotDirty_ = true;
    ComponentChanged(component);
    if (!object.activeInHierarchy_) {
        return;
    }
    activeByType_[typeid(component)].emplace(component.order_, &component);
    ++activeComponentChanges_;
    Ref<Component> alive(&component);
    component.awoken_ = true;
    SafeHook(component, &Component::Awake, "Awake");
    if (alive && component.enabled_ && object.activeInHierarchy_) {
        EnableComponent(component);
    }
}

void Engine::OnActiveChanged(GameObject& object) {
    // An object switched on below an inactive parent stays inactive, and gets its hooks when the
    // parent is activated.
    const Transform* parent = object.transform().parent();
    RefreshActive(object, !parent || parent->gameObject().activeInHierarchy_);
}

void Engine::OnTagChanged(GameObject& object, const std::string& oldTag) {
    // Only active objects are indexed, so an inactive one needs no move; SetIndexed files it under
    // its new tag when it wakes.
    if (object.activeInHierarchy_) {
        activeByTag_[oldTag].erase(object.order_);
        activeByTag_[object.tag_].emplace(object.order_, &object);
    }
}

void Engine::OnNameChanged(GameObject& object, const std::string& oldName) {
    if (object.activeInHierarchy_) {
        activeByName_[oldName].erase(object.order_);
        activeByName_[object.name_].emplace(object.order_, &object);
    }
}

void Engine::OnEnabledChanged(Component& component) {
    // Nothing to do for an inactive object: RefreshActive reads `enabled_` when it wakes.
    if (!component.gameObject().activeInHierarchy_) {
        return;
    }
    if (component.enabled_) {
        // Happens when an earlier component's Awake enables a later one on the same object before
        // its turn in RefreshActive. Awake must still come before OnEnable.
        if (!component.awoken_) {
            component.awoken_ = true;
            SafeHook(component, &Component::Awake, "Awake");
        }
        EnableComponent(component);
    } else {
        DisableComponent(component);
    }
}

// Only queues the object, so it stays usable until ProcessDestroys runs at the end of the frame.
// The flag keeps repeated calls from queuing it twice.
void Engine::Destroy(GameObject* object, float delaySeconds) {
    if (!object || !object->inWorld_) {
        return;
    }
    // The delay is in game time and so stands still while the time scale is 0. At game time 10 a
    // delay of 2 is due at 12. The Ref turns null if the object is destroyed sooner.
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({gameTime_ + delaySeconds, Ref<GameObject>(object)});
        return;
    }
    if (!object->destroyQueued_) {
        object->destroyQueued_ = true;
        destroyQueue_.emplace_back(object);
    }
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyQueued_) {
        return;
    }
    component->destroyQueued_ = true;
    componentDestroyQueue_.emplace_back(component);
}

// Runs OnDisable and OnDestroy, then takes the component out of the routines, the type index and
// its object. A null pointer is accepted because ProcessDestroys passes on Refs that may have
// expired.
void Engine::DestroyImmediate(Component* component) {
    if (!component) {
        return;
    }
    GameObject& object = component->gameObject();
    Ref<Component> alive(component);
    DisableComponent(*component);
    // A component that never woke gets no OnDestroy, so the hook can count on Awake having run.
    if (alive && component->awoken_) {
        SafeHook(*component, &Component::OnDestroy, "OnDestroy");
    }
    if (!alive) {
        return;
    }
    routines_.StopAll(*component);
    activeByType_[typeid(*component)].erase(component->order_);
    ++activeComponentChanges_;
    auto& list = object.components_;
    auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == component; });
    if (it != list.end()) {
        // Subsystems are told while the component still exists. It is then moved out of the list
        // before it is freed, so its destructor does not run in the middle of the erase.
        ComponentChanged(*component);
        std::unique_ptr<Component> doomed = std::move(*it);
        list.erase(it);
        snapshotDirty_ = true;
    }
}

// Destroys a whole subtree in phases: every component is disabled, then every OnDestroy runs, then
// subsystems are told, and only then is memory freed. An OnDestroy can therefore still reach other
// objects of the subtree.
void Engine::DestroyImmediate(GameObject* object) {
    if (!object || !object->inWorld_) {
        return;
    }
    std::vector<GameObject*> subtree;
    CollectSubtree(*object, subtree);
    std::vector<Ref<GameObject>> refs(subtree.begin(), subtree.end());
    // Take the subtree out of the world first, so that hooks see it as gone.
    for (Ref<GameObject>& ref : refs) {
        if (GameObject* o = ref.Get()) {
            for (auto& c : o->components_) {
                Ref<Component> alive(c.get());
                DisableComponent(*c);
                if (alive) {
                    routines_.StopAll(*c);
                }
            }
        }
    }
    for (Ref<GameObject>& ref : refs) {
        if (GameObject* o = ref.Get()) {
            std::vector<Ref<Component>> components;
            for (auto& c : o->components_) {
                components.emplace_back(c.get());
            }
            for (Ref<Component>& c : components) {
                if (c && c->awoken_) {
                    // Cleared before the hook, so a nested DestroyImmediate started from an
                    // OnDestroy does not run it a second time.
                    c->awoken_ = false;
                    SafeHook(*c, &Component::OnDestroy, "OnDestroy");
                }
            }
        }
    }
    // An OnDestroy may itself have destroyed the root, in which case the nested call has finished
    // the work.
    if (!refs.front()) {
        return;
    }
    object->transform().SetParent(nullptr, true);
    for (Ref<GameObject>& ref : refs) {
        if (GameObject* o = ref.Get()) {
            for (EngineSubsystem* subsystem : subsystemOrder_) {
                subsystem->OnObjectDestroyed(*o);
            }
        }
    }
    // Children first, so that no freed parent is reached through a child.
    for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
        if (GameObject* o = it->Get()) {
            FreeObject(o);
        }
    }
}

// Unlinks an object from the indexes and the hierarchy without running component hooks; OnDisable
// and OnDestroy must have run before. The last statement frees it, so the pointer must not be used
// afterwards.
void Engine::FreeObject(GameObject* object) {
    if (object->activeInHierarchy_) {
        object->activeInHierarchy_ = false;
        SetIndexed(*object, false);
    }
    object->inWorld_ = false;
    // Collected descendants are already freed, so children found here were attached later, for
    // example by a hook. They become roots, and their world transforms are marked stale because
    // the parent no longer contributes.
    for (Transform* child : object->transform().children()) {
        child->parent_ = nullptr;
        ++child->changes_;
        child->MarkWorldStale();
    }
    object->transform().children_.clear();
    if (Transform* parent = object->transform().parent_) {
        std::erase(parent->children_, &object->transform());
        object->transform().parent_ = nullptr;
        ++object->transform().changes_;
        object->transform().MarkWorldStale();
    }
    snapshotDirty_ = true;
    objects_.erase(object->order_);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) {
        return;
    }
    // The mark goes on the root because UnloadScene looks only at roots. Calling this on a child
    // therefore keeps its whole tree.
    object->transform().root().gameObject().sceneId_ = GameObject::kPersistentScene;
}

// ---- lookups ---------------------------------------------------------------------------------

GameObject* Engine::FindObject(std::string_view nameOrPath) const {
    // A path is resolved among all objects and then filtered by activity, so an inactive first
    // match gives null even if a later root of that name is active. A plain name uses the index of
    // active objects.
    if (nameOrPath.find('/') != std::string_view::npos) {
        GameObject* object = FindByPath(nameOrPath);
        return object && object->activeInHierarchy_ ? object : nullptr;
    }
    auto it = activeByName_.find(std::string(nameOrPath));
    if (it == activeByName_.end() || it->second.empty()) {
        return nullptr;
    }
    // The index is ordered by creation, so this is the oldest active object of that name.
    return it->second.begin()->second;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    auto it = activeByTag_.find(std::string(tag));
    if (it == activeByTag_.end() || it->second.empty()) {
        return nullptr;
    }
    return it->second.begin()->second;
}

std::vector<GameObject*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto it = activeByTag_.find(std::string(tag));
    if (it != activeByTag_.end()) {
        for (const auto& [order, object] : it->second) {
            out.push_back(object);
        }
    }
    return out;
}

// An exact type match wins even if an older component of a derived type exists. The result may be
// disabled, since the index follows the object's activity only.
Component* Engine::FindFirstOfType(std::type_index type, bool (*matches)(Component*)) const {
    auto it = activeByType_.find(type);
    if (it != activeByType_.end() && !it->second.empty()) {
        return it->second.begin()->second;
    }
    // A base-class query: the first of every type that matches, in creation order.
    const std::vector<Component*>& all = ActiveComponentsMatching(matches);
    return all.empty() ? nullptr : all.front();
}

// Returns a buffer shared by all such queries, FindFirstOfType included. The next query overwrites
// it, so a caller that may trigger another one while walking the list must copy it first.
const std::vector<Component*>& Engine::ActiveComponentsMatching(bool (*matches)(Component*)) const {
    // One bucket per dynamic type: every component in a bucket matches when its first does.
    std::vector<Component*>& out = matching_;
    out.clear();
    size_t buckets = 0;
    for (const auto& [type, bucket] : activeByType_) {
        if (bucket.empty() || !matches(bucket.begin()->second)) {
            continue;
        }
        ++buckets;
        for (const auto& [order, component] : bucket) {
            out.push_back(component);
        }
    }
    // One bucket is already ordered by its map. Several need merging: component 20 on object 5
    // comes before component 9 on object 8, because the object's order is compared first.
    if (buckets > 1) {
        // Objects in creation order, then each object's components in its own order.
        std::sort(out.begin(), out.end(), [](const Component* a, const Component* b) {
            const uint64_t objectA = a->gameObject().order_, objectB = b->gameObject().order_;
            return objectA != objectB ? objectA < objectB : a->order_ < b->order_;
        });
    }
    return out;
}

// Persistent roots come before scene roots, each group in creation order, so FindByPath prefers a
// persistent root when names clash.
std::vector<GameObject*> Engine::Roots() const {
    std::vector<GameObject*> persistent;
    std::vector<GameObject*> scene;
    for (const auto& [order, object] : objects_) {
        if (!object->transform().parent()) {
            (object->sceneId_ == GameObject::kPersistentScene ? persistent : scene)
                .push_back(object.get());
        }
    }
    persistent.insert(persistent.end(), scene.begin(), scene.end());
    return persistent;
}

// Finds an object whether active or not. For "A/B/C" the root is "A" and `rest` is "B/C"; the loop
// then finds "B", and "C" below it. A missing child makes `t` null and ends the walk.
GameObject* Engine::FindByPath(std::string_view path) const {
    if (path.empty()) {
        return nullptr;
    }
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (GameObject* root : Roots()) {
        if (root->name() != rootName) {
            continue;
        }
        Transform* t = &root->transform();
        std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
        while (t && !rest.empty()) {
            const size_t next = rest.find('/');
            t = t->Find(rest.substr(0, next));
            rest = next == std::string_view::npos ? "" : rest.substr(next + 1);
        }
        // The first root of that name is taken, as the driver documents.
        return t ? &t->gameObject() : nullptr;
    }
    return nullptr;
}

// ---- frames ----------------------------------------------------------------------------------

void Engine::SetTimeScale(float scale) {
    // Written as a negated test so that NaN is refused as well. Zero is allowed and stops game
    // time while real time runs on.
    if (!(scale >= 0)) {
        Log::Error("Time scale must not be negative; kept " + std::to_string(timeScale_));
        return;
    }
    timeScale_ = scale;
}

// Sorts the components into one list per frame hook, in object creation order, leaving out types
// registered without that hook. Activity is not looked at here, so enabling or hiding something
// needs no rebuild.
void Engine::RebuildSnapshot() {
    // The entries must stay in the order of the HookList values, as the same index selects the
    // list in `snapshot_`.
    static constexpr unsigned kHookOfList[kHookLists] = {kFixedUpdateHook, kUpdateHook,
                                                         kLateUpdateHook};
    for (std::vector<Slot>& list : snapshot_) {
        list.clear();
    }
    // Types not registered (a test's own components, say) may have any hook.
    std::unordered_map<std::type_index, unsigned> hooksOfType;
    for (const auto& [order, object] : objects_) {
        for (const auto& c : object->components_) {
            const std::type_index type = typeid(*c);
            auto known = hooksOfType.find(type);
            if (known == hooksOfType.end()) {
                const TypeInfo* info = Registry::Find(type);
                known = hooksOfType.emplace(type, info ? info->frameHooks : kAllFrameHooks).first;
            }
            for (int list = 0; list < kHookLists; ++list) {
                if (known->second & kHookOfList[list]) {
                    // The handle is stored beside the pointer so that ForEachActive can tell a
                    // freed component without touching it.
                    snapshot_[list].push_back({c.get(), c->handleIndex(), c->handleGeneration()});
                }
            }
        }
    }
    snapshotDirty_ = false;
}

void Engine::ForEachActive(HookList list, void (Component::*hook)(), const char* hookName) {
    // A nested walk must not rebuild, because that would clear the list the outer walk is still
    // reading. The dirty flag stays set for the next outermost walk.
    if (snapshotDirty_ && walksInProgress_ == 0) {
        RebuildSnapshot();
    }
    // The list stays as it is during the walk: components added meanwhile run from the next
    // frame, and removed ones fail their handle check.
    const std::vector<Slot>& slots = snapshot_[list];
    ++walksInProgress_;
    for (size_t i = 0, count = slots.size(); i < count; ++i) {
        const Slot slot = slots[i];
        // This must come before any use of the pointer: a component freed by an earlier hook no
        // longer matches its handle.
        if (HandleTable::Lookup(slot.index, slot.generation) != slot.component) {
            continue;
        }
        Component& c = *slot.component;
        // A component enabled during this walk has not had its Start yet and is passed over until
        // RunStarts has run.
        if (c.started_ && c.enabled_ && c.gameObject_->activeInHierarchy_) {
            SafeHook(c, hook, hookName);
        }
    }
    --walksInProgress_;
}

// Runs Start for everything queued, repeating until the queue stays empty, since a Start may
// enable further components. Each batch is swapped out first so that new entries do not disturb
// the loop.
void Engine::RunStarts() {
    while (!pendingStarts_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStarts_);
        for (Ref<Component>& ref : batch) {
            Component* c = ref.Get();
            // One disabled before its Start is put back by EnableComponent when enabled again.
            if (!c || c->started_ || !c->isActiveAndEnabled()) {
                continue;
            }
            c->started_ = true;
            SafeHook(*c, &Component::Start, "Start");
        }
    }
}

// Advances the world by one frame. The order matters: a component gets Start before its first
// update, game time moves on after the fixed steps, and freeing and scene changes wait until the
// hooks are done.
void Engine::Frame(double realDeltaSeconds) {
    if (frameClock_) {
        realDeltaSeconds = frameClock_->BeginFrame(*this, realDeltaSeconds);
    }
    // Catches a negative or NaN time, whether it came from the caller or from the frame clock.
    if (!(realDeltaSeconds >= 0)) {
        realDeltaSeconds = 0;
    }
    ++frameCount_;
    // The cap limits game time but not real time. With a cap of 0.1, a scale of 0.5 and a real 0.5
    // s, real time gains 0.5, the unscaled delta is 0.1 and game time gains 0.05.
    const double capped = std::min(realDeltaSeconds, options_.maxDeltaSeconds);
    realTime_ += realDeltaSeconds;
    unscaledDeltaTime_ = static_cast<float>(capped);
    const double scaled = capped * timeScale_;

    // By index, over the subsystems made before the call: a hook may make another one.
    for (size_t i = 0, made = subsystemOrder_.size(); i < made; ++i) {
        subsystemOrder_[i]->FrameBegin();
    }
    RunStarts();

    // Time too short for a whole step is carried over. With a step of 0.02 and 0.05 to spend, two
    // steps run and 0.01 waits for the next frame.
    fixedAccumulator_ += scaled;
    const double step = options_.fixedStepSeconds;
    int steps = 0;
    // The small tolerance lets a step run when rounding leaves the sum a hair short of it.
    while (fixedAccumulator_ + 1e-9 >= step) {
        fixedAccumulator_ -= step;
        if (++steps > kMaxFixedStepsPerFrame) {
            fixedAccumulator_ = 0;
            break;
        }
        inFixedStep_ = true;
        // During a fixed step the delta time is the step length, so FixedUpdate reads the right
        // value; the frame's own delta is set after the loop.
        deltaTime_ = static_cast<float>(step);
        ForEachActive(kFixedUpdateList, &Component::FixedUpdate, "FixedUpdate");
        for (size_t i = 0, made = subsystemOrder_.size(); i < made; ++i) {
            subsystemOrder_[i]->FixedStep(static_cast<float>(step));
        }
        inFixedStep_ = false;
        // Components made in this step get their Start now and can join the following steps and
        // this frame's Update.
        RunStarts();
    }

    deltaTime_ = static_cast<float>(scaled);
    gameTime_ += scaled;
    ForEachActive(kUpdateList, &Component::Update, "Update");
    // Due calls and routines run between Update and LateUpdate, so LateUpdate sees what they
    // changed.
    invokes_.RunDue(gameTime_, frameCount_);
    routines_.RunDue(frameCount_, gameTime_, realTime_);
    ForEachActive(kLateUpdateList, &Component::LateUpdate, "LateUpdate");
    for (size_t i = 0, made = subsystemOrder_.size(); i < made; ++i) {
        subsystemOrder_[i]->Present();
    }
    if (frameClock_) {
        frameClock_->EndFrame(*this);
    }
    // Destruction comes after Present, so a queued object is still there for the frame being
    // shown. Loads come last, when no hook list is being walked.
    ProcessDestroys();
    AdvanceLoads();
}

void Engine::ProcessDestroys() {
    for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
        if (gameTime_ + 1e-9 >= it->due) {
            // This puts the object on the queue emptied below, so it goes in the same frame.
            // Destroy ignores a null left by an object that is already gone.
            Destroy(it->object.Get());
            it = delayedDestroys_.erase(it);
        } else {
            ++it;
        }
    }
    // An OnDestroy may queue more objects, so the queues are drained until both are empty.
    // Components go before objects in each round.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        std::vector<Ref<Component>> components;
        components.swap(componentDestroyQueue_);
        for (Ref<Component>& c : components) {
            DestroyImmediate(c.Get());
        }
        std::vector<Ref<GameObject>> objects;
        objects.swap(destroyQueue_);
        for (Ref<GameObject>& o : objects) {
            DestroyImmediate(o.Get());
        }
    }
}

// ---- scenes ----------------------------------------------------------------------------------

bool Engine::IsShippedScene(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    // Compared against the shipped files, never joined into a path, so no name reaches the file
    // system as given.
    std::error_code ec;
    // With the error code overload a missing folder gives an empty listing, so the answer is false
    // and nothing is thrown.
    for (const auto& entry : std::filesystem::directory_iterator(Assets::Root() / "scenes", ec)) {
        if (entry.path().extension() == ".json" && entry.path().stem().string() == name) {
            return true;
        }
    }
    return false;
}

// The result is not null even on refusal: it then comes back already done, with its error set.
// Otherwise the load is only queued, and AdvanceLoads starts it at the end of a frame.
std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string_view name) {
    auto operation = std::make_shared<AsyncOperation>();
    if (name.find_first_of("/\\") != std::string_view::npos || !IsShippedScene(name)) {
        operation->error = "Scene '" + std::string(name) + "' is not in the build";
        operation->isDone = true;
        Log::Error(operation->error);
        return operation;
    }
    auto load = std::make_unique<PendingLoad>();
    load->operation = operation;
    load->name = std::string(name);
    load->path = Assets::Root() / "scenes" / (load->name + ".json");
    loads_.push_back(std::move(load));
    return operation;
}

// Reads, builds and swaps the scene before returning, so the caller's own object may be destroyed
// during the call unless it is persistent.
bool Engine::LoadScene(std::string_view name) {
    if (name.find_first_of("/\\") != std::string_view::npos || !IsShippedScene(name)) {
        Log::Error("Scene '" + std::string(name) + "' is not in the build");
        return false;
    }
    std::string error;
    std::unique_ptr<SceneFile> file =
        SceneFile::Read(Assets::Root() / "scenes" / (std::string(name) + ".json"), error);
    if (!file) {
        Log::Error(error);
        return false;
    }
    // ReplaceScene returns nothing; a changed scene id is the sign that it worked.
    const int beforeId = activeSceneId_;
    ReplaceScene(*file, std::string(name));
    return activeSceneId_ != beforeId;
}

// Moves each load on by one stage: start the parse, collect the result, build the scene. A
// successful load therefore needs at least three calls, and its scene changes on the main flow,
// not on the parsing thread.
void Engine::AdvanceLoads() {
    for (size_t i = 0; i < loads_.size();) {
        PendingLoad& load = *loads_[i];
        if (!load.started) {
            load.started = true;
            // The thread gets its own copy of the path, so it does not depend on the PendingLoad
            // staying alive.
            std::filesystem::path path = load.path;
            load.parse = std::async(std::launch::async, [path] {
                ParseResult result;
                result.file = SceneFile::Read(path, result.error);
                return result;
            });
            ++i;
            continue;
        }
        if (!load.file) {
            // With deterministic loads the readiness test is skipped and get() blocks, so the
            // frame in which a load finishes does not depend on disk speed.
            if (!options_.deterministicLoads &&
                load.parse.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                ++i;
                continue;
            }
            ParseResult result = load.parse.get();
            if (!result.file) {
                load.operation->error = result.error;
                load.operation->isDone = true;
                Log::Error(result.error);
                // `i` is not advanced, because the erase moves the next load into this position.
                loads_.erase(loads_.begin() + static_cast<long>(i));
                continue;
            }
            load.file = std::move(result.file);
            load.operation->progress = kProgressParsed;
            ++i;
            continue;
        }
        // Parsed in an earlier frame: build it and replace the scene. One scene per frame.
        std::unique_ptr<PendingLoad> done = std::move(loads_[i]);
        // Taken off the list before the swap, since hooks run by ReplaceScene may call
        // LoadSceneAsync and change `loads_`.
        loads_.erase(loads_.begin() + static_cast<long>(i));
        const int beforeId = activeSceneId_;
        ReplaceScene(*done->file, done->name);
        // A failed build keeps the old scene and leaves progress at 0.9, so waiting code should
        // look at isDone and error, not at progress reaching 1.
        if (activeSceneId_ == beforeId) {
            done->operation->error = "Scene '" + done->name + "' could not be built";
        } else {
            done->operation->progress = 1.0f;
        }
        done->operation->isDone = true;
        break;
    }
}

// Roots are gathered first because destroying them changes `objects_`. The Refs cover a root that
// another root's hook has already destroyed.
void Engine::UnloadScene() {
    std::vector<Ref<GameObject>> doomed;
    for (const auto& [order, object] : objects_) {
        if (!object->transform().parent() && object->sceneId_ != GameObject::kPersistentScene) {
            doomed.emplace_back(object.get());
        }
    }
    for (Ref<GameObject>& object : doomed) {
        DestroyImmediate(object.Get());
    }
}

// Builds the new scene before touching the old one, so a failure leaves the running scene and its
// id as they were. The new id and name are set before Adopt, so the first Awake already sees them.
// A scene without objects still counts as loaded.
void Engine::ReplaceScene(SceneFile& file, const std::string& name) {
    std::vector<std::unique_ptr<GameObject>> built;
    std::string error;
    if (!file.Build(built, error)) {
        Log::Error("Scene '" + name + "' not loaded: " + error);
        return;
    }
    UnloadScene();
    activeSceneId_ = nextSceneId_++;
    activeSceneName_ = name;
    Log::Info("Scene '" + name + "' loaded");
    if (!built.empty()) {
        Adopt(std::move(built), activeSceneId_);
    }
}

// ---- shorthands ------------------------------------------------------------------------------

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    // These free functions forward to the current engine, so they need one to be running:
    // Engine::Current ends the program otherwise.
    return Engine::Current().Instantiate(prefab, parent);
}
void Destroy(GameObject* object, float delaySeconds) {
    Engine::Current().Destroy(object, delaySeconds);
}
void Destroy(Component* component) {
    Engine::Current().Destroy(component);
}
void DestroyImmediate(GameObject* object) {
    Engine::Current().DestroyImmediate(object);
}
void DontDestroyOnLoad(GameObject* object) {
    Engine::Current().DontDestroyOnLoad(object);
}

}  // namespace lockhaul
