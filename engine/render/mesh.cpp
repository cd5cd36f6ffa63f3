/*
 * Holds a mesh's arrays to one vertex count as they are replaced, and builds the primitive shapes.
 * Data comes in by two routes: setters that check one array at a time and then copy or swap it,
 * and Buffers, whose Prepare checks everything at once so that SetBuffers only has to swap.
 * Vertices must go in first, because the other arrays and the triangle indices are checked against
 * the count already stored. A refused array leaves the stored one and the version as they were; an
 * accepted one bumps the version.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/render_system.h"

namespace eng {

// One empty sub-mesh exists from the start, so SetTriangles(tris, 0) works on a new mesh.
Mesh::Mesh() { submeshes_.resize(1); }
Mesh::Mesh(std::string name) : Mesh() { SetName(std::move(name)); }

Mesh& Mesh::Create(std::string name) { return Engine::Get().NewAsset<Mesh>(std::move(name)); }

namespace {

// Per component, as glm::min/max compare (a NaN never replaces what is there).
Bounds BoundsOf(const std::vector<Vec3>& vertices) {
  // An empty list has no first vertex to start from.
  if (vertices.empty()) return Bounds();
  float mnx = vertices[0].x, mny = vertices[0].y, mnz = vertices[0].z;
  float mxx = mnx, mxy = mny, mxz = mnz;
  // The strict compares keep the first of two equal values, so 0 and -0 are settled by vertex
  // order. VertexRange compares the same way, and the two must change together to stay equal to
  // the bit.
  for (const Vec3& v : vertices) {
    mnx = v.x < mnx ? v.x : mnx;
    mny = v.y < mny ? v.y : mny;
    mnz = v.z < mnz ? v.z : mnz;
    mxx = mxx < v.x ? v.x : mxx;
    mxy = mxy < v.y ? v.y : mxy;
    mxz = mxz < v.z ? v.z : mxz;
  }
  Bounds b;
  b.SetMinMax(Vec3(mnx, mny, mnz), Vec3(mxx, mxy, mxz));
  return b;
}

// Applies the same rules as CheckTriangles but only answers yes or no; the error lines come from
// CheckTriangles.
bool TrianglesFit(const std::vector<int>& tris, int vertexCount) {
  if (tris.size() % 3 != 0) return false;
  // Without this an empty list would fail on a mesh without vertices, since 0 < 0 is false.
  if (tris.empty()) return true;
  // As unsigned, a negative index is too large as well; the largest decides, found in four
  // independent runs (and without an early exit) so several indices go at a time.
  unsigned largest[4] = {0, 0, 0, 0};
  const size_t n = tris.size();
  size_t k = 0;
  for (; k + 4 <= n; k += 4)
    for (size_t j = 0; j < 4; ++j) largest[j] = std::max(largest[j], static_cast<unsigned>(tris[k + j]));
  // Up to three indices remain: of six, the loop above takes four and the last two join the first
  // run.
  for (; k < n; ++k) largest[0] = std::max(largest[0], static_cast<unsigned>(tris[k]));
  return std::max(std::max(largest[0], largest[1]), std::max(largest[2], largest[3])) <
         static_cast<unsigned>(vertexCount);
}

}  // namespace

bool Mesh::CheckLength(size_t n, const char* what) const {
  // Empty means that the mesh has no such data. With 4 vertices, lengths 0 and 4 pass and 3 is
  // refused.
  if (n == 0 || n == vertices_.size()) return true;
  Log::Errorf("Mesh.{} is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array. ({})",
              what, name());
  return false;
}

bool Mesh::CheckTriangles(const std::vector<int>& tris) const {
  if (tris.size() % 3 != 0) {
    Log::Errorf("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3. ({})", name());
    return false;
  }
  const int n = vertexCount();
  // One unsigned compare per index catches both a negative and a too-large one.
  for (int i : tris) {
    // With 4 vertices, index 4 fails, and so does -1, which becomes the largest unsigned value.
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(n)) {
      Log::Errorf("Failed setting triangles. Some indices are referencing out of bounds vertices. ({})", name());
      return false;
    }
  }
  return true;
}

void Mesh::SetVertices(const std::vector<Vec3>& v) {
  // Must run before the new vertices are stored: it compares n with the old count and would
  // otherwise see no change.
  FitVertexCount(v.size());
  vertices_ = v;
  Touch();
}

void Mesh::SetVertices(std::vector<Vec3>&& v) {
  FitVertexCount(v.size());
  vertices_.swap(v);
  Touch();
}

void Mesh::FitVertexCount(size_t n) {
  if (n != vertices_.size()) {
    // Arrays in use follow the new count, while empty ones stay empty and so remain unset.
    if (!normals_.empty()) normals_.resize(n, Vec3(0));
    if (!tangents_.empty()) tangents_.resize(n, Vec4(0));
    if (!colors_.empty()) colors_.resize(n, Color(0, 0, 0, 0));
    for (auto& ch : uvs_)
      if (!ch.data.empty()) ch.data.resize(n, Vec4(0));
    bool fits = true;
    // One index out of range is enough: going from 8 vertices to 6 with a triangle on vertex 7
    // clears every sub-mesh, even those that still fit.
    for (auto& sm : submeshes_)
      for (int i : sm)
        if (i >= static_cast<int>(n)) fits = false;
    if (!fits) {
      Log::Warningf("Mesh {}: vertex count changed below the triangles' indices; sub-meshes cleared", name());
      // The lists are emptied but not removed, so the sub-mesh count stays the same.
      for (auto& sm : submeshes_) sm.clear();
    }
  }
}

void Mesh::SetNormals(const std::vector<Vec3>& v) {
  if (!CheckLength(v.size(), "normals")) return;
  normals_ = v;
  Touch();
}

void Mesh::SetNormals(std::vector<Vec3>&& v) {
  // A refused array is not swapped, so the caller still holds its contents.
  if (!CheckLength(v.size(), "normals")) return;
  normals_.swap(v);
  Touch();
}

void Mesh::SetTangents(const std::vector<Vec4>& v) {
  if (!CheckLength(v.size(), "tangents")) return;
  tangents_ = v;
  Touch();
}

void Mesh::SetTangents(std::vector<Vec4>&& v) {
  if (!CheckLength(v.size(), "tangents")) return;
  tangents_.swap(v);
  Touch();
}

void Mesh::SetColors(const std::vector<Color>& v) {
  if (!CheckLength(v.size(), "colors")) return;
  colors_ = v;
  Touch();
}

void Mesh::SetColors(std::vector<Color>&& v) {
  if (!CheckLength(v.size(), "colors")) return;
  colors_.swap(v);
  Touch();
}

// Each channel is stored as Vec4 whatever the input's width, and dim remembers how many components
// count. It is passed apart from V because SetBuffers hands over Vec4 data that may use only two.
template <class V>
void Mesh::SetUVsImpl(int channel, const std::vector<V>& uvs, int dim) {
  if (channel < 0 || channel >= kUvChannels) {
    Log::Errorf("Mesh {}: texture coordinate channel {} is out of range (0..3)", name(), channel);
    return;
  }
  if (!CheckLength(uvs.size(), "uv")) return;
  auto& ch = uvs_[channel];
  // An empty input empties the channel, and its dim then goes back to 0.
  ch.data.resize(uvs.size());
  // Components past the array's own are zero.
  for (size_t i = 0; i < uvs.size(); ++i) {
    // The branch is chosen at compile time, as a Vec2 has no z to read.
    if constexpr (V::length() == 2) ch.data[i] = Vec4(uvs[i].x, uvs[i].y, 0, 0);
    else if constexpr (V::length() == 3) ch.data[i] = Vec4(uvs[i].x, uvs[i].y, uvs[i].z, 0);
    else ch.data[i] = uvs[i];
  }
  ch.dim = uvs.empty() ? 0 : dim;
  Touch();
}

void Mesh::SetUVs(int channel, const std::vector<Vec2>& uvs) { SetUVsImpl(channel, uvs, 2); }
void Mesh::SetUVs(int channel, const std::vector<Vec3>& uvs) { SetUVsImpl(channel, uvs, 3); }
void Mesh::SetUVs(int channel, const std::vector<Vec4>& uvs) { SetUVsImpl(channel, uvs, 4); }

int Mesh::uvDimension(int channel) const {
  if (channel < 0 || channel >= kUvChannels) return 0;
  // The data is tested as well as dim, because setting zero vertices empties a channel through
  // FitVertexCount without resetting its dim.
  return uvs_[channel].data.empty() ? 0 : uvs_[channel].dim;
}

void Mesh::GetUVs(int channel, std::vector<Vec2>& out) const {
  // Cleared before the range check, so a bad channel gives an empty result and not the caller's
  // old contents.
  out.clear();
  if (channel < 0 || channel >= kUvChannels) return;
  for (const Vec4& v : uvs_[channel].data) out.emplace_back(v.x, v.y);
}
void Mesh::GetUVs(int channel, std::vector<Vec3>& out) const {
  out.clear();
  if (channel < 0 || channel >= kUvChannels) return;
  for (const Vec4& v : uvs_[channel].data) out.emplace_back(v.x, v.y, v.z);
}
void Mesh::GetUVs(int channel, std::vector<Vec4>& out) const {
  out.clear();
  if (channel < 0 || channel >= kUvChannels) return;
  out = uvs_[channel].data;
}
std::vector<Vec2> Mesh::uv(int channel) const {
  std::vector<Vec2> out;
  GetUVs(channel, out);
  return out;
}

std::vector<int> Mesh::triangles() const {
  std::vector<int> all;
  // Indices are joined unchanged, since all sub-meshes index the same vertex array.
  for (auto& sm : submeshes_) all.insert(all.end(), sm.begin(), sm.end());
  return all;
}

void Mesh::SetTriangles(const std::vector<int>& tris) {
  // Checked before anything is replaced, so a refused list leaves all sub-meshes in place.
  if (!CheckTriangles(tris)) return;
  submeshes_.assign(1, tris);
  RecalculateBounds();
  Touch();
}

void Mesh::SetTriangles(std::vector<int>&& tris) {
  if (!CheckTriangles(tris)) return;
  // Keeps the first sub-mesh's storage, which the swap then hands to the caller.
  submeshes_.resize(1);
  submeshes_[0].swap(tris);
  RecalculateBounds();
  Touch();
}

void Mesh::SetTriangles(const std::vector<int>& tris, int submesh, bool calculateBounds) {
  // The sub-mesh must already exist; SetSubMeshCount makes room for more.
  if (submesh < 0 || submesh >= subMeshCount()) {
    Log::Errorf("Failed setting triangles. Submesh index {} is out of bounds ({})", submesh, name());
    return;
  }
  if (!CheckTriangles(tris)) return;
  submeshes_[submesh] = tris;
  // A caller filling several sub-meshes can pass false and recompute once at the end. The bounds
  // cover all vertices, used by a triangle or not.
  if (calculateBounds) RecalculateBounds();
  Touch();
}

std::vector<int> Mesh::GetTriangles(int submesh) const {
  if (submesh < 0 || submesh >= subMeshCount()) {
    Log::Errorf("Failed getting triangles. Submesh index {} is out of bounds ({})", submesh, name());
    return {};
  }
  return submeshes_[submesh];
}

void Mesh::SetSubMeshCount(int n) {
  // A negative count is taken as 0. With no sub-meshes, the overload taking an index refuses every
  // index, while the one replacing all sub-meshes creates one again.
  submeshes_.resize(std::max(0, n));
  Touch();
}

void Mesh::RecalculateBounds() {
  bounds_ = BoundsOf(vertices_);
  // SetTriangles bumps the version here and once more itself, so a different version tells that
  // something changed, not how many times.
  if (!vertices_.empty()) Touch();
}

void Mesh::RecalculateNormals() {
  std::vector<Vec3> acc(vertices_.size(), Vec3(0));
  for (auto& sm : submeshes_) {
    // Written as t + 2 < size so that an empty list does not wrap around below zero.
    for (size_t t = 0; t + 2 < sm.size(); t += 3) {
      const int a = sm[t], b = sm[t + 1], c = sm[t + 2];
      // The cross product is left unnormalized because its length is twice the triangle's area,
      // which gives the weighting: a right triangle with legs of 1 adds length 1, one with legs of
      // 2 adds length 4.
      const Vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      acc[a] += n;
      acc[b] += n;
      acc[c] += n;
    }
  }
  // A vertex that no triangle uses arrives here as the zero vector.
  for (Vec3& n : acc) n = Normalized(n);
  normals_ = std::move(acc);
  Touch();
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  tangents_.clear();
  colors_.clear();
  // Emptied, not freed: a mesh rebuilt every frame keeps its storage.
  for (auto& ch : uvs_) {
    ch.data.clear();
    ch.dim = 0;
  }
  // Leaves exactly one sub-mesh whether there were several or none, and keeps the first one's
  // storage.
  submeshes_.resize(1);
  submeshes_[0].clear();
  bounds_ = Bounds();
  Touch();
}

// Works only on the buffers' own data and logs nothing; the verdict waits in valid_ for
// SetBuffers. Arrays written afterwards would go in with a stale verdict and stale bounds, as
// prepared_ stays true until then.
void Mesh::Buffers::Prepare() {
  const size_t n = vertices.size();
  auto fits = [n](size_t len) { return len == 0 || len == n; };
  valid_ = fits(normals.size()) && fits(tangents.size()) && fits(colors.size()) && fits(uv0.size()) &&
           TrianglesFit(triangles, static_cast<int>(n));
  // A refused triangle list leaves a cleared mesh's zero bounds.
  bounds_ = valid_ ? BoundsOf(vertices) : Bounds();
  prepared_ = true;
}

void Mesh::Buffers::Prepare(const VertexRange& range, unsigned largestIndex) {
  const size_t n = vertices.size();
  auto fits = [n](size_t len) { return len == 0 || len == n; };
  // largestIndex counts only when there are triangles. A negative index passed as unsigned is far
  // above n and fails.
  valid_ = fits(normals.size()) && fits(tangents.size()) && fits(colors.size()) && fits(uv0.size()) &&
           triangles.size() % 3 == 0 && (triangles.empty() || largestIndex < n);
  bounds_ = Bounds();
  if (valid_ && n > 0) {
    // The whole-array pass starts from the first vertex, so a NaN there sticks.
    Vec3 mn = range.mn, mx = range.mx;
    // A VertexRange starts from infinities and skips a NaN. For x values NaN, 2, 5 it holds 2 to
    // 5, where BoundsOf gives NaN for both ends, so the NaN is put back here.
    const Vec3& first = vertices[0];
    for (int c = 0; c < 3; ++c)
      if (std::isnan(first[c])) mn[c] = mx[c] = first[c];
    bounds_.SetMinMax(mn, mx);
  }
  prepared_ = true;
}

void Mesh::SetBuffers(Buffers& b) {
  if (!b.prepared_) b.Prepare();
  b.prepared_ = false;  // what comes back is the old storage
  if (!b.valid_) {
    // Clearing first means that a refused array ends up empty instead of keeping the mesh's
    // previous one. Vertices follow at once, so the later length and index checks use the new
    // count.
    Clear();
    SetVertices(std::move(b.vertices));
    SetNormals(std::move(b.normals));
    SetTangents(std::move(b.tangents));
    SetTriangles(std::move(b.triangles));
    SetColors(std::move(b.colors));
    SetUVsImpl(0, b.uv0, b.uvDimension);
    return;
  }
  // All lengths and indices have passed, so whole arrays trade places without a copy and b leaves
  // with the mesh's old storage to refill.
  vertices_.swap(b.vertices);
  normals_.swap(b.normals);
  tangents_.swap(b.tangents);
  colors_.swap(b.colors);
  uvs_[0].data.swap(b.uv0);
  uvs_[0].dim = uvs_[0].data.empty() ? 0 : b.uvDimension;
  // Buffers carry channel 0 only; the other channels would keep the old vertex count.
  for (int ch = 1; ch < kUvChannels; ++ch) {
    uvs_[ch].data.clear();
    uvs_[ch].dim = 0;
  }
  submeshes_.resize(1);
  submeshes_[0].swap(b.triangles);
  bounds_ = b.bounds_;
  Touch();
}

// --- primitives ---

namespace {

// One face seen from outside: n is its normal, v its "up" on screen; right = cross(n, v) in
// a left-handed frame, and (bl, tl, tr), (bl, tr, br) wind clockwise toward the viewer.
void AddFace(std::vector<Vec3>& verts, std::vector<Vec3>& norms, std::vector<Vec2>& uvs, std::vector<int>& tris,
             const Vec3& n, const Vec3& v) {
  // For the face toward -z, n = (0, 0, -1) and v = (0, 1, 0) give u = (1, 0, 0), so the corners
  // run bottom left, top left, top right, bottom right as seen from outside.
  const Vec3 u = glm::cross(n, v);
  // Half a unit out along the normal, so six faces close into a unit cube around the origin.
  const Vec3 c = n * 0.5f;
  // Offsets the indices past earlier faces: the second face starts at 4 and uses 4, 5, 6 and 4, 6,
  // 7.
  const int base = static_cast<int>(verts.size());
  verts.push_back(c - u * 0.5f - v * 0.5f);
  verts.push_back(c - u * 0.5f + v * 0.5f);
  verts.push_back(c + u * 0.5f + v * 0.5f);
  verts.push_back(c + u * 0.5f - v * 0.5f);
  for (int i = 0; i < 4; ++i) norms.push_back(n);
  uvs.insert(uvs.end(), {Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)});
  tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

Mesh& CreatePrimitiveMesh(PrimitiveType type) {
  std::vector<Vec3> verts, norms;
  std::vector<Vec2> uvs;
  std::vector<int> tris;
  const char* name = "Cube";
  switch (type) {
    case PrimitiveType::Cube:
      AddFace(verts, norms, uvs, tris, vec3::right, vec3::up);
      AddFace(verts, norms, uvs, tris, vec3::left, vec3::up);
      // The up direction must be perpendicular to the normal or the cross product collapses, so
      // the top and bottom faces take forward and back.
      AddFace(verts, norms, uvs, tris, vec3::up, vec3::forward);
      AddFace(verts, norms, uvs, tris, vec3::down, vec3::back);
      AddFace(verts, norms, uvs, tris, vec3::forward, vec3::up);
      AddFace(verts, norms, uvs, tris, vec3::back, vec3::up);
      break;
    case PrimitiveType::Plane: {
      name = "Plane";
      constexpr int kCells = 10;
      for (int j = 0; j <= kCells; ++j) {
        for (int i = 0; i <= kCells; ++i) {
          verts.emplace_back(-5.0f + i, 0.0f, -5.0f + j);
          norms.push_back(vec3::up);
          uvs.emplace_back(i / float(kCells), j / float(kCells));
        }
      }
      // Vertices lie row by row, 11 to a row. The first cell has bl 0, tl 11, tr 12 and br 1,
      // giving triangles 0, 11, 12 and 0, 12, 1.
      auto at = [](int i, int j) { return j * (kCells + 1) + i; };
      for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
          const int bl = at(i, j), tl = at(i, j + 1), tr = at(i + 1, j + 1), br = at(i + 1, j);
          tris.insert(tris.end(), {bl, tl, tr, bl, tr, br});
        }
      }
      break;
    }
    case PrimitiveType::Quad:
      name = "Quad";
      verts = {Vec3(-0.5f, -0.5f, 0), Vec3(-0.5f, 0.5f, 0), Vec3(0.5f, 0.5f, 0), Vec3(0.5f, -0.5f, 0)};
      norms.assign(4, vec3::back);
      uvs = {Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)};
      tris = {0, 1, 2, 0, 2, 3};
      break;
  }
  Mesh& m = Mesh::Create(name);
  // Vertices go first, since normals, coordinates and triangles are checked against their count;
  // SetTriangles then also computes the bounds.
  m.SetVertices(verts);
  m.SetNormals(norms);
  m.SetUVs(0, uvs);
  m.SetTriangles(tris);
  return m;
}

GameObject& CreatePrimitive(PrimitiveType type, std::string name) {
  Mesh& mesh = CreatePrimitiveMesh(type);
  // Without a name the object takes the mesh's, such as "Cube".
  GameObject& go = GameObject::Create(name.empty() ? mesh.name() : std::move(name));
  go.AddComponent<MeshFilter>().SetSharedMesh(&mesh);
  go.AddComponent<MeshRenderer>().SetSharedMaterial(&RenderSystem::Get().defaultMaterial());
  return go;
}

}  // namespace eng
