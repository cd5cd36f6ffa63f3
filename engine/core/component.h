#pragma once
// Scene objects, their components and transforms.
//
// Lifecycle (the order the engine guarantees):
//  - Awake then OnEnable run synchronously inside AddComponent, Instantiate and activation
//    (for objects built by a scene or a batch, once the batch is complete);
//  - Start runs once, before the component's first FixedUpdate or Update;
//  - OnDisable runs on deactivation, on disabling and before destroy;
//  - Destroy is deferred to the end of the frame (OnDisable, OnDestroy, then the handles
//    empty); a component destroyed during its creation gets no further callbacks.
//  - Deactivating an object stops the routines of its subtree's components; disabling one
//    component does not. Delayed calls survive deactivation and die with their component.
// Within a phase, components run by ExecutionOrder() (lower first), then creation order.
#include <algorithm>
#include <any>
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {

class GameObject;
class Transform;
class Collider;
struct Collision;

enum class Space { World, Self };

// The frame callbacks a component type declares; the engine dispatches each phase only to
// the components that have it.
enum FrameCallback : uint8_t {
  kFixedUpdateCallback = 1,
  kUpdateCallback = 2,
  kLateUpdateCallback = 4,
  kAllFrameCallbacks = 7,
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;
  // Copies configuration only; a copy starts a fresh lifecycle on its new object.
  Component(const Component& o);
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  // False while a component is still being configured, before AddComponent attaches it.
  bool attached() const { return gameObject_ != nullptr; }
  Transform& transform() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  // Every component can be switched off; a switched-off one gets no frame callbacks.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const;

  // --- callbacks ---
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}
  // Lower runs first within a phase.
  virtual int ExecutionOrder() const { return 0; }
  // Which of FixedUpdate, Update and LateUpdate the type declares (ENG_COMPONENT answers it).
  virtual uint8_t FrameCallbacks() const { return kAllFrameCallbacks; }
  // Whether the type declares one of the six collision or trigger callbacks (ENG_COMPONENT
  // answers it); contact delivery calls only the components that do.
  virtual bool DeclaresContactCallbacks() const { return true; }

  virtual const char* TypeName() const = 0;
  virtual std::unique_ptr<Component> Clone() const = 0;

  // --- look-ups (on the owning object) ---
  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

  // --- routines ---
  RoutineHandle StartRoutine(Routine r);
  // Starts the routine-valued operation registered under name (see ops.h).
  void StartRoutine(std::string_view name);
  void StopRoutine(RoutineHandle h);
  void StopAllRoutines();

  // --- delayed calls by name (scaled time) ---
  void Invoke(std::string_view op, float delay);
  void InvokeRepeating(std::string_view op, float delay, float rate);
  void CancelInvoke(std::string_view op);
  void CancelInvoke();
  bool IsInvoking(std::string_view op) const;
  bool IsInvoking() const;

  // --- messages to every component of the owning object ---
  void SendMessage(std::string_view op, const std::any& arg = {}) const;

  // Engine bookkeeping (not for game code).
  // Widest fields first: packed in 24 bytes, so the component base stays as small as it was and a
  // derived component's first fields share the line the frame loop reads anyway.
  struct Internal {
    uint64_t seq = 0;
    int order = 0;
    uint32_t typeId = 0;  // dense id of the most derived type, given on first look-up (0: none yet)
    bool awoken = false;
    bool started = false;
    bool enableCalled = false;  // OnEnable ran without a matching OnDisable
    bool inCreation = false;
    bool registered = false;
    bool silentDestroy = false;  // destroyed during its own creation: no more callbacks
    uint8_t callbacks = kAllFrameCallbacks;
  };
  Internal& internal() { return internal_; }

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  // The object's transform, kept beside gameObject_: nearly every frame callback reads its
  // transform, and this saves reading the GameObject to find it.
  Transform* transform_ = nullptr;
  bool enabled_ = true;
  // The object is active in the hierarchy and no template; kept by the object, so the frame
  // loop can tell without reading it.
  bool objectLive_ = false;
  Internal internal_;
};

namespace detail {
// Typed look-up without a dynamic_cast per component: the cast from Component to T depends only
// on the component's most derived type, so its outcome (the pointer offset, or failure) is
// remembered per T, indexed by a dense id of that type. The first cast of each pair is a real
// dynamic_cast, so results (bases, interfaces, failures) are exactly dynamic_cast's.
// Look-ups run on the main thread, as everything touching scene objects does.
inline constexpr int32_t kCastUnknown = INT32_MIN;
inline constexpr int32_t kCastFails = INT32_MIN + 1;
uint32_t AssignComponentTypeId(Component& c);
template <class T>
inline std::vector<int32_t> castTable;
template <class T>
std::vector<int32_t>& CastTable() {
  return castTable<T>;
}
template <class T>
T* CastSlow(Component* c, uint32_t id) {
  T* t = dynamic_cast<T*>(c);
  auto& table = CastTable<std::remove_cv_t<T>>();
  if (table.size() <= id) table.resize(id + 1, kCastUnknown);
  table[id] = t ? static_cast<int32_t>(reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c))
                : kCastFails;
  return t;
}
// Same result as dynamic_cast<T*>(c); c may be null.
template <class T>
T* ComponentCast(Component* c) {
  if (!c) return nullptr;
  if constexpr (std::is_base_of_v<T, Component>) {
    return c;
  } else {
    uint32_t id = c->internal().typeId;
    if (id == 0) id = AssignComponentTypeId(*c);
    const auto& table = CastTable<std::remove_cv_t<T>>();
    if (id < table.size()) {
      const int32_t off = table[id];
      if (off == kCastFails) return nullptr;
      if (off != kCastUnknown) return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + off);
    }
    return CastSlow<T>(c, id);
  }
}

// A callback counts as declared unless &T::name is plainly Component's own (an inaccessible or
// overloaded declaration counts as declared, so nothing that runs is ever skipped).
template <class T>
constexpr uint8_t DeclaredFrameCallbacks() {
  using Plain = void (Component::*)();
  uint8_t m = 0;
  if constexpr (!requires { { &T::FixedUpdate } -> std::same_as<Plain>; }) m |= kFixedUpdateCallback;
  if constexpr (!requires { { &T::Update } -> std::same_as<Plain>; }) m |= kUpdateCallback;
  if constexpr (!requires { { &T::LateUpdate } -> std::same_as<Plain>; }) m |= kLateUpdateCallback;
  return m;
}

// As DeclaredFrameCallbacks, for the collision and trigger callbacks.
template <class T>
constexpr bool DeclaresContactCallbacks() {
  using OnCollision = void (Component::*)(const Collision&);
  using OnTrigger = void (Component::*)(Collider&);
  const bool none = requires { { &T::OnCollisionEnter } -> std::same_as<OnCollision>; } &&
                    requires { { &T::OnCollisionStay } -> std::same_as<OnCollision>; } &&
                    requires { { &T::OnCollisionExit } -> std::same_as<OnCollision>; } &&
                    requires { { &T::OnTriggerEnter } -> std::same_as<OnTrigger>; } &&
                    requires { { &T::OnTriggerStay } -> std::same_as<OnTrigger>; } &&
                    requires { { &T::OnTriggerExit } -> std::same_as<OnTrigger>; };
  return !none;
}
}  // namespace detail

// Declares the boilerplate every concrete component needs (copying for templates, type name).
#define ENG_COMPONENT(T)                                                          \
 public:                                                                          \
  static constexpr const char* kTypeName = #T;                                    \
  const char* TypeName() const override { return #T; }                           \
  std::unique_ptr<::eng::Component> Clone() const override {                      \
    return std::make_unique<T>(*this);                                            \
  }                                                                               \
  uint8_t FrameCallbacks() const override {                                       \
    return ::eng::detail::DeclaredFrameCallbacks<T>();                            \
  }                                                                               \
  bool DeclaresContactCallbacks() const override {                                \
    return ::eng::detail::DeclaresContactCallbacks<T>();                          \
  }

class Transform final : public Component {
  ENG_COMPONENT(Transform)
  Transform();
  Transform(const Transform& o);

  Transform* parent() const { return parent_; }
  void SetParent(Transform* p, bool worldPositionStays = true);
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view nameOrPath) const;
  // First descendant with the name, depth first (inactive included).
  Transform* FindDeep(std::string_view name) const;
  bool IsChildOf(const Transform& p) const;  // true for itself
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  void DetachChildren();

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vec3& e);

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 eulerAngles() const;
  void SetEulerAngles(const Vec3& e);

  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;
  void SetForward(const Vec3& f);
  void SetUp(const Vec3& u);

  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const;  // rotation only
  Vec3 InverseTransformDirection(const Vec3& d) const;
  Vec3 TransformVector(const Vec3& v) const;  // rotation and scale
  Vec3 InverseTransformVector(const Vec3& v) const;
  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;

  void Translate(const Vec3& d, Space space = Space::Self);
  void Rotate(const Vec3& euler, Space space = Space::Self);
  void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void LookAt(const Vec3& target, const Vec3& up = vec3::up);
  void LookAt(const Transform& target, const Vec3& up = vec3::up) { LookAt(target.position(), up); }

  // Changes on every change of this transform's world pose (a parent's move included), so
  // engine systems (physics, renderers) can tell when to re-read it. Never 0.
  uint64_t poseVersion() const;
  // Bumped whenever any object may have changed place in a hierarchy or had a component go
  // (re-parenting, copies placed under a parent, destroys), so engine systems can tell when
  // something found by walking the parents must be looked up again.
  static uint64_t hierarchyVersion();
  static void BumpHierarchyVersion();
  // Bumped whenever any transform's local scale is set; with hierarchyVersion it tells whether
  // a world scale may have changed anywhere.
  static uint64_t scaleVersion();

 private:
  friend class GameObject;
  friend class Engine;
  // This transform's own pose or place changed: gives it a new stamp. Nothing below it is
  // touched; a read below finds the change by comparing versions up its parents. MarkDirty
  // also covers local values set by hand (the copy code); the setters keep unitScale_
  // themselves and only stamp.
  void MarkDirty();
  void Stamp() { stamp_ = ++s_poseStamp; }
  uint64_t RefreshVersion() const;
  // Below a parent: position and rotation.
  Vec3 RefreshPosition() const;
  Quat RefreshRotation() const;
  // The parent is the root or its child: a walk up from here is at most two levels.
  bool NearRoot() const { return !parent_->parent_ || !parent_->parent_->parent_; }
  Vec3 RefreshScale() const;
  // The kept world pose (the bit's part of it) still holds.
  bool Kept(uint8_t bit) const { return checked_ == s_poseStamp && (valid_ & bit) && keptAt_ == version_; }
  // Makes version_ current and drops what was kept for an older one.
  void Revalidate() const;
  enum : uint8_t { kPositionValid = 2, kRotationValid = 4, kScaleValid = 8 };
  // Newest change stamp of any transform; never reset, so a version read before an engine
  // reset can't match one read after it.
  inline static uint64_t s_poseStamp = 0;
  // What a walk up the parents touches on each level shares one cache line: the parent link,
  // the stamps and the version, and the local pose that points are carried through (the
  // scale only when it is not one, which unitScale_ tells). The kept world pose fills the
  // next line.
  alignas(64) Transform* parent_ = nullptr;
  // Stamp of this transform's own last change.
  uint64_t stamp_ = 0;
  // The newest stamp anywhere when version_ was last worked out; while no transform has
  // changed since, version_ still holds.
  mutable uint64_t checked_ = 0;
  // poseVersion: the newest stamp on the way up to the root.
  mutable uint64_t version_ = 0;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  // localScale_ is exactly (1, 1, 1): multiplying or dividing by it gives back the same bits.
  bool unitScale_ = true;
  // World pose, computed on first read after a change exactly as a walk up the parents
  // would, and kept while poseVersion stays keptAt_ (the parts whose bit is in valid_).
  mutable uint64_t keptAt_ = 0;
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldPosition_{0};
  mutable Vec3 worldScale_{1};
  Vec3 localScale_{1};
  mutable uint8_t valid_ = 0;
  std::vector<Transform*> children_;
};

inline uint64_t Transform::poseVersion() const { return checked_ == s_poseStamp ? version_ : RefreshVersion(); }
// A root's world pose is its local one; near the root the pose is worked out from the local
// poses, as a walk would, without reading the kept one (its cache line); deeper down the kept
// pose saves the walk.
inline Vec3 Transform::position() const { return parent_ ? RefreshPosition() : localPosition_; }
inline Quat Transform::rotation() const { return parent_ ? RefreshRotation() : localRotation_; }
// A unit scale gives back its parent's world scale bit for bit, so those levels are passed
// without reading their kept scale.
inline Vec3 Transform::lossyScale() const {
  const Transform* t = this;
  while (t->unitScale_) {
    t = t->parent_;
    if (!t) return Vec3(1);
  }
  return t->Kept(kScaleValid) ? t->worldScale_ : t->RefreshScale();
}

class GameObject final : public Object {
 public:
  // Creates an object in the active scene (or, inside a template build, in the template pool).
  static GameObject& Create(std::string name = "GameObject");
  // Creates a template: an object tree outside every scene, which never runs callbacks.
  static GameObject& CreateTemplate(std::string name);

  ~GameObject() override;
  GameObject(const GameObject&) = delete;

  Transform& transform() const { return *transform_; }
  bool activeSelf() const { return activeSelf_; }
  // Kept up to date on activation and re-parenting, so asking costs nothing.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool a);
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l);
  // Bumped whenever any object's layer changes, so systems that keep per-layer state can tell.
  static uint64_t layerVersion();
  // Bumped whenever a component is added to any object; with Transform::hierarchyVersion it
  // tells a cached "not found" from a look-up over children when to look again.
  static uint64_t componentVersion();
  bool isTemplate() const { return template_; }
  int sceneHandle() const { return scene_; }
  // Marked by scene data for the navigation bake (static geometry).
  bool navigationStatic = false;
  bool isStatic = false;

  // Adds a component; its Awake and OnEnable run before this returns (if the object is
  // active). configure runs first, as if its fields had been set in scene data.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  template <class T, class F>
  T& AddComponentWith(F&& configure) {
    auto c = std::make_unique<T>();
    configure(*c);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = detail::ComponentCast<T>(c.get()); t && !c->destroyRequested()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = detail::ComponentCast<T>(c.get()); t && !c->destroyRequested()) out.push_back(t);
    return out;
  }
  // Self first, then descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    Walk(includeInactive, [&](const GameObject& g) {
      found = g.GetComponent<T>();
      return found != nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    Walk(includeInactive, [&](const GameObject& g) {
      for (T* t : g.GetComponents<T>()) out.push_back(t);
      return false;
    });
    return out;
  }
  // Only the direct children (not self, not deeper).
  template <class T>
  std::vector<T*> GetComponentsInDirectChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
      const GameObject& g = t->gameObject();
      if (!includeInactive && !g.activeInHierarchy()) continue;
      if (T* c = g.GetComponent<T>()) return c;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const Transform* t = transform_; t; t = t->parent()) {
      const GameObject& g = t->gameObject();
      if (!includeInactive && !g.activeInHierarchy()) continue;
      for (T* c : g.GetComponents<T>()) out.push_back(c);
    }
    return out;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // The components whose type declares a collision or trigger callback, in the order of
  // components(): contact delivery runs every step and need not touch the others.
  const std::vector<Component*>& contactListeners() const { return contactListeners_; }

  void SendMessage(std::string_view op, const std::any& arg = {}) const;
  void BroadcastMessage(std::string_view op, const std::any& arg = {}) const;  // subtree

  // Scene-wide look-ups over the loaded scenes (templates excluded).
  static GameObject* Find(std::string_view name);  // active objects only
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  // Calls visit on self and descendants depth first until it returns true.
  template <class F>
  bool Walk(bool includeInactive, F&& visit) const {
    if (!includeInactive && !activeInHierarchy()) return false;
    if (visit(*this)) return true;
    for (Transform* c : transform_->children())
      if (c->gameObject().Walk(includeInactive, visit)) return true;
    return false;
  }

 private:
  friend class Engine;
  friend class Transform;
  explicit GameObject(std::string name);
  void Attach(std::unique_ptr<Component> c);
  // Recomputes activeInHierarchy for this object and its subtree from the parents' state.
  void RefreshActiveInHierarchy();
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<Component*> contactListeners_;
  Transform* transform_ = nullptr;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool template_ = false;
  bool pendingAwake_ = false;  // built inside a batch, not yet awoken
  bool dead_ = false;          // destroyed; memory released at the end of the destroy pass
  int scene_ = 0;
};

template <class T>
std::vector<T*> GameObject::GetComponentsInDirectChildren(bool includeInactive) const {
  std::vector<T*> out;
  for (Transform* c : transform_->children()) {
    if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
    for (T* t : c->gameObject().GetComponents<T>()) out.push_back(t);
  }
  return out;
}

// Remembers that a look-up over objects found nothing, until a component is added anywhere,
// a component or object goes or an object changes place; a copy starts with nothing remembered.
class NotFoundMemo {
 public:
  NotFoundMemo() = default;
  NotFoundMemo(const NotFoundMemo&) {}
  NotFoundMemo& operator=(const NotFoundMemo&) {
    hierarchy_ = 0;
    return *this;
  }
  // True while a look-up would still find nothing.
  bool Holds() const {
    return hierarchy_ == Transform::hierarchyVersion() && components_ == GameObject::componentVersion();
  }
  void Remember() {
    hierarchy_ = Transform::hierarchyVersion();
    components_ = GameObject::componentVersion();
  }
  void Forget() { hierarchy_ = 0; }

 private:
  uint64_t hierarchy_ = 0, components_ = 0;
};

inline Transform& Component::transform() const { return *transform_; }
inline bool Component::isActiveAndEnabled() const {
  // objectLive_ is the object's activeInHierarchy() && !isTemplate(), kept by the object, so
  // asking does not read the GameObject.
  return enabled_ && gameObject_ && objectLive_;
}
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <class T> T* Component::GetComponentInChildren(bool i) const { return gameObject_->GetComponentInChildren<T>(i); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool i) const { return gameObject_->GetComponentsInChildren<T>(i); }
template <class T> T* Component::GetComponentInParent(bool i) const { return gameObject_->GetComponentInParent<T>(i); }
template <class T> std::vector<T*> Component::GetComponentsInParent(bool i) const { return gameObject_->GetComponentsInParent<T>(i); }

// --- object-level operations ---

// Deferred to the end of the frame. Works on scene objects, components and assets.
void Destroy(Object* o);
void Destroy(Object* o, float delay);
void Destroy(Object& o);
// Immediate; for tools and tests (no deferral).
void DestroyImmediate(Object* o);
// Keeps the object (its root, with its children) across scene loads.
void DontDestroyOnLoad(GameObject& go);
void DontDestroyOnLoad(Component& c);

struct Pose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
};

// Deep copy of an object tree with its components' field values; handles into the copied
// tree point into the copy, handles elsewhere are kept. The copy keeps the original's
// active flag. Without a pose the copy keeps the original's local pose under its parent.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr,
                        bool worldPositionStays = false);
GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T& Instantiate(const T& original, Transform* parent = nullptr) {
  GameObject& copy = Instantiate(original.gameObject(), parent);
  return *static_cast<T*>(FindCopyOf(original, copy));
}
template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
T& Instantiate(const T& original, const Vec3& position, const Quat& rotation, Transform* parent = nullptr) {
  GameObject& copy = Instantiate(original.gameObject(), position, rotation, parent);
  return *static_cast<T*>(FindCopyOf(original, copy));
}
// The component of copyRoot's tree at the same place as original in its tree.
Component* FindCopyOf(const Component& original, const GameObject& copyRoot);

// First component of type T in the loaded scenes (creation order).
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

// Every scene object of the loaded scenes in creation order (templates excluded).
const std::vector<GameObject*>& AllSceneObjects();

template <class T>
T* FindObjectOfType(bool includeInactive) {
  for (GameObject* g : AllSceneObjects()) {
    if (g->destroyRequested()) continue;
    if (!includeInactive && !g->activeInHierarchy()) continue;
    for (auto& c : g->components()) {
      if (c->destroyRequested()) continue;
      if (auto* t = detail::ComponentCast<T>(c.get())) return t;
    }
  }
  return nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  for (GameObject* g : AllSceneObjects()) {
    if (g->destroyRequested()) continue;
    if (!includeInactive && !g->activeInHierarchy()) continue;
    for (auto& c : g->components()) {
      if (c->destroyRequested()) continue;
      if (auto* t = detail::ComponentCast<T>(c.get())) out.push_back(t);
    }
  }
  return out;
}

}  // namespace eng
