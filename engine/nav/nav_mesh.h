#pragma once
// The scene's navigation mesh (Recast/Detour underneath) and the queries on it.
//
// Baking. NavMesh::Build() bakes the loaded scenes' static geometry: every active object with
// GameObject::navigationStatic set, and its descendants, contributes its enabled, non-trigger
// colliders (see NavMesh::SetGeometrySource for replacing that collection). The navigation
// system rebuilds automatically each time a scene has loaded (and bakes the current scene on
// first use when nothing needed navigation during its load). Build(NavGeometry) bakes
// hand-made geometry (tests, content builders). Clear() removes the mesh.
//
// Areas. Each polygon carries an area index 0..kMaxAreas-1. Built-in areas: 0 "Walkable",
// 1 "Not Walkable" (its surfaces never become mesh, but still block), 2 "Jump". An area mask
// has bit i set for area i; AllAreas (-1) passes every area. Path costs are distance times the
// area's cost (default 1, "Jump" 2).
//
// Queries answer false / PathInvalid while there is no mesh. Positions are snapped to the mesh
// within NavMesh::kQueryExtents (horizontal, vertical half sizes) where a query needs a start
// polygon.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

struct NavMeshHit {
  Vec3 position{0};  // the point found (on the mesh), or the query point when none
  Vec3 normal{0};    // edge queries: horizontal unit normal of the edge, pointing into the mesh
  float distance = Infinity;
  int mask = 0;      // area mask of the polygon at position (1 << area)
  bool hit = false;
};

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

// A computed path: its corners from the (snapped) start to the (snapped or partial) end.
class NavMeshPath {
 public:
  NavMeshPathStatus status() const { return status_; }
  const std::vector<Vec3>& corners() const { return corners_; }
  int cornerCount() const { return static_cast<int>(corners_.size()); }
  // Copies up to capacity corners into results; answers how many were written.
  int GetCornersNonAlloc(Vec3* results, int capacity) const;
  // Same, using the vector's current size as the capacity (it is never resized).
  int GetCornersNonAlloc(std::vector<Vec3>& results) const;
  // Sum of the distances between successive corners; 0 for an invalid path.
  float length() const;
  // Drops the corners and makes the path invalid.
  void ClearCorners();

  // Filled by the queries.
  void Set(NavMeshPathStatus s, std::vector<Vec3> corners);

 private:
  NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
  std::vector<Vec3> corners_;
};

// Voxelisation parameters of a bake (the defaults suit a human-sized agent).
struct NavMeshBuildSettings {
  float agentRadius = 0.5f;   // the mesh keeps this far from walls
  float agentHeight = 2.0f;   // clearance needed above a walkable surface
  float agentSlope = 45.0f;   // steepest walkable slope, degrees
  float agentClimb = 0.4f;    // highest step an agent walks up
  float voxelSize = 0.5f / 3; // horizontal cell size (a third of the radius); vertical: half
  int tileSize = 256;         // tile edge in voxels (grown automatically for huge worlds)
  float minRegionArea = 2.0f; // islands smaller than this (m^2) are dropped
};

// Geometry given to a bake: triangle surfaces and convex solids, each with an area index
// (an index outside 0..kMaxAreas-1 is treated as "Not Walkable").
// A solid fills its inside too, so a closed box or hull never leaves a walkable floor within
// it; its faces are added as surfaces as well.
struct NavGeometry {
  struct Solid {
    std::vector<Vec4> planes;  // inside: dot(xyz, p) <= w for every plane (xyz outward, unit)
    Bounds bounds;
    int area = 0;
  };
  std::vector<Vec3> vertices;
  std::vector<int> indices;       // three per triangle
  std::vector<uint8_t> areas;     // one per triangle
  std::vector<Solid> solids;

  void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int area = 0);
  // A mesh in local coordinates placed by localToWorld; indices three per triangle (out of
  // range ones are skipped).
  void AddMesh(const std::vector<Vec3>& verts, const std::vector<int>& tris, const Mat4& localToWorld,
               int area = 0);
  void AddBox(const Vec3& center, const Quat& rotation, const Vec3& halfExtents, int area = 0);
  // The convex hull of world points; fewer than four points that span no volume add nothing.
  void AddConvexHull(const std::vector<Vec3>& points, int area = 0);
  // A flat rectangle (two triangles) centred at center, sizeX by sizeZ, facing up.
  void AddQuad(const Vec3& center, float sizeX, float sizeZ, int area = 0);
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  bool empty() const { return indices.empty(); }
  // Bounds of everything added; empty bounds for empty geometry.
  Bounds bounds() const;
};

// Gives the area index used by the scene bake for the colliders of its object and of its
// descendants (the nearest NavMeshArea up the hierarchy wins). Without one: "Walkable".
class NavMeshArea final : public Component {
  ENG_COMPONENT(NavMeshArea)
  int area = 0;
};

class NavMesh {
 public:
  static constexpr int AllAreas = -1;
  static constexpr int kMaxAreas = 16;
  static constexpr int kWalkable = 0, kNotWalkable = 1, kJump = 2;
  static const Vec3 kQueryExtents;

  // --- baking ---
  // Bakes the loaded scenes' static geometry (or the registered source's); answers whether a
  // mesh came out of it. Agents are re-placed and re-plan towards their destinations.
  static bool Build();
  static bool Build(const NavGeometry& geometry);
  static void Clear();
  static bool hasMesh();
  static int tileCount();
  static int polygonCount();
  // Settings of the next bake (kept until the engine is reset).
  static const NavMeshBuildSettings& buildSettings();
  static void SetBuildSettings(const NavMeshBuildSettings& s);
  // Replaces how Build() gathers scene geometry; an empty function restores the collider walk.
  // Configuration: survives engine resets.
  using GeometrySource = std::function<void(NavGeometry&)>;
  static void SetGeometrySource(GeometrySource source);
  // The collider walk used by default (also handy for a source that adds to it).
  static void CollectSceneGeometry(NavGeometry& out);

  // --- areas ---
  // Index of a built-in area name, -1 when unknown.
  static int GetAreaFromName(std::string_view name);
  static void SetAreaCost(int area, float cost);  // costs below 1 are raised to 1
  static float GetAreaCost(int area);             // 0 for an index out of range

  // --- queries ---
  // Nearest mesh point to source within maxDistance (straight 3-D distance) over the areas
  // in areaMask.
  static bool SamplePosition(const Vec3& source, NavMeshHit& hit, float maxDistance, int areaMask);
  // Plans from source to target. True for a complete or partial path (a partial one ends at
  // the reachable point closest to the target); false, with PathInvalid, when either end is
  // not near the mesh.
  static bool CalculatePath(const Vec3& source, const Vec3& target, int areaMask, NavMeshPath& path);
  // Nearest boundary edge from source (snapped to the mesh); hit.normal points into the mesh.
  static bool FindClosestEdge(const Vec3& source, NavMeshHit& hit, int areaMask);
  // Casts along the mesh surface from source towards target. True when an edge (or an area
  // outside the mask) stops the ray before target; hit then holds the stopping point, the
  // edge normal and the distance travelled. A source off the mesh is blocked at once.
  static bool Raycast(const Vec3& source, const Vec3& target, NavMeshHit& hit, int areaMask);
  // True when position lies over a polygon of the mask (horizontally within 0.05 of it) and
  // within agentClimb + 0.1 of its surface height.
  static bool IsOnNavMesh(const Vec3& position, int areaMask = AllAreas);
};

}  // namespace eng
