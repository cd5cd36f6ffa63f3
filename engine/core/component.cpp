/*
 * Implements the scene tree: components hand timing, activation and destruction to the Engine
 * singleton, while transforms and game objects keep their links and cached state here. A pose
 * change takes a new number from one shared stamp counter and touches nothing below it. A later
 * read finds the newest stamp among the transform and its parents, and reuses the kept world pose
 * if that has not moved. Hierarchy, scale, layer and component counters let outside caches notice
 * changes in a similar way. Re-parenting and activation first settle links and active flags for
 * the subtree, then call the engine's activation code last.
 */
#include "engine/core/component.h"

#include <functional>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"

namespace eng {

// ---------------- Component ----------------

namespace detail {
// Ids are dense because they index the cast tables directly, and start at 1 because a typeId of 0
// means none given yet.
uint32_t AssignComponentTypeId(Component& c) {
  static std::unordered_map<std::type_index, uint32_t> ids;
  // size() is read before the insertion, so the first type gets 1 and the second 2; a type already
  // in the map keeps its id.
  auto [it, added] = ids.try_emplace(std::type_index(typeid(c)), static_cast<uint32_t>(ids.size() + 1));
  c.internal().typeId = it->second;
  return it->second;
}
}  // namespace detail

Component::~Component() = default;
// The owner, transform pointer and bookkeeping keep their defaults, so a copy is unattached until
// Attach runs.
Component::Component(const Component& o) : Object(o), enabled_(o.enabled_) {}

const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }
void Component::SetEnabled(bool e) {
  if (!gameObject_) {  // still being configured, not attached yet
    enabled_ = e;
    return;
  }
  Engine::Get().SetComponentEnabled(*this, e);
}

RoutineHandle Component::StartRoutine(Routine r) {
  // enabled_ is not asked: a disabled component on an active object can still start a routine. A
  // refused start logs a warning and returns an empty handle.
  if (!gameObject_ || gameObject_->isTemplate() || !gameObject_->activeInHierarchy()) {
    Log::Warningf("Coroutine couldn't be started because the game object '{}' is inactive!",
                  gameObject_ ? gameObject_->name() : std::string("?"));
    return {};
  }
  return Engine::Get().routines().Start(this, std::move(r));
}
void Component::StartRoutine(std::string_view name) {
  if (!Ops::Call(*this, name)) Log::Errorf("Coroutine '{}' couldn't be started: no such operation on {}", name, TypeName());
}
void Component::StopRoutine(RoutineHandle h) { Engine::Get().routines().Stop(h); }
void Component::StopAllRoutines() { Engine::Get().routines().StopAll(this); }

void Component::Invoke(std::string_view op, float delay) {
  Engine::Get().ScheduleInvoke(*this, std::string(op), delay, -1.0f);
}
void Component::InvokeRepeating(std::string_view op, float delay, float rate) {
  // A negative rate is raised to 0, so a repeating call can't carry the -1 that Invoke passes for
  // a single call.
  Engine::Get().ScheduleInvoke(*this, std::string(op), delay, rate < 0 ? 0 : rate);
}
void Component::CancelInvoke(std::string_view op) { Engine::Get().CancelInvoke(*this, op, false); }
void Component::CancelInvoke() { Engine::Get().CancelInvoke(*this, "", true); }
bool Component::IsInvoking(std::string_view op) const { return Engine::Get().IsInvoking(*this, op, false); }
bool Component::IsInvoking() const { return Engine::Get().IsInvoking(*this, "", true); }
void Component::SendMessage(std::string_view op, const std::any& arg) const { gameObject_->SendMessage(op, arg); }

// ---------------- Transform ----------------

namespace {
// Divisions by one give back what they divide, so the usual unit scales and unit-length
// rotations skip them (their latency adds up along a chain) with the same result.
float Unscale(float v, float s) { return s == 1 ? v : s != 0 ? v / s : 0; }
// The conjugate over the squared length inverts a quaternion of any non-zero length: for length 2
// the conjugate is divided by 4, giving length 1/2.
Quat InverseRotation(const Quat& q) {
  const float d = glm::dot(q, q);
  return d == 1 ? glm::conjugate(q) : glm::conjugate(q) / d;
}
}  // namespace

// Taking a stamp at birth keeps poseVersion above 0. It also makes every checked_ out of date,
// which costs others a recheck but not their kept pose.
Transform::Transform() : stamp_(++s_poseStamp) {}
// Parent, children and the kept world pose are not copied; the copy is a root until it is placed
// somewhere.
Transform::Transform(const Transform& o)
    : Component(o),
      stamp_(++s_poseStamp),
      localPosition_(o.localPosition_),
      localRotation_(o.localRotation_),
      unitScale_(o.unitScale_),
      localScale_(o.localScale_) {}

void Transform::MarkDirty() {
  unitScale_ = localScale_ == Vec3(1);
  Stamp();
}
// The version is the largest stamp from here to the root: with own stamp 5, parent 9 and root 3 it
// is 9. Every level passed on the way is brought up to date too, so its siblings' reads stop
// early.
uint64_t Transform::RefreshVersion() const {
  // Up to the first parent already checked against the newest stamp (or the root), then
  // down again taking the newest stamp on the way.
  constexpr int kDepth = 16;
  const Transform* chain[kDepth];
  int n = 0;
  const Transform* t = this;
  for (; t && t->checked_ != s_poseStamp && n < kDepth; t = t->parent_) chain[n++] = t;
  // At an already checked ancestor this returns its version at once; when the array filled up
  // first, it recurses for the levels above. Past the root there is nothing to add.
  uint64_t v = t ? t->poseVersion() : 0;
  const uint64_t now = s_poseStamp;
  while (n > 0) {
    const Transform* c = chain[--n];
    v = std::max(v, c->stamp_);
    c->version_ = v;
    c->checked_ = now;
  }
  return v;
}
// A read that finds the version checked against an older newest stamp works the version out
// again; when it has not moved, what was kept for it still holds, computed from the same
// local poses.
void Transform::Revalidate() const {
  const uint64_t v = poseVersion();
  if (keptAt_ != v) {
    keptAt_ = v;
    // The three kept parts share one keptAt_, so a new version has to drop all of them; each is
    // worked out again when it is next asked for.
    valid_ = 0;
  }
}
// Needs a parent, since NearRoot reads through it; position() answers for roots itself.
Vec3 Transform::RefreshPosition() const {
  if (NearRoot()) return parent_->TransformPoint(localPosition_);
  if (Kept(kPositionValid)) return worldPosition_;
  Revalidate();
  // A change elsewhere in the scene makes Kept fail although this pose is unaffected. Revalidate
  // then leaves the bits alone, and the kept position is still good.
  if (valid_ & kPositionValid) return worldPosition_;
  worldPosition_ = parent_->TransformPoint(localPosition_);
  valid_ |= kPositionValid;
  return worldPosition_;
}
Quat Transform::RefreshRotation() const {
  const Transform* p = parent_;
  if (!p->parent_) return p->localRotation_ * localRotation_;
  // Grouped as p->rotation() * localRotation_ would be: floating-point products are not
  // associative, so another grouping could differ in the last bits from the kept path.
  if (!p->parent_->parent_) return (p->parent_->localRotation_ * p->localRotation_) * localRotation_;
  if (Kept(kRotationValid)) return worldRotation_;
  Revalidate();
  if (valid_ & kRotationValid) return worldRotation_;
  worldRotation_ = p->rotation() * localRotation_;
  valid_ |= kRotationValid;
  return worldRotation_;
}
Vec3 Transform::RefreshScale() const {
  Revalidate();
  if (valid_ & kScaleValid) return worldScale_;
  // Scales multiply per axis without regard to rotation: a parent scale of (2, 2, 2) and a local
  // one of (1, 3, 1) give (2, 6, 2). Unlike the two functions above, this one can be reached on a
  // root.
  worldScale_ = parent_ ? parent_->lossyScale() * localScale_ : localScale_;
  valid_ |= kScaleValid;
  return worldScale_;
}

namespace {
// The counters start at 1, so a cache that holds 0, as an empty NotFoundMemo does, can't match.
uint64_t g_hierarchyVersion = 1;
uint64_t g_scaleVersion = 1;
uint64_t g_layerVersion = 1;
uint64_t g_componentVersion = 1;
}  // namespace
void GameObject::SetLayer(int l) {
  if (l == layer_) return;
  layer_ = l;
  ++g_layerVersion;
}
uint64_t GameObject::layerVersion() { return g_layerVersion; }
uint64_t GameObject::componentVersion() { return g_componentVersion; }
uint64_t Transform::hierarchyVersion() { return g_hierarchyVersion; }
uint64_t Transform::scaleVersion() { return g_scaleVersion; }
void Transform::BumpHierarchyVersion() { ++g_hierarchyVersion; }

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  if (p == parent_) return;
  // IsChildOf is true for the transform itself, so this also refuses making it its own parent. A
  // loop in the links would keep every walk to the root from ending.
  if (p && p->IsChildOf(*this)) {
    Log::Error("Cannot parent a transform under its own child");
    return;
  }
  GameObject& go = gameObject();
  const bool wasActive = go.activeInHierarchy();
  // The world pose has to be read while the old parent link stands; afterwards the same calls
  // would answer for the new place.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = p;
  if (p) p->children_.push_back(this);
  Stamp();
  // Updates flags for the subtree without running callbacks; those wait until pose and scene are
  // settled below.
  go.RefreshActiveInHierarchy();
  BumpHierarchyVersion();
  if (worldPositionStays) {
    if (p) {
      localPosition_ = p->InverseTransformPoint(wp);
      // Parent rotation times local rotation gives the world rotation, so the inverse goes on the
      // left. Normalizing keeps rounding errors from building up over repeated moves.
      localRotation_ = glm::normalize(InverseRotation(p->rotation()) * wr);
      const Vec3 ps = p->lossyScale();
      // World scale 6 under a parent scale of 2 gives a local 3. On an axis where the parent's
      // scale is 0 no local value could restore the old size, so 0 is stored.
      localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  // localScale_ may have been written without its setter, so the flag is worked out again here.
  // g_scaleVersion stays as it is: the hierarchy bump above already tells caches that world scales
  // may have moved.
  unitScale_ = localScale_ == Vec3(1);
  Stamp();
  // A template stays one wherever it is moved, and has no scene change or callbacks to handle.
  if (go.isTemplate()) return;
  if (p && p->gameObject().isTemplate()) {
    // Whatever is built under a template is part of it (content builds template trees with
    // ordinary objects); it leaves the scene and runs no more callbacks.
    Engine::Get().MakeTemplate(go);
    return;
  }
  if (p && p->gameObject().sceneHandle() != go.sceneHandle()) {
    const int scene = p->gameObject().sceneHandle();
    // Includes inactive objects, and the visitor returns false to keep the walk going, so the
    // whole subtree changes scene together. An object moved to the root keeps the scene it had.
    go.Walk(true, [&](const GameObject& g) {
      const_cast<GameObject&>(g).scene_ = scene;
      return false;
    });
  }
  // Only a change in the effective state counts: an active object put under an inactive parent is
  // deactivated, though its own activeSelf_ stays true.
  const bool nowActive = go.activeInHierarchy();
  if (wasActive != nowActive) {
    if (nowActive) Engine::Get().ActivateTree(go);
    else Engine::Get().DeactivateTree(go);
  }
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}
Transform* Transform::GetChild(int i) const {
  return i >= 0 && i < static_cast<int>(children_.size()) ? children_[i] : nullptr;
}
// Takes one name per round: "A/B" finds child A, then looks for B among A's children. The first
// child with a matching name is followed and its later namesakes are not tried. Inactive children
// count.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  // An empty path never leaves this transform and yields null; a trailing slash, as in "A/", still
  // yields A.
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}
Transform* Transform::FindDeep(std::string_view name) const {
  for (Transform* c : children_) {
    // A child's whole subtree is searched before its next sibling, so a deep match under the first
    // child wins over a direct second child.
    if (c->gameObject().name() == name) return c;
    if (Transform* d = c->FindDeep(name)) return d;
  }
  return nullptr;
}
bool Transform::IsChildOf(const Transform& p) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &p) return true;
  return false;
}
int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& v = parent_->children_;
  return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}
void Transform::SetSiblingIndex(int i) {
  if (!parent_) return;
  auto& v = parent_->children_;
  // The index counts places among the other children, so this one is taken out before clamping.
  // With three children the largest index is 2, which is where the 1 << 30 of SetAsLastSibling
  // ends up.
  std::erase(v, this);
  i = std::clamp(i, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + i, this);
}
void Transform::DetachChildren() {
  // SetParent erases each child from children_, which would upset a loop running over that vector
  // itself.
  auto copy = children_;
  for (Transform* c : copy) c->SetParent(nullptr, true);
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  Stamp();
}
void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  Stamp();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  // The flag must follow localScale_ exactly: point transforms and lossyScale skip the scale when
  // it is set.
  unitScale_ = s == Vec3(1);
  ++g_scaleVersion;
  Stamp();
}
Vec3 Transform::localEulerAngles() const { return ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(FromEuler(e)); }

// Local values are relative to the parent, so a world position is first carried into the parent's
// space; a root takes it as it is.
void Transform::SetPosition(const Vec3& p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }
void Transform::SetRotation(const Quat& q) {
  SetLocalRotation(parent_ ? InverseRotation(parent_->rotation()) * q : q);
}
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  // Neither local part depends on this transform's own pose, so one change covers both.
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  localRotation_ = glm::normalize(parent_ ? InverseRotation(parent_->rotation()) * q : q);
  Stamp();
}
Vec3 Transform::eulerAngles() const { return ToEuler(rotation()); }
void Transform::SetEulerAngles(const Vec3& e) { SetRotation(FromEuler(e)); }
Vec3 Transform::forward() const { return rotation() * vec3::forward; }
Vec3 Transform::right() const { return rotation() * vec3::right; }
Vec3 Transform::up() const { return rotation() * vec3::up; }
// The result depends on f and the world's up alone, so any earlier roll is lost.
void Transform::SetForward(const Vec3& f) { SetRotation(LookRotation(f, vec3::up)); }
void Transform::SetUp(const Vec3& u) { SetRotation(FromToRotation(vec3::up, u)); }

// Each level scales, then rotates, then moves, starting with this transform. With no rotation,
// scale 2 and position x = 1, a point at x = 3 lands at 2 * 3 + 1 = 7.
Vec3 Transform::TransformPoint(const Vec3& p) const {
  Vec3 r = p;
  for (const Transform* t = this; t; t = t->parent_)
    r = t->localPosition_ + t->localRotation_ * (t->unitScale_ ? r : t->localScale_ * r);
  return r;
}
namespace {
// scale null: a unit scale, which leaves every component as it is.
Vec3 IntoLocal(const Vec3& p, const Vec3& position, const Quat& rotation, const Vec3* scale) {
  // Undoes TransformPoint's steps in reverse: 7 less position 1 is 6, and over scale 2 it is 3
  // again. Unscale turns an axis of scale 0 into 0 instead of dividing by it.
  Vec3 v = InverseRotation(rotation) * (p - position);
  if (!scale) return v;
  return Vec3(Unscale(v.x, scale->x), Unscale(v.y, scale->y), Unscale(v.z, scale->z));
}
}  // namespace
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  // From the root down, without a call per level for the usual depths.
  constexpr int kDepth = 16;
  const Transform* chain[kDepth];
  int n = 0;
  for (const Transform* t = this; t && n < kDepth; t = t->parent_) chain[n++] = t;
  Vec3 r = p;
  // chain holds the nearest 16 levels and n is at least 1. At 20 levels the topmost four are
  // undone first by the recursive call, as the order from the root down requires.
  if (const Transform* deeper = chain[n - 1]->parent_) r = deeper->InverseTransformPoint(p);
  while (n > 0) {
    const Transform* t = chain[--n];
    r = IntoLocal(r, t->localPosition_, t->localRotation_, t->unitScale_ ? nullptr : &t->localScale_);
  }
  return r;
}
Vec3 Transform::TransformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const { return InverseRotation(rotation()) * d; }
// Subtracting the transformed origin cancels every level's translation and leaves rotation and
// scale.
Vec3 Transform::TransformVector(const Vec3& v) const { return TransformPoint(v) - TransformPoint(Vec3(0)); }
Vec3 Transform::InverseTransformVector(const Vec3& v) const {
  return InverseTransformPoint(v) - InverseTransformPoint(Vec3(0));
}
Mat4 Transform::localToWorldMatrix() const {
  // The rightmost factor acts first, so a point is scaled, rotated, then moved, as in
  // TransformPoint; parents multiply on the left.
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}
Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

void Transform::Translate(const Vec3& d, Space space) {
  // In Self space d is turned but not scaled, so its length is in world units. Under an unrotated
  // parent of scale 2, a step of 1 changes the local position by 0.5.
  SetPosition(position() + (space == Space::Self ? TransformDirection(d) : d));
}
void Transform::Rotate(const Vec3& euler, Space space) {
  Quat q = FromEuler(euler);
  // Multiplying on the right turns about the object's own axes; on the left, as below, about the
  // world's.
  if (space == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * rotation());
}
void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
  if (space == Space::Self) SetLocalRotation(localRotation_ * AngleAxis(degrees, axis));
  else SetRotation(AngleAxis(degrees, axis) * rotation());
}
// The offset from point is turned and the object turns with it. Half a turn about the y axis
// around x = 1 takes an object from x = 3 to x = -1.
void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = AngleAxis(degrees, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}
void Transform::LookAt(const Vec3& target, const Vec3& up) {
  Vec3 f = target - position();
  // A target within about 1e-6 units (the test is on the squared length) gives no usable
  // direction, so the rotation is left as it was.
  if (glm::dot(f, f) < 1e-12f) return;
  SetRotation(LookRotation(f, up));
}

// ---------------- GameObject ----------------

GameObject::GameObject(std::string name) { name_ = std::move(name); }
// Popping from the back destroys components in the reverse of the order they were attached.
GameObject::~GameObject() {
  // Components first, so their destructors still see a whole object.
  while (!components_.empty()) components_.pop_back();
}
GameObject& GameObject::Create(std::string name) { return Engine::Get().NewObject(std::move(name), false); }
GameObject& GameObject::CreateTemplate(std::string name) { return Engine::Get().NewObject(std::move(name), true); }

// Works from the top down, because each object reads its parent's flag, which must already be
// current. transform_ is null until the Transform has been attached.
void GameObject::RefreshActiveInHierarchy() {
  const Transform* p = transform_ ? transform_->parent() : nullptr;
  activeInHierarchy_ = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  // Copied into each component so that isActiveAndEnabled need not read the object; it has to be
  // renewed whenever either flag changes.
  for (auto& c : components_) c->objectLive_ = activeInHierarchy_ && !template_;
  if (transform_)
    for (Transform* c : transform_->children()) c->gameObject().RefreshActiveInHierarchy();
}
void GameObject::SetActive(bool a) {
  if (activeSelf_ == a) return;
  const bool was = activeInHierarchy();
  activeSelf_ = a;
  RefreshActiveInHierarchy();
  if (template_) return;
  const bool now = activeInHierarchy();
  // Under an inactive parent only activeSelf_ changes. The object's effective state stays off, so
  // no activation work follows until the parent comes on.
  if (was == now) return;
  if (now) Engine::Get().ActivateTree(*this);
  else Engine::Get().DeactivateTree(*this);
}
void GameObject::Attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  c->gameObject_ = this;
  c->objectLive_ = activeInHierarchy_ && !template_;
  // Set before the pointer is handed on below, so a Transform's own transform_ is itself.
  // Components attached before the Transform would get null, so it has to come first.
  if (auto* t = dynamic_cast<Transform*>(c.get())) transform_ = t;
  c->transform_ = transform_;
  if (c->DeclaresContactCallbacks()) contactListeners_.push_back(c.get());
  components_.push_back(std::move(c));
  ++g_componentVersion;
  // Comes last, once the object owns the component and the counter has moved, so code run from
  // here can already find it by look-up.
  Engine::Get().OnAttached(*this, ref);
}
void GameObject::SendMessage(std::string_view op, const std::any& arg) const {
  // The list is fixed before the first call, because a handler may add components and so
  // reallocate components_. Those added meanwhile don't get this message.
  std::vector<Component*> targets;
  for (auto& c : components_)
    if (!c->destroyRequested()) targets.push_back(c.get());
  RefBase self(this);
  for (Component* c : targets) {
    if (!self) return;
    // The result is ignored: a component without such an operation is passed over, where
    // StartRoutine by name would log an error.
    Ops::Call(*c, op, arg);
  }
}
void GameObject::BroadcastMessage(std::string_view op, const std::any& arg) const {
  // Collected before sending, so handlers can re-parent objects without disturbing the walk.
  // Inactive branches are left out, but an object switched off by an earlier handler still gets
  // the message.
  std::vector<const GameObject*> all;
  Walk(false, [&](const GameObject& g) {
    all.push_back(&g);
    return false;
  });
  for (const GameObject* g : all) g->SendMessage(op, arg);
}
GameObject* GameObject::Find(std::string_view name) {
  // With several matches the earliest in creation order wins; objects awaiting destruction are
  // skipped.
  for (GameObject* g : AllSceneObjects())
    if (!g->destroyRequested() && g->activeInHierarchy() && g->name() == name) return g;
  return nullptr;
}
GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (GameObject* g : AllSceneObjects())
    if (!g->destroyRequested() && g->activeInHierarchy() && g->tag_ == tag) return g;
  return nullptr;
}
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (GameObject* g : AllSceneObjects())
    if (!g->destroyRequested() && g->activeInHierarchy() && g->tag_ == tag) out.push_back(g);
  return out;
}

// ---------------- free functions ----------------

void Destroy(Object* o) { Engine::Get().RequestDestroy(o, 0); }
void Destroy(Object* o, float delay) { Engine::Get().RequestDestroy(o, delay); }
void Destroy(Object& o) { Engine::Get().RequestDestroy(&o, 0); }
void DestroyImmediate(Object* o) { Engine::Get().DestroyNow(o); }
void DontDestroyOnLoad(GameObject& go) { Engine::Get().MoveToPersistent(go); }
void DontDestroyOnLoad(Component& c) { Engine::Get().MoveToPersistent(c.gameObject()); }

GameObject& Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
  return Engine::Get().CloneTree(original, parent, nullptr, worldPositionStays);
}
GameObject& Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
  Pose p{position, rotation};
  return Engine::Get().CloneTree(original, parent, &p, true);
}
// Matches by position, relying on the copy keeping component order. Only copyRoot's own components
// are searched, not its children's.
Component* FindCopyOf(const Component& original, const GameObject& copyRoot) {
  const auto& src = original.gameObject().components();
  size_t idx = 0;
  for (; idx < src.size(); ++idx)
    if (src[idx].get() == &original) break;
  // Destroyed-but-pending components are not copied; count only live ones before it.
  size_t live = 0;
  // If the original is at index 3 and the one at index 1 is awaiting destruction, live is 2 and
  // the copy is dst[2].
  for (size_t i = 0; i < idx; ++i)
    if (!src[i]->destroyRequested()) ++live;
  const auto& dst = copyRoot.components();
  return live < dst.size() ? dst[live].get() : nullptr;
}
const std::vector<GameObject*>& AllSceneObjects() { return Engine::Get().sceneObjects(); }

}  // namespace eng
