// Gathers the bake's geometry from the static colliders of the loaded scenes.
#include <cmath>
#include <unordered_set>

#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/terrain.h"

namespace eng {
namespace {

// Turns the colliders of static scene objects into triangles and solids for a bake.
// CollectSceneGeometry walks down from each static object, settles the area index and hands every
// enabled, non-trigger collider to AddCollider. That adds boxes and terrains directly and reduces
// the other shapes to points for one convex hull. Everything is appended to the caller's
// NavGeometry, so what it already holds stays.
Vec3 AbsScale(const Transform& t) { return glm::abs(t.lossyScale()); }

// Round shapes become hulls of points on them (a few degrees of error do not matter at
// voxel resolution).
void SpherePoints(const Vec3& c, float r, std::vector<Vec3>& out) {
  // The loop skips both poles, which are pushed once above it. Its five rings lie at latitudes
  // -60, -30, 0, 30 and 60 degrees, so a sphere gives 2 + 5 * 12 = 62 points.
  constexpr int kRings = 6, kSegments = 12;
  out.push_back(c + Vec3(0, r, 0));
  out.push_back(c - Vec3(0, r, 0));
  for (int i = 1; i < kRings; ++i) {
    const float lat = kPi * (static_cast<float>(i) / kRings - 0.5f);
    for (int j = 0; j < kSegments; ++j) {
      const float lon = 2 * kPi * static_cast<float>(j) / kSegments;
      out.push_back(c + r * Vec3(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)));
    }
  }
}

void AddTerrain(const TerrainCollider& tc, int area, NavGeometry& g) {
  const TerrainData* data = tc.terrainData.get();
  if (!data) return;
  const int res = data->heightmapResolution();
  const std::vector<float>& h = data->heights();
  // A resolution below 2 would divide by zero in the spacing below, and a short height array would
  // be read past its end.
  if (res < 2 || h.size() < static_cast<size_t>(res) * res) return;
  const Vec3 origin = tc.transform().position();
  const Vec3 size = data->size();
  const float dx = size.x / (res - 1), dz = size.z / (res - 1);
  // Indices count from the start of the shared vertex list, so they are offset by what earlier
  // colliders added.
  const int base = static_cast<int>(g.vertices.size());
  g.vertices.reserve(g.vertices.size() + static_cast<size_t>(res) * res);
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x)
      g.vertices.push_back(origin + Vec3(x * dx, h[static_cast<size_t>(z) * res + x] * size.y, z * dz));
  for (int z = 0; z + 1 < res; ++z) {
    for (int x = 0; x + 1 < res; ++x) {
      const int i = base + z * res + x;
      // Both triangles wind so that their normals point up, which Recast needs to see them as
      // walkable. With res 3 and base 0 the first cell gives 0,3,4 and 0,4,1. Each triangle needs
      // its own area entry.
      g.indices.insert(g.indices.end(), {i, i + res, i + res + 1, i, i + res + 1, i + 1});
      g.areas.push_back(static_cast<uint8_t>(area));
      g.areas.push_back(static_cast<uint8_t>(area));
    }
  }
}

void AddCollider(const Collider& c, int area, NavGeometry& g) {
  const Transform& t = c.transform();
  std::vector<Vec3> pts;
  switch (c.kind()) {
    case Collider::Kind::Box: {
      const auto& b = static_cast<const BoxCollider&>(c);
      g.AddBox(t.TransformPoint(b.center), t.rotation(), b.size * AbsScale(t) * 0.5f, area);
      return;
    }
    case Collider::Kind::Sphere: {
      const auto& s = static_cast<const SphereCollider&>(c);
      const Vec3 sc = AbsScale(t);
      SpherePoints(t.TransformPoint(s.center), s.radius * std::max(sc.x, std::max(sc.y, sc.z)), pts);
      break;
    }
    case Collider::Kind::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const int axis = Clamp(cap.direction, 0, 2);
      const Vec3 sc = AbsScale(t);
      const float r = cap.radius * std::max(sc[(axis + 1) % 3], sc[(axis + 2) % 3]);
      // Half the distance between the cap centres: height 2 and radius 0.5 at scale 1 give 0.5. A
      // capsule shorter than its diameter gives 0 and becomes a sphere.
      const float half = std::max(0.0f, cap.height * sc[axis] * 0.5f - r);
      Vec3 dir(0);
      dir[axis] = 1;
      const Vec3 centre = t.TransformPoint(cap.center), d = t.rotation() * dir * half;
      // The hull around both end spheres also forms the cylinder between them.
      SpherePoints(centre + d, r, pts);
      SpherePoints(centre - d, r, pts);
      break;
    }
    case Collider::Kind::Mesh: {
      const auto& m = static_cast<const MeshCollider&>(c);
      pts.reserve(m.vertices.size());
      for (const Vec3& v : m.vertices) pts.push_back(t.TransformPoint(v));
      break;
    }
    case Collider::Kind::Terrain:
      AddTerrain(static_cast<const TerrainCollider&>(c), area, g);
      return;
  }
  g.AddConvexHull(pts, area);
}

}  // namespace

void NavMesh::CollectSceneGeometry(NavGeometry& out) {
  // A static object below another static one can be reached by both walks; the set keeps its
  // colliders from being added twice.
  std::unordered_set<const GameObject*> seen;
  for (GameObject* root : AllSceneObjects()) {
    if (!root->navigationStatic || root->destroyRequested() || !root->activeInHierarchy()) continue;
    root->Walk(false, [&](const GameObject& go) {
      if (!seen.insert(&go).second || go.destroyRequested()) return false;
      const NavMeshArea* areaTag = go.GetComponentInParent<NavMeshArea>(true);
      const int area = areaTag ? areaTag->area : kWalkable;
      for (const Collider* c : go.GetComponents<Collider>())
        if (c->enabled() && !c->isTrigger) AddCollider(*c, area, out);
      return false;
    });
  }
}

}  // namespace eng
