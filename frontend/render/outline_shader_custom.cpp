/*
 * Outlines an object by appending a mask and a fill material to its renderers and by writing
 * smoothed normals into its meshes. Awake has to come first: it collects the renderers, makes the
 * two material instances that OnEnable appends and OnDisable removes, and prepares the meshes. The
 * setters only raise needsUpdate, and Update then writes the material properties, so several
 * changes in one frame cost one rewrite. Prepared meshes are recorded in a list shared by every
 * outline, because the meshes themselves are shared and changed in place.
 */
#include "frontend/render/outline_shader_custom.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace {

// Works on a copy, so one outline's colour, width and depth tests do not reach another's. A
// missing resource gives null, which the later steps test for.
eng::Material* MakeInstance(const char* resource, const char* name) {
  const eng::Material* original = eng::Resources::Load<eng::Material>(resource);
  if (!original) {
    eng::Log::Errorf("[Outline] missing material resource '{}'", resource);
    return nullptr;
  }
  eng::Material& copy = eng::InstantiateAsset(*original);
  copy.SetName(name);
  return &copy;
}

// A position compared exactly, as the floats stand (0 and -0 are the same place).
struct PositionKey {
  float x, y, z;
  bool operator==(const PositionKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct PositionHash {
  // 0 and -0 compare equal but differ in their bits, and equal keys must hash alike, so both give
  // 0.
  static uint32_t Bits(float f) { return f == 0.0f ? 0u : std::bit_cast<uint32_t>(f); }
  size_t operator()(const PositionKey& k) const {
    uint64_t h = Bits(k.x);
    // Multiplying before each mix makes the order of the coordinates count, so swapping x and y
    // normally changes the hash.
    h = h * 0x9E3779B97F4A7C15ull ^ Bits(k.y);
    h = h * 0x9E3779B97F4A7C15ull ^ Bits(k.z);
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

}  // namespace

bool OutlineShaderCustom::IsRegistered(const eng::Mesh* mesh) {
  auto& set = *registeredMeshes_;
  // References to destroyed meshes are dropped on each query, which keeps the list from growing
  // over many scenes.
  std::erase_if(set, [](const eng::Ref<eng::Mesh>& m) { return !m; });
  return std::any_of(set.begin(), set.end(), [mesh](const eng::Ref<eng::Mesh>& m) { return m.get() == mesh; });
}

void OutlineShaderCustom::SetOutlineMode(Mode m) {
  outlineMode = m;
  needsUpdate = true;
}

void OutlineShaderCustom::SetOutlineColor(const eng::Color& c) {
  outlineColor = c;
  needsUpdate = true;
}

void OutlineShaderCustom::SetOutlineWidth(float w) {
  outlineWidth = w;
  needsUpdate = true;
}

void OutlineShaderCustom::Awake() {
  renderers.clear();
  for (eng::Renderer* r : GetComponentsInChildren<eng::Renderer>(true)) renderers.push_back(r);
  outlineMaskMaterial = MakeInstance(kMaskResource, "OutlineMask (Instance)");
  outlineFillMaterial = MakeInstance(kFillResource, "OutlineFill (Instance)");
  LoadSmoothNormals();
  needsUpdate = true;
}

void OutlineShaderCustom::OnEnable() {
  for (auto& r : renderers) {
    if (!r) continue;
    std::vector<eng::Material*> list;
    // The list is rebuilt without this component's two instances before they are appended, so
    // enabling twice does not add them twice. Materials of other outlines stay.
    for (const auto& m : r->sharedMaterials())
      if (m.get() != outlineMaskMaterial.get() && m.get() != outlineFillMaterial.get()) list.push_back(m.get());
    if (outlineMaskMaterial) list.push_back(outlineMaskMaterial.get());
    if (outlineFillMaterial) list.push_back(outlineFillMaterial.get());
    r->SetSharedMaterials(list);
  }
}

void OutlineShaderCustom::OnDisable() {
  for (auto& r : renderers) {
    if (!r) continue;
    std::vector<eng::Material*> list;
    for (const auto& m : r->sharedMaterials())
      if (m.get() != outlineMaskMaterial.get() && m.get() != outlineFillMaterial.get()) list.push_back(m.get());
    r->SetSharedMaterials(list);
  }
}

void OutlineShaderCustom::OnDestroy() {
  // The instances were made in Awake for this component alone, so they are destroyed with it.
  if (outlineMaskMaterial) eng::Destroy(outlineMaskMaterial.get());
  if (outlineFillMaterial) eng::Destroy(outlineFillMaterial.get());
}

void OutlineShaderCustom::Update() {
  if (!needsUpdate) return;
  needsUpdate = false;
  UpdateMaterialProperties();
}

void OutlineShaderCustom::OnValidate() {
  needsUpdate = true;
  // The two lists are matched by index, so a difference in length makes the whole bake useless and
  // it is dropped.
  if ((!precomputeOutline && (!bakeKeys.empty() || !bakeValues.empty())) || bakeKeys.size() != bakeValues.size()) {
    bakeKeys.clear();
    bakeValues.clear();
  }
  // An existing bake is kept even if a mesh has changed. To renew it, run this once with
  // precomputeOutline off, which clears the lists, and once with it on.
  if (precomputeOutline && bakeKeys.empty()) Bake();
}

void OutlineShaderCustom::Bake() {
  std::vector<const eng::Mesh*> seen;
  for (eng::MeshFilter* f : GetComponentsInChildren<eng::MeshFilter>(true)) {
    eng::Mesh* mesh = f->sharedMesh();
    if (!mesh || std::find(seen.begin(), seen.end(), mesh) != seen.end()) continue;
    seen.push_back(mesh);
    // Appends a key and its value together, so both lists must be empty beforehand; after a second
    // Bake the older entry would still be found first.
    bakeKeys.push_back(mesh);
    bakeValues.push_back({SmoothNormals(*mesh)});
  }
}

void OutlineShaderCustom::LoadSmoothNormals() {
  for (eng::MeshFilter* f : GetComponentsInChildren<eng::MeshFilter>(true)) {
    eng::Mesh* mesh = f->sharedMesh();
    if (!mesh || IsRegistered(mesh)) continue;
    // The steps below alter the shared mesh itself, so a second pass could append yet another
    // submesh; registering it makes every later outline skip it.
    registeredMeshes_->push_back(mesh);
    std::vector<eng::Vec3> smooth;
    const size_t pairs = std::min(bakeKeys.size(), bakeValues.size());
    for (size_t i = 0; i < pairs; ++i)
      if (bakeKeys[i].get() == mesh && bakeValues[i].data.size() == static_cast<size_t>(mesh->vertexCount())) {
        smooth = bakeValues[i].data;
        break;
      }
    if (smooth.empty()) smooth = SmoothNormals(*mesh);
    mesh->SetUVs(kSmoothNormalChannel, smooth);
    if (auto* r = f->GetComponent<eng::Renderer>()) CombineSubmeshes(*mesh, r->sharedMaterials().size());
  }
  for (eng::SkinnedMeshRenderer* s : GetComponentsInChildren<eng::SkinnedMeshRenderer>(true)) {
    eng::Mesh* mesh = s->sharedMesh();
    if (!mesh || IsRegistered(mesh)) continue;
    registeredMeshes_->push_back(mesh);
    // Skinned meshes get zeros instead of smoothed normals. They use the same registry, so a mesh
    // already handled through a mesh filter keeps the normals written there.
    mesh->SetUVs(kSmoothNormalChannel, std::vector<eng::Vec2>(static_cast<size_t>(mesh->vertexCount()), eng::Vec2(0)));
    CombineSubmeshes(*mesh, s->sharedMaterials().size());
  }
}

std::vector<eng::Vec3> OutlineShaderCustom::SmoothNormals(const eng::Mesh& mesh) {
  const std::vector<eng::Vec3> vertices = mesh.vertices();
  std::vector<eng::Vec3> normals = mesh.normals();
  // Pads missing normals with zero, so that every vertex index below is valid in both arrays.
  normals.resize(vertices.size(), eng::Vec3(0));
  // Each distinct position gets a group; members are chained through next[] so no group
  // needs its own allocation.
  std::unordered_map<PositionKey, size_t, PositionHash> first;
  first.reserve(vertices.size());
  constexpr size_t kEnd = static_cast<size_t>(-1);
  std::vector<size_t> next(vertices.size(), kEnd);
  std::vector<size_t> heads;
  for (size_t i = 0; i < vertices.size(); ++i) {
    auto [it, added] = first.try_emplace({vertices[i].x, vertices[i].y, vertices[i].z}, i);
    if (added) {
      heads.push_back(i);
    } else {
      // Inserts right behind the head, which needs no walk to the end. If vertices 0, 3 and 5
      // share a position, the chain becomes 0, 5, 3.
      next[i] = next[it->second];
      next[it->second] = i;
    }
  }
  std::vector<eng::Vec3> smooth = normals;
  for (size_t head : heads) {
    if (next[head] == kEnd) continue;  // a single vertex keeps its own normal
    eng::Vec3 sum(0);
    for (size_t i = head; i != kEnd; i = next[i]) sum += normals[i];
    const float len = glm::length(sum);
    // Normals (1,0,0) and (0,1,0) both become about (0.71, 0.71, 0). Opposite normals cancel out,
    // and the length test then gives zero instead of dividing by almost nothing.
    const eng::Vec3 n = len > 1e-5f ? sum / len : eng::Vec3(0);
    for (size_t i = head; i != kEnd; i = next[i]) smooth[i] = n;
  }
  return smooth;
}

void OutlineShaderCustom::CombineSubmeshes(eng::Mesh& mesh, size_t materialCount) {
  const int count = mesh.subMeshCount();
  // One submesh already covers the whole mesh, and with more submeshes than materials an added one
  // would not line up with the appended materials. The material count is taken in Awake, before
  // this component's OnEnable adds its own.
  if (count == 1 || static_cast<size_t>(count) > materialCount) return;
  const std::vector<int> all = mesh.triangles();
  // Three submeshes become four, the new one at index 3 holding every triangle, so the mask
  // appended after three materials covers the whole mesh and not just one part.
  mesh.SetSubMeshCount(count + 1);
  mesh.SetTriangles(all, count);
}

void OutlineShaderCustom::UpdateMaterialProperties() {
  eng::Material* mask = outlineMaskMaterial.get();
  eng::Material* fill = outlineFillMaterial.get();
  if (!mask || !fill) return;
  fill->SetColor("_OutlineColor", outlineColor);
  // Both tests start as always passing, which is the whole of OutlineAll; the other modes change
  // only what differs.
  int maskZ = kZTestAlways, fillZ = kZTestAlways;
  float width = outlineWidth;
  switch (outlineMode) {
    case Mode::OutlineAll: break;
    case Mode::OutlineVisible: fillZ = kZTestLessEqual; break;
    case Mode::OutlineHidden: fillZ = kZTestGreater; break;
    case Mode::OutlineAndSilhouette: maskZ = kZTestLessEqual; break;
    case Mode::SilhouetteOnly:
      maskZ = kZTestLessEqual;
      fillZ = kZTestGreater;
      // Only the local width is zeroed; outlineWidth keeps its value, so the border returns when
      // the mode changes.
      width = 0;
      break;
  }
  mask->SetFloat("_ZTest", static_cast<float>(maskZ));
  fill->SetFloat("_ZTest", static_cast<float>(fillZ));
  fill->SetFloat("_OutlineWidth", width);
}
