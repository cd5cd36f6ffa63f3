#pragma once
// Colliders: the shapes that the physics world collides, triggers and queries.
//
// A collider takes part in the simulation while its component is enabled and its object is
// active in the hierarchy. It belongs to the first Rigidbody found on its own object or its
// ancestors (attachedRigidbody); every solid collider of one body forms that body's compound
// shape. A collider without a body is static: it is moved only by writing its transform.
//
// Shape fields (center, size, radius, height, direction, isTrigger, excludeLayers) read and
// assign like plain values; assigning a new value queues this collider alone for a rebuild at
// the next step or query, so a world of many colliders re-reads only what changed. A component
// edited in place (size.x = ...) and a MeshCollider's vertices are noticed too, but by the
// walk over every collider at the next step (a mesh collider also at every query).
// Sizes are multiplied by the object's lossy scale (a sphere and a capsule radius take the
// largest scale component of their cross-section; skew from rotated non-uniform parents is
// ignored).
//
// Differences from what a game developer may expect:
//  - a moved static collider is seen by queries only after the next physics step or after
//    Physics::SyncTransforms() (unless Physics::autoSyncTransforms is on); a collider that is
//    added or enabled is seen at once;
//  - MeshCollider is always a convex hull of its vertices (non-convex meshes are not supported);
//  - TerrainCollider is always static (a terrain under a Rigidbody is still not moved by it);
//  - bounds() is computed from the fields and the transform (also for a switched-off collider).
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/physics/physic_material.h"

namespace eng {

class Rigidbody;
class TerrainData;
struct RaycastHit;

namespace physics_detail {
struct ColliderRec;
// Queues a registered collider whose setting was assigned a new value.
void ColliderSettingChanged(Collider& c);
}

// Where a setting finds the collider that owns it: the distance back to it (a pointer would
// double the setting's size; the step compares every collider's settings, so they are kept
// small enough to share one cache line). 0: no owner.
class ColliderSettingOwner {
 protected:
  Collider* owner() const {
    if (!offset_) return nullptr;
    return reinterpret_cast<Collider*>(const_cast<char*>(reinterpret_cast<const char*>(this) - offset_));
  }

 private:
  friend class Collider;
  uint16_t offset_ = 0;
};

// A collider setting of a scalar type: converts to its value; a new value tells the world.
// A copy (a copied component's field) belongs to no collider until its own is registered.
template <class T, bool = std::is_class_v<T>>
class ColliderSetting : public ColliderSettingOwner {
 public:
  ColliderSetting(T v = T{}) : v_(v) {}  // NOLINT: reads and assigns as the plain value
  ColliderSetting(const ColliderSetting& o) : ColliderSettingOwner(), v_(o.v_) {}
  ColliderSetting& operator=(const ColliderSetting& o) { return *this = o.v_; }
  ColliderSetting& operator=(T v) {
    if (!(v == v_)) {
      v_ = v;
      if (Collider* c = owner()) physics_detail::ColliderSettingChanged(*c);
    }
    return *this;
  }
  operator T() const { return v_; }  // NOLINT
  T get() const { return v_; }
  ColliderSetting& operator+=(T d) { return *this = static_cast<T>(v_ + d); }
  ColliderSetting& operator-=(T d) { return *this = static_cast<T>(v_ - d); }
  ColliderSetting& operator*=(T d) { return *this = static_cast<T>(v_ * d); }
  ColliderSetting& operator/=(T d) { return *this = static_cast<T>(v_ / d); }

 private:
  T v_;
};

// The same for a vector or a mask: it is the value (its members read in place).
template <class T>
class ColliderSetting<T, true> : public T, public ColliderSettingOwner {
 public:
  ColliderSetting(const T& v = T{}) : T(v) {}  // NOLINT
  ColliderSetting(const ColliderSetting& o) : T(o.get()), ColliderSettingOwner() {}
  ColliderSetting& operator=(const ColliderSetting& o) { return *this = o.get(); }
  ColliderSetting& operator=(const T& v) {
    if (!(v == get())) {
      T::operator=(v);
      if (Collider* c = owner()) physics_detail::ColliderSettingChanged(*c);
    }
    return *this;
  }
  const T& get() const { return *this; }
  template <class U>
  ColliderSetting& operator+=(const U& d) { return *this = T(get() + d); }
  template <class U>
  ColliderSetting& operator-=(const U& d) { return *this = T(get() - d); }
  template <class U>
  ColliderSetting& operator*=(const U& d) { return *this = T(get() * d); }
  template <class U>
  ColliderSetting& operator/=(const U& d) { return *this = T(get() / d); }
};

// Starts a cache line: the settings every step compares (isTrigger and excludeLayers, then the
// kind's own, which follow them) share one.
class alignas(64) Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider&) = default;
  ~Collider() override;

  // Shared surface material (compared by identity); empty = the default material.
  Ref<PhysicMaterial> sharedMaterial;

  // The collider's own material instance: the first call copies the shared (or default)
  // material into a new engine-owned asset and makes it this collider's sharedMaterial, so
  // changing it affects this collider only.
  PhysicMaterial& material();

  // The body this collider moves with: the first Rigidbody on this object or its ancestors.
  Rigidbody* attachedRigidbody() const;
  // World-space axis-aligned bounds of the shape.
  Bounds bounds() const;
  Vec3 ClosestPointOnBounds(const Vec3& p) const { return bounds().ClosestPoint(p); }
  // Ray test against this collider alone (while it takes part in the world); misses from inside.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

  void OnEnable() override;
  void OnDisable() override;

  // --- engine bookkeeping ---
  physics_detail::ColliderRec* rec() const { return rec_.value; }
  void SetRec(physics_detail::ColliderRec* r) { rec_.value = r; }
  enum class Kind { Box, Sphere, Capsule, Mesh, Terrain };
  virtual Kind kind() const = 0;
  // Shape-local points for bounds (corners or hull points, before center/scale), per kind.
  virtual void LocalExtremes(std::vector<Vec3>& out, const Vec3& scale) const = 0;
  // Ties the settings to this collider (done when it joins the world; a copy starts untied).
  virtual void BindSettings() { Own(isTrigger, excludeLayers); }

 private:
  Transient<physics_detail::ColliderRec*> rec_;
  Transient<PhysicMaterial*> ownMaterial_;
  // Static colliders are asked for their body on every hit: remember that there is none.
  mutable NotFoundMemo noBody_;

 public:
  // A trigger reports OnTriggerEnter/Stay/Exit instead of colliding. (Starts the line that
  // holds the settings the step compares, a primitive's own ones included.)
  alignas(64) ColliderSetting<bool> isTrigger = false;
  // Contacts with colliders on these layers are ignored (triggers and wheel rays included).
  ColliderSetting<LayerMask> excludeLayers = LayerMask::Nothing();

 protected:
  template <class... S>
  void Own(S&... s) {
    ((static_cast<ColliderSettingOwner&>(s).offset_ = static_cast<uint16_t>(
          reinterpret_cast<const char*>(&static_cast<ColliderSettingOwner&>(s)) - reinterpret_cast<const char*>(this))),
     ...);
  }
};

class BoxCollider final : public Collider {
  ENG_COMPONENT(BoxCollider)
  ColliderSetting<Vec3> center = Vec3(0);
  ColliderSetting<Vec3> size = Vec3(1);
  void BindSettings() override {
    Collider::BindSettings();
    Own(center, size);
  }
  Kind kind() const override { return Kind::Box; }
  void LocalExtremes(std::vector<Vec3>& out, const Vec3& scale) const override;
};

class SphereCollider final : public Collider {
  ENG_COMPONENT(SphereCollider)
  ColliderSetting<Vec3> center = Vec3(0);
  ColliderSetting<float> radius = 0.5f;
  void BindSettings() override {
    Collider::BindSettings();
    Own(center, radius);
  }
  Kind kind() const override { return Kind::Sphere; }
  void LocalExtremes(std::vector<Vec3>& out, const Vec3& scale) const override;
};

class CapsuleCollider final : public Collider {
  ENG_COMPONENT(CapsuleCollider)
  ColliderSetting<Vec3> center = Vec3(0);
  ColliderSetting<float> radius = 0.5f;
  ColliderSetting<float> height = 2.0f;  // total height, caps included (at least 2 * radius)
  ColliderSetting<int> direction = 1;    // axis of the height: 0 x, 1 y, 2 z
  void BindSettings() override {
    Collider::BindSettings();
    Own(center, radius, height, direction);
  }
  Kind kind() const override { return Kind::Capsule; }
  void LocalExtremes(std::vector<Vec3>& out, const Vec3& scale) const override;
};

// Convex hull of the given points (the mesh's vertices in the object's local space).
class MeshCollider final : public Collider {
  ENG_COMPONENT(MeshCollider)
  std::vector<Vec3> vertices;
  bool convex = true;  // kept for scene data; the hull is always convex
  // Replaces the points and tells the world to rebuild the hull.
  void SetVertices(std::vector<Vec3> v) {
    vertices = std::move(v);
    ++version;
  }
  uint64_t version = 0;  // bump after editing vertices in place
  Kind kind() const override { return Kind::Mesh; }
  void LocalExtremes(std::vector<Vec3>& out, const Vec3& scale) const override;
};

// Heightfield of a TerrainData, placed at the object's position (its minimum corner); the
// object's rotation and scale are ignored, as for terrains.
class TerrainCollider final : public Collider {
  ENG_COMPONENT(TerrainCollider)
  Ref<TerrainData> terrainData;
  Kind kind() const override { return Kind::Terrain; }
  void LocalExtremes(std::vector<Vec3>& out, const Vec3& scale) const override;
};

}  // namespace eng
