#pragma once
// Tyre marks: one ribbon mesh per ground kind, shared by every vehicle in the scene.
//
// Motrel_Skidmarks keeps a fixed ring of mark sections; a wheel chains its marks by passing
// back the index it got last time. Indexes grow without wrapping (slot = index % maxMarks),
// so a mark whose predecessor was overwritten is recognised and not drawn. The mesh is rebuilt
// late in a frame in which marks changed: on a background task when the scene manager's probe
// found tasks usable, else on the main thread. Vertex colour alpha carries the mark's opacity.
//
// Motrel_SkidmarksManager owns one Motrel_Skidmarks per ground-material entry and routes each
// wheel's request to the ground under it. The first request after the scene-wide ground
// changes lays nothing and answers -1, so the next one starts a new strip.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "vehicle/core/motrel_component.h"
#include "vehicle/core/motrel_singleton.h"

class Motrel_Skidmarks : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_Skidmarks)
 public:
  struct MarkSection {
    eng::Vec3 pos{0};  // lifted by groundOffset
    eng::Vec3 normal{0};
    eng::Vec4 tangent{0};
    eng::Vec3 posl{0}, posr{0};  // left and right edge points
    float intensity = 0;         // opacity 0..1
    int lastIndex = 0;           // the mark this one continues; -1 starts a strip
  };

  // What a rebuild produces, ready for the mesh.
  struct MeshArrays {
    std::vector<eng::Vec3> vertices, normals;
    std::vector<eng::Vec4> tangents;
    std::vector<eng::Color> colors;
    std::vector<eng::Vec2> uvs;
    std::vector<int> triangles;
  };

  Motrel_Skidmarks() = default;
  Motrel_Skidmarks(const Motrel_Skidmarks&) = default;

  eng::Transient<std::shared_ptr<std::atomic<bool>>> cancellationTokenSource;
  bool asyncDrawing = false;
  eng::Transient<eng::Ref<eng::MeshFilter>> meshFilter;
  eng::Transient<eng::Ref<eng::Mesh>> mesh;
  int maxMarks = 1024;
  float groundOffset = 0.02f;
  float minDistance = 0.04f;  // squared: marks closer than 0.2 m merge
  int numMarks = 0;
  std::vector<MarkSection> skidmarks;  // written through AddSkidMark only: rebuilds keep the rest
  bool updated = false;

  // Answers the new mark's index, lastIndex when the mark merged into it, or -1 when refused
  // (negative intensity, zero position or normal). A lastIndex not laid since the last Clean
  // starts a new strip.
  int AddSkidMark(const eng::Vec3& pos, const eng::Vec3& normal, float intensity, float width, int lastIndex);
  void Clean();

  // The mesh arrays for the first min(numMarks, maxMarks) slots of ring.
  static MeshArrays BuildMesh(const std::vector<MarkSection>& ring, int numMarks, int maxMarks,
                              const std::atomic<bool>* cancel = nullptr);
  // The same into out, reusing its storage: a rebuild every frame then allocates nothing.
  static void BuildMeshInto(const std::vector<MarkSection>& ring, int numMarks, int maxMarks, MeshArrays& out,
                            const std::atomic<bool>* cancel = nullptr);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  // Storage a rebuild reuses from frame to frame: the copy of the ring a build reads, the
  // mesh buffers it writes and what it knows of their contents (see the source).
  struct BuildScratch;
  // Brings scratch's copy of the ring up to date with the slots written since the last build.
  void SyncCopy(BuildScratch& scratch, bool fresh);
  // Writes the mesh of scratch's copy into its buffers and prepares them (any thread); false
  // when cancelled.
  static bool Build(BuildScratch& scratch, const std::atomic<bool>* cancel);
  // Hands the prepared buffers' storage to the mesh and takes the mesh's old storage back.
  void ApplyMesh(BuildScratch& scratch);
  void StartAsyncBuild();
  // fresh: the storage is new, its copy of the ring empty.
  BuildScratch& Scratch(bool* fresh = nullptr);
  // reshaped: the slot keeps its mark, whose edges changed (a strip start taking its follower's).
  void MarkSlotChanged(int slot, bool reshaped = false);

  eng::Transient<std::shared_ptr<BuildScratch>> scratch_;
  // Slots written since the ring was last copied for a build, so the next copy takes only them.
  std::vector<int> changedSlots_;
  std::vector<uint8_t> slotChanged_;
  std::vector<int> reshapedSlots_;  // of those, the ones that kept their mark
  bool ringCopyStale_ = true;
};

class Motrel_SkidmarksManager : public Motrel_Singleton<Motrel_SkidmarksManager> {
  ENG_COMPONENT(Motrel_SkidmarksManager)
 public:
  Motrel_SkidmarksManager() = default;
  Motrel_SkidmarksManager(const Motrel_SkidmarksManager&) = default;

  std::vector<eng::Ref<Motrel_Skidmarks>> skidmarks;  // per ground-material entry
  std::vector<int> skidmarksIndexes;                  // last index answered per ground
  int _lastGroundIndex = 0;                           // one for all wheels in the scene

  // Virtual so a scene (or a test) can route marks elsewhere.
  virtual void CleanSkidmarks();
  virtual void CleanSkidmarks(int groundIndex);
  // A wheel's mark request on the ground of groundIndex; answers the index to pass as
  // lastIndex next time (-1: no mark this time, start a new strip).
  virtual int AddSkidMark(const eng::Vec3& pos, const eng::Vec3& normal, float intensity, float width,
                          int lastIndex, int groundIndex);

  void Awake() override;
};
