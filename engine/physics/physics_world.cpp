#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory_resource>

#include "engine/core/log.h"
#include "engine/physics/terrain.h"
#include "engine/physics/world_internal.h"

namespace eng {

void SimulateWheels(physics_detail::World& w, physics_detail::BodyRec& b, float dt);

namespace physics_detail {

namespace {

PhysicsWorld* g_world = nullptr;

// The layer collision matrix is configuration (kept across engine resets, like layer names).
std::array<uint32_t, 32>& LayerMatrix() {
  static std::array<uint32_t, 32> m = [] {
    std::array<uint32_t, 32> a{};
    a.fill(0xFFFFFFFFu);
    return a;
  }();
  return m;
}


ColliderRec* RecOfShape(const btCollisionShape* s) {
  return s ? static_cast<ColliderRec*>(s->getUserPointer()) : nullptr;
}
ColliderRec* RecOfWrap(const btCollisionObjectWrapper* w) {
  if (ColliderRec* r = RecOfShape(w->getCollisionShape())) return r;
  auto* info = static_cast<ObjInfo*>(w->getCollisionObject()->getUserPointer());
  return info ? info->col : nullptr;
}

bool ChildPairCallback(const btCollisionShape* s0, const btCollisionShape* s1) {
  World* w = CurrentWorld();
  ColliderRec* a = RecOfShape(s0);
  ColliderRec* b = RecOfShape(s1);
  if (!w || !a || !b) return true;
  // Colliders of one body never touch (a welded body's shapes ride in its host's compound).
  if (a->body && a->body == b->body) return false;
  return w->CollidersMayTouch(*a, *b);
}

const PhysicMaterial& MaterialOf(const ColliderRec* r) {
  static const PhysicMaterial def;
  if (r && r->col) {
    if (PhysicMaterial* m = r->col->sharedMaterial.get()) return *m;
  }
  return def;
}

bool ContactAddedCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                          const btCollisionObjectWrapper* w1, int, int) {
  const PhysicMaterial& a = MaterialOf(RecOfWrap(w0));
  const PhysicMaterial& b = MaterialOf(RecOfWrap(w1));
  cp.m_combinedFriction = PhysicMaterial::Combine(a.dynamicFriction, a.frictionCombine, b.dynamicFriction,
                                                  b.frictionCombine);
  cp.m_combinedRestitution =
      PhysicMaterial::Combine(a.bounciness, a.bounceCombine, b.bounciness, b.bounceCombine);
  return true;
}

struct OverlapFilter : btOverlapFilterCallback {
  World* w;
  explicit OverlapFilter(World* world) : w(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return w->dispatcher->needsCollision(static_cast<btCollisionObject*>(p0->m_clientObject),
                                         static_cast<btCollisionObject*>(p1->m_clientObject));
  }
};

float MaxAbs(const Vec3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
Vec3 Abs(const Vec3& v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

ShapeSig SigOf(const Collider& c, const Vec3& scale) {
  ShapeSig s;
  s.kind = static_cast<int>(c.kind());
  s.scale = scale;
  s.trigger = c.isTrigger;
  s.layer = c.gameObject().layer();
  s.exclude = c.excludeLayers.value;
  switch (c.kind()) {
    case Collider::Kind::Box: {
      auto& b = static_cast<const BoxCollider&>(c);
      s.a = b.center;
      s.b = b.size;
      break;
    }
    case Collider::Kind::Sphere: {
      auto& b = static_cast<const SphereCollider&>(c);
      s.a = b.center;
      s.r = b.radius;
      break;
    }
    case Collider::Kind::Capsule: {
      auto& b = static_cast<const CapsuleCollider&>(c);
      s.a = b.center;
      s.r = b.radius;
      s.h = b.height;
      s.dir = b.direction;
      break;
    }
    case Collider::Kind::Mesh: {
      auto& m = static_cast<const MeshCollider&>(c);
      s.version = m.version;
      s.dir = static_cast<int>(m.vertices.size());
      s.data = m.vertices.data();
      break;
    }
    case Collider::Kind::Terrain: {
      auto& t = static_cast<const TerrainCollider&>(c);
      const TerrainData* d = t.terrainData.get();
      s.data = d;
      s.version = d ? d->version : 0;
      s.scale = Vec3(1);
      break;
    }
  }
  return s;
}

// Whether a primitive's shape fields still match a record of them (a ShapeSig or a
// ColliderCheck): 1 or 0, or -1 for the kinds read otherwise. The kind of an object never
// changes, so the recorded one picks the fields.
template <class Rec>
int PrimitiveStill(const Collider& c, const Rec& s) {
  switch (static_cast<Collider::Kind>(s.kind)) {
    case Collider::Kind::Box: {
      auto& b = static_cast<const BoxCollider&>(c);
      return b.center == s.a && b.size == s.b;
    }
    case Collider::Kind::Sphere: {
      auto& b = static_cast<const SphereCollider&>(c);
      return b.center == s.a && b.radius == s.r;
    }
    case Collider::Kind::Capsule: {
      auto& b = static_cast<const CapsuleCollider&>(c);
      return b.center == s.a && b.radius == s.r && b.height == s.h && b.direction == s.dir;
    }
    default:
      return -1;
  }
}

// SigOf(c, s.scale) == s, read in place: the per-query check must touch little.
bool SigStill(const Collider& c, const ShapeSig& s) {
  if (c.isTrigger != s.trigger || c.excludeLayers.value != s.exclude || c.gameObject().layer() != s.layer) return false;
  if (int still = PrimitiveStill(c, s); still >= 0) return still;
  ShapeSig now = SigOf(c, s.scale);
  if (c.kind() == Collider::Kind::Terrain) now.scale = Vec3(1);
  return now == s;
}

// Whether an own object can take the shape of `now` where it stands: the same primitive kind
// with the same Bullet shape type (a capsule's axis picks it), and nothing the pair filter reads.
bool ReshapesInPlace(const ShapeSig& was, const ShapeSig& now) {
  if (was.kind != now.kind || was.trigger != now.trigger || was.layer != now.layer || was.exclude != now.exclude)
    return false;
  switch (static_cast<Collider::Kind>(now.kind)) {
    case Collider::Kind::Box:
    case Collider::Kind::Sphere:
      return true;
    case Collider::Kind::Capsule:
      return was.dir == now.dir;
    default:
      return false;
  }
}

// Hands out memory from the general heap, counting how much was asked for.
struct OverflowCount final : std::pmr::memory_resource {
  std::size_t bytes = 0;
  void* do_allocate(std::size_t n, std::size_t align) override {
    bytes += n;
    return std::pmr::new_delete_resource()->allocate(n, align);
  }
  void do_deallocate(void* p, std::size_t n, std::size_t align) override {
    std::pmr::new_delete_resource()->deallocate(p, n, align);
  }
  bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override { return this == &o; }
};

// Gives a primitive shape the size and margin of a fresh one of its type made from the same
// values, so a resized shape is the one a rebuild would make.
void TakeSize(btConvexInternalShape& to, const btConvexInternalShape& fresh) {
  to.setImplicitShapeDimensions(fresh.getImplicitShapeDimensions());
  to.btConvexInternalShape::setMargin(fresh.getMargin());
}

}  // namespace

World* CurrentWorld() { return g_world ? &g_world->world() : nullptr; }
World& GetWorld() { return PhysicsWorld::Get().world(); }

namespace {
void FrameOf(const Collider& c, const Transform& t, Collider::Kind kind, Vec3& pos, Quat& rot) {
  rot = t.rotation();
  pos = t.position();
  if (kind == Collider::Kind::Terrain) {
    rot = QuatIdentity();
    return;
  }
  Vec3 center{0};
  if (kind == Collider::Kind::Box) center = static_cast<const BoxCollider&>(c).center;
  if (kind == Collider::Kind::Sphere) center = static_cast<const SphereCollider&>(c).center;
  if (kind == Collider::Kind::Capsule) center = static_cast<const CapsuleCollider&>(c).center;
  pos += rot * (center * t.lossyScale());
}
}  // namespace

void ColliderFrame(const Collider& c, Vec3& pos, Quat& rot) { FrameOf(c, c.transform(), c.kind(), pos, rot); }
void ColliderFrame(const ColliderRec& r, Vec3& pos, Quat& rot) { FrameOf(*r.col, *r.tf, r.kind, pos, rot); }

// Where the world last placed a collider's shape (what queries see between synchronisations).
void ShapeFrame(const ColliderRec& r, Vec3& pos, Quat& rot) {
  btTransform t;
  if (r.obj && r.inWorld) {
    t = r.obj->getWorldTransform() * r.heightOffset.inverse();
  } else if (r.body && r.body->bt && r.child >= 0 && r.child < r.body->compound->getNumChildShapes()) {
    t = r.body->Pose() * r.body->compound->getChildTransform(r.child);
  } else {
    ColliderFrame(*r.col, pos, rot);
    return;
  }
  pos = FromBt(t.getOrigin());
  rot = FromBt(t.getRotation());
}

// ---------------------------------------------------------------------------------------------
// Dispatcher: which pairs of Bullet objects are tested at all.

bool Dispatcher::needsCollision(const btCollisionObject* o0, const btCollisionObject* o1) {
  auto* a = static_cast<ObjInfo*>(o0->getUserPointer());
  auto* b = static_cast<ObjInfo*>(o1->getUserPointer());
  if (!a || !b) return false;
  // One body's objects never meet, but for a host's triggers and the shapes welded to it.
  if (a->body && a->body == b->body && a->body->welded.empty()) return false;
  if (!o0->isActive() && !o1->isActive()) return false;
  // Bodies joined by a joint with enableCollision off never touch (Bullet keeps the link on
  // the bodies; this override replaces the dispatcher's own check of it).
  if (a->kind == ObjKind::Body && b->kind == ObjKind::Body && !o0->checkCollideWith(o1)) return false;
  bool trig = a->kind == ObjKind::Trigger || b->kind == ObjKind::Trigger;
  if (trig) {
    if (!a->body && !b->body) return false;  // trigger events need a body on one side
  } else {
    bool da = a->kind == ObjKind::Body && a->body->Dynamic();
    bool db = b->kind == ObjKind::Body && b->body->Dynamic();
    if (!da && !db) return false;
  }
  if (a->col && b->col) return world->CollidersMayTouch(*a->col, *b->col);
  return true;
}

bool World::LayersCollide(int la, int lb) {
  if (la < 0 || la > 31 || lb < 0 || lb > 31) return true;
  return (LayerMatrix()[la] >> lb) & 1u;
}

bool World::CollidersMayTouch(const ColliderRec& a, const ColliderRec& b) const {
  if (!a.col || !b.col) return true;
  int la = a.Layer(), lb = b.Layer();
  if (!LayersCollide(la, lb)) return false;
  if (a.col->excludeLayers.Contains(lb) || b.col->excludeLayers.Contains(la)) return false;
  if (!ignoredPairs.empty()) {
    if (ignoredPairs.count(OrderedPair(a.col, b.col))) return false;
  }
  return true;
}

ColliderRec* World::ColliderOf(const btCollisionObject* o, int childIndex) const {
  auto* info = static_cast<ObjInfo*>(o->getUserPointer());
  if (!info) return nullptr;
  if (info->kind != ObjKind::Body) return info->col;
  BodyRec* b = info->body;
  if (!b || !b->compound) return nullptr;
  int n = b->compound->getNumChildShapes();
  if (childIndex < 0 || childIndex >= n) childIndex = n == 1 ? 0 : -1;
  if (childIndex < 0) return nullptr;
  return RecOfShape(b->compound->getChildShape(childIndex));
}

// ---------------------------------------------------------------------------------------------
// Construction

World::World() {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<Dispatcher>(config.get(), this);
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dyn = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  filter = std::make_unique<OverlapFilter>(this);
  dyn->getPairCache()->setOverlapFilterCallback(filter.get());
  dyn->setGravity(ToBt(gravity));
  dyn->setForceUpdateAllAabbs(false);
  gCompoundChildShapePairCallback = &ChildPairCallback;
  gCompoundCompoundChildShapePairCallback = &ChildPairCallback;
  gContactAddedCallback = &ContactAddedCallback;
}

World::~World() {
  for (auto& [j, r] : joints) {
    if (r->c) dyn->removeConstraint(r->c.get());
    const_cast<Joint*>(j)->SetRec(nullptr);
  }
  for (auto& [rb, b] : bodies) {
    if (b->inWorld) dyn->removeRigidBody(b->bt.get());
    const_cast<Rigidbody*>(rb)->SetRec(nullptr);
  }
  for (auto& [c, r] : colliders) {
    if (r->inWorld && r->obj) dyn->removeCollisionObject(r->obj.get());
    const_cast<Collider*>(c)->SetRec(nullptr);
  }
  for (WheelCollider* w : wheels) w->state().registered = false;
  joints.clear();
  colliders.clear();
  colliderList.clear();
  changed.clear();
  watched.clear();
  bodies.clear();
}

// ---------------------------------------------------------------------------------------------
// Registration

void World::AddCollider(Collider& c) {
  auto& slot = colliders[&c];
  if (!slot) {
    slot = std::make_unique<ColliderRec>();
    slot->col = &c;
    slot->tf = &c.transform();
    slot->kind = c.kind();
    slot->info.col = slot.get();
    slot->listIndex = colliderList.size();
    colliderList.push_back(slot.get());
    checks.push_back(ColliderCheck{&c, slot.get()});
    colliderOrderDirty = true;
  }
  slot->dirty = true;
  c.SetRec(slot.get());
  c.BindSettings();
  if ((c.kind() == Collider::Kind::Mesh || c.kind() == Collider::Kind::Terrain) &&
      std::find(watched.begin(), watched.end(), slot.get()) == watched.end())
    watched.push_back(slot.get());
  structureDirty = true;
}

void World::RemoveOwnObject(ColliderRec& r) {
  if (r.obj && r.inWorld) {
    dyn->removeCollisionObject(r.obj.get());
    ++removals;
    ownObjectsDirty = true;
  }
  r.inWorld = false;
}

void World::RemoveCollider(Collider& c, bool destroyed) {
  auto it = colliders.find(&c);
  if (it == colliders.end()) return;
  std::unique_ptr<ColliderRec> rec = std::move(it->second);
  colliders.erase(it);
  colliderOrderDirty = ownObjectsDirty = true;
  colliderList[rec->listIndex] = colliderList.back();
  colliderList[rec->listIndex]->listIndex = rec->listIndex;
  colliderList.pop_back();
  checks[rec->listIndex] = checks.back();
  checks.pop_back();
  if (rec->queued) std::erase(changed, rec.get());
  std::erase(watched, rec.get());
  c.SetRec(nullptr);
  // Touching pairs end: the other side hears Exit (at the next step, or now when destroyed).
  for (auto p = pairs.begin(); p != pairs.end();) {
    if (p->first.a == &c || p->first.b == &c) {
      // Whatever rested on it wakes up (Bullet leaves sleeping neighbours alone).
      const Collider* other = p->first.a == &c ? p->first.b : p->first.a;
      if (ColliderRec* orc = other->rec())
        if (orc->body && orc->body->bt) orc->body->bt->activate(true);
      pendingExits.emplace_back(p->first, p->second);
      p = pairs.erase(p);
    } else {
      ++p;
    }
  }
  if (destroyed) DeliverExitsOf(&c);
  std::erase_if(ignoredPairs, [&](const auto& k) { return k.first == &c || k.second == &c; });
  if (BodyRec* b = rec->body) {
    std::erase(b->solids, rec.get());
    std::erase(b->triggers, rec.get());
    b->hasTriggers = !b->triggers.empty();
    // The compound still points at the shape. At engine teardown the whole world goes next and
    // the body's parents may already be gone, so there is nothing to rebuild.
    if (rec->child >= 0 && !Engine::TearingDown()) RebuildBody(*b);
  }
  RemoveOwnObject(*rec);
  structureDirty = true;
}

void World::AddBody(Rigidbody& rb) {
  auto& slot = bodies[&rb];
  if (!slot) {
    slot = std::make_unique<BodyRec>();
    slot->rb = &rb;
    slot->tf = &rb.transform();
    slot->info.kind = ObjKind::Body;
    slot->info.body = slot.get();
    bodyOrderDirty = true;
  }
  rb.SetRec(slot.get());
  slot->kinematic = rb.isKinematic();
  slot->constrained = rb.constraints() != 0;
  slot->dirty = true;
  structureDirty = true;
  writeOrderDirty = true;
  // Colliders below it may now belong to it.
  for (auto& [c, r] : colliders) r->dirty = true;
}

void World::RemoveBody(Rigidbody& rb) {
  auto it = bodies.find(&rb);
  if (it == bodies.end()) return;
  UnweldBody(*it->second);
  std::unique_ptr<BodyRec> b = std::move(it->second);
  bodies.erase(it);
  writeOrderDirty = bodyOrderDirty = true;
  rb.SetRec(nullptr);
  if (b->bt) {
    auto& off = rb.offline();
    off.velocity = FromBt(b->bt->getLinearVelocity());
    off.angularVelocity = FromBt(b->bt->getAngularVelocity());
  }
  // Joints on or to this body let go of it.
  for (auto& [j, jr] : joints) {
    if (jr->a == b.get() || jr->b == b.get()) {
      if (jr->c) dyn->removeConstraint(jr->c.get());
      jr->c.reset();
      jr->a = jr->b = nullptr;
      jr->builtVersion = ~0ull;
      solvedJointsDirty = true;
    }
  }
  for (ColliderRec* r : b->solids) {
    r->body = nullptr;
    r->child = -1;
    r->dirty = true;
  }
  for (ColliderRec* r : b->triggers) {
    RemoveOwnObject(*r);
    r->body = nullptr;
    r->info.body = nullptr;
    r->dirty = true;
    r->shape.reset();
  }
  for (auto& [c, r] : colliders) {
    if (r->body == b.get()) {
      r->body = nullptr;
      r->dirty = true;
    }
  }
  if (b->inWorld) {
    dyn->removeRigidBody(b->bt.get());
    ++removals;
  }
  // The solid shapes now need objects of their own; rebuild them at the next sync.
  for (ColliderRec* r : b->solids) r->shape.reset();
  structureDirty = true;
}

void World::AddJoint(Joint& j) {
  auto& slot = joints[&j];
  if (!slot) {
    slot = std::make_unique<JointRec>();
    slot->joint = &j;
    if (dynamic_cast<const FixedJoint*>(&j)) slot->type = JointRec::Type::Fixed;
    else if (dynamic_cast<const ConfigurableJoint*>(&j)) slot->type = JointRec::Type::Configurable;
    jointOrderDirty = true;
  }
  j.SetRec(slot.get());
}

void World::RemoveJoint(Joint& j) {
  auto it = joints.find(&j);
  if (it == joints.end()) return;
  JointRec& r = *it->second;
  if (r.welded) Unweld(r);
  if (r.c) dyn->removeConstraint(r.c.get());
  if (r.a && r.a->bt) r.a->bt->activate(true);
  if (r.b && r.b->bt) r.b->bt->activate(true);
  j.SetRec(nullptr);
  joints.erase(it);
  jointOrderDirty = true;
}

void World::AddWheel(WheelCollider& w) {
  if (w.state().registered) return;
  wheels.push_back(&w);
  wheelFound.emplace_back();
  w.state().registered = true;
}

void World::RemoveWheel(WheelCollider& w) {
  if (auto it = std::find(wheels.begin(), wheels.end(), &w); it != wheels.end()) {
    wheelFound.erase(wheelFound.begin() + (it - wheels.begin()));
    wheels.erase(it);
  }
  for (auto& [rb, b] : bodies) {
    std::erase_if(b->wheels, [&](const StepWheel& s) { return s.w == &w; });
    b->hasWheels = !b->wheels.empty();
  }
  w.state().registered = false;
  w.state().grounded = false;
  w.state().hit = WheelHit{};
}

void World::Forget(Component& c) {
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    RemoveCollider(*col, false);
    std::erase_if(pendingExits, [&](auto& e) { return e.first.a == col || e.first.b == col; });
  } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
    RemoveBody(*rb);
  } else if (auto* j = dynamic_cast<Joint*>(&c)) {
    RemoveJoint(*j);
  } else if (auto* w = dynamic_cast<WheelCollider*>(&c)) {
    RemoveWheel(*w);
  } else if (auto* pc = dynamic_cast<ParentConstraint*>(&c)) {
    ConstraintsChanging();
    constraintsRemoved += std::erase(constraints, pc);
  }
}

// ---------------------------------------------------------------------------------------------
// Structure

BodyRec* World::FindBody(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    // The record hangs on the body itself (none while it is not in the world).
    if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>()) return rb->rec();
  }
  return nullptr;
}

void World::BuildShape(ColliderRec& r, btConvexInternalShape* reuse) {
  Collider& c = *r.col;
  Vec3 scale = Abs(c.transform().lossyScale());
  r.sig = SigOf(c, scale);
  r.centerScaled = Vec3(0);
  r.heightOffset = btTransform::getIdentity();
  std::unique_ptr<btCollisionShape> shape;
  switch (c.kind()) {
    case Collider::Kind::Box: {
      auto& b = static_cast<BoxCollider&>(c);
      Vec3 half = glm::max(Abs(b.size * scale) * 0.5f, Vec3(1e-4f));
      const float margin = std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z}));
      if (reuse) {
        btBoxShape fresh(ToBt(half));
        fresh.setMargin(margin);
        TakeSize(*reuse, fresh);
      } else {
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        box->setMargin(margin);
        shape = std::move(box);
      }
      r.centerScaled = b.center * scale;
      r.volume = 8 * half.x * half.y * half.z;
      break;
    }
    case Collider::Kind::Sphere: {
      auto& s = static_cast<SphereCollider&>(c);
      float rad = std::max(1e-4f, std::fabs(s.radius) * MaxAbs(scale));
      if (reuse) static_cast<btSphereShape*>(reuse)->setUnscaledRadius(rad);
      else shape = std::make_unique<btSphereShape>(rad);
      r.centerScaled = s.center * scale;
      r.volume = 4.18879f * rad * rad * rad;
      break;
    }
    case Collider::Kind::Capsule: {
      auto& cp = static_cast<CapsuleCollider&>(c);
      int d = std::clamp(cp.direction.get(), 0, 2);
      float axisScale = scale[d];
      float radial = std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
      float rad = std::max(1e-4f, std::fabs(cp.radius) * radial);
      float h = std::max(std::fabs(cp.height) * axisScale, 2 * rad);
      float cyl = h - 2 * rad;
      if (reuse) {
        // The same axis (ReshapesInPlace): only the radius and the half height differ.
        if (d == 0) TakeSize(*reuse, btCapsuleShapeX(rad, cyl));
        else if (d == 1) TakeSize(*reuse, btCapsuleShape(rad, cyl));
        else TakeSize(*reuse, btCapsuleShapeZ(rad, cyl));
      } else if (d == 0) {
        shape = std::make_unique<btCapsuleShapeX>(rad, cyl);
      } else if (d == 1) {
        shape = std::make_unique<btCapsuleShape>(rad, cyl);
      } else {
        shape = std::make_unique<btCapsuleShapeZ>(rad, cyl);
      }
      r.centerScaled = cp.center * scale;
      r.volume = 3.14159f * rad * rad * cyl + 4.18879f * rad * rad * rad;
      break;
    }
    case Collider::Kind::Mesh: {
      auto& m = static_cast<MeshCollider&>(c);
      auto hull = std::make_unique<btConvexHullShape>();
      Vec3 mn(Infinity), mx(-Infinity);
      for (const Vec3& v : m.vertices) {
        Vec3 p = v * scale;
        hull->addPoint(ToBt(p), false);
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
      }
      if (m.vertices.empty()) {
        hull->addPoint(btVector3(0, 0, 0), false);
        mn = mx = Vec3(0);
      }
      hull->recalcLocalAabb();
      hull->setMargin(0.01f);
      Vec3 ext = mx - mn;
      r.volume = std::max(1e-6f, ext.x * ext.y * ext.z);
      shape = std::move(hull);
      break;
    }
    case Collider::Kind::Terrain: {
      auto& t = static_cast<TerrainCollider&>(c);
      const TerrainData* d = t.terrainData.get();
      int res = d ? d->heightmapResolution() : 0;
      if (res < 2) {
        // Nothing to collide with: a tiny sphere far below keeps the bookkeeping uniform.
        shape = std::make_unique<btSphereShape>(1e-4f);
        r.heightOffset.setOrigin(btVector3(0, -1e6f, 0));
        break;
      }
      Vec3 size = d->size();
      r.heights.resize(static_cast<size_t>(res) * res);
      float mn = Infinity, mx = -Infinity;
      for (size_t i = 0; i < r.heights.size(); ++i) {
        r.heights[i] = d->heights()[i] * size.y;
        mn = std::min(mn, r.heights[i]);
        mx = std::max(mx, r.heights[i]);
      }
      if (mx - mn < 1e-4f) mx = mn + 1e-4f;
      auto hf = std::make_unique<btHeightfieldTerrainShape>(res, res, r.heights.data(), mn, mx, 1, false);
      hf->setLocalScaling(btVector3(size.x / (res - 1), 1, size.z / (res - 1)));
      r.heightOffset.setOrigin(btVector3(size.x * 0.5f, (mn + mx) * 0.5f, size.z * 0.5f));
      r.volume = size.x * size.z;
      shape = std::move(hf);
      break;
    }
  }
  if (!reuse) {
    shape->setUserPointer(&r);
    r.shape = std::move(shape);
  }
  r.dirty = false;
  UpdateCheck(r);
}

void World::UpdateCheck(const ColliderRec& r) {
  ColliderCheck& k = checks[r.listIndex];
  const ShapeSig& sig = r.sig;
  k.kind = sig.kind;
  k.trigger = sig.trigger;
  k.exclude = sig.exclude;
  k.a = sig.a;
  k.b = sig.b;
  k.r = sig.r;
  k.h = sig.h;
  k.dir = sig.dir;
}

namespace {
// The map's records in its order, taken again only when marked dirty (which marks the lists
// cut from it dirty too).
template <class Map, class Rec>
const std::vector<Rec*>& InMapOrder(const Map& map, std::vector<Rec*>& out, bool& dirty, bool& cutsDirty) {
  if (dirty) {
    out.clear();
    out.reserve(map.size());
    for (auto& [key, up] : map) out.push_back(up.get());
    dirty = false;
    cutsDirty = true;
  }
  return out;
}
// The entries of all that keep holds, in all's order, picked again only when marked dirty.
template <class Rec, class Keep>
const std::vector<Rec*>& Kept(const std::vector<Rec*>& all, std::vector<Rec*>& out, bool& dirty, Keep keep) {
  if (dirty) {
    out.clear();
    for (Rec* r : all)
      if (keep(*r)) out.push_back(r);
    dirty = false;
  }
  return out;
}
}  // namespace

const std::vector<BodyRec*>& World::BodyOrder() {
  if (bodyOrderDirty) {
    InMapOrder(bodies, bodyOrder, bodyOrderDirty, liveBodiesDirty);
    for (size_t i = 0; i < bodyOrder.size(); ++i) bodyOrder[i]->orderIndex = i;
  }
  return bodyOrder;
}

const std::vector<BodyRec*>& World::LiveBodies() {
  return Kept(BodyOrder(), liveBodies, liveBodiesDirty, [](const BodyRec& b) { return b.inWorld; });
}

const std::vector<ColliderRec*>& World::ColliderOrder() {
  return InMapOrder(colliders, colliderOrder, colliderOrderDirty, ownObjectsDirty);
}

const std::vector<ColliderRec*>& World::OwnObjects() {
  return Kept(ColliderOrder(), ownObjects, ownObjectsDirty, [](const ColliderRec& r) { return r.obj && r.inWorld; });
}

const std::vector<JointRec*>& World::SolvedJoints() {
  return Kept(JointOrder(), solvedJoints, solvedJointsDirty,
              [](const JointRec& j) { return j.c && j.a && !j.welded; });
}

const std::vector<JointRec*>& World::JointOrder() {
  return InMapOrder(joints, jointOrder, jointOrderDirty, solvedJointsDirty);
}

void World::PlaceOwnObject(ColliderRec& r) {
  if (!r.obj) r.obj = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *r.obj;
  if (r.inWorld) {
    dyn->removeCollisionObject(&o);
    ++removals;
  }
  o.setCollisionShape(r.shape.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (r.col->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  // Static solids rest (pairs with resting bodies are skipped); triggers stay awake so that
  // sleeping bodies inside them and bodies carrying them are always tested.
  o.forceActivationState(r.col->isTrigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  r.info.kind = r.col->isTrigger ? ObjKind::Trigger : ObjKind::Static;
  r.info.body = r.body;
  r.info.col = &r;
  o.setUserPointer(&r.info);
  Vec3 p;
  Quat q;
  ColliderFrame(*r.col, p, q);
  o.setWorldTransform(MakeBt(p, q) * r.heightOffset);
  r.seenPose = r.col->transform().poseVersion();
  dyn->addCollisionObject(&o, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
  r.inWorld = true;
  ownObjectsDirty = true;
}

namespace {
// Pose of a child transform in an ancestor's frame (position unscaled by the ancestor itself).
void RelativePose(const Transform& child, const Transform& root, Vec3& p, Quat& q) {
  p = Vec3(0);
  q = QuatIdentity();
  for (const Transform* t = &child; t && t != &root; t = t->parent()) {
    p = t->localPosition() + t->localRotation() * (t->localScale() * p);
    q = t->localRotation() * q;
  }
  p *= root.localScale();
  if (const Transform* par = root.parent()) p *= par->lossyScale();
}
}  // namespace

void World::RebuildBody(BodyRec& b) {
  UnweldBody(b);
  Rigidbody& rb = *b.rb;
  Transform& t = rb.transform();
  bool created = false;
  if (!b.bt) {
    auto compound = std::make_unique<btCompoundShape>(true, 4);
    btRigidBody::btRigidBodyConstructionInfo ci(rb.mass(), nullptr, compound.get(), btVector3(1, 1, 1));
    b.bt = std::make_unique<btRigidBody>(ci);
    b.bt->setUserPointer(&b.info);
    b.bt->setSleepingThresholds(0.05f, 0.05f);
    b.bt->setDamping(0, 0);
    b.compound = std::move(compound);
    created = true;
  }
  if (b.inWorld) {
    dyn->removeRigidBody(b.bt.get());
    ++removals;
  }
  b.inWorld = false;
  liveBodiesDirty = true;

  // Children: every solid collider of the body, in its frame.
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
  Vec3 weighted(0);
  float vol = 0;
  for (ColliderRec* r : b.solids) {
    Vec3 p;
    Quat q;
    RelativePose(r->col->transform(), t, p, q);
    Vec3 shapePos = p + q * r->centerScaled;
    r->inBody = MakeBt(shapePos, q);
    weighted += shapePos * r->volume;
    vol += r->volume;
  }
  if (!rb.comExplicit_) rb.com_ = vol > 0 ? weighted / vol : Vec3(0);
  b.com = rb.com_;
  btTransform toCom = MakeBt(-b.com, QuatIdentity());
  b.solidsBelow = false;
  for (size_t i = 0; i < b.solids.size(); ++i) {
    if (b.solids[i]->tf != b.tf) b.solidsBelow = true;
    compound->addChildShape(toCom * b.solids[i]->inBody, b.solids[i]->shape.get());
    b.solids[i]->child = static_cast<int>(i);
    b.solids[i]->info.body = &b;
  }
  b.bt->setCollisionShape(compound.get());
  b.compound = std::move(compound);

  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (rb.isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.bt->setCollisionFlags(flags);
  b.ApplyGravityFlag(gravity);
  b.ApplyMassProps();

  btTransform pose = b.ComFrame(t.position(), t.rotation());
  b.bt->setWorldTransform(pose);
  b.bt->setInterpolationWorldTransform(pose);
  b.writtenPose = t.poseVersion();
  if (created) {
    auto& off = rb.offline();
    b.bt->setLinearVelocity(ToBt(off.velocity));
    b.bt->setAngularVelocity(ToBt(off.angularVelocity));
  }
  dyn->addRigidBody(b.bt.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b.inWorld = true;
  if (rb.isKinematic()) {
    b.bt->setActivationState(DISABLE_DEACTIVATION);
  } else if (created && rb.offline().sleeping) {
    b.bt->setActivationState(ISLAND_SLEEPING);
  } else {
    b.bt->activate(true);
  }
  b.ApplyGravityFlag(gravity);
  for (ColliderRec* r : b.triggers) {
    r->info.body = &b;
    if (r->shape) PlaceOwnObject(*r);
  }
  b.dirty = false;
}

void World::Readd(ColliderRec& r) {
  if (r.body && r.child >= 0) r.body->dirty = true;
  else if (r.shape) PlaceOwnObject(r);
  structureDirty = true;
}

void World::DropContactsOf(btCollisionObject& o) {
  // A pair exists only while the two proxies' boxes overlap, and the points it keeps lie inside
  // both shapes' boxes, so the pairs worth emptying are those of the proxies the object's box meets.
  struct Pairs : btBroadphaseAabbCallback {
    btBroadphaseProxy* self;
    btOverlappingPairCache* cache;
    btManifoldArray manifolds;
    bool process(const btBroadphaseProxy* p) override {
      if (p == self) return true;
      btBroadphasePair* pair = cache->findPair(self, const_cast<btBroadphaseProxy*>(p));
      if (!pair || !pair->m_algorithm) return true;
      manifolds.resizeNoInitialize(0);
      pair->m_algorithm->getAllContactManifolds(manifolds);
      for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
      return true;
    }
  } pairs;
  auto* proxy = static_cast<btDbvtProxy*>(o.getBroadphaseHandle());
  if (!proxy || !proxy->leaf) return;
  pairs.self = proxy;
  pairs.cache = broadphase->getOverlappingPairCache();
  const btDbvtVolume& box = proxy->leaf->volume;
  broadphase->aabbTest(box.Mins(), box.Maxs(), pairs);
}

void World::ReshapeOwnObject(ColliderRec& r) {
  btCollisionObject& o = *r.obj;
  // The points kept were found against the old shape; the step finds the new one's afresh, as
  // it would for an object just placed. The manifolds the last delivery saw with points are
  // those, unless an object has left the world since (and may have taken some with it).
  if (removals != removalsAtDelivery) {
    DropContactsOf(o);
  } else if (r.heldAt == deliveries) {
    for (btPersistentManifold* m : r.held) m->clearManifold();
  }
  // Same kind, same Bullet type: the shape takes its new size where it is.
  BuildShape(r, static_cast<btConvexInternalShape*>(r.shape.get()));
  Vec3 p;
  Quat q;
  ColliderFrame(r, p, q);
  o.setWorldTransform(MakeBt(p, q) * r.heightOffset);
  r.seenPose = r.col->transform().poseVersion();
  dyn->updateSingleAabb(&o);
}

void World::SyncCollider(ColliderRec& r, bool full, bool hierarchyChanged, bool scaleMayHaveChanged,
                         std::vector<std::unique_ptr<btCollisionShape>>& graveyard, std::vector<BodyRec*>& touched) {
  Collider& c = *r.col;
  uint64_t pv = c.transform().poseVersion();
  bool poseChanged = pv != r.seenPose;
  BodyRec* body = r.body;
  if (full || r.dirty || (poseChanged && hierarchyChanged)) body = FindBody(c);
  const bool rescale = r.dirty || !r.shape || (poseChanged && scaleMayHaveChanged);
  ShapeSig sig = SigOf(c, rescale ? Abs(c.transform().lossyScale()) : r.sig.scale);
  if (c.kind() == Collider::Kind::Terrain) sig.scale = Vec3(1);
  if (r.shape && !r.dirty && body == r.body && sig == r.sig) return;
  // Only the size, center or scale of an own object changed: it keeps its place. Taking it out
  // and in again walks every pair in the world, and traffic cars resize their look-ahead trigger
  // every step.
  if (r.shape && !r.dirty && body == r.body && r.obj && r.inWorld && ReshapesInPlace(r.sig, sig)) {
    ReshapeOwnObject(r);
    return;
  }
  // Detach from the old place.
  if (r.body) {
    std::erase(r.body->solids, &r);
    std::erase(r.body->triggers, &r);
    r.body->hasTriggers = !r.body->triggers.empty();
    if (r.child >= 0) {
      r.body->dirty = true;
      touched.push_back(r.body);
    }
  }
  RemoveOwnObject(r);
  r.child = -1;
  if (r.shape) graveyard.push_back(std::move(r.shape));
  r.body = body;
  r.info.body = body;
  BuildShape(r);
  if (body && !c.isTrigger) {
    body->solids.push_back(&r);
    if (r.tf != body->tf) body->solidsBelow = true;
    body->dirty = true;
    touched.push_back(body);
  } else {
    if (body) {
      body->triggers.push_back(&r);
      body->hasTriggers = true;
    }
    PlaceOwnObject(r);
  }
}

void World::SyncStructure(bool everyCollider) {
  std::vector<std::unique_ptr<btCollisionShape>> graveyard;  // kept until the compounds let go
  std::vector<BodyRec*> touched;
  const bool full = structureDirty;
  // A collider's body can only change with the hierarchy (or with a body coming or going,
  // which marks the colliders dirty): a move alone needs no look-up.
  const uint64_t hierarchy = Transform::hierarchyVersion();
  const bool hierarchyChanged = hierarchy != seenHierarchy;
  seenHierarchy = hierarchy;
  const uint64_t scales = Transform::scaleVersion();
  const bool scaleMayHaveChanged = hierarchyChanged || scales != seenScale;
  seenScale = scales;
  const uint64_t layers = GameObject::layerVersion();
  const bool layersChanged = layers != seenLayers;
  seenLayers = layers;
  // Queries sync first, many times a step: when nothing moved between parents and no scale
  // or layer changed, only the colliders whose settings were assigned need a look.
  if (!full && !readdAll && !scaleMayHaveChanged && !layersChanged &&
      (everyCollider ? EveryColliderUnchanged() : StructureUnchanged(watched))) {
    if (changed.empty()) return;
    for (ColliderRec* r : changed) {
      r->queued = false;
      SyncCollider(*r, false, false, false, graveyard, touched);
    }
    changed.clear();
    for (BodyRec* b : touched)
      if (b->dirty) RebuildBody(*b);
    return;
  }
  for (ColliderRec* r : changed) r->queued = false;
  changed.clear();
  if (readdAll) {
    readdAll = false;
    for (ColliderRec* r : ColliderOrder())
      if (r->shape) Readd(*r);
    for (BodyRec* b : BodyOrder()) b->dirty = true;
  }
  for (ColliderRec* r : ColliderOrder()) SyncCollider(*r, full, hierarchyChanged, scaleMayHaveChanged, graveyard, touched);
  for (BodyRec* b : BodyOrder()) {
    if (b->dirty) RebuildBody(*b);
  }
  structureDirty = false;
}

bool World::StructureUnchanged(const std::vector<ColliderRec*>& look) const {
  for (const ColliderRec* r : look) {
    if (r->queued) continue;
    if (!r->shape || r->dirty || !SigStill(*r->col, r->sig)) return false;
  }
  return true;
}

namespace {
// The packed copy of SigStill for the primitive kinds (the layer left to layerVersion).
bool CheckStill(const ColliderCheck& k) {
  const Collider& c = *k.col;
  if (c.isTrigger != k.trigger || c.excludeLayers.value != k.exclude) return false;
  if (int still = PrimitiveStill(c, k); still >= 0) return still;
  return k.kind >= 0 && SigStill(c, k.rec->sig);
}
}  // namespace

bool World::EveryColliderUnchanged() const {
  // While structureDirty is clear every record has its shape and no record or body is dirty
  // (whatever marks one sets it, and the sync that clears it leaves none), so what is left to
  // see is a setting edited in place. Queued colliders are synced on their own.
  const size_t n = checks.size(), ahead = AheadLimit(n);
  for (size_t i = 0; i < n; ++i) {
    // The settings compared share the line isTrigger starts.
    if (i + 8 < ahead) PrefetchRange(&checks[i + 8].col->isTrigger, 1);
    const ColliderCheck& k = checks[i];
    if (!CheckStill(k) && !k.rec->queued) return false;
  }
  return true;
}

void World::SyncTransforms() {
  for (ColliderRec* rp : OwnObjects()) {
    ColliderRec& r = *rp;
    uint64_t pv = r.tf->poseVersion();
    if (pv == r.seenPose) continue;
    Vec3 p;
    Quat q;
    ColliderFrame(r, p, q);
    r.obj->setWorldTransform(MakeBt(p, q) * r.heightOffset);
    dyn->updateSingleAabb(r.obj.get());
    r.seenPose = pv;
  }
  for (BodyRec* bp : LiveBodies()) {
    BodyRec& b = *bp;
    Transform& t = *b.tf;
    uint64_t pv = t.poseVersion();
    if (pv != b.writtenPose) {
      btTransform pose = b.ComFrame(t.position(), t.rotation());
      b.bt->setWorldTransform(pose);
      b.bt->setInterpolationWorldTransform(pose);
      if (!b.rb->isKinematic()) b.bt->activate(true);
      dyn->updateSingleAabb(b.bt.get());
      b.writtenPose = pv;
    }
    // Children that moved inside the body.
    if (!b.solidsBelow) continue;
    bool changed = false;
    btTransform toCom = MakeBt(-b.com, QuatIdentity());
    for (ColliderRec* r : b.solids) {
      if (r->tf == &t) continue;
      Vec3 p;
      Quat q;
      RelativePose(*r->tf, t, p, q);
      btTransform in = MakeBt(p + q * r->centerScaled, q);
      if ((in.getOrigin() - r->inBody.getOrigin()).length2() > 1e-10f ||
          std::fabs(std::fabs(in.getRotation().dot(r->inBody.getRotation())) - 1) > 1e-7f) {
        r->inBody = in;
        b.compound->updateChildTransform(r->child, toCom * in, false);
        changed = true;
      }
    }
    if (changed) {
      b.compound->recalculateLocalAabb();
      dyn->updateSingleAabb(b.bt.get());
    }
  }
}

void World::EnsureSynced() {
  if (inStep) return;
  SyncStructure();
  if (autoSync) SyncTransforms();
}

// ---------------------------------------------------------------------------------------------
// Body helpers

Vec3 BodyRec::ObjectPosition() const {
  const btTransform& t = Pose();
  Quat q = FromBt(t.getRotation());
  return FromBt(t.getOrigin()) - q * com;
}
Quat BodyRec::ObjectRotation() const { return FromBt(Pose().getRotation()); }

void BodyRec::ApplyMassProps() {
  // The world inertia tensor follows the pose: a welded body's Bullet body takes it back first.
  if (weld) bt->setWorldTransform(weld->carried);
  if (rb->isKinematic()) {
    bt->setMassProps(0, btVector3(0, 0, 0));
    bt->updateInertiaTensor();  // the solver reads the world tensor: a kinematic body never turns
  } else {
    float m = std::max(rb->mass(), 1e-7f);
    btVector3 inertia(1, 1, 1);
    if (!welded.empty()) {
      // The compound also holds the welded bodies' shapes: the own part was taken before.
      inertia = m == ownInertiaMass ? ownInertia : ownInertia * (m / ownInertiaMass);
    } else if (compound->getNumChildShapes() > 0) {
      compound->calculateLocalInertia(m, inertia);
    } else {
      inertia = btVector3(0.4f, 0.4f, 0.4f) * m;
    }
    for (int i = 0; i < 3; ++i)
      if (!(inertia[i] > 1e-9f) || !std::isfinite(inertia[i])) inertia[i] = 0.4f * m;
    bt->setMassProps(m, inertia);
    invInertiaFree = bt->getInvInertiaDiagLocal();
  }
  ApplyFreezes();
}

void BodyRec::ApplyGravityFlag(const Vec3& g) {
  int f = bt->getFlags();
  if (rb->useGravity()) {
    bt->setFlags(f & ~BT_DISABLE_WORLD_GRAVITY);
    bt->setGravity(ToBt(g));
  } else {
    bt->setFlags(f | BT_DISABLE_WORLD_GRAVITY);
    bt->setGravity(btVector3(0, 0, 0));
  }
}

void BodyRec::ApplyFreezes() {
  if (weld) bt->setWorldTransform(weld->carried);  // as in ApplyMassProps
  uint32_t c = rb->constraints();
  bt->setLinearFactor(btVector3((c & RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                (c & RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                (c & RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
  if (!rb->isKinematic()) {
    btVector3 inv = invInertiaFree;
    if (c & RigidbodyConstraints::FreezeRotationX) inv[0] = 0;
    if (c & RigidbodyConstraints::FreezeRotationY) inv[1] = 0;
    if (c & RigidbodyConstraints::FreezeRotationZ) inv[2] = 0;
    bt->setInvInertiaDiagLocal(inv);
    bt->updateInertiaTensor();
    // The gyroscopic term divides by the inertia, which a frozen axis sets to zero: left on, it
    // spins the body about the frozen axis within the step (the freeze only clears the rate
    // afterwards, so the pose keeps the turn).
    constexpr int kGyro = BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD |
                          BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    if (gyroFlags < 0) gyroFlags = bt->getFlags() & kGyro;
    int flags = bt->getFlags() & ~kGyro;
    if (!(c & RigidbodyConstraints::FreezeRotation)) flags |= gyroFlags;
    bt->setFlags(flags);
  }
}

void BodyRec::EnforceRotationFreezes() {
  uint32_t c = rb->constraints() & RigidbodyConstraints::FreezeRotation;
  if (!c) return;
  Quat q = ObjectRotation();
  Vec3 w = glm::inverse(q) * FromBt(bt->getAngularVelocity());
  if (c & RigidbodyConstraints::FreezeRotationX) w.x = 0;
  if (c & RigidbodyConstraints::FreezeRotationY) w.y = 0;
  if (c & RigidbodyConstraints::FreezeRotationZ) w.z = 0;
  bt->setAngularVelocity(ToBt(q * w));
}

// ---------------------------------------------------------------------------------------------
// Step

void World::ApplyGathered(BodyRec& b, float dt) {
  auto clear = [&] {
    b.force = b.accel = b.dv = b.torque = b.angAccel = b.dw = b.angImpulse = Vec3(0);
    b.pushed = false;
  };
  if (b.weldHost) {
    // Out of the world: its pushes went to the host (or stay unused) and WeldedPreStep sets
    // its velocities before the step; cleared pushes are zero already.
    if (b.pushed) clear();
    return;
  }
  if (!b.inWorld || b.rb->isKinematic()) {
    clear();
    b.preVel = b.inWorld ? FromBt(b.bt->getLinearVelocity()) : Vec3(0);
    return;
  }
  btRigidBody& bt = *b.bt;
  bool pushed = glm::dot(b.force, b.force) + glm::dot(b.accel, b.accel) + glm::dot(b.dv, b.dv) +
                    glm::dot(b.torque, b.torque) + glm::dot(b.angAccel, b.angAccel) + glm::dot(b.dw, b.dw) +
                    glm::dot(b.angImpulse, b.angImpulse) >
                0;
  if (pushed) bt.activate(true);
  if (!bt.isActive()) {
    b.preVel = Vec3(0);
    clear();
    return;
  }
  Vec3 lf = FromBt(bt.getLinearFactor());
  Vec3 v = FromBt(bt.getLinearVelocity()) + (b.dv + b.accel * dt) * lf;
  Vec3 w = FromBt(bt.getAngularVelocity()) + b.dw + b.angAccel * dt +
           FromBt(bt.getInvInertiaTensorWorld() * ToBt(b.angImpulse));
  v *= 1.0f / (1.0f + b.rb->drag() * dt);
  w *= 1.0f / (1.0f + b.rb->angularDrag() * dt);
  float maxW = b.rb->maxAngularVelocity();
  float wl = glm::length(w);
  if (wl > maxW && wl > 0) w *= maxW / wl;
  bt.setLinearVelocity(ToBt(v));
  bt.setAngularVelocity(ToBt(w));
  if (pushed) {
    bt.applyCentralForce(ToBt(b.force));
    bt.applyTorque(ToBt(b.torque));
  }
  b.EnforceRotationFreezes();
  b.preVel = FromBt(bt.getLinearVelocity());
  clear();
}

void World::WriteBack() {
  // Parents before children: writing a body's pose moves the transforms below it, and a
  // dynamic body below another must end where its own simulation put it, not be carried.
  const uint64_t hierarchy = Transform::hierarchyVersion();
  if (writeOrderDirty || hierarchy != writeOrderHierarchy) {
    writeOrder.clear();
    writeOrder.reserve(bodies.size());
    for (auto& [key, up] : bodies) {
      int depth = 0;
      for (const Transform* p = up->rb->transform().parent(); p; p = p->parent()) ++depth;
      writeOrder.emplace_back(depth, up.get());
    }
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    writeOrderDirty = false;
    writeOrderHierarchy = hierarchy;
  }
  const size_t n = writeOrder.size(), ahead = AheadLimit(n);
  for (size_t i = 0; i < n; ++i) {
    if (i + kAheadRecord < ahead) writeOrder[i + kAheadRecord].second->PrefetchSelf();
    if (i + kAheadParts < ahead) writeOrder[i + kAheadParts].second->PrefetchParts();
    const int depth = writeOrder[i].first;
    BodyRec& b = *writeOrder[i].second;
    if (b.weldHost) {
      FollowHost(b);
      continue;
    }
    if (!b.inWorld || b.rb->isKinematic()) continue;
    if (!b.bt->isActive()) {
      // Asleep, but moved along by a parent written above: back to where it rests.
      Transform& t = *b.tf;
      if (depth > 0 && t.poseVersion() != b.writtenPose) {
        t.SetPositionAndRotation(b.ObjectPosition(), b.ObjectRotation());
        b.writtenPose = t.poseVersion();
      }
      continue;
    }
    b.EnforceRotationFreezes();
    float maxW = b.rb->maxAngularVelocity();
    btVector3 w = b.bt->getAngularVelocity();
    if (w.length() > maxW && maxW >= 0) b.bt->setAngularVelocity(w * (maxW / w.length()));
    WritePose(b);
  }
}

void World::WritePose(BodyRec& b) {
  Transform& t = *b.tf;
  const Vec3 pos = b.ObjectPosition();
  const Quat rot = b.ObjectRotation();
  // Not moved (and the transform untouched since): the write would change nothing.
  const bool same = t.poseVersion() == b.writtenPose && b.writtenPose == b.stepWrittenPose &&
                    std::memcmp(&pos, &b.stepPos, sizeof pos) == 0 && std::memcmp(&rot, &b.stepRot, sizeof rot) == 0;
  if (!same) {
    t.SetPositionAndRotation(pos, rot);
    b.writtenPose = b.stepWrittenPose = t.poseVersion();
    b.stepPos = pos;
    b.stepRot = rot;
  }
  if (!b.hasTriggers) return;
  for (ColliderRec* r : b.triggers) {
    if (!r->obj || !r->inWorld) continue;
    Vec3 p;
    Quat q;
    ColliderFrame(*r, p, q);
    r->obj->setWorldTransform(MakeBt(p, q));
    dyn->updateSingleAabb(r->obj.get());
    r->seenPose = r->tf->poseVersion();
  }
}

void World::Step(float dt) {
  inStep = true;
  lastDt = dt;
  SyncStructure(true);
  SyncTransforms();
  SyncJoints();
  const auto& order = BodyOrder();
  const size_t ahead = AheadLimit(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    if (i + kAheadRecord < ahead) order[i + kAheadRecord]->PrefetchSelf();
    if (i + kAheadParts < ahead) order[i + kAheadParts]->PrefetchParts();
    BodyRec* b = order[i];
    if (b->hasWheels) {
      b->wheels.clear();
      b->hasWheels = false;
    }
    ApplyGathered(*b, dt);
  }
  if (!welds.empty()) WeldedPreStep();
  const uint64_t hierarchy = Transform::hierarchyVersion(), components = GameObject::componentVersion(),
                 layers = GameObject::layerVersion();
  for (size_t i = 0; i < wheels.size(); ++i) {
    WheelCollider* w = wheels[i];
    if (!w->isActiveAndEnabled()) continue;
    // Active, so its look-up is the one WheelCollider::attachedRigidbody makes for an active wheel.
    WheelFound& found = wheelFound[i];
    if (found.hierarchy != hierarchy || found.components != components) {
      found.body = w->GetComponentInParent<Rigidbody>();
      found.hierarchy = hierarchy;
      found.components = components;
    }
    Rigidbody* rb = found.body;
    BodyRec* body = rb ? rb->rec() : nullptr;  // set exactly while the body is in the world
    if (!body) {
      w->state().grounded = false;
      continue;
    }
    if (found.layers != layers) {
      found.layer = w->gameObject().layer();
      found.layers = layers;
    }
    if (!body->hasWheels) wheeled.push_back(body);
    body->wheels.push_back(StepWheel{w, found.layer});
    body->hasWheels = true;
  }
  // In the bodies' order, as a walk over them all would meet them.
  std::sort(wheeled.begin(), wheeled.end(), [](const BodyRec* x, const BodyRec* y) { return x->orderIndex < y->orderIndex; });
  for (BodyRec* b : wheeled) SimulateWheels(*this, *b, dt);
  wheeled.clear();
  dyn->stepSimulation(dt, 0);
  WriteBack();
  CheckJointBreaks(dt);
  inStep = false;
  DeliverContacts();
}

// ---------------------------------------------------------------------------------------------
// Contacts and triggers

namespace {

// Objects whose components hear about a collider: its own and its body's.
void Targets(const Collider& c, GameObject* out[2]) {
  out[0] = &c.gameObject();
  out[1] = nullptr;
  if (Rigidbody* rb = c.attachedRigidbody())
    if (&rb->gameObject() != out[0]) out[1] = &rb->gameObject();
}

template <class F>
void ForEnabled(GameObject* g, F&& f) {
  if (!g || g->destroyRequested()) return;
  // A copy of the list (callbacks may add or remove components), on the stack for the usual
  // few: this runs for every side of every touching pair every step. Components that declare
  // no contact callback would only run Component's empty ones, so they are not listed.
  const auto& all = g->contactListeners();
  const size_t n = all.size();
  Component* few[16];
  std::vector<Component*> many;
  Component** list = few;
  if (n > std::size(few)) {
    many.resize(n);
    list = many.data();
  }
  size_t k = 0;
  for (Component* c : all) list[k++] = c;
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c->destroyRequested() && c->isActiveAndEnabled()) f(*c);
  }
}

Vec3 PreVelocity(const Collider& c) {
  if (ColliderRec* r = c.rec())
    if (const BodyRec* b = r->body) return b->weld ? b->weld->preVel : b->preVel;
  return Vec3(0);
}

}  // namespace

void World::Deliver(const PairKey& k, const PairState& st, const LiveContact* live, int phase) {
  (void)k;
  Collider* a = st.a.get();
  Collider* b = st.b.get();
  if (!a || !b) return;
  GameObject* ta[2];
  GameObject* tb[2];
  Targets(*a, ta);
  Targets(*b, tb);
  if (st.trigger) {
    auto send = [&](GameObject* const* targets, Collider& other) {
      for (int i = 0; i < 2; ++i)
        ForEnabled(targets[i], [&](Component& c) {
          if (phase == 0) c.OnTriggerEnter(other);
          else if (phase == 1) c.OnTriggerStay(other);
          else c.OnTriggerExit(other);
        });
    };
    send(ta, *b);
    send(tb, *a);
    return;
  }
  auto make = [&](Collider& self, Collider& other, bool mirror) {
    Collision col;
    col.collider = &other;
    col.rigidbody = other.attachedRigidbody();
    col.gameObject = &other.gameObject();
    col.transform = &other.transform();
    col.relativeVelocity = PreVelocity(other) - PreVelocity(self);
    if (live) {
      col.contacts = live->points;
      col.impulse = mirror ? -live->impulse : live->impulse;
      if (mirror)
        for (ContactPoint& p : col.contacts) {
          p.normal = -p.normal;
          p.impulse = -p.impulse;
          std::swap(p.thisCollider, p.otherCollider);
        }
    }
    return col;
  };
  Collision forA = make(*a, *b, false);
  Collision forB = make(*b, *a, true);
  auto send = [&](GameObject* const* targets, const Collision& col) {
    for (int i = 0; i < 2; ++i)
      ForEnabled(targets[i], [&](Component& c) {
        if (phase == 0) c.OnCollisionEnter(col);
        else if (phase == 1) c.OnCollisionStay(col);
        else c.OnCollisionExit(col);
      });
  };
  send(ta, forA);
  send(tb, forB);
}

void World::DeliverExitsOf(const Collider* c) {
  std::vector<std::pair<PairKey, PairState>> mine;
  for (auto it = pendingExits.begin(); it != pendingExits.end();) {
    if (it->first.a == c || it->first.b == c) {
      mine.push_back(std::move(*it));
      it = pendingExits.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [k, st] : mine) Deliver(k, st, nullptr, 2);
}

void World::DeliverContacts() {
  // Exits of colliders that left the world since the last step.
  auto exits = std::move(pendingExits);
  pendingExits.clear();

  struct Event {
    PairKey k;
    PairState st;
    LiveContact lc;
    int phase;
  };
  std::vector<Event> events;
  // The pairs touching now take their nodes from a buffer kept from step to step: a city's
  // traffic would otherwise send thousands of them to and from the general heap every step.
  // The map is gone before the callbacks run.
  OverflowCount overflow;
  {
    std::pmr::monotonic_buffer_resource arena(liveArena.data(), liveArena.size(), &overflow);
    std::pmr::unordered_map<PairKey, LiveContact, PairHash> live(&arena);
    ++deliveries;
    // Own objects (triggers, static solids) note the manifolds that hold points against them.
    auto hold = [&](const btCollisionObject* o, btPersistentManifold* m) {
      auto* info = static_cast<ObjInfo*>(o->getUserPointer());
      if (!info || info->kind == ObjKind::Body || !info->col) return;
      ColliderRec& r = *info->col;
      if (r.heldAt != deliveries) {
        r.held.clear();
        r.heldAt = deliveries;
      }
      r.held.push_back(m);
    };
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
      int np = m->getNumContacts();
      if (np == 0) continue;
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      hold(o0, m);
      hold(o1, m);
      for (int j = 0; j < np; ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        ColliderRec* c0 = ColliderOf(o0, pt.m_index0);
        ColliderRec* c1 = ColliderOf(o1, pt.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        bool trig = c0->col->isTrigger || c1->col->isTrigger;
        if (pt.getDistance() > (trig ? 0.0f : 0.005f)) continue;
        if (!CollidersMayTouch(*c0, *c1)) continue;
        if (trig) {
          if (!c0->body && !c1->body) continue;
        } else {
          bool d0 = c0->body && c0->body->Dynamic(), d1 = c1->body && c1->body->Dynamic();
          if (!d0 && !d1) continue;
        }
        bool zeroIsA = c0->col < c1->col;
        PairKey key{zeroIsA ? c0->col : c1->col, zeroIsA ? c1->col : c0->col};
        LiveContact& lc = live[key];
        lc.trigger = trig;
        if (trig) continue;
        ContactPoint cp;
        // Bullet's normal points from body1 toward body0.
        Vec3 nrm = FromBt(pt.m_normalWorldOnB);
        if (!zeroIsA) nrm = -nrm;
        cp.normal = nrm;
        cp.point = FromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
        cp.separation = pt.getDistance();
        cp.impulse = nrm * pt.getAppliedImpulse();
        cp.thisCollider = const_cast<Collider*>(key.a);
        cp.otherCollider = const_cast<Collider*>(key.b);
        lc.impulse += cp.impulse;
        lc.points.push_back(cp);
      }
    }

    removalsAtDelivery = removals;  // the callbacks below may take objects out

    events.reserve(live.size() + exits.size());
    for (auto& [k, st] : exits) events.push_back({k, st, {}, 2});
    for (auto& [k, lc] : live) {
      auto it = pairs.find(k);
      if (it == pairs.end()) {
        PairState st;
        st.a = k.a;
        st.b = k.b;
        st.trigger = lc.trigger;
        pairs.emplace(k, st);
        events.push_back({k, st, std::move(lc), 0});
      } else if (it->second.trigger != lc.trigger) {
        // A collider switched between trigger and solid: end the old kind, start the new one.
        events.push_back({k, it->second, {}, 2});
        it->second.trigger = lc.trigger;
        events.push_back({k, it->second, std::move(lc), 0});
      } else {
        events.push_back({k, it->second, std::move(lc), 1});
      }
    }
    for (auto it = pairs.begin(); it != pairs.end();) {
      if (!live.count(it->first)) {
        events.push_back({it->first, it->second, {}, 2});
        it = pairs.erase(it);
      } else {
        ++it;
      }
    }
  }
  // What the buffer could not hold this step, it holds from the next one on.
  if (overflow.bytes) liveArena.resize(2 * (liveArena.size() + overflow.bytes));
  // Enter, then Stay, then Exit, each in a stable order.
  std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.phase < y.phase; });
  for (Event& e : events) Deliver(e.k, e.st, e.phase == 2 ? nullptr : &e.lc, e.phase);
}

// ---------------------------------------------------------------------------------------------
// Queries

bool World::QueryAccepts(const ColliderRec& r, LayerMask mask, QueryTriggerInteraction q) const {
  if (!r.col) return false;
  if (!mask.Contains(r.Layer())) return false;
  if (r.col->isTrigger) {
    if (q == QueryTriggerInteraction::Ignore) return false;
    if (q == QueryTriggerInteraction::UseGlobal && !queriesHitTriggers) return false;
  }
  return true;
}

bool PointInside(const ColliderRec& r, const Vec3& p) {
  const Collider& c = *r.col;
  Vec3 pos;
  Quat rot;
  ShapeFrame(r, pos, rot);
  Vec3 l = glm::inverse(rot) * (p - pos);
  const Vec3& s = r.sig.scale;
  switch (c.kind()) {
    case Collider::Kind::Box: {
      Vec3 h = Abs(static_cast<const BoxCollider&>(c).size * s) * 0.5f;
      return std::fabs(l.x) < h.x && std::fabs(l.y) < h.y && std::fabs(l.z) < h.z;
    }
    case Collider::Kind::Sphere: {
      float rad = std::fabs(static_cast<const SphereCollider&>(c).radius) * MaxAbs(s);
      return glm::dot(l, l) < rad * rad;
    }
    case Collider::Kind::Capsule: {
      auto& cp = static_cast<const CapsuleCollider&>(c);
      int d = std::clamp(cp.direction.get(), 0, 2);
      float rad = std::fabs(cp.radius) * std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
      float half = std::max(std::fabs(cp.height) * s[d] * 0.5f - rad, 0.0f);
      Vec3 q = l;
      q[d] -= std::clamp(l[d], -half, half);
      return glm::dot(q, q) < rad * rad;
    }
    case Collider::Kind::Mesh: {
      auto& m = static_cast<const MeshCollider&>(c);
      if (m.vertices.size() < 4) return false;
      std::vector<float> coords;
      coords.reserve(m.vertices.size() * 3);
      for (const Vec3& v : m.vertices) {
        Vec3 sv = v * s;
        coords.insert(coords.end(), {sv.x, sv.y, sv.z});
      }
      btConvexHullComputer hull;
      hull.compute(coords.data(), 3 * sizeof(float), static_cast<int>(m.vertices.size()), 0, 0);
      if (hull.faces.size() == 0) return false;
      btVector3 centroid(0, 0, 0);
      for (int i = 0; i < hull.vertices.size(); ++i) centroid += hull.vertices[i];
      centroid /= static_cast<btScalar>(hull.vertices.size());
      btVector3 lp = ToBt(l);
      for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* e0 = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* e1 = e0->getNextEdgeOfFace();
        btVector3 a = hull.vertices[e0->getSourceVertex()];
        btVector3 b = hull.vertices[e1->getSourceVertex()];
        btVector3 cc = hull.vertices[e1->getTargetVertex()];
        btVector3 nrm = (b - a).cross(cc - b);
        if (nrm.length2() < 1e-12f) continue;
        nrm.normalize();
        if (nrm.dot(centroid - a) > 0) nrm = -nrm;
        if (nrm.dot(lp - a) >= 0) return false;
      }
      return true;
    }
    case Collider::Kind::Terrain: {
      auto& t = static_cast<const TerrainCollider&>(c);
      const TerrainData* d = t.terrainData.get();
      if (!d || d->heightmapResolution() < 2) return false;
      Vec3 size = d->size();
      if (l.x < 0 || l.z < 0 || l.x > size.x || l.z > size.z) return false;
      return l.y < d->GetInterpolatedHeight(l.x / size.x, l.z / size.z);
    }
  }
  return false;
}

namespace {

struct HitRec {
  float fraction;
  Vec3 normal;
  Vec3 point;
  ColliderRec* rec;
};

// Object-level test shared by the query callbacks.
bool ProxyAccepts(const World& w, const btCollisionObject* o, LayerMask mask, QueryTriggerInteraction q,
                  const BodyRec* skipBody) {
  auto* info = static_cast<ObjInfo*>(o->getUserPointer());
  if (!info) return false;
  if (skipBody && info->body == skipBody) return false;
  if (info->kind == ObjKind::Body) return true;  // children are tested per hit
  return info->col && w.QueryAccepts(*info->col, mask, q);
}

// Exact tests for the primitive shapes (Bullet's GJK ray and sweep lose precision on large
// boxes such as grounds). All in world space; a cast that starts inside (or overlapping) misses.
bool IsPrimitive(const ColliderRec& r) {
  auto k = r.col->kind();
  return k == Collider::Kind::Box || k == Collider::Kind::Sphere || k == Collider::Kind::Capsule;
}

bool RaySphere(const Vec3& o, const Vec3& d, const Vec3& c, float R, float& t) {
  Vec3 m = o - c;
  float b = glm::dot(m, d), cc = glm::dot(m, m) - R * R;
  if (cc < 0) return false;
  float disc = b * b - cc;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  return t >= 0;
}

// Capsule along local axis k (segment -half..half), in its local frame.
bool RayCapsule(const Vec3& o, const Vec3& d, int k, float half, float R, float& t, Vec3& n) {
  Vec3 q = o;
  q[k] -= std::clamp(o[k], -half, half);
  if (glm::dot(q, q) < R * R) return false;  // inside
  bool hit = false;
  float best = Infinity;
  Vec3 op = o, dp = d;
  op[k] = 0;
  dp[k] = 0;
  float a = glm::dot(dp, dp);
  if (a > 1e-12f) {
    float b = glm::dot(op, dp), c = glm::dot(op, op) - R * R;
    float disc = b * b - a * c;
    if (disc >= 0) {
      float tc = (-b - std::sqrt(disc)) / a;
      float along = o[k] + d[k] * tc;
      if (tc >= 0 && along >= -half && along <= half) {
        best = tc;
        n = (op + dp * tc) / R;
        hit = true;
      }
    }
  }
  for (float s : {-half, half}) {
    Vec3 c(0);
    c[k] = s;
    float ts;
    if (RaySphere(o, d, c, R, ts) && ts < best) {
      best = ts;
      n = (o + d * ts - c) / R;
      hit = true;
    }
  }
  t = best;
  return hit;
}

bool RayBox(const Vec3& o, const Vec3& d, const Vec3& h, float& t, Vec3& n) {
  if (std::fabs(o.x) < h.x && std::fabs(o.y) < h.y && std::fabs(o.z) < h.z) return false;
  float tmin = -Infinity, tmax = Infinity;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (std::fabs(o[i]) > h[i]) return false;
      continue;
    }
    float t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
    }
    tmax = std::min(tmax, t2);
  }
  if (axis < 0 || tmin > tmax || tmin < 0) return false;
  t = tmin;
  n = Vec3(0);
  n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  return true;
}

// Sphere swept against a box by conservative advancement on the exact distance.
bool SweepSphereBox(const Vec3& o, const Vec3& d, float len, const Vec3& h, float rs, float& t, Vec3& n, Vec3& pt) {
  auto dist = [&](const Vec3& p, Vec3& closest) {
    closest = glm::clamp(p, -h, h);
    Vec3 q = glm::abs(p) - h;
    float out = glm::length(glm::max(q, Vec3(0)));
    return out + std::min(std::max({q.x, q.y, q.z}), 0.0f);
  };
  Vec3 c;
  float d0 = dist(o, c) - rs;
  if (d0 <= 0) return false;
  float tt = 0;
  for (int i = 0; i < 100; ++i) {
    Vec3 p = o + d * tt;
    float dd = dist(p, c) - rs;
    if (dd < 1e-5f) {
      t = tt;
      n = Normalized(p - c);
      pt = c;
      return true;
    }
    tt += dd;
    if (tt > len) return false;
  }
  return false;
}

// One primitive collider against a ray (rs = 0) or a swept sphere (rs > 0).
bool PrimitiveCast(const ColliderRec& r, const Vec3& o, const Vec3& d, float len, float rs, float& t, Vec3& n,
                   Vec3& point) {
  const Collider& c = *r.col;
  Vec3 pos;
  Quat rot;
  ShapeFrame(r, pos, rot);
  Quat inv = glm::inverse(rot);
  Vec3 lo = inv * (o - pos), ld = inv * d;
  const Vec3& s = r.sig.scale;
  Vec3 ln, lp;
  bool hit = false;
  switch (c.kind()) {
    case Collider::Kind::Box: {
      Vec3 h = glm::abs(static_cast<const BoxCollider&>(c).size * s) * 0.5f;
      if (rs <= 0) {
        hit = RayBox(lo, ld, h, t, ln);
        lp = lo + ld * t;
      } else {
        hit = SweepSphereBox(lo, ld, len, h, rs, t, ln, lp);
      }
      break;
    }
    case Collider::Kind::Sphere: {
      float R = std::fabs(static_cast<const SphereCollider&>(c).radius) * MaxAbs(s);
      hit = RaySphere(lo, ld, Vec3(0), R + rs, t);
      if (hit) {
        ln = Normalized(lo + ld * t);
        lp = ln * R;
      }
      break;
    }
    case Collider::Kind::Capsule: {
      auto& cp = static_cast<const CapsuleCollider&>(c);
      int k = std::clamp(cp.direction.get(), 0, 2);
      float R = std::fabs(cp.radius) * std::max(s[(k + 1) % 3], s[(k + 2) % 3]);
      float half = std::max(std::fabs(cp.height) * s[k] * 0.5f - R, 0.0f);
      hit = RayCapsule(lo, ld, k, half, R + rs, t, ln);
      if (hit) lp = lo + ld * t - ln * rs;
      break;
    }
    default: break;
  }
  if (!hit || t > len) return false;
  n = rot * ln;
  point = pos + rot * lp;
  return true;
}

// Ray and sphere casts: primitives are tested exactly here, hulls and terrains by Bullet.
struct CastCb {
  World* w;
  LayerMask mask;
  QueryTriggerInteraction q;
  const BodyRec* skip = nullptr;
  int wheelLayer = -1;
  bool closest = false;
  Vec3 origin, dir;
  float len = 0, radius = 0;
  mutable std::vector<HitRec> hits;
  // Closest-only casts keep the nearest hit found so far instead of a list to sort; the first of
  // equally near hits stays, as the list's stable order kept it.
  bool nearest = false;
  mutable HitRec best{};
  mutable bool hasBest = false;

  void Keep(const HitRec& h) const {
    if (!nearest) {
      hits.push_back(h);
    } else if (!hasBest || h.fraction < best.fraction) {
      best = h;
      hasBest = true;
    }
  }
  bool Wants(const ColliderRec& c) const {
    if (!w->QueryAccepts(c, mask, q)) return false;
    if (wheelLayer >= 0) {
      if (c.col->isTrigger) return false;
      int lc = c.Layer();
      if (!World::LayersCollide(wheelLayer, lc) || c.col->excludeLayers.Contains(wheelLayer)) return false;
    }
    return true;
  }
  void Exact(const ColliderRec& c) const {
    float t;
    Vec3 n, p;
    if (PrimitiveCast(c, origin, dir, len, radius, t, n, p))
      Keep({len > 0 ? t / len : 0, n, p, const_cast<ColliderRec*>(&c)});
  }
  // Broadphase candidate: true when Bullet must test it (non-primitive shapes).
  bool Candidate(const btCollisionObject* o) const {
    auto* info = static_cast<ObjInfo*>(o->getUserPointer());
    if (!info) return false;
    if (skip && info->body == skip) return false;
    if (info->kind == ObjKind::Body) {
      bool bullet = false;
      auto test = [&](const BodyRec& body) {
        for (ColliderRec* c : body.solids) {
          if (!Wants(*c)) continue;
          if (IsPrimitive(*c)) Exact(*c);
          else bullet = true;
        }
      };
      test(*info->body);
      for (const BodyRec* wb : info->body->welded) test(*wb);
      return bullet;
    }
    if (!info->col || !Wants(*info->col)) return false;
    if (IsPrimitive(*info->col)) {
      Exact(*info->col);
      return false;
    }
    return true;
  }
  void FromBullet(ColliderRec* c, float fraction, const btVector3& n, const Vec3& point) {
    if (!c || IsPrimitive(*c) || !Wants(*c)) return;
    if (radius <= 0 && PointInside(*c, origin)) return;
    if (radius > 0 && fraction <= 1e-5f) return;  // overlapping at the start
    Keep({fraction, FromBt(n.length2() > 0 ? n.normalized() : n), point, c});
  }
  // Bullet's cut-off for a closest-only cast: hits no nearer than the best are not worth testing
  // (it takes only strictly nearer ones, so the first of equal hits stays).
  void Narrow(btScalar& closestFraction) const {
    if (nearest && hasBest && best.fraction < closestFraction) closestFraction = best.fraction;
  }
};

struct RayCb : btCollisionWorld::RayResultCallback {
  CastCb cast;
  btVector3 from, to;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    bool bullet = cast.Candidate(static_cast<btCollisionObject*>(proxy->m_clientObject));
    cast.Narrow(const_cast<RayCb*>(this)->m_closestHitFraction);
    return bullet;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* c = cast.w->ColliderOf(r.m_collisionObject, child);
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    cast.FromBullet(c, r.m_hitFraction, n, FromBt(from.lerp(to, r.m_hitFraction)));
    cast.Narrow(m_closestHitFraction);
    return m_closestHitFraction;
  }
};

struct SweepCb : btCollisionWorld::ConvexResultCallback {
  CastCb cast;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return cast.Candidate(static_cast<btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* c = cast.w->ColliderOf(r.m_hitCollisionObject, child);
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    cast.FromBullet(c, r.m_hitFraction, n, FromBt(r.m_hitPointLocal));
    return m_closestHitFraction;
  }
};

struct ContactCb : btCollisionWorld::ContactResultCallback {
  World* w;
  LayerMask mask;
  QueryTriggerInteraction q;
  const btCollisionObject* self;
  bool firstOnly;
  std::vector<Collider*>* out = nullptr;
  std::unordered_set<const Collider*> seen;
  // Fixed-size sink: no allocation, duplicates found by a scan of what is already there.
  std::span<Collider*> span;
  int count = 0;
  bool Full() const { return out ? (firstOnly && !out->empty()) : count >= static_cast<int>(span.size()); }
  void Add(Collider* c) {
    if (out) {
      if (seen.insert(c).second) out->push_back(c);
      return;
    }
    if (count >= static_cast<int>(span.size())) return;
    for (int i = 0; i < count; ++i)
      if (span[static_cast<size_t>(i)] == c) return;
    span[static_cast<size_t>(count++)] = c;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (o == self) return false;
    if (Full()) return false;
    return ProxyAccepts(*w, o, mask, q, nullptr);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 1e-4f) return 0;
    bool selfIs0 = w0->getCollisionObject() == self;
    const btCollisionObjectWrapper* other = selfIs0 ? w1 : w0;
    int idx = selfIs0 ? index1 : index0;
    ColliderRec* c = RecOfShape(other->getCollisionShape());
    if (!c) c = w->ColliderOf(other->getCollisionObject(), idx);
    if (!c || !w->QueryAccepts(*c, mask, q)) return 0;
    Add(c->col);
    return 0;
  }
};

RaycastHit ToHit(const HitRec& h, float length) {
  RaycastHit r;
  r.point = h.point;
  r.normal = h.normal;
  r.distance = h.fraction * length;
  r.collider = h.rec->col;
  r.rigidbody = h.rec->col->attachedRigidbody();
  r.transform = &h.rec->col->transform();
  return r;
}

void ToHits(std::vector<HitRec>& hits, float length, std::vector<RaycastHit>& out, bool closestOnly) {
  std::sort(hits.begin(), hits.end(), [](const HitRec& a, const HitRec& b) { return a.fraction < b.fraction; });
  if (closestOnly && hits.size() > 1) hits.erase(hits.begin() + 1, hits.end());
  for (const HitRec& h : hits) out.push_back(ToHit(h, length));
}

constexpr float kMaxQueryDistance = 1e5f;

}  // namespace

void World::RayAll(const Vec3& from, const Vec3& dir, float maxDist, LayerMask mask, QueryTriggerInteraction q,
                   std::vector<RaycastHit>& out, bool closestOnly, const BodyRec* skipBody, int wheelLayer) {
  Vec3 d = Normalized(dir);
  if (glm::dot(d, d) == 0 || !(maxDist > 0)) return;
  float len = std::min(maxDist, kMaxQueryDistance);
  RayCb cb;
  cb.cast = CastCb{this, mask, q, skipBody, wheelLayer, closestOnly, from, d, len, 0, {}};
  cb.from = ToBt(from);
  cb.to = ToBt(from + d * len);
  if (closestOnly) {
    // Only the nearest hit is wanted (every wheel casts one each step): no list, and Bullet skips
    // shapes and triangles beyond the nearest found so far.
    cb.cast.nearest = true;
    dyn->rayTest(cb.from, cb.to, cb);
    if (cb.cast.hasBest) out.push_back(ToHit(cb.cast.best, len));
    return;
  }
  // The hit list keeps its storage between rays.
  static thread_local std::vector<HitRec> scratch;
  scratch.clear();
  cb.cast.hits = std::move(scratch);
  dyn->rayTest(cb.from, cb.to, cb);
  ToHits(cb.cast.hits, len, out, false);
  scratch = std::move(cb.cast.hits);
}

void World::SweepAll(const btConvexShape& shape, const btTransform& from, const Vec3& dir, float maxDist,
                     LayerMask mask, QueryTriggerInteraction q, std::vector<RaycastHit>& out, bool closestOnly) {
  Vec3 d = Normalized(dir);
  if (glm::dot(d, d) == 0 || !(maxDist > 0)) return;
  float len = std::min(maxDist, kMaxQueryDistance);
  btTransform to = from;
  to.setOrigin(from.getOrigin() + ToBt(d * len));
  SweepCb cb;
  float rs = 0;
  bool sphere = shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE;
  if (sphere) rs = static_cast<const btSphereShape&>(shape).getRadius();
  cb.cast = CastCb{this, mask, q, nullptr, -1, closestOnly, FromBt(from.getOrigin()), d, len, rs, {}};
  if (!sphere) {
    // Box and capsule casts: Bullet for every shape.
    struct All : btCollisionWorld::ConvexResultCallback {
      CastCb* cast;
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* info = static_cast<ObjInfo*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        return info && (info->kind == ObjKind::Body || (info->col && cast->Wants(*info->col)));
      }
      btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = cast->w->ColliderOf(r.m_hitCollisionObject, child);
        if (!c || !cast->Wants(*c) || r.m_hitFraction <= 1e-5f) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        cast->hits.push_back({r.m_hitFraction, FromBt(n.length2() > 0 ? n.normalized() : n),
                              FromBt(r.m_hitPointLocal), c});
        return m_closestHitFraction;
      }
    } all;
    all.cast = &cb.cast;
    dyn->convexSweepTest(&shape, from, to, all, 0);
  } else {
    dyn->convexSweepTest(&shape, from, to, cb, 0);
  }
  ToHits(cb.cast.hits, len, out, closestOnly);
}

void World::Overlap(const btCollisionShape& shape, const btTransform& at, LayerMask mask, QueryTriggerInteraction q,
                    std::vector<Collider*>& out, bool firstOnly) {
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
  probe.setWorldTransform(at);
  ContactCb cb;
  cb.w = this;
  cb.mask = mask;
  cb.q = q;
  cb.self = &probe;
  cb.firstOnly = firstOnly;
  cb.out = &out;
  dyn->contactTest(&probe, cb);
}

int World::Overlap(const btCollisionShape& shape, const btTransform& at, LayerMask mask, QueryTriggerInteraction q,
                   std::span<Collider*> out) {
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
  probe.setWorldTransform(at);
  ContactCb cb;
  cb.w = this;
  cb.mask = mask;
  cb.q = q;
  cb.self = &probe;
  cb.firstOnly = false;
  cb.span = out;
  dyn->contactTest(&probe, cb);
  return cb.count;
}

// ---------------------------------------------------------------------------------------------
// Joints (frames and limits; the joint components live in joints.cpp)

namespace {

Quat JointBasis(const Vec3& axis, const Vec3& secondary) {
  Vec3 x = Normalized(axis);
  if (glm::dot(x, x) == 0) x = vec3::right;
  Vec3 y = secondary - x * glm::dot(x, secondary);
  if (glm::dot(y, y) < 1e-8f) {
    y = std::fabs(x.y) < 0.9f ? vec3::up : vec3::forward;
    y = y - x * glm::dot(x, y);
  }
  y = glm::normalize(y);
  Vec3 z = glm::cross(x, y);
  return glm::quat_cast(Mat3(x, y, z));
}

float Range(ConfigurableJointMotion m, float lo, float hi) {
  if (m == ConfigurableJointMotion::Locked) return 0;
  if (m == ConfigurableJointMotion::Limited) return std::fabs(hi - lo);
  return 1000;
}

}  // namespace

void World::BuildJoint(JointRec& j) {
  Joint& jt = *j.joint;
  if (j.c) dyn->removeConstraint(j.c.get());
  for (BodyRec* old : {j.a, j.b})
    if (old && old->bt) old->bt->activate(true);
  j.c.reset();
  j.a = j.b = nullptr;
  solvedJointsDirty = true;
  j.builtVersion = jt.configVersion;
  j.builtConnected = jt.connectedBody.get();
  j.hadConnected = j.builtConnected != nullptr;
  Rigidbody* ra = jt.GetComponent<Rigidbody>();
  auto ia = ra ? bodies.find(ra) : bodies.end();
  if (ia == bodies.end() || !ia->second->inWorld) return;
  BodyRec* a = ia->second.get();
  BodyRec* b = nullptr;
  if (Rigidbody* rb = jt.connectedBody.get()) {
    auto ib = bodies.find(rb);
    if (ib == bodies.end() || !ib->second->inWorld || ib->second.get() == a) return;
    b = ib->second.get();
  }
  Transform& ta = jt.transform();
  Quat basis = JointBasis(jt.axis, jt.SecondaryAxis());
  Vec3 anchorLocal = jt.anchor * ta.lossyScale();
  Vec3 pa = a->ObjectPosition();
  Quat qa = a->ObjectRotation();
  Vec3 worldAnchor = pa + qa * anchorLocal;
  Quat worldRot = qa * basis;
  btTransform frameA = MakeBt(anchorLocal - a->com, basis);
  btTransform frameB;
  if (b) {
    Vec3 pb = b->ObjectPosition();
    Quat qb = b->ObjectRotation();
    Vec3 local = jt.autoConfigureConnectedAnchor ? glm::inverse(qb) * (worldAnchor - pb) : jt.connectedAnchor;
    if (jt.autoConfigureConnectedAnchor) jt.connectedAnchor = local;
    frameB = MakeBt(local - b->com, glm::inverse(qb) * worldRot);
  } else {
    Vec3 wp = jt.autoConfigureConnectedAnchor ? worldAnchor : jt.connectedAnchor;
    if (jt.autoConfigureConnectedAnchor) jt.connectedAnchor = wp;
    frameB = MakeBt(wp, worldRot);
  }
  // Keep the gimbal axis (the middle one of the rotation order) on the most constrained axis.
  ConfigurableJointMotion m[6];
  jt.Motions(m);
  float rx = 1000, ry = 1000, rz = 1000;
  if (auto* cj = dynamic_cast<ConfigurableJoint*>(&jt)) {
    rx = Range(m[3], cj->lowAngularXLimit.limit, cj->highAngularXLimit.limit);
    ry = Range(m[4], -cj->angularYLimit.limit, cj->angularYLimit.limit);
    rz = Range(m[5], -cj->angularZLimit.limit, cj->angularZLimit.limit);
  } else {
    rx = ry = rz = 0;
  }
  RotateOrder order = RO_XYZ;
  if (rx < ry && rx <= rz) order = RO_YXZ;
  else if (rz < ry && rz < rx) order = RO_XZY;
  btRigidBody& bodyB = b ? *b->bt : btTypedConstraint::getFixedBody();
  j.c = std::make_unique<btGeneric6DofSpring2Constraint>(*a->bt, bodyB, frameA, frameB, order);
  j.c->setJointFeedback(&j.feedback);
  j.a = a;
  j.b = b;
  ApplyJointLimits(j);
  dyn->addConstraint(j.c.get(), !jt.enableCollision);
  a->bt->activate(true);
  if (b) b->bt->activate(true);
}

void World::ApplyJointLimits(JointRec& j) {
  if (!j.c) return;
  Joint& jt = *j.joint;
  ConfigurableJointMotion m[6];
  jt.Motions(m);
  auto* cj = dynamic_cast<ConfigurableJoint*>(&jt);
  float lin = cj ? std::fabs(cj->linearLimit.limit) : 0;
  for (int i = 0; i < 3; ++i) {
    if (m[i] == ConfigurableJointMotion::Locked) j.c->setLimit(i, 0, 0);
    else if (m[i] == ConfigurableJointMotion::Limited) j.c->setLimit(i, -lin, lin);
    else j.c->setLimit(i, 1, -1);
  }
  for (int i = 0; i < 3; ++i) {
    float lo = 0, hi = 0;
    if (cj) {
      if (i == 0) {
        lo = cj->lowAngularXLimit.limit;
        hi = cj->highAngularXLimit.limit;
      } else {
        float l = std::fabs(i == 1 ? cj->angularYLimit.limit : cj->angularZLimit.limit);
        lo = -l;
        hi = l;
      }
    }
    if (m[3 + i] == ConfigurableJointMotion::Locked) j.c->setLimit(3 + i, 0, 0);
    else if (m[3 + i] == ConfigurableJointMotion::Limited)
      j.c->setLimit(3 + i, std::min(lo, hi) * Deg2Rad, std::max(lo, hi) * Deg2Rad);
    else j.c->setLimit(3 + i, 1, -1);
  }
  if (cj) {
    auto soft = [&](int axis, const SoftJointLimitSpring& s, const SoftJointLimit& l) {
      j.c->setBounce(axis, std::clamp(l.bounciness, 0.0f, 1.0f));
      if (s.spring > 0) {
        float h = lastDt;
        float denom = h * s.spring + s.damper;
        j.c->setParam(BT_CONSTRAINT_STOP_ERP, h * s.spring / denom, axis);
        j.c->setParam(BT_CONSTRAINT_STOP_CFM, 1.0f / denom, axis);
      }
    };
    for (int i = 0; i < 3; ++i) soft(i, cj->linearLimitSpring, cj->linearLimit);
    soft(3, cj->angularXLimitSpring, cj->lowAngularXLimit);
    soft(4, cj->angularYZLimitSpring, cj->angularYLimit);
    soft(5, cj->angularYZLimitSpring, cj->angularZLimit);
  }
}

namespace {
// A body's own principal inertia (its rotation freezes left out).
btVector3 FreeInertia(const BodyRec& b) {
  const btVector3& inv = b.invInertiaFree;
  return btVector3(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
}
}  // namespace

void World::SyncJoints() {
  const auto& order = JointOrder();
  const size_t n = order.size(), ahead = AheadLimit(n);
  for (size_t i = 0; i < n; ++i) {
    // Three records ahead: the joint's record, then its component and body, then what those
    // point to.
    if (i + 6 < ahead) PrefetchRange(order[i + 6], sizeof(JointRec));
    if (i + 4 < ahead) {
      const JointRec& next = *order[i + 4];
      // Its vtable pointer (for a type the record does not know), then from the settings the
      // step reads to the end of the joint's own part (a configurable joint's motions start in
      // its tail).
      const char* jp = reinterpret_cast<const char*>(next.joint);
      if (next.type == JointRec::Type::Other) PrefetchRange(jp, 8);
      const char* settings = reinterpret_cast<const char*>(&next.joint->connectedBody);
      PrefetchRange(settings, jp + sizeof(Joint) - settings);
      // A welded joint's look reads the first line of its body's record and nothing of the
      // body's component.
      if (next.a) {
        if (next.welded) PrefetchRange(next.a, 1);
        else next.a->PrefetchSelf();
      }
    }
    if (i + 2 < ahead) {
      const JointRec& next = *order[i + 2];
      if (!next.welded && next.joint->attached()) PrefetchRange(&next.joint->gameObject(), sizeof(GameObject));
      if (next.a && !next.welded) PrefetchRange(next.a->rb, sizeof(Rigidbody));
    }
    JointRec& j = *order[i];
    Joint& jt = *j.joint;
    // A welded joint's bodies cannot have changed under it (a body that goes or is rebuilt
    // unwelds it first): only the joint's own settings need a look. Either way (switched off
    // or still welded) the joint is left as it is, so this look comes before the one at its
    // object.
    if (j.welded && j.builtVersion == jt.configVersion && j.builtConnected == jt.connectedBody.get() &&
        Weldable(j))
      continue;
    if (!jt.isActiveAndEnabled()) continue;
    Rigidbody* ra = jt.GetComponent<Rigidbody>();
    auto ia = ra ? bodies.find(ra) : bodies.end();
    BodyRec* a = ia == bodies.end() ? nullptr : ia->second.get();
    bool connectedGone = j.hadConnected && !jt.connectedBody.get();
    if (j.builtVersion != jt.configVersion || j.builtConnected != jt.connectedBody.get() || connectedGone ||
        (a && a != j.a) || (!j.c && a)) {
      if (j.welded) Unweld(j);
      // A joint made on a welded body (either end) takes it back into the solver.
      if (a && a->weldHost) Unweld(*a->weld);
      if (Rigidbody* rb = jt.connectedBody.get())
        if (BodyRec* b = rb->rec(); b && b->weldHost) Unweld(*b->weld);
      BuildJoint(j);
    } else if (j.welded) {
      if (Weldable(j)) continue;
      Unweld(j);
      ApplyJointLimits(j);
    } else {
      ApplyJointLimits(j);
    }
    if (!j.welded && Weldable(j) && OnlyJointOf(j)) Weld(j);
  }
  // Pushes on a welded body move its host, at the welded body's centre of mass.
  if (!weldedPushed) return;
  weldedPushed = false;
  for (JointRec* j : welds) {
    BodyRec& a = *j->a;
    if (!a.pushed) continue;  // nothing gathered: every push is zero
    BodyRec& h = *j->b;
    const float ma = std::max(a.rb->mass(), 1e-7f);
    const Vec3 f = a.force + a.accel * ma;
    const Vec3 impulse = a.dv * ma;
    const bool linear = glm::dot(f, f) + glm::dot(impulse, impulse) > 0;
    const bool angular = glm::dot(a.torque, a.torque) + glm::dot(a.angAccel, a.angAccel) + glm::dot(a.dw, a.dw) +
                             glm::dot(a.angImpulse, a.angImpulse) >
                         0;
    if (!linear && !angular) continue;
    const btTransform pose = h.bt->getWorldTransform() * j->rest;
    const Vec3 r = FromBt(pose.getOrigin() - h.bt->getWorldTransform().getOrigin());
    // a's own inertia in the world frame, for its angular pushes.
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 ia = FreeInertia(a);
    const btMatrix3x3 iw = basis.scaled(ia) * basis.transpose();
    h.force += f;
    h.torque += a.torque + glm::cross(r, f) + FromBt(iw * ToBt(a.angAccel));
    h.dv += impulse * h.bt->getInvMass();
    h.angImpulse += a.angImpulse + glm::cross(r, impulse) + FromBt(iw * ToBt(a.dw));
    h.pushed = true;
    a.force = a.accel = a.dv = a.torque = a.angAccel = a.dw = a.angImpulse = Vec3(0);
    a.pushed = false;
  }
}

bool World::Weldable(const JointRec& j) const {
  if (!j.c || !j.a || !j.b) return false;
  const Joint& jt = *j.joint;
  if (jt.enableCollision || !(std::isinf(jt.breakForce) && jt.breakForce > 0) ||
      !(std::isinf(jt.breakTorque) && jt.breakTorque > 0))
    return false;
  ConfigurableJointMotion m[6];
  switch (j.type) {
    case JointRec::Type::Fixed: static_cast<const FixedJoint&>(jt).Motions(m); break;
    case JointRec::Type::Configurable: static_cast<const ConfigurableJoint&>(jt).Motions(m); break;
    default: jt.Motions(m); break;
  }
  for (ConfigurableJointMotion x : m)
    if (x != ConfigurableJointMotion::Locked) return false;
  const BodyRec& a = *j.a;
  const BodyRec& b = *j.b;
  if (!a.rb || a.kinematic || !b.Dynamic() || !b.inWorld || !b.bt) return false;
  if (j.welded) return a.weldHost == &b && !a.constrained && !a.hasWheels;
  // Not a chain: the host rides on nothing and the body carries nothing; a body with wheels
  // or frozen axes stays a body of its own.
  return a.inWorld && !a.weldHost && a.welded.empty() && !b.weldHost && !a.hasWheels && !a.constrained;
}

bool World::OnlyJointOf(const JointRec& j) const {
  for (const auto& [key, other] : joints)
    if (other.get() != &j && (other->a == j.a || other->b == j.a)) return false;
  // Wheels ride on the body they sit under: such a body keeps its own simulation. (The step
  // lists a body's wheels only after the joints are seen, so the first one has no list yet.)
  for (WheelCollider* w : wheels)
    if (w->isActiveAndEnabled() && w->attachedRigidbody() == j.a->rb) return false;
  return true;
}

void World::Weld(JointRec& j) {
  BodyRec& a = *j.a;
  BodyRec& h = *j.b;
  // Where the locked constraint holds a: its frame on a meets its frame on the host.
  j.rest = j.c->getFrameOffsetB() * j.c->getFrameOffsetA().inverse();
  j.weldAnchor = j.c->getFrameOffsetA().getOrigin();
  dyn->removeConstraint(j.c.get());
  dyn->removeRigidBody(a.bt.get());
  ++removals;
  a.inWorld = false;
  liveBodiesDirty = true;
  if (h.welded.empty()) {
    // What ApplyMassProps found from the host's own shapes (its compound is about to grow).
    h.ownInertiaMass = std::max(h.rb->mass(), 1e-7f);
    h.ownInertia = btVector3(0.4f, 0.4f, 0.4f) * h.ownInertiaMass;
    if (h.compound->getNumChildShapes() > 0) h.compound->calculateLocalInertia(h.ownInertiaMass, h.ownInertia);
  }
  j.weldShapes.clear();
  for (ColliderRec* r : a.solids) {
    if (!r->shape || r->child < 0 || r->child >= a.compound->getNumChildShapes()) continue;
    h.compound->addChildShape(j.rest * a.compound->getChildTransform(r->child), r->shape.get());
    j.weldShapes.push_back(r->shape.get());
  }
  h.welded.push_back(&a);
  if (a.pushed) weldedPushed = true;
  j.preVel = a.preVel;
  a.weldHost = &h;
  a.weld = &j;
  j.welded = true;
  solvedJointsDirty = true;
  welds.push_back(&j);
  dyn->updateSingleAabb(h.bt.get());
  // j.force and j.torque keep the solver's last values: the host feels them from the next step.
  j.feedback = btJointFeedback();
  // From here a rides on the host (its velocities read from the body's offline values).
  const btTransform pose = h.bt->getWorldTransform() * j.rest;
  a.bt->setWorldTransform(pose);
  a.bt->setInterpolationWorldTransform(pose);
  j.carried = pose;
  j.carriedVel = a.bt->getLinearVelocity();
  auto& off = a.rb->offline();
  off.velocity = FromBt(a.bt->getLinearVelocity());
  off.angularVelocity = FromBt(a.bt->getAngularVelocity());
  off.sleeping = !h.bt->isActive();
}

void World::Unweld(JointRec& j) {
  if (!j.welded) return;
  BodyRec& a = *j.a;
  BodyRec& h = *j.b;
  // At engine teardown the shapes may already be gone (and the host with them next).
  const bool tearingDown = Engine::TearingDown();
  if (!tearingDown)
    for (const btCollisionShape* shape : j.weldShapes) h.compound->removeChildShape(const_cast<btCollisionShape*>(shape));
  j.weldShapes.clear();
  std::erase(h.welded, &a);
  std::erase(welds, &j);
  if (h.inWorld && !tearingDown) dyn->updateSingleAabb(h.bt.get());
  a.weldHost = nullptr;
  a.weld = nullptr;
  a.preVel = j.preVel;
  j.welded = false;
  solvedJointsDirty = true;
  // Back to a body of its own: where game code put it since the last step (a teleport, as for
  // any body), else where the host carried it, moving as that point of the host does.
  Transform& t = a.rb->transform();
  const btTransform carried = h.bt->getWorldTransform() * j.rest;
  const btTransform pose = t.poseVersion() != a.writtenPose ? a.ComFrame(t.position(), t.rotation()) : carried;
  a.writtenPose = t.poseVersion();
  a.bt->setWorldTransform(pose);
  a.bt->setInterpolationWorldTransform(pose);
  const btVector3 w = h.bt->getAngularVelocity();
  a.bt->setLinearVelocity(h.bt->getLinearVelocity() + w.cross(carried.getOrigin() - h.bt->getWorldTransform().getOrigin()));
  a.bt->setAngularVelocity(w);
  dyn->addRigidBody(a.bt.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  a.inWorld = true;
  liveBodiesDirty = true;
  dyn->addConstraint(j.c.get(), !j.joint->enableCollision);
  j.feedback = btJointFeedback();
  a.bt->activate(true);
  if (h.bt && !h.rb->isKinematic()) h.bt->activate(true);
}

void World::UnweldBody(BodyRec& b) {
  if (b.weldHost) Unweld(*b.weld);
  while (!b.welded.empty()) Unweld(*b.welded.back()->weld);
}

void World::WeldedPreStep() {
  const size_t n = welds.size(), ahead = AheadLimit(n);
  for (size_t i = 0; i < n; ++i) {
    // The weld's first three lines; nothing of the welded body's own record.
    if (i + kAheadRecord < ahead) PrefetchRange(welds[i + kAheadRecord], offsetof(JointRec, carried));
    JointRec* j = welds[i];
    BodyRec& h = *j->b;
    const btTransform& hp = h.bt->getWorldTransform();
    const btTransform pose = hp * j->rest;
    const btVector3 r = pose.getOrigin() - hp.getOrigin();
    const btVector3 w = h.bt->getAngularVelocity();
    j->preVel = FromBt(h.bt->getLinearVelocity() + w.cross(r));
    if (!h.bt->isActive()) continue;
    // The host keeps its own mass and feels what the joint applied to carry the welded body
    // (its weight, and its inertia from the last step), at the anchor, as a solved joint does.
    const btVector3 anchor = pose * j->weldAnchor;
    const btVector3 f = ToBt(-j->force);
    h.bt->applyCentralForce(f);
    h.bt->applyTorque((anchor - hp.getOrigin()).cross(f) - ToBt(j->torque));
  }
}

void World::FollowHost(BodyRec& b) {
  BodyRec& h = *b.weldHost;
  JointRec& j = *b.weld;
  Transform& t = *b.tf;
  auto& off = b.rb->offline();
  off.sleeping = !h.bt->isActive();
  if (off.sleeping && t.poseVersion() == b.writtenPose) return;
  const btTransform& hp = h.bt->getWorldTransform();
  const btTransform pose = hp * j.rest;
  const btVector3 hw = h.bt->getAngularVelocity();
  const btVector3 v = h.bt->getLinearVelocity() + hw.cross(pose.getOrigin() - hp.getOrigin());
  // What the joint would have had to apply to carry it (its weight included).
  if (lastDt > 0) {
    const float ma = std::max(b.rb->mass(), 1e-7f);
    const Vec3 ga = b.rb->useGravity() ? gravity : Vec3(0);
    const Vec3 f = ma * ((FromBt(v) - off.velocity) / lastDt - ga);
    const btVector3 ia = FreeInertia(b);
    const btMatrix3x3 iw = pose.getBasis().scaled(ia) * pose.getBasis().transpose();
    const Vec3 tq = FromBt(iw * ToBt((FromBt(hw) - off.angularVelocity) / lastDt));
    const Vec3 arm = FromBt(pose * j.weldAnchor - pose.getOrigin());
    j.force = f;
    j.torque = tq - glm::cross(arm, f);
  }
  // The Bullet body itself is left alone while it rides: its pose and velocity are kept with
  // the weld (and offline()), and set afresh when it is unwelded.
  j.carried = pose;
  j.carriedVel = v;
  off.velocity = FromBt(v);
  off.angularVelocity = FromBt(hw);
  WritePose(b);
}

void World::CheckJointBreaks(float dt) {
  (void)dt;
  std::vector<std::pair<Joint*, float>> broken;
  for (JointRec* jp : SolvedJoints()) {
    JointRec& j = *jp;
    Vec3 f = FromBt(j.feedback.m_appliedForceBodyA);
    Vec3 tq = FromBt(j.feedback.m_appliedTorqueBodyA);
    Vec3 anchorW = FromBt(j.a->bt->getWorldTransform() * j.c->getFrameOffsetA().getOrigin());
    Vec3 r = anchorW - FromBt(j.a->bt->getWorldTransform().getOrigin());
    Vec3 tAnchor = tq - glm::cross(r, f);
    j.force = f;
    j.torque = tAnchor;
    j.feedback = btJointFeedback();
    float fm = glm::length(f), tm = glm::length(tAnchor);
    if (fm > j.joint->breakForce || tm > j.joint->breakTorque) broken.emplace_back(j.joint, fm);
  }
  for (auto& [jt, force] : broken) {
    RemoveJoint(*jt);
    Ref<Joint> keep(jt);
    jt->gameObject().SendMessage("OnJointBreak", std::any(force));
    if (keep) Destroy(jt);
  }
}

void ColliderSettingChanged(Collider& c) {
  World* w = CurrentWorld();
  ColliderRec* r = c.rec();
  if (!w || !r || r->queued) return;
  r->queued = true;
  w->changed.push_back(r);
}

}  // namespace physics_detail

// ---------------------------------------------------------------------------------------------
// The engine system

PhysicsWorld::PhysicsWorld() : w_(std::make_unique<physics_detail::World>()) { physics_detail::g_world = this; }

PhysicsWorld::~PhysicsWorld() {
  if (physics_detail::g_world == this) physics_detail::g_world = nullptr;
  w_.reset();
}

PhysicsWorld* PhysicsWorld::Existing() { return physics_detail::g_world; }
PhysicsWorld& PhysicsWorld::Get() { return Engine::Get().GetSystem<PhysicsWorld>(); }

void PhysicsWorld::PhysicsStep(float dt) { w_->Step(dt); }

void PhysicsWorld::LateFrame(float) {
  // Constraints that left the list during the pass are skipped; while none left, the look-up
  // is not needed. Apply only writes its own transform, so the list is walked in place (a change
  // during the pass would keep a copy first, see World::ConstraintsChanging).
  physics_detail::World& w = *w_;
  w.constraintPassRunning = true;
  w.constraintPassCopied = false;
  const uint64_t removed = w.constraintsRemoved;
  // A destroy request moves the hierarchy version and a constraint joins the list only through
  // constraintsAdded: while neither moved since a pass found no request on the list, there is
  // none, and the pass reads nothing of the constraints but what Apply reads.
  const uint64_t hierarchy = Transform::hierarchyVersion(), added = w.constraintsAdded;
  bool requested = false;
  for (size_t i = 0;; ++i) {
    const auto& list = w.constraintPassCopied ? w.constraintsPass : w.constraints;
    if (i >= list.size()) break;
    ParentConstraint* c = list[i];
    if (w.constraintsRemoved != removed &&
        std::find(w.constraints.begin(), w.constraints.end(), c) == w.constraints.end())
      continue;
    const bool look = w.unrequestedHierarchy != Transform::hierarchyVersion() ||
                      w.unrequestedAdded != w.constraintsAdded;
    const bool destroying = look && c->destroyRequested();
    requested = requested || destroying;
    if (c->isActiveAndEnabled() && !destroying) c->Apply();
  }
  w.constraintPassRunning = false;
  if (!requested && hierarchy == Transform::hierarchyVersion() && added == w.constraintsAdded) {
    w.unrequestedHierarchy = hierarchy;
    w.unrequestedAdded = added;
  }
}

void PhysicsWorld::ComponentDestroyed(Component& c) {
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    w_->RemoveCollider(*col, true);
    w_->DeliverExitsOf(col);
    return;
  }
  w_->Forget(c);
}

// The layer matrix lives with the world's filtering code.
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  auto& m = physics_detail::LayerMatrix();
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  if (auto* w = physics_detail::CurrentWorld()) {
    w->structureDirty = true;
    w->readdAll = true;
  }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) { return !physics_detail::World::LayersCollide(a, b); }

void Physics::ResetLayerCollisionMatrix() { physics_detail::LayerMatrix().fill(0xFFFFFFFFu); }

}  // namespace eng
