/*
 * Connects colliders to the physics world and works out their material, body and bounds. Enabling
 * a collider adds it to the world, while disabling or destroying it reaches the world only if one
 * exists. Raycast needs the world's record of the collider, but bounds() uses just its fields and
 * transform: LocalExtremes supplies scaled points per kind, which are then rotated, moved and, for
 * round shapes, grown by the radius.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/terrain.h"
#include "engine/physics/world_internal.h"

namespace eng {

using physics_detail::CurrentWorld;
using physics_detail::GetWorld;

Collider::~Collider() {
  if (auto* w = CurrentWorld()) w->Forget(*this);
}

void Collider::OnEnable() { GetWorld().AddCollider(*this); }

void Collider::OnDisable() {
  if (auto* w = CurrentWorld()) w->RemoveCollider(*this, false);
}

PhysicMaterial& Collider::material() {
  PhysicMaterial* shared = sharedMaterial.get();
  // The copy is recognised by its address, so repeated calls return the same one. Assigning
  // another sharedMaterial breaks the match, and the next call copies that material instead.
  if (shared && ownMaterial_.value == shared) return *shared;
  PhysicMaterial& copy = shared ? InstantiateAsset(*shared) : Engine::Get().NewAsset<PhysicMaterial>("Default (Instance)");
  if (shared) copy.SetName(shared->name() + " (Instance)");
  sharedMaterial = &copy;
  ownMaterial_.value = &copy;
  return copy;
}

Rigidbody* Collider::attachedRigidbody() const {
  if (auto* r = rec())
    if (r->body) return r->body->rb;
  // Only a failed search is remembered; a body found by the walk below is searched for again on
  // the next call unless the record supplies it.
  if (noBody_.Holds()) return nullptr;
  for (const Transform* t = &transform(); t; t = t->parent())
    if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>()) return rb;
  noBody_.Remember();
  return nullptr;
}

Bounds Collider::bounds() const {
  Vec3 scale = glm::abs(transform().lossyScale());
  Vec3 pos;
  Quat rot;
  physics_detail::ColliderFrame(*this, pos, rot);
  std::vector<Vec3> pts;
  LocalExtremes(pts, scale);
  Bounds b;
  // A mesh without vertices or a terrain without data has no points; going on would put the
  // infinite start values into the bounds.
  if (pts.empty()) {
    b.center = pos;
    return b;
  }
  Vec3 mn(Infinity), mx(-Infinity);
  for (const Vec3& p : pts) {
    // Points are rotated before the box is fitted, so a unit cube turned 45 degrees about y gets
    // bounds about 1.41 wide in x and z.
    Vec3 w = pos + rot * p;
    mn = glm::min(mn, w);
    mx = glm::max(mx, w);
  }
  if (kind() == Kind::Sphere || kind() == Kind::Capsule) {
    // Extremes are sphere centres; grow by the radius.
    float r = kind() == Kind::Sphere
                  ? std::fabs(static_cast<const SphereCollider&>(*this).radius) *
                        std::max({scale.x, scale.y, scale.z})
                  : 0;
    if (kind() == Kind::Capsule) {
      auto& c = static_cast<const CapsuleCollider&>(*this);
      int d = std::clamp(c.direction.get(), 0, 2);
      r = std::fabs(c.radius) * std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
    }
    // A sphere reaches equally far along every axis, so the radius is added after rotation. An
    // upright capsule of height 2 and radius 0.5 has centres at -0.5 and 0.5 and ends at -1 and 1.
    mn -= Vec3(r);
    mx += Vec3(r);
  }
  b.SetMinMax(mn, mx);
  return b;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  // Test against this collider only: the world query with every other collider filtered out.
  auto& w = GetWorld();
  w.EnsureSynced();
  if (!rec() || !rec()->shape) return false;
  std::vector<RaycastHit> all;
  // All layers and triggers are included so that this collider's own settings cannot hide it from
  // the test. hit is written only on success.
  w.RayAll(ray.origin, ray.direction, maxDistance, LayerMask::Everything(), QueryTriggerInteraction::Collide, all,
           false);
  for (const RaycastHit& h : all)
    if (h.collider == this) {
      hit = h;
      return true;
    }
  return false;
}

void BoxCollider::LocalExtremes(std::vector<Vec3>& out, const Vec3& scale) const {
  Vec3 h = glm::abs(size * scale) * 0.5f;
  // The three low bits of i choose the signs: i = 5 gives +x, -y, +z.
  for (int i = 0; i < 8; ++i) out.emplace_back((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
}

void SphereCollider::LocalExtremes(std::vector<Vec3>& out, const Vec3&) const { out.emplace_back(0); }

void CapsuleCollider::LocalExtremes(std::vector<Vec3>& out, const Vec3& scale) const {
  int d = std::clamp(direction.get(), 0, 2);
  float r = std::fabs(radius) * std::max(scale[(d + 1) % 3], scale[(d + 2) % 3]);
  // Never negative: a capsule shorter than its diameter puts both centres at the origin.
  float half = std::max(std::fabs(height) * scale[d] * 0.5f - r, 0.0f);
  Vec3 a(0), b(0);
  a[d] = -half;
  b[d] = half;
  out.push_back(a);
  out.push_back(b);
}

void MeshCollider::LocalExtremes(std::vector<Vec3>& out, const Vec3& scale) const {
  for (const Vec3& v : vertices) out.push_back(v * scale);
}

void TerrainCollider::LocalExtremes(std::vector<Vec3>& out, const Vec3&) const {
  const TerrainData* d = terrainData.get();
  if (!d) return;
  float mn = 0, mx = 0;
  if (!d->heights().empty()) {
    auto [a, b] = std::minmax_element(d->heights().begin(), d->heights().end());
    mn = *a * d->size().y;
    mx = *b * d->size().y;
  }
  // Two opposite corners span the whole box as long as no rotation is applied. Heights from 0.25
  // to 0.5 with size.y 40 reach from 10 to 20.
  out.emplace_back(0, mn, 0);
  out.emplace_back(d->size().x, mx, d->size().z);
}

}  // namespace eng
