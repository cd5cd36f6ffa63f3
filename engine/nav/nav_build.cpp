// Bakes NavGeometry into a tiled Detour mesh with Recast.
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "engine/core/log.h"
#include "engine/nav/nav_system.h"

namespace eng {
namespace {

struct HeightfieldDel {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDel {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDel {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDel {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDel {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// One baked tile. data stays null when the tile has no polygons or a step failed; otherwise it is
// a Detour allocation that Run must pass to addTile or dtFree.
struct TileData {
  unsigned char* data = nullptr;
  int size = 0;
  int polys = 0;
};

// Recast's area ids: 0 is "no walking", so our area a is stored as a + 1 during the bake.
unsigned char RecastArea(int area) {
  // Null-area triangles are still rasterised, so they block without being walkable. Area 0 is
  // stored as 1 and area 2 as 3; BuildTile takes the 1 off again.
  if (area < 0 || area >= NavMesh::kMaxAreas || area == NavMesh::kNotWalkable) return RC_NULL_AREA;
  return static_cast<unsigned char>(area + 1);
}

int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}
int Log2(int v) {
  int b = 0;
  while ((1 << b) < v) ++b;
  return b;
}

// The constructor turns the input into flat arrays and voxel units, Run picks the tile grid and
// BuildTile makes one tile. After construction the members are only read, which lets several
// threads call BuildTile at once.
class Baker {
 public:
  Baker(const NavGeometry& g, const NavMeshBuildSettings& s) : s_(s) {
    cs_ = std::max(0.01f, s.voxelSize);
    ch_ = cs_ * 0.5f;
    // Height and radius round up and climb rounds down, so the voxel agent is not more agile than
    // the real one. With cells 0.2 wide and 0.1 high, height 2 is 20 cells, radius 0.5 is 3 and
    // climb 0.75 is 7. The 1e-3 slack stops float error from shifting an exact multiple by a cell.
    walkableHeight_ = std::max(3, static_cast<int>(std::ceil(s.agentHeight / ch_ - 1e-3f)));
    walkableClimb_ = std::max(0, static_cast<int>(std::floor(s.agentClimb / ch_ + 1e-3f)));
    walkableRadius_ = std::max(0, static_cast<int>(std::ceil(s.agentRadius / cs_ - 1e-3f)));
    // Each tile is baked with this margin of its neighbours' geometry, so erosion and region
    // building see the real surroundings at the tile's edge. A radius of 3 cells gives 6.
    border_ = walkableRadius_ + 3;
    const float cosSlope = std::cos(Clamp(s.agentSlope, 0.0f, 89.9f) * Deg2Rad);

    for (const Vec3& v : g.vertices) Push(v);
    const int nv = static_cast<int>(g.vertices.size());
    for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
      const int a = g.indices[t], b = g.indices[t + 1], c = g.indices[t + 2];
      if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
      tris_.insert(tris_.end(), {a, b, c});
      areas_.push_back(t / 3 < g.areas.size() ? RecastArea(g.areas[t / 3]) : RecastArea(0));
    }
    // Steep surfaces never become walkable; the slope is taken either way up so that the
    // input's winding does not matter.
    for (size_t t = 0; t < areas_.size(); ++t) {
      const Vec3 a = V(tris_[t * 3]), b = V(tris_[t * 3 + 1]), c = V(tris_[t * 3 + 2]);
      const Vec3 n = glm::cross(b - a, c - a);
      const float len = glm::length(n);
      // The ratio is the cosine of the slope: at a limit of 45 degrees (0.707) a 60 degree face
      // has 0.5 and is refused. A degenerate triangle has length 0 and is caught before the
      // division.
      if (len <= 0 || std::fabs(n.y) / len < cosSlope) areas_[t] = RC_NULL_AREA;
    }
    solids_ = g.solids;
    bounds_ = g.bounds();
  }

  // Doubles the tile size until the tile and polygon counts fit Detour's reference bits; larger
  // tiles are fewer but hold more polygons. On true the caller owns outMesh; on false the outputs
  // are untouched.
  bool Run(dtNavMesh*& outMesh, int& outTiles, int& outPolys) {
    const Vec3 mn = bounds_.min(), mx = bounds_.max();
    int tileSize = std::max(16, s_.tileSize);
    for (int attempt = 0; attempt < 6; ++attempt, tileSize *= 2) {
      const float tileWorld = tileSize * cs_;
      const int tw = std::max(1, static_cast<int>(std::ceil((mx.x - mn.x) / tileWorld)));
      const int th = std::max(1, static_cast<int>(std::ceil((mx.z - mn.z) / tileWorld)));
      // 32-bit polygon refs leave 22 bits for tiles and polygons together.
      if (Log2(NextPow2(tw * th)) > 16) continue;
      std::vector<TileData> tiles(static_cast<size_t>(tw * th));
      BuildTiles(tw, th, tileSize, tiles);
      int maxPolys = 1, count = 0, total = 0;
      for (auto& t : tiles)
        if (t.data) {
          maxPolys = std::max(maxPolys, t.polys);
          ++count;
          total += t.polys;
        }
      // For 100 tiles (128, 7 bits) and at most 300 polygons in one (512, 9 bits) the sum is 16,
      // which fits.
      const bool fits = Log2(NextPow2(tw * th)) + Log2(NextPow2(maxPolys)) <= 22;
      if (!fits || count == 0) {
        for (auto& t : tiles) dtFree(t.data);
        if (count == 0) return false;
        continue;
      }
      dtNavMesh* mesh = dtAllocNavMesh();
      dtNavMeshParams p{};
      p.orig[0] = mn.x;
      p.orig[1] = mn.y;
      p.orig[2] = mn.z;
      p.tileWidth = p.tileHeight = tileWorld;
      p.maxTiles = NextPow2(tw * th);
      p.maxPolys = NextPow2(maxPolys);
      if (dtStatusFailed(mesh->init(&p))) {
        dtFreeNavMesh(mesh);
        for (auto& t : tiles) dtFree(t.data);
        return false;
      }
      for (auto& t : tiles) {
        if (!t.data) continue;
        // DT_TILE_FREE_DATA hands the buffer to the mesh, which frees it with the tile. A failed
        // addTile has not taken it, so it is still ours to free.
        if (dtStatusFailed(mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) dtFree(t.data);
      }
      outMesh = mesh;
      outTiles = count;
      outPolys = total;
      return true;
    }
    Log::Error("NavMesh: the world is too large for the navigation mesh");
    return false;
  }

 private:
  void Push(const Vec3& v) {
    verts_.push_back(v.x);
    verts_.push_back(v.y);
    verts_.push_back(v.z);
  }
  Vec3 V(int i) const { return Vec3(verts_[i * 3], verts_[i * 3 + 1], verts_[i * 3 + 2]); }

  void BuildTiles(int tw, int th, int tileSize, std::vector<TileData>& out) {
    const Vec3 mn = bounds_.min();
    const float tileWorld = tileSize * cs_, pad = border_ * cs_;
    // Gives the inclusive tile range a..b touched by lo..hi widened by the border, clamped to the
    // grid; a > b means none. With 12.8 wide tiles and a border of 1.2, the span 12 to 12.5 lands
    // in tiles 0 and 1, since 13.7 is past the edge.
    auto tileRange = [&](float lo, float hi, float origin, int n, int& a, int& b) {
      a = std::max(0, static_cast<int>(std::floor((lo - pad - origin) / tileWorld)));
      b = std::min(n - 1, static_cast<int>(std::floor((hi + pad - origin) / tileWorld)));
    };
    // Bin triangles and boxes by the tiles (with their borders) they touch.
    std::vector<std::vector<int>> tileTris(out.size()), tileSolids(out.size());
    for (size_t t = 0; t < areas_.size(); ++t) {
      Vec3 a = V(tris_[t * 3]), b = V(tris_[t * 3 + 1]), c = V(tris_[t * 3 + 2]);
      Vec3 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
      int x0, x1, z0, z1;
      tileRange(lo.x, hi.x, mn.x, tw, x0, x1);
      tileRange(lo.z, hi.z, mn.z, th, z0, z1);
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) tileTris[static_cast<size_t>(z * tw + x)].push_back(static_cast<int>(t));
    }
    for (size_t i = 0; i < solids_.size(); ++i) {
      const Bounds& bb = solids_[i].bounds;
      int x0, x1, z0, z1;
      tileRange(bb.min().x, bb.max().x, mn.x, tw, x0, x1);
      tileRange(bb.min().z, bb.max().z, mn.z, th, z0, z1);
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) tileSolids[static_cast<size_t>(z * tw + x)].push_back(static_cast<int>(i));
    }
    // A shared counter deals out tile indices, so no tile is built twice and each worker writes
    // only its own out[i]; no lock is needed.
    std::atomic<int> next{0};
    auto worker = [&] {
      rcContext ctx(false);
      for (int i = next++; i < static_cast<int>(out.size()); i = next++)
        if (!tileTris[i].empty()) out[i] = BuildTile(ctx, i % tw, i / tw, tileSize, tileTris[i], tileSolids[i]);
    };
    // Tiles are independent; large worlds bake on a few threads.
    const int threads = out.size() < 4 ? 1 : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    std::vector<std::thread> pool;
    // The count starts at 1 because the calling thread works too. The threads use locals by
    // reference, so they must be joined before this returns.
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
  }

  // Fills the inside of a convex solid column by column, so that a closed shape is solid
  // rather than a hollow shell with a floor inside.
  void FillSolid(rcContext& ctx, rcHeightfield& hf, const NavGeometry::Solid& s) {
    const Bounds& bb = s.bounds;
    const int x0 = std::max(0, static_cast<int>(std::floor((bb.min().x - hf.bmin[0]) / cs_)));
    const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((bb.max().x - hf.bmin[0]) / cs_)));
    const int z0 = std::max(0, static_cast<int>(std::floor((bb.min().z - hf.bmin[2]) / cs_)));
    const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((bb.max().z - hf.bmin[2]) / cs_)));
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) {
        const float px = hf.bmin[0] + (x + 0.5f) * cs_, pz = hf.bmin[2] + (z + 0.5f) * cs_;
        // The vertical line through the cell centre, clipped by every plane.
        float t0 = -Infinity, t1 = Infinity;
        bool inside = true;
        // A point is inside a plane when dot(normal, point) <= w, and rest is what is left for
        // normal.y * y. An upward normal limits the top, a downward one the bottom: for a box from
        // y 0.5 to 1.5 they give 1.5 / 1 = 1.5 and -0.5 / -1 = 0.5. A vertical plane only says
        // whether the column is in or out.
        for (const Vec4& p : s.planes) {
          const float rest = p.w - p.x * px - p.z * pz;
          if (std::fabs(p.y) < 1e-6f) {
            if (rest < 0) inside = false;
          } else if (p.y > 0) {
            t1 = std::min(t1, rest / p.y);
          } else {
            t0 = std::max(t0, rest / p.y);
          }
          if (!inside || t0 > t1) break;
        }
        if (!inside || t0 > t1 || !std::isfinite(t0) || !std::isfinite(t1)) continue;
        const float y0 = t0 - hf.bmin[1], y1 = t1 - hf.bmin[1];
        if (y1 < 0) continue;
        const int s0 = std::clamp(static_cast<int>(std::floor(y0 / ch_)), 0, RC_SPAN_MAX_HEIGHT - 1);
        const int s1 = std::clamp(static_cast<int>(std::ceil(y1 / ch_)), s0 + 1, RC_SPAN_MAX_HEIGHT);
        // The fill is unwalkable, but where its top lies within walkableClimb_ of a triangle's
        // span Recast merges them and keeps the higher area id. The walkable top of a box survives
        // this way, while a floor deep inside is swallowed.
        rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(s0), static_cast<unsigned short>(s1), RC_NULL_AREA,
                  walkableClimb_);
      }
    }
  }

  // Runs the Recast steps from voxels to polygons and packs the result for Detour. A failing step
  // returns the empty result, which Run treats like a tile without ground.
  TileData BuildTile(rcContext& ctx, int tx, int tz, int tileSize, const std::vector<int>& tris,
                     const std::vector<int>& solids) {
    TileData result;
    const Vec3 mn = bounds_.min(), mx = bounds_.max();
    rcConfig cfg{};
    cfg.cs = cs_;
    cfg.ch = ch_;
    cfg.walkableSlopeAngle = s_.agentSlope;
    cfg.walkableHeight = walkableHeight_;
    cfg.walkableClimb = walkableClimb_;
    cfg.walkableRadius = walkableRadius_;
    cfg.maxEdgeLen = static_cast<int>(12.0f / cs_);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = static_cast<int>(std::max(0.0f, s_.minRegionArea) / (cs_ * cs_));
    cfg.mergeRegionArea = static_cast<int>(20.0f / (cs_ * cs_));
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = tileSize;
    cfg.borderSize = border_;
    cfg.width = tileSize + border_ * 2;
    cfg.height = tileSize + border_ * 2;
    cfg.detailSampleDist = cs_ * 6.0f;
    cfg.detailSampleMaxError = ch_ * 1.0f;
    const float tileWorld = tileSize * cs_;
    cfg.bmin[0] = mn.x + tx * tileWorld - border_ * cs_;
    // Aligned to whole cells (plus a hair) so that surfaces at whole-cell heights such as
    // y = 0 keep their height instead of rounding up a cell.
    cfg.bmin[1] = std::floor((mn.y - 1.0f) / ch_) * ch_ + ch_ * 0.01f;
    cfg.bmin[2] = mn.z + tz * tileWorld - border_ * cs_;
    cfg.bmax[0] = mn.x + (tx + 1) * tileWorld + border_ * cs_;
    cfg.bmax[1] = mx.y + s_.agentHeight + 1.0f;
    cfg.bmax[2] = mn.z + (tz + 1) * tileWorld + border_ * cs_;

    std::unique_ptr<rcHeightfield, HeightfieldDel> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
      return result;
    std::vector<int> local;
    std::vector<unsigned char> localAreas;
    local.reserve(tris.size() * 3);
    for (int t : tris) {
      for (int k = 0; k < 3; ++k) local.push_back(tris_[static_cast<size_t>(t) * 3 + k]);
      localAreas.push_back(areas_[static_cast<size_t>(t)]);
    }
    if (!rcRasterizeTriangles(&ctx, verts_.data(), static_cast<int>(verts_.size() / 3), local.data(),
                              localAreas.data(), static_cast<int>(localAreas.size()), *hf, cfg.walkableClimb))
      return result;
    for (int b : solids) FillSolid(ctx, *hf, solids_[static_cast<size_t>(b)]);

    // The order matters: the first filter makes low steps within the climb walkable, then the
    // other two take walkability from ledges and from places with too little headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, CompactDel> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) return result;
    hf.reset();
    // Pulls the walkable area back from walls and edges by the agent's radius, so a path can treat
    // the agent as a point. It must come before the distance field and regions, which are built
    // from what remains.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return result;
    if (!rcBuildDistanceField(&ctx, *chf)) return result;
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return result;

    std::unique_ptr<rcContourSet, ContourDel> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return result;
    if (cset->nconts == 0) return result;
    std::unique_ptr<rcPolyMesh, PolyMeshDel> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return result;
    std::unique_ptr<rcPolyMeshDetail, DetailDel> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
      return result;
    if (pmesh->npolys == 0) return result;

    for (int i = 0; i < pmesh->npolys; ++i) {
      // Undoes the + 1 of RecastArea. The flag has the area's own bit set, area 2 giving 4, which
      // is what NavSystem::Filter compares with an area mask.
      const int area = pmesh->areas[i] > 0 ? pmesh->areas[i] - 1 : 0;
      pmesh->areas[i] = static_cast<unsigned char>(area);
      pmesh->flags[i] = static_cast<unsigned short>(1u << area);
    }
    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.walkableHeight = s_.agentHeight;
    p.walkableRadius = s_.agentRadius;
    p.walkableClimb = s_.agentClimb;
    p.tileX = tx;
    p.tileY = tz;
    p.tileLayer = 0;
    // Taken from the polygon mesh, not cfg, because Recast has already removed the border from its
    // bounds; with cfg's bounds the tile would be offset from its grid square.
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    if (!dtCreateNavMeshData(&p, &result.data, &result.size)) {
      result.data = nullptr;
      return result;
    }
    result.polys = pmesh->npolys;
    return result;
  }

  NavMeshBuildSettings s_;
  float cs_, ch_;
  int walkableHeight_, walkableClimb_, walkableRadius_, border_;
  std::vector<float> verts_;
  std::vector<int> tris_;
  std::vector<unsigned char> areas_;
  std::vector<NavGeometry::Solid> solids_;
  Bounds bounds_;
};

}  // namespace

// Replaces the mesh. The old one goes first, so a failed bake leaves none rather than a stale one,
// and AfterMeshChange runs on each way out, after the mesh and counts are settled.
bool NavSystem::Bake(const NavGeometry& g) {
  ClearMesh();
  if (g.empty()) {
    AfterMeshChange();
    return false;
  }
  Baker baker(g, settings);
  dtNavMesh* mesh = nullptr;
  int tiles = 0, polys = 0;
  if (baker.Run(mesh, tiles, polys)) {
    mesh_ = mesh;
    query_ = dtAllocNavMeshQuery();
    // 65535 is the largest node pool that Detour's 16-bit node indices allow. mesh_ is already set
    // here, so ClearMesh frees both objects on failure.
    if (dtStatusFailed(query_->init(mesh_, 65535))) {
      Log::Error("NavMesh: could not create the query object");
      ClearMesh();
    } else {
      tileCount_ = tiles;
      polyCount_ = polys;
    }
  }
  AfterMeshChange();
  return mesh_ != nullptr;
}

}  // namespace eng
