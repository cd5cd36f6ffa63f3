#pragma once
// Meshes: vertex arrays, sub-meshes of triangles and local bounds, as data.
//
// Every array getter answers a std::vector copy (so background tasks can work on it while
// the mesh changes); GetX(out) copies into a caller's buffer without reallocating when it
// is large enough. Setters take a copy; given an rvalue they swap storage instead, handing the
// mesh's previous buffer back to the caller (contents unspecified) so a mesh rebuilt every
// frame allocates and copies nothing. Rules, as a mesh asset would enforce them:
//  - per-vertex arrays other than vertices must be empty or exactly vertexCount long; a
//    mismatching array is refused with an error line and the mesh keeps the old one;
//  - setting vertices with a new count resizes the non-empty per-vertex arrays (new slots
//    zero) and clears the sub-meshes when an index no longer fits (with a warning);
//  - triangle lists must be a multiple of 3 long with every index below vertexCount, else
//    they are refused with an error line; setting triangles recomputes the bounds;
//  - writing vertices does not touch the bounds: call RecalculateBounds.
// Front faces wind clockwise when seen from the front: the face normal of (a, b, c) is
// normalize(cross(b - a, c - a)).
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace eng {

class GameObject;

class Mesh final : public Asset {
  ENG_ASSET(Mesh)
  Mesh();
  explicit Mesh(std::string name);
  // An engine-owned mesh.
  static Mesh& Create(std::string name = "Mesh");

  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  std::vector<Vec3> vertices() const { return vertices_; }
  void GetVertices(std::vector<Vec3>& out) const { out.assign(vertices_.begin(), vertices_.end()); }
  void SetVertices(const std::vector<Vec3>& v);
  void SetVertices(std::vector<Vec3>&& v);

  std::vector<Vec3> normals() const { return normals_; }
  void GetNormals(std::vector<Vec3>& out) const { out.assign(normals_.begin(), normals_.end()); }
  void SetNormals(const std::vector<Vec3>& n);
  void SetNormals(std::vector<Vec3>&& n);

  std::vector<Vec4> tangents() const { return tangents_; }
  void SetTangents(const std::vector<Vec4>& t);
  void SetTangents(std::vector<Vec4>&& t);

  std::vector<Color> colors() const { return colors_; }
  void SetColors(const std::vector<Color>& c);
  void SetColors(std::vector<Color>&& c);

  // Texture coordinates: channels 0..3 (uv, uv2, uv3, uv4), each of 2, 3 or 4 components.
  // Reading with fewer components drops the rest; with more, fills them with 0.
  static constexpr int kUvChannels = 4;
  std::vector<Vec2> uv(int channel = 0) const;
  void SetUVs(int channel, const std::vector<Vec2>& uvs);
  void SetUVs(int channel, const std::vector<Vec3>& uvs);
  void SetUVs(int channel, const std::vector<Vec4>& uvs);
  void GetUVs(int channel, std::vector<Vec2>& out) const;
  void GetUVs(int channel, std::vector<Vec3>& out) const;
  void GetUVs(int channel, std::vector<Vec4>& out) const;
  // Components stored in the channel; 0 when it is empty or out of range.
  int uvDimension(int channel) const;

  // Every sub-mesh's triangles, in sub-mesh order.
  std::vector<int> triangles() const;
  // Replaces all sub-meshes by one.
  void SetTriangles(const std::vector<int>& tris);
  void SetTriangles(std::vector<int>&& tris);
  void SetTriangles(const std::vector<int>& tris, int submesh, bool calculateBounds = true);
  std::vector<int> GetTriangles(int submesh) const;
  int subMeshCount() const { return static_cast<int>(submeshes_.size()); }
  // New sub-meshes start empty; dropped ones lose their triangles.
  void SetSubMeshCount(int n);

  Bounds bounds() const { return bounds_; }
  void SetBounds(const Bounds& b) { bounds_ = b; }
  void RecalculateBounds();
  // Area-weighted normals of the faces around each vertex (vertices are not welded).
  void RecalculateNormals();

  // Meshes are always readable here; the flag is kept for code that checks it.
  bool isReadable() const { return readable_; }
  void SetReadable(bool r) { readable_ = r; }
  // A hint that the mesh changes often.
  void MarkDynamic() { dynamic_ = true; }
  bool isDynamic() const { return dynamic_; }

  // Drops every array and sub-mesh (one empty sub-mesh is left) and zeroes the bounds.
  void Clear();

  // Vertex bounds gathered piece by piece while a builder writes the vertices, the same to the
  // bit as Prepare's pass over the whole array: per component the first smallest and the first
  // largest value in vertex order. Pieces gathered apart join in vertex order (Add(later)), so a
  // builder that rewrites a few blocks keeps the ranges of the others.
  struct VertexRange {
    Vec3 mn{INFINITY}, mx{-INFINITY};
    void Add(const Vec3& v) {
      mn.x = v.x < mn.x ? v.x : mn.x;
      mn.y = v.y < mn.y ? v.y : mn.y;
      mn.z = v.z < mn.z ? v.z : mn.z;
      mx.x = mx.x < v.x ? v.x : mx.x;
      mx.y = mx.y < v.y ? v.y : mx.y;
      mx.z = mx.z < v.z ? v.z : mx.z;
    }
    void Add(const VertexRange& later) {
      mn.x = later.mn.x < mn.x ? later.mn.x : mn.x;
      mn.y = later.mn.y < mn.y ? later.mn.y : mn.y;
      mn.z = later.mn.z < mn.z ? later.mn.z : mn.z;
      mx.x = mx.x < later.mx.x ? later.mx.x : mx.x;
      mx.y = mx.y < later.mx.y ? later.mx.y : mx.y;
      mx.z = mx.z < later.mx.z ? later.mx.z : mx.z;
    }
  };

  // A whole mesh of one sub-mesh, filled off the main thread. Prepare (any thread) checks it
  // against the rules above and computes its bounds, so SetBuffers on the main thread only
  // swaps storage: a mesh rebuilt every frame by a background task costs the main thread
  // nothing per vertex. Call Prepare after the last write.
  struct Buffers {
    std::vector<Vec3> vertices, normals;
    std::vector<Vec4> tangents;
    std::vector<Color> colors;
    std::vector<Vec4> uv0;  // texture channel 0, uvDimension components of each in use
    int uvDimension = 2;
    std::vector<int> triangles;

    void Prepare();
    // Prepare for a builder that followed its own writes: range holds every vertex, and no
    // triangle index exceeds largestIndex (as unsigned, so a negative one is large). Only the
    // lengths are checked here, without a pass over the arrays.
    void Prepare(const VertexRange& range, unsigned largestIndex);
    bool prepared() const { return prepared_; }

   private:
    friend class Mesh;
    bool prepared_ = false;
    bool valid_ = false;
    Bounds bounds_;
  };
  // The mesh Clear() and the setters would make from b's arrays (vertices, normals, tangents,
  // triangles, colors, uv0); b gets the mesh's previous storage back, unprepared. Buffers not
  // prepared are prepared here; arrays breaking a rule go through the setters, which refuse
  // them with their usual error lines.
  void SetBuffers(Buffers& b);

  // Bumped on every change, for caches that depend on the mesh.
  uint64_t version() const { return version_; }

 private:
  struct UvChannel {
    std::vector<Vec4> data;
    int dim = 0;
  };
  template <class V>
  void SetUVsImpl(int channel, const std::vector<V>& uvs, int dim);
  bool CheckLength(size_t n, const char* what) const;
  void FitVertexCount(size_t n);  // the other arrays and sub-meshes before vertices of count n
  bool CheckTriangles(const std::vector<int>& tris) const;
  void Touch() { ++version_; }

  std::vector<Vec3> vertices_;
  std::vector<Vec3> normals_;
  std::vector<Vec4> tangents_;
  std::vector<Color> colors_;
  UvChannel uvs_[kUvChannels];
  std::vector<std::vector<int>> submeshes_;
  Bounds bounds_;
  bool readable_ = true;
  bool dynamic_ = false;
  uint64_t version_ = 1;
};

enum class PrimitiveType { Cube, Plane, Quad };

// Meshes and objects for content and tests (no colliders: physics adds its own).
//  - Cube: 1 unit, centred, 24 vertices (4 per face, face normals);
//  - Plane: 10 x 10 units in x/z facing up, 11 x 11 vertices;
//  - Quad: 1 x 1 unit in x/y facing -z, 4 vertices.
Mesh& CreatePrimitiveMesh(PrimitiveType type);
// An object with a mesh filter and a mesh renderer using the default material.
GameObject& CreatePrimitive(PrimitiveType type, std::string name = {});

}  // namespace eng
