#pragma once
// The engine: owns scene objects, assets and systems, and runs the frame loop.
//
// One frame:
//  1. time advances (unscaled dt; scaled = dt * time scale), the main-thread queue drains,
//     the systems' pre-frame hook runs;
//  2. physics steps while the scaled accumulator allows (none at time scale 0, at most
//     maximumDeltaTime of steps per frame); each step runs pending Starts, FixedUpdate,
//     the systems' physics step (simulation, contacts, triggers), then routines waiting
//     for the physics step;
//  3. pending Starts, then Update, then the systems' frame update;
//  4. routines and delayed calls that are due;
//  5. LateUpdate, then the systems' late update;
//  6. end-of-frame routines, deferred destroys, then a pending scene load.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace eng {

class Asset;

// Engine-side services (physics, audio, animation, tweens, ...) plug into the frame here.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // After time has advanced and the main-thread queue drained, before any physics step
  // (device state for the frame is settled here). dt is the frame's unscaled time.
  virtual void PreFrame(float /*unscaledDt*/) {}
  virtual void PhysicsStep(float /*dt*/) {}
  virtual void FrameUpdate(float /*dt*/) {}
  virtual void LateFrame(float /*dt*/) {}
  virtual void EndOfFrame() {}
  // A component is about to be destroyed (after its OnDestroy); drop any pointer to it.
  virtual void ComponentDestroyed(Component&) {}
  // An object's active-in-hierarchy state or a component's enabled state changed.
  virtual void ActivationChanged(Component&, bool /*nowActiveAndEnabled*/) {}
  virtual void SceneLoaded() {}
};

class Engine {
 public:
  static Engine& Get() { return current_ ? *current_ : Create(); }
  // True while the engine is being destroyed: objects then die in creation order, so a parent can
  // be gone before its children and nothing may walk the hierarchy.
  static bool TearingDown();
  // A fresh engine: every object, asset, system, routine and delayed call goes away without
  // callbacks, time restarts, the main-thread queue is cleared and process statics reset.
  static void Reset();

  void Frame(float dt);
  void RunFrames(int n, float dt);
  void RunSeconds(double seconds, float dt);

  template <class T>
  T& GetSystem() {
    auto it = systems_.find(typeid(T));
    if (it == systems_.end()) {
      auto s = std::make_unique<T>();
      T& ref = *s;
      systemOrder_.push_back(s.get());
      systems_.emplace(typeid(T), std::move(s));
      return ref;
    }
    return static_cast<T&>(*it->second);
  }
  template <class T>
  T* FindSystem() {
    auto it = systems_.find(typeid(T));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  RoutineScheduler& routines() { return routines_; }
  // The frame's own times, also while a physics step runs (when Time::deltaTime answers the step).
  float frameDeltaTime() const { return clock.dt; }
  float frameUnscaledDeltaTime() const { return clock.unscaledDt; }

  // --- used by the object model (not game code) ---
  GameObject& NewObject(std::string name, bool asTemplate);
  void Register(Component& c);
  void OnAttached(GameObject& go, Component& c);
  void ActivateTree(GameObject& go);
  void DeactivateTree(GameObject& go);
  void SetComponentEnabled(Component& c, bool e);
  void RequestDestroy(Object* o, float delay);
  void DestroyNow(Object* o);
  void MoveToPersistent(GameObject& root);
  // Turns a scene object's subtree into template objects (see Transform::SetParent).
  void MakeTemplate(GameObject& root);
  GameObject& CloneTree(const GameObject& src, Transform* parent, const Pose* pose, bool worldStays);
  const std::vector<GameObject*>& sceneObjects();
  int activeSceneHandle() const { return activeScene_; }
  int NewSceneHandle() { return ++sceneCounter_; }
  void SetActiveSceneHandle(int h) { activeScene_ = h; }
  // Destroys every non-persistent object (callbacks run); used by scene loads.
  void UnloadSceneObjects(int sceneHandle);
  void NotifySystemsSceneLoaded();

  // Assets owned by the engine (run-time copies, created meshes and materials, loaded resources).
  template <class T, class... Args>
  T& NewAsset(Args&&... args) {
    auto a = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *a;
    NoteSceneAsset(ref);
    assets_.push_back(std::move(a));
    return ref;
  }
  void AdoptAsset(std::shared_ptr<Asset> a);

  // Assets a scene's build makes (its sprites, clips, controllers) belong to that scene and
  // go when it is unloaded, as scene-embedded assets do; otherwise every load of a scene
  // would add its own set for good. Not those of resources (cached across scenes, loaded
  // with owner 0), nor of a scene that handed objects on to later scenes (DontDestroyOnLoad),
  // which may still use them.
  void SetSceneAssetOwner(int sceneHandle) { assetOwner_ = sceneHandle; }
  int sceneAssetOwner() const { return assetOwner_; }
  size_t assetCount() const { return assets_.size(); }

  // Objects created inside a batch (a scene build) get Awake/OnEnable when the batch ends,
  // in creation order, after all fields have been set.
  void BeginBatch();
  void EndBatch();
  bool inBatch() const { return batchDepth_ > 0; }

  // Delayed calls.
  void ScheduleInvoke(Component& c, std::string name, float delay, float rate);
  void CancelInvoke(const Component& c, std::string_view name, bool all);
  bool IsInvoking(const Component& c, std::string_view name, bool any) const;

  // Frame state (Time reads these).
  struct Clockwork {
    float dt = 0, unscaledDt = 0, fixedDt = 0.02f, timeScale = 1, maxDelta = 1.0f / 3.0f;
    double time = 0, unscaledTime = 0, fixedTime = 0, levelLoadTime = 0, realtime = 0;
    double accumulator = 0;
    uint64_t frame = 0, physicsSteps = 0;
    bool inFixed = false;
    int targetFps = -1;
  };
  Clockwork clock;

  ~Engine();

 private:
  Engine();
  void RunStarts();
  void RunDelayedCalls();
  void ProcessDestroys();
  void DestroyComponentNow(Component& c, bool callbacks);
  void DestroyObjectNow(GameObject& go, bool callbacks);
  void Awaken(GameObject& go);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  template <class F>
  void Dispatch(std::vector<Component*>& list, F&& f);
  // Drops a component from every dispatch list (a null entry keeps a running loop's indices).
  void Unlist(Component* c);
  template <class F>
  void ForEachSystem(F&& f);
  void SortIfNeeded();
  void NotifyActivation(Component& c, bool on);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> sceneObjects_;
  bool sceneObjectsDirty_ = true;
  // Dispatch order, one list per frame callback, each holding only the components that
  // declare it (see Component::FrameCallbacks).
  std::vector<Component*> fixedUpdaters_, updaters_, lateUpdaters_;
  std::vector<Component*> pendingBehaviours_;
  bool behavioursDirty_ = false;
  std::vector<Component*> needStart_;
  // Bumped when a component may have become startable; RunStarts skips while the waiting
  // list was found settled at the current value.
  uint64_t startEpoch_ = 1;
  uint64_t startsSettledAt_ = 0;
  static constexpr size_t kDispatchAhead = 4;
  struct PendingDestroy {
    RefBase target;
    double due;
  };
  std::vector<PendingDestroy> destroyQueue_;
  struct DelayedCall {
    RefBase owner;
    std::string name;
    double due;
    float rate;
    uint64_t frame;
    bool cancelled = false;
  };
  std::vector<DelayedCall> invokes_;
  std::vector<GameObject*> batch_;
  int batchDepth_ = 0;
  std::vector<std::shared_ptr<Asset>> assets_;
  void NoteSceneAsset(const Asset& a) {
    if (assetOwner_) sceneAssets_[&a] = assetOwner_;
  }
  void ReleaseSceneAssets(int sceneHandle);
  int assetOwner_ = 0;
  std::unordered_map<const Asset*, int> sceneAssets_;
  std::vector<int> scenesHandingOn_;  // built objects that outlive them
  std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
  std::vector<EngineSystem*> systemOrder_;
  RoutineScheduler routines_;
  uint64_t seq_ = 0;
  int activeScene_ = 1;
  int sceneCounter_ = 1;
  static Engine& Create();
  static Engine* current_;  // the engine Get answers; null before the first and during a reset
  static constexpr int kPersistentScene = -1;
  static constexpr int kTemplateScene = -2;
  friend class GameObject;
};

// Base of non-scene objects: settings assets, meshes, materials, clips.
class Asset : public Object {
 public:
  virtual const char* TypeName() const = 0;
  virtual std::shared_ptr<Asset> CloneAsset() const = 0;
};
#define ENG_ASSET(T)                                                                  \
 public:                                                                              \
  static constexpr const char* kTypeName = #T;                                        \
  const char* TypeName() const override { return #T; }                               \
  std::shared_ptr<::eng::Asset> CloneAsset() const override { return std::make_shared<T>(*this); }

// A run-time copy of an asset (e.g. a per-run copy of a settings asset), owned by the engine.
template <class T>
T& InstantiateAsset(const T& original) {
  auto copy = std::static_pointer_cast<T>(original.CloneAsset());
  T& ref = *copy;
  Engine::Get().AdoptAsset(copy);
  return ref;
}

// Scope that builds objects as a batch (see Engine::BeginBatch).
class BuildBatch {
 public:
  BuildBatch() { Engine::Get().BeginBatch(); }
  ~BuildBatch() { Engine::Get().EndBatch(); }
  BuildBatch(const BuildBatch&) = delete;
};

}  // namespace eng
