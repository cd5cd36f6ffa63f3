/*
 * Collects triangles and convex solids for a bake and answers navigation queries on the mesh that
 * results. Geometry goes from NavGeometry's Add methods through Build into NavSystem::Bake; a
 * query then finds a polygon near its input, makes a Detour call under an area filter and fills a
 * NavMeshHit or NavMeshPath. Queries reach the system through Sys, which bakes first if a bake is
 * due, while building, settings and costs use Raw so as not to start one. The mesh, query object
 * and scratch buffers are shared in NavSystem, so dropping the mesh also resets the agents' paths.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourCommon.h>
#include <LinearMath/btConvexHullComputer.h>

#include <cfloat>
#include <cmath>

#include "engine/core/log.h"
#include "engine/nav/nav_system.h"

namespace eng {

const Vec3 NavMesh::kQueryExtents{2.0f, 2.0f, 2.0f};

// ---------------------------------------------------------------- NavMeshPath

int NavMeshPath::GetCornersNonAlloc(Vec3* results, int capacity) const {
  if (!results || capacity <= 0) return 0;
  const int n = std::min(capacity, cornerCount());
  for (int i = 0; i < n; ++i) results[i] = corners_[static_cast<size_t>(i)];
  return n;
}

// Fills the elements the vector already has and does not resize it: size 4 takes at most 4 corners
// and an empty vector takes none.
int NavMeshPath::GetCornersNonAlloc(std::vector<Vec3>& results) const {
  return GetCornersNonAlloc(results.data(), static_cast<int>(results.size()));
}

float NavMeshPath::length() const {
  if (status_ == NavMeshPathStatus::PathInvalid) return 0;
  float sum = 0;
  for (size_t i = 1; i < corners_.size(); ++i) sum += glm::distance(corners_[i - 1], corners_[i]);
  return sum;
}

void NavMeshPath::ClearCorners() {
  corners_.clear();
  status_ = NavMeshPathStatus::PathInvalid;
}

void NavMeshPath::Set(NavMeshPathStatus s, std::vector<Vec3> corners) {
  status_ = s;
  corners_ = std::move(corners);
}

// ---------------------------------------------------------------- NavGeometry

void NavGeometry::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, int area) {
  const int base = static_cast<int>(vertices.size());
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
  indices.insert(indices.end(), {base, base + 1, base + 2});
  areas.push_back(static_cast<uint8_t>(area));
}

// Appends every vertex, moved by m, then rebases the indices: with 8 vertices already stored,
// index 2 becomes 10. A dropped triangle adds no area either, so areas gets one entry per triangle
// kept.
void NavGeometry::AddMesh(const std::vector<Vec3>& verts, const std::vector<int>& tris, const Mat4& m, int area) {
  const int base = static_cast<int>(vertices.size());
  for (const Vec3& v : verts) vertices.push_back(Vec3(m * Vec4(v, 1.0f)));
  const int nv = static_cast<int>(verts.size());
  for (size_t t = 0; t + 2 < tris.size(); t += 3) {
    if (tris[t] < 0 || tris[t] >= nv || tris[t + 1] < 0 || tris[t + 1] >= nv || tris[t + 2] < 0 || tris[t + 2] >= nv)
      continue;  // a broken index never reaches Recast
    indices.insert(indices.end(), {base + tris[t], base + tris[t + 1], base + tris[t + 2]});
    areas.push_back(static_cast<uint8_t>(area));
  }
}

void NavGeometry::AddBox(const Vec3& center, const Quat& rotation, const Vec3& halfExtents, int area) {
  const Vec3 h = glm::abs(halfExtents);
  // Corner numbers are sign bits, 1 for +x, 2 for +y and 4 for +z, so corner 5 is (+x, -y, +z).
  // The loop below must make the corners in that order.
  static const int kFaces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                    {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  const int base = static_cast<int>(vertices.size());
  Solid solid;
  solid.area = area;
  for (int i = 0; i < 8; ++i) {
    const Vec3 p = center + rotation * (Vec3((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f) * h);
    vertices.push_back(p);
    if (i == 0)
      solid.bounds = Bounds(p, Vec3(0));
    else
      solid.bounds.Encapsulate(p);
  }
  for (auto& f : kFaces) {
    indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2]});
    areas.push_back(static_cast<uint8_t>(area));
  }
  for (int k = 0; k < 3; ++k) {
    Vec3 axis(0);
    axis[k] = 1;
    const Vec3 n = rotation * axis;
    // Each axis gives two outward planes with dot(n, p) <= w inside. A centre at x = 3 with half
    // extent 2 gives w = 5 for +x and -1 for -x, that is x from 1 to 5.
    solid.planes.emplace_back(n, glm::dot(n, center) + h[k]);
    solid.planes.emplace_back(-n, -glm::dot(n, center) + h[k]);
  }
  // A flat box has no inside to fill, so it gives only its surface triangles.
  if (h.x > 0 && h.y > 0 && h.z > 0) solids.push_back(std::move(solid));
}

void NavGeometry::AddConvexHull(const std::vector<Vec3>& points, int area) {
  if (points.size() < 3) return;
  btConvexHullComputer hull;
  hull.compute(&points[0].x, static_cast<int>(sizeof(Vec3)), static_cast<int>(points.size()), 0, 0);
  if (hull.vertices.size() < 3 || hull.faces.size() == 0) return;
  const int base = static_cast<int>(vertices.size());
  Vec3 centroid(0);
  for (int i = 0; i < hull.vertices.size(); ++i) {
    const btVector3& v = hull.vertices[i];
    vertices.emplace_back(v.x(), v.y(), v.z());
    centroid += vertices.back();
  }
  centroid /= static_cast<float>(hull.vertices.size());
  Solid solid;
  solid.area = area;
  solid.bounds = Bounds(centroid, Vec3(0));
  for (int i = 0; i < hull.vertices.size(); ++i) solid.bounds.Encapsulate(vertices[static_cast<size_t>(base + i)]);
  bool hasVolume = true;
  for (int f = 0; f < hull.faces.size(); ++f) {
    std::vector<int> poly;
    // faces holds one edge per face, and following the next edge returns to it after one round.
    // The limit of 256 ends the walk should it not close.
    const btConvexHullComputer::Edge* start = &hull.edges[hull.faces[f]];
    const btConvexHullComputer::Edge* e = start;
    do {
      poly.push_back(e->getTargetVertex());
      e = e->getNextEdgeOfFace();
    } while (e != start && poly.size() < 256);
    if (poly.size() < 3) continue;
    // Splits the face into a fan from its first corner: 0 1 2 3 becomes (0, 1, 2) and (0, 2, 3).
    for (size_t k = 1; k + 1 < poly.size(); ++k) {
      indices.insert(indices.end(), {base + poly[0], base + poly[k], base + poly[k + 1]});
      areas.push_back(static_cast<uint8_t>(area));
    }
    // The face's plane, turned outwards (the centroid is inside).
    const Vec3 a = vertices[static_cast<size_t>(base + poly[0])];
    Vec3 n(0);
    for (size_t k = 1; k + 1 < poly.size() && glm::length(n) < 1e-6f; ++k)
      n = glm::cross(vertices[static_cast<size_t>(base + poly[k])] - a, vertices[static_cast<size_t>(base + poly[k + 1])] - a);
    if (glm::length(n) < 1e-9f) continue;
    n = glm::normalize(n);
    float d = glm::dot(n, a);
    if (glm::dot(n, centroid) > d) {
      n = -n;
      d = -d;
    }
    if (d - glm::dot(n, centroid) < 1e-5f) hasVolume = false;  // flat hull: surfaces only
    solid.planes.emplace_back(n, d);
  }
  if (hasVolume && solid.planes.size() >= 4) solids.push_back(std::move(solid));
}

void NavGeometry::AddQuad(const Vec3& c, float sx, float sz, int area) {
  const float hx = sx * 0.5f, hz = sz * 0.5f;
  const Vec3 a = c + Vec3(-hx, 0, -hz), b = c + Vec3(hx, 0, -hz), d = c + Vec3(hx, 0, hz), e = c + Vec3(-hx, 0, hz);
  AddTriangle(a, e, d, area);
  AddTriangle(a, d, b, area);
}

Bounds NavGeometry::bounds() const {
  Bounds out;
  bool first = true;
  auto add = [&](const Vec3& p) {
    if (first) {
      out = Bounds(p, Vec3(0));
      first = false;
    } else {
      out.Encapsulate(p);
    }
  };
  for (int i : indices)
    if (i >= 0 && i < static_cast<int>(vertices.size())) add(vertices[static_cast<size_t>(i)]);
  return out;
}

// ---------------------------------------------------------------- NavSystem: queries

namespace {
const float* F(const Vec3& v) { return &v.x; }
float* F(Vec3& v) { return &v.x; }

// Keeps the polygon point nearest (straight distance) to a position.
class NearestPointQuery final : public dtPolyQuery {
 public:
  NearestPointQuery(const dtNavMeshQuery& q, const Vec3& p) : q_(q), p_(p) {}
  // Detour calls this with batches of polygons, so the best result lives in members and carries
  // over between calls. On a tie the first one found stays.
  void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
    for (int i = 0; i < count; ++i) {
      Vec3 c;
      bool over = false;
      if (dtStatusFailed(q_.closestPointOnPoly(refs[i], F(p_), F(c), &over))) continue;
      const float d2 = glm::dot(c - p_, c - p_);
      if (d2 < bestD2) {
        bestD2 = d2;
        best = c;
        ref = refs[i];
      }
    }
  }
  float bestD2 = FLT_MAX;
  Vec3 best{0};
  dtPolyRef ref = 0;

 private:
  const dtNavMeshQuery& q_;
  Vec3 p_;
};

int AreaMaskOf(const dtNavMesh* mesh, dtPolyRef ref) {
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  if (!mesh || dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly))) return 0;
  return 1 << poly->getArea();
}

NavSystem& Raw() { return Engine::Get().GetSystem<NavSystem>(); }
NavSystem& Sys() { return Raw().Ready(); }
NavMesh::GeometrySource& Source() {
  static NavMesh::GeometrySource s;
  return s;
}
}  // namespace

// The bake gives a polygon of area a the flag 1 << a, so the mask's low 16 bits serve as Detour
// include flags as they are. Costs are copied, so a later SetAreaCost does not reach a filter
// already made.
dtQueryFilter NavSystem::Filter(int areaMask) const {
  dtQueryFilter f;
  f.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xFFFFu));
  f.setExcludeFlags(0);
  for (int i = 0; i < NavMesh::kMaxAreas; ++i) f.setAreaCost(i, areaCosts[static_cast<size_t>(i)]);
  return f;
}

// Returns 0 when no polygon passes the filter within extents or there is no mesh. snapped is
// written only on a hit, so a caller can preset it.
dtPolyRef NavSystem::Nearest(const Vec3& p, const dtQueryFilter& f, Vec3* snapped, const Vec3& extents) const {
  if (!query_) return 0;
  dtPolyRef ref = 0;
  Vec3 pt = p;
  if (dtStatusFailed(query_->findNearestPoly(F(p), F(extents), &f, &ref, F(pt)))) return 0;
  if (ref && snapped) *snapped = pt;
  return ref;
}

int NavSystem::PlanPolys(dtPolyRef startRef, const Vec3& start, dtPolyRef endRef, const Vec3& end,
                         const dtQueryFilter& f, std::vector<dtPolyRef>& polys, Vec3& reached, bool& partial) const {
  polys.resize(kMaxPathPolys);
  int n = 0;
  const dtStatus st = query_->findPath(startRef, endRef, F(start), F(end), &f, polys.data(), &n, kMaxPathPolys);
  if (dtStatusFailed(st) || n == 0) {
    polys.clear();
    return 0;
  }
  polys.resize(static_cast<size_t>(n));
  partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys.back() != endRef;
  reached = end;
  // When the target cannot be reached Detour returns the way to the polygon it got closest with.
  // The end is then moved to that polygon's nearest point, so the path stays on the mesh.
  if (partial) {
    Vec3 c = end;
    bool over = false;
    if (dtStatusSucceed(query_->closestPointOnPoly(polys.back(), F(end), F(c), &over))) reached = c;
  }
  return n;
}

// Pulls the corridor tight into corner points. It writes through the shared scratchVerts_, so two
// threads must not call it at once; at most kMaxCorners come out, and a longer path is cut there.
void NavSystem::StraightPath(const Vec3& start, const Vec3& end, const dtPolyRef* polys, int n,
                             std::vector<Vec3>& out) const {
  out.clear();
  if (!query_ || n <= 0) return;
  scratchVerts_.resize(static_cast<size_t>(kMaxCorners) * 3);
  int count = 0;
  query_->findStraightPath(F(start), F(end), polys, n, scratchVerts_.data(), nullptr, nullptr, &count, kMaxCorners, 0);
  out.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    out.emplace_back(scratchVerts_[i * 3], scratchVerts_[i * 3 + 1], scratchVerts_[i * 3 + 2]);
}

namespace {

// The horizontal normal (into the mesh) of the boundary edge nearest to p.
Vec3 EdgeNormalAt(const dtNavMeshQuery& q, const dtQueryFilter& f, const Vec3& p) {
  // The box is narrow, as p is expected to lie on an edge, but tall enough to tolerate height
  // error. At most 32 polygons are looked at, and the zero vector comes back if none has a wall.
  const Vec3 ext(0.25f, 2.0f, 0.25f);
  dtPolyRef refs[32];
  int n = 0;
  q.queryPolygons(F(p), F(ext), &f, refs, &n, 32);
  float bestD2 = FLT_MAX;
  Vec3 best(0);
  float segs[6 * 32];
  dtPolyRef segRefs[32];
  for (int i = 0; i < n; ++i) {
    int ns = 0;
    if (dtStatusFailed(q.getPolyWallSegments(refs[i], &f, segs, segRefs, &ns, 32))) continue;
    for (int s = 0; s < ns; ++s) {
      if (segRefs[s]) continue;  // a portal to a neighbour, not a wall
      const float* a = &segs[s * 6];
      const float* b = &segs[s * 6 + 3];
      float t = 0;
      const float d2 = dtDistancePtSegSqr2D(F(p), a, b, t);
      if (d2 >= bestD2) continue;
      Vec3 dir(b[0] - a[0], 0, b[2] - a[2]);
      if (glm::length(dir) < 1e-6f) continue;
      // Perpendicular in the xz plane: an edge along (1, 0, 0) gives (0, 0, -1), which may be the
      // wrong side until the check below.
      Vec3 nrm = glm::normalize(Vec3(dir.z, 0, -dir.x));
      // Orient towards the polygon's inside: its centre lies on the inner side of a wall.
      const dtMeshTile* tile = nullptr;
      const dtPoly* poly = nullptr;
      q.getAttachedNavMesh()->getTileAndPolyByRefUnsafe(refs[i], &tile, &poly);
      Vec3 centre(0);
      for (int v = 0; v < poly->vertCount; ++v) {
        const float* pv = &tile->verts[poly->verts[v] * 3];
        centre += Vec3(pv[0], pv[1], pv[2]);
      }
      centre /= static_cast<float>(poly->vertCount);
      if (glm::dot(Vec3(centre.x - a[0], 0, centre.z - a[2]), nrm) < 0) nrm = -nrm;
      bestD2 = d2;
      best = nrm;
    }
  }
  return best;
}

}  // namespace

// ---------------------------------------------------------------- NavMesh

NavSystem& NavSystem::Ready() {
  if (needsBake) NavMesh::Build();
  return *this;
}

bool NavMesh::Build() {
  // Cleared before geometry is collected, so that a query made by the source meets no pending bake
  // and does not start Build again.
  Raw().needsBake = false;
  NavGeometry g;
  if (Source())
    Source()(g);
  else
    CollectSceneGeometry(g);
  return Raw().Bake(g);
}

bool NavMesh::Build(const NavGeometry& geometry) {
  // The geometry given here stands; a bake left pending would replace it at the next query.
  Raw().needsBake = false;
  return Raw().Bake(geometry);
}

void NavMesh::Clear() {
  Raw().needsBake = false;
  Raw().ClearMesh();
}
bool NavMesh::hasMesh() { return Sys().mesh() != nullptr; }
int NavMesh::tileCount() { return Sys().tileCount(); }
int NavMesh::polygonCount() { return Sys().polygonCount(); }
const NavMeshBuildSettings& NavMesh::buildSettings() { return Raw().settings; }
// Takes effect at the next bake, except agentClimb, which IsOnNavMesh reads at each call.
void NavMesh::SetBuildSettings(const NavMeshBuildSettings& s) { Raw().settings = s; }
void NavMesh::SetGeometrySource(GeometrySource source) { Source() = std::move(source); }

int NavMesh::GetAreaFromName(std::string_view name) {
  if (name == "Walkable") return kWalkable;
  if (name == "Not Walkable") return kNotWalkable;
  if (name == "Jump") return kJump;
  return -1;
}

void NavMesh::SetAreaCost(int area, float cost) {
  if (area < 0 || area >= kMaxAreas) {
    Log::Warningf("NavMesh: no area {} (areas are 0..{})", area, kMaxAreas - 1);
    return;
  }
  // A cost below 1 would make the distance heuristic overestimate and paths wrong.
  Raw().areaCosts[static_cast<size_t>(area)] = std::isfinite(cost) ? std::max(1.0f, cost) : 1.0f;
}

float NavMesh::GetAreaCost(int area) {
  if (area < 0 || area >= kMaxAreas) return 0;
  return Raw().areaCosts[static_cast<size_t>(area)];
}

bool NavMesh::SamplePosition(const Vec3& source, NavMeshHit& hit, float maxDistance, int areaMask) {
  hit = NavMeshHit{};
  hit.position = source;
  NavSystem& s = Sys();
  // Written as !(x >= 0) so that NaN is refused too. The sum of the coordinates is not finite if
  // one of them is not, which makes one test enough.
  if (!s.query() || !(maxDistance >= 0) || !std::isfinite(source.x + source.y + source.z)) return false;
  const dtQueryFilter f = s.Filter(areaMask);
  const float r = std::min(maxDistance, 1e6f);
  const Vec3 ext(r, r, r);
  NearestPointQuery q(*s.query(), source);
  s.query()->queryPolygons(F(source), F(ext), &f, &q);
  // The box reaches further than the sphere: with r = 2 its corner is 3.46 away. The distance
  // check removes such points.
  if (!q.ref || q.bestD2 > r * r) return false;
  hit.position = q.best;
  hit.distance = std::sqrt(q.bestD2);
  hit.mask = AreaMaskOf(s.mesh(), q.ref);
  hit.hit = true;
  return true;
}

bool NavMesh::CalculatePath(const Vec3& source, const Vec3& target, int areaMask, NavMeshPath& path) {
  path.ClearCorners();
  NavSystem& s = Sys();
  if (!s.query()) return false;
  const dtQueryFilter f = s.Filter(areaMask);
  Vec3 a = source, b = target;
  const dtPolyRef ra = s.Nearest(source, f, &a, kQueryExtents);
  const dtPolyRef rb = s.Nearest(target, f, &b, kQueryExtents);
  if (!ra || !rb) return false;
  std::vector<dtPolyRef>& polys = s.polyScratch();
  Vec3 reached = b;
  bool partial = false;
  const int n = s.PlanPolys(ra, a, rb, b, f, polys, reached, partial);
  if (n == 0) return false;
  std::vector<Vec3> corners;
  s.StraightPath(a, reached, polys.data(), n, corners);
  if (corners.empty()) return false;
  path.Set(partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete, std::move(corners));
  return true;
}

bool NavMesh::FindClosestEdge(const Vec3& source, NavMeshHit& hit, int areaMask) {
  hit = NavMeshHit{};
  hit.position = source;
  NavSystem& s = Sys();
  if (!s.query()) return false;
  const dtQueryFilter f = s.Filter(areaMask);
  Vec3 a = source;
  const dtPolyRef ra = s.Nearest(source, f, &a, kQueryExtents);
  if (!ra) return false;
  // The search cost grows with its radius; widen it only as far as needed.
  for (float radius = 8.0f; radius <= 8192.0f; radius *= 4.0f) {
    float dist = FLT_MAX;
    Vec3 pos = a, nrm(0);
    const dtStatus st = s.query()->findDistanceToWall(ra, F(a), radius, &f, &dist, F(pos), F(nrm));
    if (dtStatusFailed(st)) return false;
    // Detour reports the search radius itself when it met no wall, so only a smaller distance is a
    // find. The radii tried are 8, 32, 128, 512, 2048 and 8192; with no wall by then the result is
    // false.
    if (dist < radius) {
      hit.position = pos;
      hit.distance = dist;
      // Taken from the wall itself, since the normal Detour gives comes from the line between
      // source and wall point and vanishes when the source is on the wall.
      hit.normal = EdgeNormalAt(*s.query(), f, pos);
      hit.mask = AreaMaskOf(s.mesh(), ra);
      hit.hit = true;
      return true;
    }
  }
  return false;
}

// True means blocked. A source that is not near the mesh, or no mesh at all, counts as blocked on
// the spot with distance 0.
bool NavMesh::Raycast(const Vec3& source, const Vec3& target, NavMeshHit& hit, int areaMask) {
  hit = NavMeshHit{};
  hit.position = source;
  NavSystem& s = Sys();
  auto blockedAtStart = [&] {
    hit.distance = 0;
    hit.hit = true;
    return true;
  };
  if (!s.query()) return blockedAtStart();
  const dtQueryFilter f = s.Filter(areaMask);
  Vec3 a = source;
  const dtPolyRef ra = s.Nearest(source, f, &a, kQueryExtents);
  if (!ra) return blockedAtStart();
  dtPolyRef visited[512];
  dtRaycastHit rh{};
  rh.path = visited;
  rh.maxPath = 512;
  const dtStatus st = s.query()->raycast(ra, F(a), F(target), &f, 0, &rh);
  if (dtStatusFailed(st)) return blockedAtStart();
  // Detour leaves t far above 1 when the target is reached; otherwise it is the fraction covered.
  // From x = 0 to 10 with t = 0.4 the walk ends at x = 4.
  const bool blocked = rh.t <= 1.0f;
  Vec3 end = blocked ? a + (target - a) * rh.t : target;
  // Height of the end point on the last polygon crossed.
  dtPolyRef last = rh.pathCount > 0 && !dtStatusDetail(st, DT_BUFFER_TOO_SMALL) ? visited[rh.pathCount - 1] : 0;
  // The last polygon is unknown if visited was too small, so it is looked up in a narrow column
  // around the end point.
  if (!last) last = s.Nearest(end, f, nullptr, Vec3(0.5f, kQueryExtents.y, 0.5f));
  float h = end.y;
  if (last && dtStatusSucceed(s.query()->getPolyHeight(last, F(end), &h))) end.y = h;
  hit.position = end;
  hit.distance = glm::distance(a, end);
  hit.mask = last ? AreaMaskOf(s.mesh(), last) : AreaMaskOf(s.mesh(), ra);
  hit.hit = blocked;
  if (blocked) {
    Vec3 n(rh.hitNormal[0], 0, rh.hitNormal[2]);
    hit.normal = glm::length(n) > 1e-6f ? glm::normalize(n) : Vec3(0);
  }
  return blocked;
}

bool NavMesh::IsOnNavMesh(const Vec3& position, int areaMask) {
  NavSystem& s = Sys();
  if (!s.query()) return false;
  const dtQueryFilter f = s.Filter(areaMask);
  // Height may be off by a step plus 0.1, while sideways 0.05 is the limit. The result is measured
  // again, because a polygon can be found through the box though its nearest point lies outside
  // it.
  const float vtol = s.settings.agentClimb + 0.1f;
  const Vec3 ext(0.05f, vtol, 0.05f);
  Vec3 c = position;
  const dtPolyRef ref = s.Nearest(position, f, &c, ext);
  if (!ref) return false;
  const float dx = c.x - position.x, dz = c.z - position.z;
  return dx * dx + dz * dz <= 0.05f * 0.05f && std::fabs(c.y - position.y) <= vtol;
}

// ---------------------------------------------------------------- NavSystem: mesh lifetime

NavSystem::NavSystem() {
  areaCosts.fill(1.0f);
  areaCosts[NavMesh::kJump] = 2.0f;
}

// Agents may already be gone (engine reset): free the mesh without touching them.
NavSystem::~NavSystem() {
  // The query object points into the mesh, so it goes first.
  if (query_) dtFreeNavMeshQuery(query_);
  if (mesh_) dtFreeNavMesh(mesh_);
}

void NavSystem::ClearMesh() {
  if (query_) dtFreeNavMeshQuery(query_);
  if (mesh_) dtFreeNavMesh(mesh_);
  query_ = nullptr;
  mesh_ = nullptr;
  tileCount_ = polyCount_ = 0;
  // The agents' paths refer to polygons of the freed mesh, so they are dropped and the agents
  // marked as not placed. Only placement, path and motion are reset here.
  for (auto& r : agents_)
    if (NavMeshAgent* a = r.get()) {
      NavAgentState& st = a->state();
      st.placed = false;
      st.hasPath = false;
      st.path.ClearCorners();
      st.velocity = st.desiredVelocity = Vec3(0);
    }
}

void NavSystem::SceneLoaded() { NavMesh::Build(); }


}  // namespace eng
