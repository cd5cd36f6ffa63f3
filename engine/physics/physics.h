#pragma once
// Scene queries and global physics settings (and the one header that brings in the module).
//
// Every query takes a layer mask (colliders whose object's layer is outside it are skipped) and
// a trigger rule: Ignore skips triggers, Collide includes them, UseGlobal follows
// Physics::queriesHitTriggers (default true). Rays and casts never hit a collider they start
// inside (nor one the swept shape overlaps at its start).
//
// Differences from what a game developer may expect:
//  - the *NonAlloc forms fill the caller's buffer with the nearest hits first (the "All" forms
//    are sorted by distance too); they return how many were written (at most the buffer size);
//  - Overlap* answer the colliders in no particular order;
//  - transforms moved since the last physics step are seen after SyncTransforms() (or with
//    autoSyncTransforms on); newly added or enabled colliders are seen at once;
//  - the layer collision matrix (IgnoreLayerCollision) is configuration: it is kept across
//    engine resets like the layer names (ResetLayerCollisionMatrix restores "all collide");
//    IgnoreCollision pairs, gravity and queriesHitTriggers belong to the running world.
#include <span>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joints.h"
#include "engine/physics/parent_constraint.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/terrain.h"
#include "engine/physics/wheel_collider.h"

namespace eng {

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Transform* transform = nullptr;  // the collider's transform
};

class Physics {
 public:
  // Every layer except "Ignore Raycast" (layer 2).
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
  static constexpr LayerMask DefaultRaycastLayers() { return LayerMask(kDefaultRaycastLayers); }
  using QTI = QueryTriggerInteraction;

  static Vec3 gravity();
  static void SetGravity(const Vec3& g);
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool b);
  static bool autoSyncTransforms();
  static void SetAutoSyncTransforms(bool b);
  // Moves every collider and body to its transform now.
  static void SyncTransforms();

  // --- rays ---
  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance = Infinity, LayerMask mask = DefaultRaycastLayers(),
                      QTI q = QTI::UseGlobal);
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                      LayerMask mask = DefaultRaycastLayers(), QTI q = QTI::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                      LayerMask mask = DefaultRaycastLayers(), QTI q = QTI::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                            float maxDistance = Infinity,
                                            LayerMask mask = DefaultRaycastLayers(),
                                            QTI q = QTI::UseGlobal);
  static int RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                             float maxDistance = Infinity, LayerMask mask = DefaultRaycastLayers(),
                             QTI q = QTI::UseGlobal);
  static bool Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit,
                       LayerMask mask = DefaultRaycastLayers(), QTI q = QTI::UseGlobal);
  static bool Linecast(const Vec3& start, const Vec3& end, LayerMask mask = DefaultRaycastLayers(),
                       QTI q = QTI::UseGlobal);

  // --- swept shapes ---
  static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance = Infinity, LayerMask mask = DefaultRaycastLayers(),
                         QTI q = QTI::UseGlobal);
  static std::vector<RaycastHit> SphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                               float maxDistance = Infinity,
                                               LayerMask mask = DefaultRaycastLayers(),
                                               QTI q = QTI::UseGlobal);
  static int SphereCastNonAlloc(const Vec3& origin, float radius, const Vec3& direction,
                                std::span<RaycastHit> results, float maxDistance = Infinity,
                                LayerMask mask = DefaultRaycastLayers(), QTI q = QTI::UseGlobal);
  static bool BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, RaycastHit& hit,
                      const Quat& orientation = QuatIdentity(), float maxDistance = Infinity,
                      LayerMask mask = DefaultRaycastLayers(), QTI q = QTI::UseGlobal);
  static bool BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                      const Quat& orientation = QuatIdentity(), float maxDistance = Infinity,
                      LayerMask mask = DefaultRaycastLayers(), QTI q = QTI::UseGlobal);
  static bool CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                          RaycastHit& hit, float maxDistance = Infinity,
                          LayerMask mask = DefaultRaycastLayers(), QTI q = QTI::UseGlobal);
  static bool CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                          float maxDistance = Infinity, LayerMask mask = DefaultRaycastLayers(),
                          QTI q = QTI::UseGlobal);

  // --- overlaps (mask defaults to every layer) ---
  static std::vector<Collider*> OverlapSphere(const Vec3& position, float radius,
                                              LayerMask mask = LayerMask::Everything(),
                                              QTI q = QTI::UseGlobal);
  static int OverlapSphereNonAlloc(const Vec3& position, float radius, std::span<Collider*> results,
                                   LayerMask mask = LayerMask::Everything(), QTI q = QTI::UseGlobal);
  static std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                           const Quat& orientation = QuatIdentity(),
                                           LayerMask mask = LayerMask::Everything(),
                                           QTI q = QTI::UseGlobal);
  static int OverlapBoxNonAlloc(const Vec3& center, const Vec3& halfExtents, std::span<Collider*> results,
                                const Quat& orientation = QuatIdentity(),
                                LayerMask mask = LayerMask::Everything(), QTI q = QTI::UseGlobal);
  static bool CheckSphere(const Vec3& position, float radius, LayerMask mask = DefaultRaycastLayers(),
                          QTI q = QTI::UseGlobal);
  static bool CheckCapsule(const Vec3& start, const Vec3& end, float radius,
                           LayerMask mask = DefaultRaycastLayers(), QTI q = QTI::UseGlobal);
  static bool CheckBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation = QuatIdentity(),
                       LayerMask mask = DefaultRaycastLayers(), QTI q = QTI::UseGlobal);

  // --- collision filtering ---
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  static void ResetLayerCollisionMatrix();
  static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider& a, const Collider& b);
};

}  // namespace eng
