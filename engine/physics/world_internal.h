#pragma once
// Internal records of the physics world (not for game code). Included by the module's sources.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joints.h"
#include "engine/physics/parent_constraint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace eng::physics_detail {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform MakeBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

struct BodyRec;
struct ColliderRec;
struct JointRec;

// A wheel the step runs on a body, with its object's layer (the ground ray's filter).
struct StepWheel {
  WheelCollider* w = nullptr;
  int layer = 0;
};

// Asks for the cache lines of [p, p + bytes): the per-step passes walk records spread over the
// heap, and asking a few records ahead lets the memory reads overlap (no effect on results).
inline void PrefetchRange(const void* p, size_t bytes) {
  const uintptr_t end = reinterpret_cast<uintptr_t>(p) + bytes;
  for (uintptr_t a = reinterpret_cast<uintptr_t>(p) & ~uintptr_t(63); a < end; a += 64)
    __builtin_prefetch(reinterpret_cast<const void*>(a));
}
// How far ahead a pass asks for a record, and for what the record points to.
inline constexpr size_t kAheadRecord = 4, kAheadParts = 2;
// How many records a pass walks before asking ahead pays: a few stay in the cache from one
// step to the next. Answers the count to ask up to (0: none).
inline size_t AheadLimit(size_t n) { return n >= 64 ? n : 0; }

inline std::pair<const Collider*, const Collider*> OrderedPair(const Collider* a, const Collider* b) {
  return a < b ? std::pair<const Collider*, const Collider*>(a, b) : std::pair<const Collider*, const Collider*>(b, a);
}

enum class ObjKind { Static, Body, Trigger };
// Stored as the user pointer of every Bullet collision object.
struct ObjInfo {
  ObjKind kind = ObjKind::Static;
  BodyRec* body = nullptr;     // the body (Body kind) or the attached body (Trigger kind)
  ColliderRec* col = nullptr;  // Static and Trigger kinds
};

// What a collider's shape was built from; a difference means a rebuild.
struct ShapeSig {
  int kind = -1;
  Vec3 a{0}, b{0}, scale{1};
  float r = 0, h = 0;
  int dir = 0;
  uint64_t version = 0;
  const void* data = nullptr;
  bool trigger = false;
  int layer = 0;
  uint32_t exclude = 0;
  bool operator==(const ShapeSig&) const = default;
};

// Starts a cache line; the first holds what the per-step pose passes read.
struct alignas(64) ColliderRec {
  Collider* col = nullptr;
  Transform* tf = nullptr;  // the collider's transform (its object's, which never changes)
  uint64_t seenPose = 0;
  Collider::Kind kind = Collider::Kind::Box;  // the collider's (an object's kind never changes)
  bool inWorld = false;     // obj is in the Bullet world
  BodyRec* body = nullptr;  // attached body, or none
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> obj;  // own object: static solids and every trigger
  ObjInfo info;
  // The collider's object's layer, read again only after a layer changed anywhere: the pair
  // filter and the queries ask it of every collider they meet.
  mutable uint64_t layerSeen = 0;
  mutable int layer = 0;
  int child = -1;                 // index in the body's compound (solids on bodies)
  btTransform inBody;             // shape frame in the body's object frame (unscaled)
  Vec3 centerScaled{0};           // collider center × scale (in the collider frame)
  ShapeSig sig;
  bool dirty = true;
  bool queued = false;  // in World::changed
  int Layer() const {
    const uint64_t v = GameObject::layerVersion();
    if (layerSeen != v) {
      layer = col->gameObject().layer();
      layerSeen = v;
    }
    return layer;
  }
  float volume = 0;
  std::vector<float> heights;  // heightfield samples (Bullet keeps a pointer)
  size_t listIndex = 0;        // place in World::colliderList (and World::checks)
  btTransform heightOffset = btTransform::getIdentity();
  // An own object's manifolds that held points at the last contact delivery (World::deliveries
  // == heldAt), for emptying when its shape changes in place.
  std::vector<btPersistentManifold*> held;
  uint64_t heldAt = 0;
};

struct alignas(64) BodyRec {
  // What the step's passes read of every body first, packed together (each pass over the
  // bodies then touches few cache lines of each; the record starts a line).
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> bt;
  Transform* tf = nullptr;  // the body's own transform (its object's, which never changes)
  // Welding (see World::Weld): a welded body is out of the Bullet world and follows its host;
  // a host carries the welded bodies' colliders.
  BodyRec* weldHost = nullptr;
  JointRec* weld = nullptr;  // the joint that welds this body
  bool dirty = true;
  bool inWorld = false;
  // Set by whatever adds to the gathered pushes below, cleared with them: while clear they
  // are all zero, and a welded body's step reads none of them.
  bool pushed = false;
  // Some solid of the body sits on a transform below the body's own (so it can move inside the
  // body). Taken at every rebuild, set by every solid that joins; while clear, the sync of
  // transforms has no children to look at.
  bool solidsBelow = true;
  bool hasWheels = false;  // !wheels.empty(), read without the line wheels sits on
  // The body's isKinematic() and constraints() != 0, kept by its setters: the weld check
  // reads them every step without the component.
  bool kinematic = false, constrained = false;
  bool hasTriggers = false;  // !triggers.empty(), kept wherever triggers changes
  uint64_t writtenPose = 0;
  // The pose the step last wrote to the transform and the transform's version right after: while
  // both still hold, writing again would change nothing.
  uint64_t stepWrittenPose = ~0ull;
  // The next line: what the write-back reads of every body it writes, a welded one's (the
  // inertia) included; a welded body's step reads nothing of the record beyond it.
  Vec3 stepPos{0};
  Quat stepRot{1, 0, 0, 0};
  Vec3 com{0};  // in the object's unscaled frame
  btVector3 invInertiaFree{1, 1, 1};
  // The next line: the velocity before the step's solve (a welded body's is kept with its
  // weld), the step's wheels and the triggers; the gathered pushes start the line after.
  alignas(64) Vec3 preVel{0};
  std::vector<StepWheel> wheels;
  std::vector<ColliderRec*> triggers;
  // gathered until the next step
  Vec3 force{0}, accel{0}, dv{0}, torque{0}, angAccel{0}, dw{0}, angImpulse{0};
  std::vector<ColliderRec*> solids;
  std::unique_ptr<btCompoundShape> compound;
  ObjInfo info;
  int gyroFlags = -1;  // the body's gyroscopic-force flags before any rotation freeze
  float subThreshold = 5;
  int subBelow = 5, subAbove = 3;
  bool sprungDirty = true;
  float sprungForMass = -1;
  size_t orderIndex = 0;         // place in World::bodyOrder while that is current
  std::vector<BodyRec*> welded;  // bodies welded to this one
  // The host's own inertia, taken before the welded shapes joined its compound, for its mass.
  btVector3 ownInertia{0, 0, 0};
  float ownInertiaMass = 0;

  // Bullet transform (centre of mass frame) for an object pose.
  btTransform ComFrame(const Vec3& p, const Quat& q) const { return MakeBt(p + q * com, q); }
  // The Bullet body's pose (a welded body's where its host carried it).
  const btTransform& Pose() const;
  Vec3 ObjectPosition() const;
  Quat ObjectRotation() const;
  void ApplyMassProps();
  void ApplyGravityFlag(const Vec3& g);
  void ApplyFreezes();
  void EnforceRotationFreezes();
  bool Dynamic() const { return rb && !rb->isKinematic(); }
  // The lines of this record the passes read, and of what it points to (read it only once its
  // own lines were asked for).
  void PrefetchSelf() const {
    const char* end = weld && !pushed ? reinterpret_cast<const char*>(&preVel) : reinterpret_cast<const char*>(&solids);
    PrefetchRange(this, end - reinterpret_cast<const char*>(this));
  }
  void PrefetchParts() const;
};

// On a cache line of its own: the step's look at a welded joint reads the first line only, and
// the weld passes three lines each (see below).
struct alignas(64) JointRec {
  Joint* joint = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> c;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
  uint64_t builtVersion = ~0ull;
  const Rigidbody* builtConnected = nullptr;
  bool hadConnected = false;
  // Welded: the constraint is out of the world and a rides on b at rest (a's centre-of-mass
  // frame in b's); weldShapes are a's shapes added to b's compound.
  bool welded = false;
  // The joint's type (an object's never changes), so its motions are read without its vtable.
  enum class Type : uint8_t { Other, Fixed, Configurable } type = Type::Other;
  // While welded: the welded body's velocity before the step's solve (what BodyRec::preVel
  // holds otherwise), on the line the pass before the step reads anyway.
  Vec3 preVel{0};
  // The second line: the rest pose; the third: the anchor, the loads and the carried velocity;
  // the fourth: the carried pose. The pass before the step reads the first three, the one after
  // it the last three.
  alignas(64) btTransform rest = btTransform::getIdentity();
  btVector3 weldAnchor{0, 0, 0};  // the joint's anchor on a (its frame A origin), kept while welded
  Vec3 force{0}, torque{0};
  // While welded, a's centre-of-mass pose and velocity where the host last carried it (or at the
  // weld): a's own Bullet body is left as it was, and gets them back when read or unwelded.
  btVector3 carriedVel{0, 0, 0};
  alignas(64) btTransform carried = btTransform::getIdentity();
  std::vector<const btCollisionShape*> weldShapes;
  btJointFeedback feedback;  // solved joints only
};
static_assert(offsetof(BodyRec, invInertiaFree) + sizeof(btVector3) <= 128 && offsetof(BodyRec, force) == 192,
              "a welded body's step reads two lines of its record, a pushed body's pushes start a line");
static_assert(offsetof(JointRec, preVel) + sizeof(Vec3) <= 64 && offsetof(JointRec, rest) == 64 &&
                  offsetof(JointRec, weldAnchor) == 128 &&
                  offsetof(JointRec, carriedVel) + sizeof(btVector3) <= 192 && offsetof(JointRec, carried) == 192,
              "the weld passes read three lines each");

// The passes read the body's and the transform's own fields (not the component parts), the
// Bullet body's poses and velocities, and a weld's rest pose and loads.
inline const btTransform& BodyRec::Pose() const { return weld ? weld->carried : bt->getWorldTransform(); }

inline void BodyRec::PrefetchParts() const {
  PrefetchRange(reinterpret_cast<const char*>(rb) + sizeof(Component), sizeof(Rigidbody) - sizeof(Component));
  PrefetchRange(reinterpret_cast<const char*>(tf) + sizeof(Component), sizeof(Transform) - sizeof(Component));
  if (const btRigidBody* b = bt.get()) {
    // None of a welded body's (see World::FollowHost).
    if (!weld) {
      PrefetchRange(&b->getWorldTransform(), 2 * sizeof(btTransform));
      PrefetchRange(&b->getLinearVelocity(), 16);
      PrefetchRange(&b->getAngularVelocity(), 16);
    }
  }
  if (weld)
    PrefetchRange(&weld->rest, reinterpret_cast<const char*>(&weld->weldShapes) - reinterpret_cast<const char*>(&weld->rest));
}

class Dispatcher;

// What the step's look for settings edited in place compares, kept packed beside
// World::colliderList so the look reads the collider and nothing else. The layer is left out:
// the look runs only while no layer changed since the shapes were built.
struct ColliderCheck {
  const Collider* col = nullptr;
  ColliderRec* rec = nullptr;
  int kind = -1;  // the shape's kind; -1 before the first build
  bool trigger = false;
  uint32_t exclude = 0;
  Vec3 a{0}, b{0};
  float r = 0, h = 0;
  int dir = 0;
};

// Pair of colliders, ordered by address.
struct PairKey {
  const Collider* a;
  const Collider* b;
  bool operator==(const PairKey&) const = default;
};
struct PairHash {
  size_t operator()(const PairKey& k) const {
    return std::hash<const void*>()(k.a) * 31u ^ std::hash<const void*>()(k.b);
  }
};
struct PairState {
  Ref<Collider> a, b;
  bool trigger = false;
};
struct LiveContact {
  bool trigger = false;
  std::vector<ContactPoint> points;  // from a's side
  Vec3 impulse{0};                   // on a
};

struct World {
  World();
  ~World();

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<Dispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dyn;
  std::unique_ptr<btOverlapFilterCallback> filter;

  std::unordered_map<const Collider*, std::unique_ptr<ColliderRec>> colliders;
  // The same records packed for the structure check every query makes (order not kept).
  std::vector<ColliderRec*> colliderList;
  std::vector<ColliderCheck> checks;  // one per colliderList entry, same place
  // Colliders whose settings were assigned since the last sync (ColliderSetting).
  std::vector<ColliderRec*> changed;
  // Mesh and terrain colliders: their data can change without an assignment, so every query
  // looks at them.
  std::vector<ColliderRec*> watched;
  std::unordered_map<const Rigidbody*, std::unique_ptr<BodyRec>> bodies;
  // Every body with its depth below the scene root, parents first (in the map's order between
  // equals), kept until a body comes or goes or the hierarchy changes.
  std::vector<std::pair<int, BodyRec*>> writeOrder;
  bool writeOrderDirty = true;
  // Contact deliveries so far, and objects taken out of the Bullet world (each can free
  // manifolds): while no object left since the last delivery, the manifolds it saw still exist.
  uint64_t deliveries = 0;
  uint64_t removals = 0;
  uint64_t removalsAtDelivery = 0;
  uint64_t writeOrderHierarchy = 0;
  std::unordered_map<const Joint*, std::unique_ptr<JointRec>> joints;
  // The maps' records in the maps' own order, which every per-step pass follows (results depend
  // on it), rebuilt only after an entry came or went; the passes walk these instead of the
  // maps' scattered nodes. ownObjects and liveBodies are the same order cut to the colliders
  // with an object of their own in the world and the bodies in the world.
  std::vector<BodyRec*> bodyOrder, liveBodies;
  std::vector<ColliderRec*> colliderOrder, ownObjects;
  std::vector<JointRec*> jointOrder;
  bool bodyOrderDirty = true, colliderOrderDirty = true, jointOrderDirty = true;
  bool liveBodiesDirty = true, ownObjectsDirty = true;
  const std::vector<BodyRec*>& BodyOrder();
  const std::vector<BodyRec*>& LiveBodies();
  const std::vector<ColliderRec*>& ColliderOrder();
  const std::vector<ColliderRec*>& OwnObjects();
  const std::vector<JointRec*>& JointOrder();
  // Joints with a solved constraint (welded ones left out), in the same order.
  std::vector<JointRec*> solvedJoints;
  bool solvedJointsDirty = true;
  const std::vector<JointRec*>& SolvedJoints();
  void UpdateCheck(const ColliderRec& r);
  std::vector<WheelCollider*> wheels;
  // What the step found for each wheel (same place as in wheels): the body above it, true while
  // no object changed place and no component came or went, and its object's layer, true while
  // no layer changed. Kept here, the step reads neither the wheel's object nor the wheel's tail.
  struct WheelFound {
    Rigidbody* body = nullptr;
    uint64_t hierarchy = 0, components = 0, layers = 0;
    int layer = 0;
  };
  std::vector<WheelFound> wheelFound;
  std::vector<ParentConstraint*> constraints;
  uint64_t constraintsRemoved = 0;                // bumped whenever one leaves the list
  // The frame's pass walks constraints in place; a change to the list during the pass first
  // keeps the list as the pass started in constraintsPass, on which the pass then goes on.
  std::vector<ParentConstraint*> constraintsPass;
  bool constraintPassRunning = false, constraintPassCopied = false;
  void ConstraintsChanging() {
    if (constraintPassRunning && !constraintPassCopied) {
      constraintsPass = constraints;
      constraintPassCopied = true;
    }
  }
  uint64_t constraintsAdded = 0;                   // bumped whenever one joins the list
  // The hierarchy version and constraintsAdded when a pass last found no listed constraint with
  // a destroy request (~0: none yet).
  uint64_t unrequestedHierarchy = ~0ull, unrequestedAdded = ~0ull;
  std::set<std::pair<const Collider*, const Collider*>> ignoredPairs;
  Vec3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;
  bool autoSync = false;
  bool structureDirty = true;
  bool readdAll = false;  // filtering changed: every object re-enters the broadphase
  bool inStep = false;
  float lastDt = 0.02f;
  uint64_t seenHierarchy = 0;  // Transform::hierarchyVersion() at the last structure sync
  uint64_t seenScale = 0;      // Transform::scaleVersion() at the last structure sync
  uint64_t seenLayers = 0;     // GameObject::layerVersion() at the last structure sync

  std::unordered_map<PairKey, PairState, PairHash> pairs;  // touching after the last step
  std::vector<std::pair<PairKey, PairState>> pendingExits;
  // Memory for a contact delivery's pairs, kept between steps (grown when a step needed more).
  std::vector<std::byte> liveArena;

  // --- registration ---
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c, bool destroyed);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  void AddWheel(WheelCollider& w);
  void RemoveWheel(WheelCollider& w);
  void Forget(Component& c);
  void Readd(ColliderRec& r);

  // --- sync ---
  void EnsureSynced();  // structure (and transforms with autoSync) before a query
  // everyCollider: also look for settings edited in place (once a step; queries skip it).
  void SyncStructure(bool everyCollider = false);
  // Brings one collider's shape and body up to date; bodies it leaves or joins are marked dirty.
  void SyncCollider(ColliderRec& r, bool full, bool hierarchyChanged, bool scaleMayHaveChanged,
                    std::vector<std::unique_ptr<btCollisionShape>>& graveyard, std::vector<BodyRec*>& touched);
  // Whether a structure sync would change nothing, given no re-parenting and no scale or
  // layer change: the colliders given (queued ones excepted) still match their shapes.
  bool StructureUnchanged(const std::vector<ColliderRec*>& look) const;
  bool EveryColliderUnchanged() const;  // the same over checks, for every collider
  void SyncTransforms();
  void RebuildBody(BodyRec& b);
  // Builds r's shape from its collider; given r's own primitive shape of the same Bullet type,
  // resizes that one instead.
  void BuildShape(ColliderRec& r, btConvexInternalShape* reuse = nullptr);
  void PlaceOwnObject(ColliderRec& r);
  void RemoveOwnObject(ColliderRec& r);
  // A new size for an own object that stays in the world (same kind, filter and body).
  void ReshapeOwnObject(ColliderRec& r);
  // Empties the contact points of every pair an object in the world takes part in.
  void DropContactsOf(btCollisionObject& o);
  BodyRec* FindBody(const Collider& c) const;
  void UpdateSprungMasses(BodyRec& b);
  void SyncJoints();
  void BuildJoint(JointRec& j);
  void ApplyJointLimits(JointRec& j);
  // A joint locked in all six motions between two dynamic bodies, unbreakable and without
  // collision between them, holds its body rigidly: rather than being solved, the body is
  // welded (folded into the connected body) until any of that stops being true.
  bool Weldable(const JointRec& j) const;
  bool OnlyJointOf(const JointRec& j) const;  // and no wheel rides on its body
  void Weld(JointRec& j);
  void Unweld(JointRec& j);
  void UnweldBody(BodyRec& b);  // every weld b takes part in, as welded body or host
  void WeldedPreStep();         // after the gathered forces: gravity and velocities of welded bodies
  void FollowHost(BodyRec& b);  // after the step: a welded body takes its pose from its host
  std::vector<JointRec*> welds;
  // Set whenever a welded body is pushed (or a pushed body is welded), cleared once the step
  // passed the pushes on: while clear, no welded body has any, and the step does not look.
  bool weldedPushed = false;

  // --- step ---
  void Step(float dt);
  std::vector<BodyRec*> wheeled;  // the step's bodies with wheels (kept for its capacity)
  void ApplyGathered(BodyRec& b, float dt);
  void RunWheels(BodyRec& b, float dt);
  void WriteBack();
  void WritePose(BodyRec& b);  // a dynamic body's pose to its transform (and its triggers)
  void CheckJointBreaks(float dt);
  void DeliverContacts();
  void DeliverExitsOf(const Collider* c);
  void Deliver(const PairKey& k, const PairState& st, const LiveContact* live, int phase);

  // --- filtering ---
  bool CollidersMayTouch(const ColliderRec& a, const ColliderRec& b) const;
  static bool LayersCollide(int la, int lb);
  ColliderRec* ColliderOf(const btCollisionObject* o, int childIndex) const;

  // --- queries ---
  bool QueryAccepts(const ColliderRec& r, LayerMask mask, QueryTriggerInteraction q) const;
  void RayAll(const Vec3& from, const Vec3& dir, float maxDist, LayerMask mask, QueryTriggerInteraction q,
              std::vector<RaycastHit>& out, bool closestOnly, const BodyRec* skipBody = nullptr,
              int wheelLayer = -1);
  void SweepAll(const btConvexShape& shape, const btTransform& from, const Vec3& dir, float maxDist,
                LayerMask mask, QueryTriggerInteraction q, std::vector<RaycastHit>& out, bool closestOnly);
  void Overlap(const btCollisionShape& shape, const btTransform& at, LayerMask mask,
               QueryTriggerInteraction q, std::vector<Collider*>& out, bool firstOnly);
  // The same into a caller's buffer, allocating nothing; answers the number written.
  int Overlap(const btCollisionShape& shape, const btTransform& at, LayerMask mask, QueryTriggerInteraction q,
              std::span<Collider*> out);
};

// Pair filtering shared by the broadphase and the narrowphase.
class Dispatcher : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* c, World* w) : btCollisionDispatcher(c), world(w) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  World* world;
};

World* CurrentWorld();  // null when no physics world exists
World& GetWorld();      // makes one when needed

// Analytic inside test of a collider's shape (for rays and casts that start inside).
bool PointInside(const ColliderRec& r, const Vec3& p);
// World pose of a collider's shape frame (center included, no scale).
void ColliderFrame(const Collider& c, Vec3& pos, Quat& rot);
// The same from the record (its transform and kind kept there).
void ColliderFrame(const ColliderRec& r, Vec3& pos, Quat& rot);

}  // namespace eng::physics_detail
