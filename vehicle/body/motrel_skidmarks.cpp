#include "vehicle/body/motrel_skidmarks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/tasks.h"
#include "engine/physics/physic_material.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/motrel_settings.h"

using eng::Vec3;
using eng::Vec4;

namespace {

// SqrMagnitude and Distance as the engine computes them, inlined: the rebuild asks them for
// every quad.
inline float SqrLength(const Vec3& v) { return glm::dot(v, v); }
inline bool IsZero(const Vec3& v) { return SqrLength(v) < 1e-10f; }

// Segments longer than this are a wheel that jumped, not a ribbon.
constexpr float kMaxSegment = 10.0f;

// The least squared length whose square root reaches d: as sqrt is monotonic,
// sqrt(x) >= d exactly when x >= it, so the per-quad test needs no square root.
float SqrThreshold(float d) {
  float t = d * d;
  while (std::sqrt(std::nextafter(t, 0.0f)) >= d) t = std::nextafter(t, 0.0f);
  while (std::sqrt(t) < d) t = std::nextafter(t, INFINITY);
  return t;
}
const float kMaxSegmentSqr = SqrThreshold(kMaxSegment);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Motrel_Skidmarks

void Motrel_Skidmarks::Awake() {
  transform().SetPosition(Vec3(0));
  maxMarks = std::max(1, maxMarks);
  skidmarks.assign(static_cast<size_t>(maxMarks), MarkSection{});
  numMarks = 0;
  changedSlots_.clear();
  slotChanged_.assign(skidmarks.size(), 0);
  ringCopyStale_ = true;
  *cancellationTokenSource = std::make_shared<std::atomic<bool>>(false);
  eng::MeshFilter* filter = gameObject().GetComponent<eng::MeshFilter>();
  if (!filter) filter = &gameObject().AddComponent<eng::MeshFilter>();
  if (!filter->sharedMesh()) filter->SetMesh(&eng::Mesh::Create(gameObject().name()));
  *meshFilter = filter;
  *mesh = filter->mesh();
  if (eng::Mesh* m = mesh->get()) m->MarkDynamic();
  updated = false;
  asyncDrawing = false;
}

void Motrel_Skidmarks::OnEnable() {
  updated = false;
  asyncDrawing = false;
}

void Motrel_Skidmarks::OnDisable() {
  updated = false;
  asyncDrawing = false;
}

void Motrel_Skidmarks::OnDestroy() {
  if (*cancellationTokenSource) (*cancellationTokenSource)->store(true);
}

int Motrel_Skidmarks::AddSkidMark(const Vec3& pos, const Vec3& normal, float intensity, float width,
                                  int lastIndex) {
  if (skidmarks.empty()) return -1;  // not awake yet
  if (intensity > 1) intensity = 1;
  else if (!(intensity >= 0)) return -1;
  if (IsZero(pos) || IsZero(normal)) return -1;
  // An index from before the last Clean (or garbage) would chain to a wiped mark.
  if (lastIndex < -1 || lastIndex >= numMarks) lastIndex = -1;
  const int ring = static_cast<int>(skidmarks.size());
  if (lastIndex > 0 && eng::SqrMagnitude(pos - skidmarks[lastIndex % ring].pos) < minDistance) return lastIndex;

  MarkSection& cur = skidmarks[numMarks % ring];
  MarkSlotChanged(numMarks % ring);
  cur.pos = pos + groundOffset * normal;
  cur.normal = normal;
  cur.intensity = intensity;
  cur.lastIndex = lastIndex;
  if (lastIndex != -1) {
    MarkSection& last = skidmarks[lastIndex % ring];
    Vec3 dir = glm::cross(cur.pos - last.pos, normal);
    const float len = eng::Magnitude(dir);
    dir = len > 1e-5f ? dir / len : Vec3(0);
    cur.tangent = Vec4(dir, 1);
    cur.posl = cur.pos + dir * (width * 0.5f);
    cur.posr = cur.pos - dir * (width * 0.5f);
    // The strip's first mark has no direction of its own: it takes this one's edges.
    if (last.lastIndex == -1) {
      MarkSlotChanged(lastIndex % ring);
      last.tangent = cur.tangent;
      last.posl = cur.posl;
      last.posr = cur.posr;
    }
  } else {
    // Keeps a reused slot from carrying the edges of the mark it replaced.
    cur.tangent = Vec4(0);
    cur.posl = cur.posr = cur.pos;
  }
  updated = true;
  return numMarks++;
}

void Motrel_Skidmarks::Clean() {
  numMarks = 0;
  updated = true;
}

Motrel_Skidmarks::MeshArrays Motrel_Skidmarks::BuildMesh(const std::vector<MarkSection>& ring, int numMarks,
                                                         int maxMarks, const std::atomic<bool>* cancel) {
  MeshArrays a;
  BuildMeshInto(ring, numMarks, maxMarks, a, cancel);
  return a;
}

void Motrel_Skidmarks::BuildMeshInto(const std::vector<MarkSection>& ring, int numMarks, int maxMarks, MeshArrays& a,
                                     const std::atomic<bool>* cancel) {
  const int ringSize = static_cast<int>(ring.size());
  int n = 0;
  const int slots = ringSize == 0 || maxMarks <= 0 ? 0 : std::min({numMarks, maxMarks, ringSize});
  const int oldest = numMarks - maxMarks;
  auto counted = [oldest](const MarkSection& s) { return s.lastIndex != -1 && s.lastIndex > oldest; };
  for (int i = 0; i < slots; ++i)
    if (counted(ring[i])) ++n;
  // Every element below is written (zero blocks included), so the reused storage needs no clearing.
  a.vertices.resize(4 * n);
  a.normals.resize(4 * n);
  a.tangents.resize(4 * n);
  a.colors.resize(4 * n);
  a.uvs.resize(4 * n);
  a.triangles.resize(6 * n);
  Vec3* vert = a.vertices.data();
  Vec3* norm = a.normals.data();
  Vec4* tang = a.tangents.data();
  eng::Color* col = a.colors.data();
  eng::Vec2* uv = a.uvs.data();
  int* tri = a.triangles.data();
  int q = 0;
  for (int i = 0; i < slots; ++i) {
    if (cancel && cancel->load(std::memory_order_relaxed)) break;
    const MarkSection& cur = ring[i];
    if (!counted(cur)) continue;
    const MarkSection& prev = ring[cur.lastIndex % ringSize];
    const int b = 4 * q, t = 6 * q;
    ++q;
    if (IsZero(prev.pos) || IsZero(prev.normal) || SqrLength(cur.pos - prev.pos) >= kMaxSegmentSqr) {
      // A jump keeps its place in the mesh as a zero block.
      std::fill_n(vert + b, 4, Vec3(0));
      std::fill_n(norm + b, 4, Vec3(0));
      std::fill_n(tang + b, 4, Vec4(0));
      std::fill_n(col + b, 4, eng::Color(0, 0, 0, 0));
      std::fill_n(uv + b, 4, eng::Vec2(0));
      std::fill_n(tri + t, 6, 0);
      continue;
    }
    vert[b] = prev.posl;
    vert[b + 1] = prev.posr;
    vert[b + 2] = cur.posl;
    vert[b + 3] = cur.posr;
    // Each value is written from a local, never read back from the array just written: a
    // chained assignment reloads a colour still in flight from its partial stores and stalls.
    const eng::Color prevColor(0, 0, 0, prev.intensity), curColor(0, 0, 0, cur.intensity);
    norm[b] = prev.normal;
    norm[b + 1] = prev.normal;
    norm[b + 2] = cur.normal;
    norm[b + 3] = cur.normal;
    tang[b] = prev.tangent;
    tang[b + 1] = prev.tangent;
    tang[b + 2] = cur.tangent;
    tang[b + 3] = cur.tangent;
    col[b] = prevColor;
    col[b + 1] = prevColor;
    col[b + 2] = curColor;
    col[b + 3] = curColor;
    uv[b] = {0, 0};
    uv[b + 1] = {1, 0};
    uv[b + 2] = {0, 1};
    uv[b + 3] = {1, 1};
    tri[t] = b;
    tri[t + 1] = b + 2;
    tri[t + 2] = b + 1;
    tri[t + 3] = b + 2;
    tri[t + 4] = b + 3;
    tri[t + 5] = b + 1;
  }
  if (q < n) {
    // Cancelled: what was not reached stays zero, as an interrupted build always left it.
    std::fill(vert + 4 * q, vert + 4 * n, Vec3(0));
    std::fill(norm + 4 * q, norm + 4 * n, Vec3(0));
    std::fill(tang + 4 * q, tang + 4 * n, Vec4(0));
    std::fill(col + 4 * q, col + 4 * n, eng::Color(0, 0, 0, 0));
    std::fill(uv + 4 * q, uv + 4 * n, eng::Vec2(0));
    std::fill(tri + 6 * q, tri + 6 * n, 0);
  }
}

void Motrel_Skidmarks::PrepareBuffers(BuildScratch& scratch) {
  MeshArrays& a = scratch.arrays;
  eng::Mesh::Buffers& b = scratch.buffers;
  // Swapped, not copied: the arrays take the buffers' older storage for the next build.
  b.vertices.swap(a.vertices);
  b.normals.swap(a.normals);
  b.tangents.swap(a.tangents);
  b.colors.swap(a.colors);
  b.triangles.swap(a.triangles);
  b.uv0.resize(a.uvs.size());
  for (size_t i = 0; i < a.uvs.size(); ++i) b.uv0[i] = eng::Vec4(a.uvs[i].x, a.uvs[i].y, 0, 0);
  b.uvDimension = 2;
  b.Prepare();
}

void Motrel_Skidmarks::ApplyMesh(eng::Mesh::Buffers& b) {
  if (eng::Mesh* m = mesh->get()) m->SetBuffers(b);
}

void Motrel_Skidmarks::MarkSlotChanged(int slot) {
  if (ringCopyStale_ || slotChanged_.size() != skidmarks.size()) {
    ringCopyStale_ = true;  // the next build copies the whole ring anyway
    return;
  }
  if (slotChanged_[slot]) return;
  slotChanged_[slot] = 1;
  changedSlots_.push_back(slot);
}

Motrel_Skidmarks::BuildScratch& Motrel_Skidmarks::Scratch(bool* fresh) {
  std::shared_ptr<BuildScratch>& s = *scratch_;
  // A build still holding the storage (one outlived a disable) must not share it: take fresh.
  const bool renew = !s || s.use_count() != 1;
  if (renew) s = std::make_shared<BuildScratch>();
  if (fresh) *fresh = renew;
  std::atomic_thread_fence(std::memory_order_acquire);
  return *s;
}

void Motrel_Skidmarks::StartAsyncBuild() {
  asyncDrawing = true;
  // The task works on a copy: wheels keep adding marks on the main thread meanwhile.
  // The copy is the whole ring, kept up to date slot by slot: a build reads only the slots
  // below numMarks, and marks chain only to those, so the result matches a copy of just them.
  bool fresh = false;
  BuildScratch& scratch = Scratch(&fresh);
  if (fresh || ringCopyStale_ || scratch.ring.size() != skidmarks.size()) {
    scratch.ring = skidmarks;
  } else {
    for (int slot : changedSlots_) scratch.ring[slot] = skidmarks[slot];
  }
  for (int slot : changedSlots_) slotChanged_[slot] = 0;
  changedSlots_.clear();
  slotChanged_.resize(skidmarks.size(), 0);
  ringCopyStale_ = false;
  std::shared_ptr<BuildScratch> shared = *scratch_;
  const int count = numMarks, capacity = static_cast<int>(skidmarks.size());
  std::shared_ptr<std::atomic<bool>> cancel = *cancellationTokenSource;
  eng::Ref<Motrel_Skidmarks> self(this);
  // The work holds the storage through done, which travels with it until the work has finished;
  // so once done has run the storage is ours again and the next build reuses it.
  BuildScratch* raw = shared.get();
  eng::Tasks::Run<bool>(
      [raw, count, capacity, cancel] {
        BuildMeshInto(raw->ring, count, capacity, raw->arrays, cancel.get());
        PrepareBuffers(*raw);
        return true;
      },
      [self, cancel, shared](bool) {
        Motrel_Skidmarks* s = self.get();
        if (!s || cancel->load()) return;
        s->ApplyMesh(shared->buffers);
        s->asyncDrawing = false;
      });
}

void Motrel_Skidmarks::LateUpdate() {
  if (!updated) return;
  if (!*Motrel_SceneManager::mutlithreadingSupported) {
    updated = false;
    BuildScratch& scratch = Scratch();
    BuildMeshInto(skidmarks, numMarks, static_cast<int>(skidmarks.size()), scratch.arrays);
    PrepareBuffers(scratch);
    ApplyMesh(scratch.buffers);
    return;
  }
  // A running build keeps the change pending, so the last marks of a skid still show.
  if (asyncDrawing) return;
  updated = false;
  StartAsyncBuild();
}

// ---------------------------------------------------------------------------------------------
// Motrel_SkidmarksManager

void Motrel_SkidmarksManager::Awake() {
  skidmarks.clear();
  Motrel_GroundMaterials* grounds = MotrelGroundMaterials();
  const size_t n = grounds ? grounds->frictions.size() : 0;
  for (size_t i = 0; i < n; ++i) {
    const Motrel_GroundMaterials::GroundMaterialFrictions& g = grounds->frictions[i];
    eng::GameObject* go = nullptr;
    if (eng::GameObject* tpl = g.skidmark.get()) {
      go = &eng::Instantiate(*tpl, Vec3(0), eng::QuatIdentity());
    } else {
      // Without a template the marks still work, drawn with the default material.
      go = &eng::GameObject::Create("Skidmarks");
      go->AddComponent<eng::MeshFilter>();
      go->AddComponent<eng::MeshRenderer>();
    }
    const eng::PhysicMaterial* material = g.groundMaterial.get();
    go->SetName(go->name() + "_" + (material ? material->name() : std::string()));
    go->transform().SetParent(&transform(), true);
    Motrel_Skidmarks* marks = go->GetComponent<Motrel_Skidmarks>();
    if (!marks) marks = &go->AddComponent<Motrel_Skidmarks>();
    skidmarks.emplace_back(marks);
  }
  skidmarksIndexes.assign(skidmarks.size(), 0);
}

void Motrel_SkidmarksManager::CleanSkidmarks() {
  for (eng::Ref<Motrel_Skidmarks>& m : skidmarks)
    if (m) m->Clean();
}

void Motrel_SkidmarksManager::CleanSkidmarks(int groundIndex) {
  if (groundIndex < 0 || groundIndex >= static_cast<int>(skidmarks.size())) return;
  if (Motrel_Skidmarks* m = skidmarks[groundIndex].get()) m->Clean();
}

int Motrel_SkidmarksManager::AddSkidMark(const Vec3& pos, const Vec3& normal, float intensity, float width,
                                         int lastIndex, int groundIndex) {
  if (groundIndex < 0 || groundIndex >= static_cast<int>(skidmarks.size())) return -1;
  if (groundIndex != _lastGroundIndex) {
    _lastGroundIndex = groundIndex;
    return -1;
  }
  Motrel_Skidmarks* m = skidmarks[groundIndex].get();
  if (!m) return -1;
  const int index = m->AddSkidMark(pos, normal, intensity, width, lastIndex);
  skidmarksIndexes[groundIndex] = index;
  return index;
}
