// The static Physics facade: settings and queries on the running world.
#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <algorithm>

#include "engine/physics/physics_world.h"
#include "engine/physics/world_internal.h"

namespace eng {

using physics_detail::GetWorld;
using physics_detail::MakeBt;
using physics_detail::ToBt;

// One mode settles the result for both materials: the one ranked higher in Average, Minimum,
// Multiply, Maximum, whichever side it comes from. With a = 0.2 (Average) and b = 0.6 (Maximum),
// Maximum wins and the result is 0.6. ContactAddedCallback calls this once for friction and once
// for restitution.
float PhysicMaterial::Combine(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb) {
  auto rank = [](PhysicMaterialCombine m) {
    switch (m) {
      case PhysicMaterialCombine::Average: return 0;
      case PhysicMaterialCombine::Minimum: return 1;
      case PhysicMaterialCombine::Multiply: return 2;
      case PhysicMaterialCombine::Maximum: return 3;
    }
    // A value outside the four modes ranks as Average, and the last return averages it too.
    return 0;
  };
  PhysicMaterialCombine m = rank(ma) >= rank(mb) ? ma : mb;
  switch (m) {
    case PhysicMaterialCombine::Average: return (a + b) * 0.5f;
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

namespace {

// The entry point of the queries below. EnsureSynced brings shapes and bodies up to date first,
// but does nothing inside a step. With autoSync off it leaves moved transforms alone, so queries
// see colliders where they were last placed.
physics_detail::World& Q() {
  auto& w = GetWorld();
  w.EnsureSynced();
  return w;
}

// Writes at most out.size() hits and returns how many. The lists passed in are sorted nearest
// first, so the farthest are dropped: 5 hits into a span of 3 leave the 3 nearest.
int Copy(const std::vector<RaycastHit>& hits, std::span<RaycastHit> out) {
  int n = static_cast<int>(std::min(hits.size(), out.size()));
  std::copy_n(hits.begin(), n, out.begin());
  return n;
}

btTransform At(const Vec3& p) { return MakeBt(p, QuatIdentity()); }

// A capsule from two end-sphere centres, in a frame whose y axis runs from one to the other.
struct CapsuleProbe {
  btCapsuleShape shape;
  btTransform frame;
  // Bullet's capsule height runs between the sphere centres and leaves out the caps: centres 2
  // apart with radius 0.5 make a capsule 3 long.
  CapsuleProbe(const Vec3& p1, const Vec3& p2, float r) : shape(std::max(r, 1e-4f), glm::length(p2 - p1)) {
    Vec3 axis = p2 - p1;
    // Centres that coincide give no direction to turn towards; the capsule is then nearly a
    // sphere, so identity will do.
    Quat q = glm::length(axis) > 1e-6f ? FromToRotation(vec3::up, axis) : QuatIdentity();
    // Bullet centres the capsule on its own origin, hence the midpoint.
    frame = MakeBt((p1 + p2) * 0.5f, q);
  }
};

}  // namespace

Vec3 Physics::gravity() {
  auto* w = physics_detail::CurrentWorld();
  return w ? w->gravity : GetWorld().gravity;
}

void Physics::SetGravity(const Vec3& g) {
  auto& w = GetWorld();
  w.gravity = g;
  w.dyn->setGravity(ToBt(g));
  for (auto& [rb, b] : w.bodies)
    if (b->bt) {
      // Each Bullet body holds its own gravity, so it is written again here; bodies with
      // useGravity off get zero.
      b->ApplyGravityFlag(g);
      // A sleeping body would not feel the new gravity until something else woke it. Bodies out of
      // the world, such as those welded to a host, are passed over.
      if (b->inWorld && b->Dynamic()) b->bt->activate(true);
    }
}

bool Physics::queriesHitTriggers() { return GetWorld().queriesHitTriggers; }
// Read only for queries that pass UseGlobal; Ignore skips triggers whatever this says.
void Physics::SetQueriesHitTriggers(bool b) { GetWorld().queriesHitTriggers = b; }
bool Physics::autoSyncTransforms() { return GetWorld().autoSync; }
// Governs only the pose update before queries. Structural changes are still picked up by each
// query, and a step syncs both regardless.
void Physics::SetAutoSyncTransforms(bool b) { GetWorld().autoSync = b; }

void Physics::SyncTransforms() {
  auto& w = GetWorld();
  // Structure goes first: the pose pass walks the objects and bodies that this one builds.
  w.SyncStructure();
  w.SyncTransforms();
}

// The direction need not be unit length, and the distance is capped at 1e5. A zero direction or a
// distance not above zero finds nothing, and a collider the ray starts inside is missed. On a
// miss, hit keeps its old contents.
bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QTI q) {
  std::vector<RaycastHit> hits;
  Q().RayAll(origin, direction, maxDistance, mask, q, hits, true);
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask, QTI q) {
  RaycastHit h;
  return Raycast(origin, direction, h, maxDistance, mask, q);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask, QTI q) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            LayerMask mask, QTI q) {
  std::vector<RaycastHit> hits;
  Q().RayAll(origin, direction, maxDistance, mask, q, hits, false);
  return hits;
}

// A return equal to results.size() can mean that farther hits were left out.
int Physics::RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                             float maxDistance, LayerMask mask, QTI q) {
  return Copy(RaycastAll(origin, direction, maxDistance, mask, q), results);
}

bool Physics::Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, LayerMask mask, QTI q) {
  Vec3 d = end - start;
  float len = glm::length(d);
  // A line without length has no direction, and the division below would be by zero.
  if (len <= 0) return false;
  return Raycast(start, d / len, hit, len, mask, q);
}

bool Physics::Linecast(const Vec3& start, const Vec3& end, LayerMask mask, QTI q) {
  RaycastHit h;
  return Linecast(start, end, h, mask, q);
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float maxDistance,
                         LayerMask mask, QTI q) {
  // The floor keeps a zero or negative radius from making a degenerate sphere. Colliders the
  // sphere already overlaps at the start are not reported.
  btSphereShape s(std::max(radius, 1e-4f));
  std::vector<RaycastHit> hits;
  Q().SweepAll(s, At(origin), direction, maxDistance, mask, q, hits, true);
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                               float maxDistance, LayerMask mask, QTI q) {
  btSphereShape s(std::max(radius, 1e-4f));
  std::vector<RaycastHit> hits;
  Q().SweepAll(s, At(origin), direction, maxDistance, mask, q, hits, false);
  return hits;
}

int Physics::SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction,
                                std::span<RaycastHit> results, float maxDistance, LayerMask mask, QTI q) {
  return Copy(SphereCastAll(origin, radius, direction, maxDistance, mask, q), results);
}

bool Physics::BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, RaycastHit& hit,
                      const Quat& orientation, float maxDistance, LayerMask mask, QTI q) {
  // Negative extents are mirrored and flat ones thickened: (-0.5, 0, 2) becomes (0.5, 0.0001, 2).
  btBoxShape box(ToBt(glm::max(glm::abs(halfExtents), Vec3(1e-4f))));
  std::vector<RaycastHit> hits;
  // Box and capsule sweeps drop hits in the first 1e-5 of the path, taken as overlaps at the
  // start: 0.0001 units for a cast of 10.
  Q().SweepAll(box, MakeBt(center, orientation), direction, maxDistance, mask, q, hits, true);
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

bool Physics::BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, const Quat& orientation,
                      float maxDistance, LayerMask mask, QTI q) {
  RaycastHit h;
  return BoxCast(center, halfExtents, direction, h, orientation, maxDistance, mask, q);
}

bool Physics::CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                          RaycastHit& hit, float maxDistance, LayerMask mask, QTI q) {
  CapsuleProbe c(point1, point2, radius);
  std::vector<RaycastHit> hits;
  Q().SweepAll(c.shape, c.frame, direction, maxDistance, mask, q, hits, true);
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

bool Physics::CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                          float maxDistance, LayerMask mask, QTI q) {
  RaycastHit h;
  return CapsuleCast(point1, point2, radius, direction, h, maxDistance, mask, q);
}

// Each collider is listed once, in no order of distance. Gaps up to 1e-4 count as touching.
std::vector<Collider*> Physics::OverlapSphere(const Vec3& position, float radius, LayerMask mask, QTI q) {
  btSphereShape s(std::max(radius, 1e-4f));
  std::vector<Collider*> out;
  Q().Overlap(s, At(position), mask, q, out, false);
  return out;
}

int Physics::OverlapSphereNonAlloc(const Vec3& position, float radius, std::span<Collider*> results, LayerMask mask,
                                   QTI q) {
  btSphereShape s(std::max(radius, 1e-4f));
  // Writes straight into the span, skipping duplicates, and turns down further candidates once it
  // is full.
  return Q().Overlap(s, At(position), mask, q, results);
}

std::vector<Collider*> Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                                           LayerMask mask, QTI q) {
  btBoxShape box(ToBt(glm::max(glm::abs(halfExtents), Vec3(1e-4f))));
  std::vector<Collider*> out;
  Q().Overlap(box, MakeBt(center, orientation), mask, q, out, false);
  return out;
}

int Physics::OverlapBoxNonAlloc(const Vec3& center, const Vec3& halfExtents, std::span<Collider*> results,
                                const Quat& orientation, LayerMask mask, QTI q) {
  btBoxShape box(ToBt(glm::max(glm::abs(halfExtents), Vec3(1e-4f))));
  return Q().Overlap(box, MakeBt(center, orientation), mask, q, results);
}

bool Physics::CheckSphere(const Vec3& position, float radius, LayerMask mask, QTI q) {
  btSphereShape s(std::max(radius, 1e-4f));
  std::vector<Collider*> out;
  // The last argument stops the search from taking new objects after the first find. One object
  // may still add several colliders, so only emptiness is read.
  Q().Overlap(s, At(position), mask, q, out, true);
  return !out.empty();
}

bool Physics::CheckCapsule(const Vec3& start, const Vec3& end, float radius, LayerMask mask, QTI q) {
  CapsuleProbe c(start, end, radius);
  std::vector<Collider*> out;
  Q().Overlap(c.shape, c.frame, mask, q, out, true);
  return !out.empty();
}

bool Physics::CheckBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation, LayerMask mask, QTI q) {
  btBoxShape box(ToBt(glm::max(glm::abs(halfExtents), Vec3(1e-4f))));
  std::vector<Collider*> out;
  Q().Overlap(box, MakeBt(center, orientation), mask, q, out, true);
  return !out.empty();
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  auto& w = GetWorld();
  // The ordered key makes (a, b) and (b, a) the same pair. RemoveCollider erases it when either
  // collider leaves the world.
  auto k = physics_detail::OrderedPair(&a, &b);
  if (ignore) w.ignoredPairs.insert(k);
  else w.ignoredPairs.erase(k);
  // Bullet asks the overlap filter when a pair forms, so a pair already overlapping would keep its
  // old answer. Readd places a collider with its own object again at once; a solid in a body waits
  // for the rebuild at the next sync.
  if (a.rec()) w.Readd(*a.rec());
  if (b.rec()) w.Readd(*b.rec());
}

bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
  auto* w = physics_detail::CurrentWorld();
  // Without a world no pair can be stored, so none is looked up.
  if (!w) return false;
  auto k = physics_detail::OrderedPair(&a, &b);
  return w->ignoredPairs.count(k) > 0;
}

}  // namespace eng
