#include "vehicle/body/motrel_skidmarks.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <string>
#include <type_traits>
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

// Texture coordinates as the arrays hold them: a Vec2, or a Vec4 as the mesh stores them.
template <class Uv>
Uv UvOf(float u, float v) {
  if constexpr (std::is_same_v<Uv, eng::Vec2>) return Uv(u, v);
  else return Uv(u, v, 0, 0);
}

// Block b of the arrays (4 vertices at vert .. uv, 6 indices at tri) for the mark cur
// continuing prev, or a zero block when the quad is not drawn; answers whether it was drawn.
template <class Uv>
bool FillQuad(int b, Vec3* vert, Vec3* norm, Vec4* tang, eng::Color* col, Uv* uv, int* tri,
              const Motrel_Skidmarks::MarkSection& cur, const Motrel_Skidmarks::MarkSection& prev) {
  if (IsZero(prev.pos) || IsZero(prev.normal) || SqrLength(cur.pos - prev.pos) >= kMaxSegmentSqr) {
    // A jump keeps its place in the mesh as a zero block.
    std::fill_n(vert, 4, Vec3(0));
    std::fill_n(norm, 4, Vec3(0));
    std::fill_n(tang, 4, Vec4(0));
    std::fill_n(col, 4, eng::Color(0, 0, 0, 0));
    std::fill_n(uv, 4, Uv(0));
    std::fill_n(tri, 6, 0);
    return false;
  }
  vert[0] = prev.posl;
  vert[1] = prev.posr;
  vert[2] = cur.posl;
  vert[3] = cur.posr;
  // Each value is written from a local, never read back from the array just written: a
  // chained assignment reloads a colour still in flight from its partial stores and stalls.
  const eng::Color prevColor(0, 0, 0, prev.intensity), curColor(0, 0, 0, cur.intensity);
  norm[0] = prev.normal;
  norm[1] = prev.normal;
  norm[2] = cur.normal;
  norm[3] = cur.normal;
  tang[0] = prev.tangent;
  tang[1] = prev.tangent;
  tang[2] = cur.tangent;
  tang[3] = cur.tangent;
  col[0] = prevColor;
  col[1] = prevColor;
  col[2] = curColor;
  col[3] = curColor;
  uv[0] = UvOf<Uv>(0, 0);
  uv[1] = UvOf<Uv>(1, 0);
  uv[2] = UvOf<Uv>(0, 1);
  uv[3] = UvOf<Uv>(1, 1);
  tri[0] = b;
  tri[1] = b + 2;
  tri[2] = b + 1;
  tri[3] = b + 2;
  tri[4] = b + 3;
  tri[5] = b + 1;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Motrel_Skidmarks

void Motrel_Skidmarks::Awake() {
  transform().SetPosition(Vec3(0));
  maxMarks = std::max(1, maxMarks);
  skidmarks.assign(static_cast<size_t>(maxMarks), MarkSection{});
  numMarks = 0;
  changedSlots_.clear();
  reshapedSlots_.clear();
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
      MarkSlotChanged(lastIndex % ring, true);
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
    FillQuad(b, vert + b, norm + b, tang + b, col + b, uv + b, tri + t, cur, prev);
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

// What a rebuild knows of the arrays in one set of mesh storage, so the next build into that
// storage rewrites only the quads that differ: which ring slots were counted when it was
// written (each counted slot owns the next block of 4 vertices) and each block's vertex range,
// summed up per group of blocks for the bounds.
namespace {

constexpr int kGroupBlocks = 32;

using Bits = std::vector<uint64_t>;  // one bit per ring slot
inline size_t Words(size_t slots) { return (slots + 63) / 64; }
inline bool Bit(const Bits& b, int i) { return (b[i >> 6] >> (i & 63)) & 1; }
inline void SetBits(Bits& b, const std::vector<int>& slots) {
  for (int i : slots) b[i >> 6] |= uint64_t{1} << (i & 63);
}

struct Layout {
  int blocks = 0;  // counted marks, blocks of 4 vertices
  // The slots counted then; all clear when the arrays' contents are unknown. Slots past the
  // ones that build read keep older bits: every one of them has been written since.
  Bits counted;
  // Per word of slots, the smallest lastIndex among its counted ones: while it stays above the
  // oldest, none of them dropped out. INT_MIN when unknown.
  std::vector<int> leastCounted;
  std::vector<eng::Mesh::VertexRange> blockRanges, groupRanges;

  void Forget(size_t ringSize) {
    counted.assign(Words(ringSize), 0);
    leastCounted.assign(Words(ringSize), INT_MIN);
  }
};

// A block to write: its place, its mark's slot and the slot of the mark it continues.
struct BlockJob {
  int q, slot, prev;
};

// Block q of the arrays for the mark cur continuing prev, or a zero block when it is not drawn;
// answers the range of its vertices.
eng::Mesh::VertexRange WriteBlock(eng::Mesh::Buffers& buf, int q, const Motrel_Skidmarks::MarkSection& cur,
                                  const Motrel_Skidmarks::MarkSection& prev) {
  const int b = 4 * q, t = 6 * q;
  Vec3* vert = buf.vertices.data() + b;
  Vec3* norm = buf.normals.data() + b;
  Vec4* tang = buf.tangents.data() + b;
  eng::Color* col = buf.colors.data() + b;
  Vec4* uv = buf.uv0.data() + b;
  int* tri = buf.triangles.data() + t;
  eng::Mesh::VertexRange range;
  if (!FillQuad(b, vert, norm, tang, col, uv, tri, cur, prev)) {
    range.Add(Vec3(0));
    return range;
  }
  range.Add(prev.posl);
  range.Add(prev.posr);
  range.Add(cur.posl);
  range.Add(cur.posr);
  return range;
}

}  // namespace

// The mesh storage goes round between these buffers and the mesh: the buffers are written,
// swapped into the mesh, and get back the arrays the mesh held; so a build writes into the
// arrays of the build before the last. It keeps every block whose mark, predecessor and place
// are as they were in that build: only the slots written since and the blocks that moved are
// written again. The ring changes only through AddSkidMark, which lists the slots it writes.
struct Motrel_Skidmarks::BuildScratch {
  std::vector<MarkSection> ring;
  std::vector<int> lastIndexes;  // ring[i].lastIndex side by side: the layout pass reads only these
  int count = 0;                 // numMarks of the copy
  // Slots written since the build whose arrays are in the buffers: between it and the last
  // build, and since the last build; flagged in `written` only while a build runs.
  std::vector<int> writtenBefore, writtenSince;
  // Of those, the slots that kept their mark but not its edges: a block continuing one of them
  // changes although its own mark did not.
  std::vector<int> reshapedBefore, reshapedSince;
  Bits written, reshaped;
  std::vector<uint8_t> groupTouched;
  eng::Mesh::Buffers buffers;
  Layout layouts[2];  // [held]: the buffers' storage; the other: the mesh's
  int held = 0;
  const eng::Mesh* appliedTo = nullptr;
  uint64_t appliedVersion = 0;  // the mesh's version right after the last hand-over

  std::vector<BlockJob> jobs;

  void Forget() {
    for (Layout& l : layouts) l.Forget(ring.size());
  }
};

void Motrel_Skidmarks::SyncCopy(BuildScratch& s, bool fresh) {
  // The copy is the whole ring, kept up to date slot by slot: a build reads only the slots
  // below numMarks, and marks chain only to those, so the result matches a copy of just them.
  if (fresh || ringCopyStale_ || s.ring.size() != skidmarks.size()) {
    s.ring = skidmarks;
    s.lastIndexes.resize(skidmarks.size());
    for (size_t i = 0; i < skidmarks.size(); ++i) s.lastIndexes[i] = skidmarks[i].lastIndex;
    s.written.assign(Words(skidmarks.size()), 0);
    s.reshaped.assign(Words(skidmarks.size()), 0);
    s.writtenBefore.clear();
    s.writtenSince.clear();
    s.reshapedBefore.clear();
    s.reshapedSince.clear();
    s.Forget();  // which slots changed is not known: nothing is kept
  } else {
    for (int slot : changedSlots_) {
      s.ring[slot] = skidmarks[slot];
      s.lastIndexes[slot] = skidmarks[slot].lastIndex;
      s.writtenSince.push_back(slot);
    }
    s.reshapedSince.insert(s.reshapedSince.end(), reshapedSlots_.begin(), reshapedSlots_.end());
  }
  reshapedSlots_.clear();
  for (int slot : changedSlots_) slotChanged_[slot] = 0;
  changedSlots_.clear();
  slotChanged_.resize(skidmarks.size(), 0);
  ringCopyStale_ = false;
  s.count = numMarks;
}

// The rules of BuildMeshInto, written straight into the mesh buffers with their bounds.
bool Motrel_Skidmarks::Build(BuildScratch& s, const std::atomic<bool>* cancel) {
  const int ring = static_cast<int>(s.ring.size());
  const int slots = std::max(0, std::min(s.count, ring));
  const int oldest = s.count - ring;
  Layout& held = s.layouts[s.held];
  if (held.counted.size() != Words(s.ring.size())) held.Forget(s.ring.size());
  SetBits(s.written, s.writtenBefore);
  SetBits(s.written, s.writtenSince);
  SetBits(s.reshaped, s.reshapedBefore);
  SetBits(s.reshaped, s.reshapedSince);
  const bool anyReshaped = !s.reshapedBefore.empty() || !s.reshapedSince.empty();
  // Every flagged word holds a listed slot: clearing those words clears them all.
  auto clearFlags = [&s] {
    for (int i : s.writtenBefore) s.written[i >> 6] = 0;
    for (int i : s.writtenSince) s.written[i >> 6] = 0;
    for (int i : s.reshapedBefore) s.reshaped[i >> 6] = 0;
    for (int i : s.reshapedSince) s.reshaped[i >> 6] = 0;
  };

  // Old and new places run side by side: a block is kept when its slot was counted before,
  // sits at the same place and neither its mark nor the one it continues changed. A mark that
  // took a slot is continued only by marks laid after it, themselves written; so only a
  // reshaped mark changes blocks of marks not written. The pass goes 64 slots at a time and
  // steps over those where nothing changed and the places agree. A word with no slot written
  // since is counted as it was unless the oldest passed one of its marks' predecessors: the
  // oldest only grows without a Clean, and after a Clean every slot read has been written.
  // A counted mark continues one of the last maxMarks marks, oldest + 1 .. numMarks - 1: its
  // slot is one step on from the oldest's, wrapped once, without a division per mark.
  const int oldestSlot = ring == 0 ? 0 : (oldest % ring + ring) % ring;
  auto prevSlot = [&](int li) {
    int p = oldestSlot + (li - oldest);
    if (p >= ring) p -= ring;
    if (p >= ring) p = li % ring;  // a mark never laid: not one of the last maxMarks
    return p;
  };
  const int* last = s.lastIndexes.data();
  uint64_t* counted = held.counted.data();
  s.jobs.clear();
  int q = 0, qOld = 0;
  const int words = static_cast<int>(Words(slots));
  for (int w = 0; w < words; ++w) {
    if (cancel && cancel->load(std::memory_order_relaxed)) {
      clearFlags();
      held.Forget(s.ring.size());
      return false;
    }
    const int base = 64 * w, len = std::min(64, slots - base);
    const uint64_t was = counted[w] & (len == 64 ? ~uint64_t{0} : (uint64_t{1} << len) - 1);
    if (s.written[w] == 0 && !anyReshaped && q == qOld && held.leastCounted[w] > oldest) {
      const int c = std::popcount(was);
      q += c;
      qOld += c;
      continue;
    }
    const int* li = last + base;
    uint64_t now = 0;
    int least = INT_MAX;
    for (int j = 0; j < len; ++j) {
      const bool c = (li[j] != -1) & (li[j] > oldest);
      now |= uint64_t{c} << j;
      least = std::min(least, c ? li[j] : INT_MAX);
    }
    counted[w] = now;
    held.leastCounted[w] = least;
    uint64_t changed = (now ^ was) | (now & s.written[w]);
    if (anyReshaped)
      for (uint64_t m = now & ~changed; m; m &= m - 1) {
        const int j = std::countr_zero(m);
        if (Bit(s.reshaped, prevSlot(li[j]))) changed |= uint64_t{1} << j;
      }
    if (changed == 0 && q == qOld) {
      const int c = std::popcount(now);
      q += c;
      qOld += c;
      continue;
    }
    for (uint64_t m = now | was; m; m &= m - 1) {
      const int j = std::countr_zero(m);
      const uint64_t bit = uint64_t{1} << j;
      if (now & bit) {
        if ((changed & bit) || qOld != q) s.jobs.push_back({q, base + j, prevSlot(li[j])});
        ++q;
      }
      if (was & bit) ++qOld;
    }
  }
  clearFlags();
  s.writtenBefore.swap(s.writtenSince);
  s.writtenSince.clear();
  s.reshapedBefore.swap(s.reshapedSince);
  s.reshapedSince.clear();

  const int n = q;
  eng::Mesh::Buffers& b = s.buffers;
  b.vertices.resize(4 * n);
  b.normals.resize(4 * n);
  b.tangents.resize(4 * n);
  b.colors.resize(4 * n);
  b.uv0.resize(4 * n);
  b.uvDimension = 2;
  b.triangles.resize(6 * n);
  const int groups = (n + kGroupBlocks - 1) / kGroupBlocks;
  held.blockRanges.resize(n);
  held.groupRanges.resize(groups);
  s.groupTouched.assign(groups, 0);
  for (const BlockJob& job : s.jobs) {
    held.blockRanges[job.q] = WriteBlock(b, job.q, s.ring[job.slot], s.ring[job.prev]);
    s.groupTouched[job.q / kGroupBlocks] = 1;
  }
  // The last group changes its extent with the block count.
  if (n != held.blocks && n > 0) s.groupTouched[groups - 1] = 1;
  held.blocks = n;
  eng::Mesh::VertexRange all;
  for (int g = 0; g < groups; ++g) {
    eng::Mesh::VertexRange& range = held.groupRanges[g];
    if (s.groupTouched[g]) {
      range = eng::Mesh::VertexRange();
      const int end = std::min(n, (g + 1) * kGroupBlocks);
      for (int k = g * kGroupBlocks; k < end; ++k) range.Add(held.blockRanges[k]);
    }
    all.Add(range);
  }
  // Block q's indices stay below 4q + 4.
  b.Prepare(all, n > 0 ? static_cast<unsigned>(4 * n - 1) : 0u);
  return true;
}

void Motrel_Skidmarks::ApplyMesh(BuildScratch& s) {
  eng::Mesh* m = mesh->get();
  if (!m) {
    s.Forget();
    return;
  }
  // The storage coming back holds the previous build only when nothing touched the mesh since.
  const bool kept = s.appliedTo == m && m->version() == s.appliedVersion;
  m->SetBuffers(s.buffers);
  s.appliedTo = m;
  s.appliedVersion = m->version();
  s.held ^= 1;
  if (!kept) s.layouts[s.held].Forget(s.ring.size());
}

void Motrel_Skidmarks::MarkSlotChanged(int slot, bool reshaped) {
  if (ringCopyStale_ || slotChanged_.size() != skidmarks.size()) {
    ringCopyStale_ = true;  // the next build copies the whole ring anyway
    return;
  }
  if (reshaped) reshapedSlots_.push_back(slot);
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
  bool fresh = false;
  SyncCopy(Scratch(&fresh), fresh);
  std::shared_ptr<BuildScratch> shared = *scratch_;
  std::shared_ptr<std::atomic<bool>> cancel = *cancellationTokenSource;
  eng::Ref<Motrel_Skidmarks> self(this);
  // The work holds the storage through done, which travels with it until the work has finished;
  // so once done has run the storage is ours again and the next build reuses it.
  BuildScratch* raw = shared.get();
  eng::Tasks::Run<bool>([raw, cancel] { return Build(*raw, cancel.get()); },
                        [self, cancel, shared](bool built) {
                          Motrel_Skidmarks* s = self.get();
                          if (!s || cancel->load()) return;
                          if (built) s->ApplyMesh(*shared);
                          s->asyncDrawing = false;
                        });
}

void Motrel_Skidmarks::LateUpdate() {
  if (!updated) return;
  if (!*Motrel_SceneManager::mutlithreadingSupported) {
    updated = false;
    bool fresh = false;
    BuildScratch& scratch = Scratch(&fresh);
    SyncCopy(scratch, fresh);
    Build(scratch, nullptr);
    ApplyMesh(scratch);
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
