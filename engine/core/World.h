// The runtime: owns every object of one running game (tests make their own), runs the frame
// loop and the lifecycle rules below. Public calls are non-virtual and run the virtual hooks in
// this order:
//   1. Loading a scene creates all its objects, then runs onCreate on every component of the
//      active objects, then onEnable on each; onStart runs before the first frame. Components
//      of inactive objects get onCreate when first activated.
//   2. Instantiating runs onCreate and onEnable inside the call; onStart runs before the
//      copy's first onUpdate.
//   3. Activation changes are immediate; inactive objects get no frame calls.
//   4. destroy() while playing is deferred to the end of the frame (the object stays in its
//      parent's child list until then); destroyImmediate() acts at once. Destruction runs
//      onDisable (if enabled) then onDestroy, children included.
//   5. Frame order: input (the systems' pointer and touch handling), pending onStarts, physics,
//      onUpdate, coroutines and due invokes, animation, onLateUpdate, layout, render (pre-cull
//      hooks), end-of-frame coroutines, deferred destruction. Calls within a phase run in
//      creation order.
//   6. An exception thrown by a hook is caught, logged at level error with the component's
//      name, and the frame goes on.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GappedList.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/System.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace pelmora {

namespace engine {

class Assets;
namespace detail {
struct WorldAccess;
}

/// The runtime of one running game: owns its objects, scenes, systems and assets and runs the frame
/// loop. Not copyable; each thread may run its own worlds, which share no objects.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The most recently created world still alive on this thread: what class-level helpers
  /// (singletons) use. Each thread has its own, so worlds on different threads never meet.
  static World* current();
  /// Like current(), but throws MissingReferenceError when there is no world.
  static World& require();

  // Objects -------------------------------------------------------------------------------------
  /// A new object in the active scene (or under `parent`), active, with only a Transform.
  SceneObject& createObject(std::string name = "New Game Object", Transform* parent = nullptr);
  /// An inert template object (belongs to no scene, gets no hooks); used by asset loading.
  SceneObject& createTemplateObject(std::string name, Transform* parent = nullptr);

  /// Deep copy of `original`'s subtree, named "<name> (Clone)". References inside the subtree are
  /// remapped to the copy. The copy goes under `parent` (or the active scene's root). Missing when
  /// a hook run by the copy's activation destroyed it at once.
  Ref<SceneObject> instantiate(const SceneObject& original, Transform* parent = nullptr,
                               bool worldPositionStays = false);
  /// The same deep copy, placed at a world position and rotation (under `parent`, if given).
  Ref<SceneObject> instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                               Transform* parent = nullptr);
  /// Copies the component's object and returns the matching component of the copy (missing when
  /// the activation destroyed it or its object).
  template <class T>
  Ref<T> instantiate(const T& component, Transform* parent = nullptr, bool worldPositionStays = false);

  /// Destroys at the end of the frame (or after `delay` seconds of game time). Destroying a
  /// component removes it from its object. In editing mode, acts at once.
  void destroy(Object& object, float delay = 0);
  /// The same as destroy(Object&) for a scene object, with its components and children.
  void destroy(SceneObject& object, float delay = 0) { destroy(static_cast<Object&>(object), delay); }
  /// Destroys at once, hooks included; throws ArgumentError for a Transform on its own (destroy its
  /// object). Does nothing for an object already destroyed or being destroyed.
  void destroyImmediate(Object& object);
  /// Moves a root object to the persistent scene, which survives scene loads.
  void dontDestroyOnLoad(SceneObject& object);

  // Scenes --------------------------------------------------------------------------------------
  /// Where new objects go: the scene loaded or created last (after an unload, the last one left).
  Scene& activeScene() { return *scenes_[activeScene_]; }
  /// The scene that holds dontDestroyOnLoad objects; never unloaded.
  Scene& persistentScene() { return *persistent_; }
  /// Creates an empty scene and makes it active.
  Scene& createScene(std::string name);
  /// Loads a scene asset by path ("Scenes/Game"). Single mode unloads every other loaded scene
  /// first (the persistent scene stays). Throws AssetError naming file and JSON path on bad data,
  /// and naming the file when the copies its objects make as they come alive (templates placing
  /// templates) would pass kMaxObjectsPerLoad; that scene is unloaded again.
  Scene& loadScene(std::string_view path, bool additive = false);
  /// Objects one scene load may make by copying; far beyond any real scene, so a file whose
  /// templates fan out cannot take all memory.
  static constexpr std::size_t kMaxObjectsPerLoad = 100'000;
  /// Destroys the scene's objects at once and forgets the scene.
  void unloadScene(Scene& scene);
  /// The loaded scenes in load order, the persistent one not included.
  std::vector<Scene*> loadedScenes() const;

  // Finding -------------------------------------------------------------------------------------
  /// Every scene object in the loaded scenes (persistent included), depth first in creation order.
  void forEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive) const;
  /// A component of type T on an object active in the hierarchy (or any, when asked).
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const;
  /// Every component of type T on objects active in the hierarchy (or any, when asked), in the order
  /// forEachObject walks them.
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
  /// An active object by name, or by a path from a root ("Canvas/Panel"); nullptr when none.
  SceneObject* find(std::string_view nameOrPath) const;

  // Frame loop ----------------------------------------------------------------------------------
  /// Runs one frame of `dt` seconds (before time scale).
  void step(double dt);
  /// The game clock: frame time, time scale and totals.
  Time& time() { return time_; }
  /// The game clock, read-only.
  const Time& time() const { return time_; }
  /// This frame's pointer, touch and key state, filled from the input source at the frame's start.
  Input& input() { return input_; }
  /// Where input comes from each frame; nullptr = no input (everything released).
  void setInputSource(InputSource* source) { inputSource_ = source; }
  /// True while playing (the default); false in editing mode.
  bool isPlaying() const { return playing_; }
  /// Editing mode: hooks still run where called, but destroy() acts at once.
  void setPlaying(bool playing) { playing_ = playing; }
  /// True while step() is running a frame.
  bool isInFrame() const { return inFrame_; }

  /// The world's one system of type S, made on first use.
  template <class S>
  S& system();
  /// The system of type S if one was made; null otherwise.
  template <class S>
  S* findSystem() const;

  /// The world's asset cache, made on first use.
  Assets& assets();

  /// Calls onPreCull on every live component of `object` (in order), catching and logging failures.
  void sendPreCull(SceneObject& object, Camera& camera);

  /// True when `h` names a live object of this world: a handle of another world never does.
  bool owns(ObjectHandle h) const {
    return (h.index >> detail::kSlotBits) == presence_.slots->id && Object::isAlive(h);
  }

  /// Number of live scene objects, templates excluded (for leak checks in soak tests).
  std::size_t liveObjectCount() const;
  /// Runs fn and logs (instead of throwing) any exception, naming the component.
  void guarded(Component& c, const char* hook, const std::function<void()>& fn);

 private:
  // First, so it exists before any of the world's objects and outlives all of them: the world's
  // slot table, current on this thread while the world lives (see World::current).
  struct ThreadPresence {
    explicit ThreadPresence(World* w);
    ~ThreadPresence();
    World* world;
    detail::SlotTable* slots;
  } presence_{this};

  friend class Transform;
  friend class Component;  // a default per-frame hook takes its component out of the pass
  friend class SceneObject;
  friend struct detail::WorldAccess;
  // Called by SceneObject, Component, Transform and the engine-internal detail::WorldAccess.
  /// `defaultHooks`: Component::defaultHooksOf the component's type.
  Component& attachComponent(SceneObject& object, std::unique_ptr<Component> c, std::uint8_t defaultHooks);
  void onActiveChanged(SceneObject& object, bool value);
  void onEnabledChanged(Component& c, bool value);
  void onParentChanged(SceneObject& object, bool wasActiveInHierarchy);
  CoroutineId startCoroutine(Component& owner, Coroutine routine);
  void stopCoroutine(Component& owner, CoroutineId id);
  /// Inline, because most components own no sequence and every deactivation asks.
  void stopAllCoroutines(Component& owner) {
    if (owner.routines_) stopRoutinesOf(owner);
  }
  void stopRoutinesOf(Component& owner);
  void addInvoke(Component& owner, std::string method, double delay, double interval, bool repeating);
  void cancelInvoke(const Component& owner, std::string_view method);
  bool isInvoking(const Component& owner, std::string_view method) const;
  void noteEndOfFrameWait() { ++endOfFrameWaits_; }
  double now(bool unscaled) const { return unscaled ? time_.unscaledTimeAsDouble() : time_.timeAsDouble(); }

  /// Components in creation order: a GappedList (`Place` names the component's place in it)
  /// whose gaps are closed before each pass, so a pass is a plain array walk. While a pass runs,
  /// insertions wait in `deferred` so places and storage stay put.
  template <std::uint32_t Component::*Place>
  struct OrderedList {
    GappedList<Component, Place> members;
    std::vector<Component*> deferred;
    std::uint64_t lastOrder = 0;  // the highest creation order appended so far
    bool iterating = false;
    void insert(Component* c);
    /// Inline, because most components are in no list and every deactivation asks.
    void remove(Component* c) {
      if (c->*Place != Component::kNotListed || !deferred.empty()) removeListed(c);
    }
    void removeListed(Component* c);
    void beginPass() {
      members.compact();
      iterating = true;
    }
    void endPass();
  };
  struct Invoke {
    Ref<Component> owner;
    std::string method;
    double due;
    double interval;
    bool repeating;
  };
  struct TimedDestroy {
    ObjectHandle handle;
    double due;
  };

  template <class O>
  [[gnu::always_inline]] O& own(std::unique_ptr<O> o);
  void free(Object& o);

  /// The one way objects are made: a SceneObject and its Transform (a copy of `placement` when
  /// given), owned, inactive and unlinked; scene, roots and activity are the caller's.
  SceneObject& makeObject(const std::string& name, const Transform* placement, bool asTemplate,
                          std::size_t components = 1, const std::string* tag = nullptr);  // tag: interned
  void linkChild(SceneObject& o, Transform& parent);
  void activateTree(SceneObject& root);
  /// Marks the active part of each tree live, then runs the create-then-enable pass over it.
  void activateTrees(std::span<SceneObject* const> roots);
  /// A component due for activation: its pointer, and its handle for when something was freed
  /// while the activation ran.
  struct Activating {
    Component* component;
    ObjectHandle handle;
  };
  /// Every onCreate due, then every onEnable due; what a hook destroys or deactivates is skipped.
  void createThenEnable(std::span<const Activating> comps);
  /// Marks the newly active part of `o`'s tree active and lists its components, depth first.
  void collectNewlyActive(SceneObject& o, std::vector<Activating>& out);
  /// Marks `o` active in the hierarchy, its Transform live with it.
  static void goLiveNode(SceneObject& o);
  /// Lists the components of `o` the create-then-enable pass is for: all but its Transform.
  static void listHookedComponents(const SceneObject& o, std::vector<Activating>& out);

  void goLive(Component& c) {
    // Most of a copy (its Transforms, mesh filters) has no hook to call and no list to join.
    constexpr std::uint8_t kNothingToDo = Component::kNoEnable | Component::kNoFrameHooks;
    if ((c.hookFlags_ & kNothingToDo) == kNothingToDo) {
      c.live_ = true;
      c.started_ = true;
      return;
    }
    goLiveWithHooks(c);
  }
  void goLiveWithHooks(Component& c);
  void goDormant(Component& c);
  void deactivateTree(SceneObject& o);
  void runPendingStarts();
  template <bool Late, class List>
  void runUpdates(List& list);
  /// Logs "<type> on '<object>' failed in <hook>: <what>", the one form every hook failure takes.
  static void logHookFailure(const Component& c, std::string_view hook, std::string_view what);
  /// The same for a per-frame hook, whose component may have been freed by the hook itself.
  [[gnu::cold, gnu::noinline]] void logPassFailure(const Component* c, std::string_view hook,
                                                   std::string_view what);
  void resumeRoutines(bool endOfFrame);
  bool wakes(RoutineSlot& s, bool endOfFrame, std::uint64_t frame);
  void finish(RoutineSlot& s);
  void dropEndedRoutines();
  void unlinkRoutine(Routine& r);
  void runInvokes();
  void runDeferredDestruction();
  void destroyNow(SceneObject& o);
  void destroyComponentNow(Component& c);
  void removeRoot(SceneObject& o);
  /// What copying a tree records: the copied components that hold references to remap and, only
  /// when there are any, each original with its copy; and, for a copy that will run, the part
  /// that goes live with it and its components, in the order a walk of the finished copy finds them.
  struct CopyPlan {
    std::vector<std::pair<const Object*, Object*>> copies;
    std::vector<std::pair<Component*, const TypeInfo*>> toRemap;
    std::vector<std::pair<SceneObject*, bool>> made;  // each node's copy, and whether it goes live
    std::vector<Activating> liveComponents;
  };
  /// How to copy `original`: a template's kept recipe while its tree kept its shape since the
  /// recipe was worked out, else `scratch` filled afresh.
  const detail::CopyRecipe& recipeFor(const SceneObject& original, detail::CopyRecipe& scratch);
  /// Lists `src`'s tree into `recipe`, depth first; throws, before anything is made, when a
  /// component cannot be copied.
  static void writeRecipe(const SceneObject& src, std::uint32_t parent, detail::CopyRecipe& recipe);
  /// Whether every object the recipe lists still has the components and children it had.
  static bool keptShape(const detail::CopyRecipe& recipe);
  /// Makes the copy a recipe describes, every object in `scene` (nullptr for templates), unlinked
  /// at its top; for a copy that will run, records in `plan` what goes live.
  SceneObject& copyFrom(const detail::CopyRecipe& recipe, CopyPlan& plan, bool asTemplate, Scene* scene);
  /// Fills plan.copies with each original of the recipe and its copy (plan.made).
  static void pairCopies(const detail::CopyRecipe& recipe, CopyPlan& plan);
  void setSceneRecursive(SceneObject& o, Scene* scene);
  void activateAfterInstantiate(SceneObject& copy);
  SceneObject& cloneTree(const SceneObject& original, bool asTemplate, Scene* scene);
  /// The scene a copy made under `parent` belongs to (none under a template).
  Scene* sceneFor(Transform* parent);
  /// The copy of `original` before activation, placed and attached; activation is the caller's.
  SceneObject& prepareCopy(const SceneObject& original, Transform* parent, bool worldPositionStays);
  Ref<Component> instantiateComponent(const Component& component, Transform* parent, bool worldPositionStays);
  /// Links a copy made in sceneFor(parent) under `parent` (or as a root of the active scene).
  void attachCopy(SceneObject& copy, Transform* parent);
  /// A number per system type, given out on first use: finding a world's system of a type is one
  /// index (components look theirs up on every enable and disable).
  template <class S>
  static std::size_t systemIndex() {
    static const std::size_t index = nextSystemIndex();
    return index;
  }
  static std::size_t nextSystemIndex();
  System& addSystem(std::size_t index, std::unique_ptr<System> s);
  void beginInputFrame();

  Time time_;
  bool playing_ = true;
  bool inFrame_ = false;
  std::uint64_t nextOrder_ = 1;
  std::uint64_t nextRoutineId_ = 1;

  /// Every object the world owns (and deletes), each knowing its place (Object::ownedAt_), so
  /// owning and freeing one are O(1).
  std::vector<Object*> owned_;
  std::uint64_t frees_ = 0;  // objects freed so far (see createThenEnable)
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::size_t activeScene_ = 0;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> templates_;

  OrderedList<&Component::updateAt_> updates_;
  OrderedList<&Component::lateUpdateAt_> lateUpdates_;
  std::vector<Component*> pendingStarts_;
  std::vector<Component*> startBatch_;     // the batch runPendingStarts works from, kept for its capacity
  std::vector<Ref<Component>> startRefs_;  // the same
  std::vector<RoutineSlot> routines_;      // started sequences in start order
  std::vector<std::unique_ptr<Routine>> endedRoutines_;  // kept so dropping them allocates nothing
  std::size_t endOfFrameWaits_ = 0;                      // sequences waiting for the end of this frame
  std::vector<Invoke> invokes_;
  std::vector<ObjectHandle> pendingDestroy_;
  // Objects freed while a per-frame pass runs, so a failing hook that freed itself is not read;
  // the pass loop itself pays nothing for it.
  std::vector<const Object*> freedInPass_;
  std::vector<TimedDestroy> timedDestroy_;
  // Copies of an object's component list that sends to its hooks iterate over (the hooks may add
  // or remove components); pooled by nesting depth so a frame's sends allocate nothing.
  std::vector<std::vector<Ref<Component>>> componentSnapshots_;
  std::size_t snapshotDepth_ = 0;
  template <class F>
  void sendToComponents(SceneObject& o, F&& send);
  // Storage reused by instantiation and activation; a nested call (from a hook) takes a fresh one.
  CopyPlan copyScratch_;
  std::unique_ptr<detail::CopyRecipe> recipeScratch_;  // for copies of objects that are not templates
  int copying_ = 0;  // copies under way: a copy made from inside one does not replace kept recipes
  /// While a scene comes alive (loadScene): the objects its copies have made, and whether one was
  /// refused for passing kMaxObjectsPerLoad.
  struct LoadBudget {
    std::string file;
    std::size_t made = 0;
    bool exceeded = false;
  };
  LoadBudget* loadBudget_ = nullptr;
  std::vector<SceneObject*> destroyingTree_;
  std::vector<Activating> activatingComponents_;

  std::vector<std::unique_ptr<System>> systems_;  // in the order they were added: the frame's order
  std::vector<System*> systemAt_;                 // by systemIndex; null where the world has none
  std::unique_ptr<Assets> assets_;
  Input input_;
  InputSource* inputSource_ = nullptr;
};

template <class S>
S& World::system() {
  if (S* s = findSystem<S>()) return *s;
  return static_cast<S&>(addSystem(systemIndex<S>(), std::make_unique<S>()));
}

template <class S>
S* World::findSystem() const {
  const std::size_t i = systemIndex<S>();
  return i < systemAt_.size() ? static_cast<S*>(systemAt_[i]) : nullptr;
}

template <class T>
T* World::findObjectOfType(bool includeInactive) const {
  T* found = nullptr;
  forEachObject(
      [&](SceneObject& o) {
        if (found) return;
        for (Component* c : o.components())
          if (auto* t = dynamic_cast<T*>(c)) {
            found = t;
            return;
          }
      },
      includeInactive);
  return found;
}

template <class T>
std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  forEachObject(
      [&](SceneObject& o) {
        for (Component* c : o.components())
          if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
      },
      includeInactive);
  return out;
}

template <class T>
Ref<T> World::instantiate(const T& component, Transform* parent, bool worldPositionStays) {
  return Ref<T>(static_cast<T*>(instantiateComponent(component, parent, worldPositionStays).get()));
}

}  // namespace engine

}  // namespace pelmora
