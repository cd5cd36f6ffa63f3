#pragma once
// A coloured outline around an object, and in some modes a silhouette where it is hidden.
// Every renderer under the object gets two extra materials while the component is enabled,
// a mask and a fill (this component's own instances of "Materials/OutlineMask" and
// "Materials/OutlineFill"); the fill draws from smoothed normals stored in UV channel 3 of
// each shared mesh, so the outline does not split at hard edges.
//
// Smoothing is done once per shared mesh per process (registeredMeshes, shared by every
// outline) or taken from a bake stored with the component; per frame only the material
// properties are rewritten, and only after a change. A bake entry whose length is not the
// mesh's vertex count (the mesh changed since the bake) is computed afresh.
//
// The engine has no editor hook, so the bake upkeep an editor would run after a change of the
// fields is the public OnValidate().
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class Mesh;
class Material;
class Renderer;
}  // namespace eng

class OutlineShaderCustom : public eng::Component {
  ENG_COMPONENT(OutlineShaderCustom)

  enum class Mode { OutlineAll = 0, OutlineVisible = 1, OutlineHidden = 2, OutlineAndSilhouette = 3, SilhouetteOnly = 4 };
  struct ListVector3 {
    std::vector<eng::Vec3> data;
  };

  // Depth-test values of the graphics compare functions.
  static constexpr int kZTestLessEqual = 4;
  static constexpr int kZTestGreater = 5;
  static constexpr int kZTestAlways = 8;
  static constexpr int kSmoothNormalChannel = 3;
  static constexpr const char* kMaskResource = "Materials/OutlineMask";
  static constexpr const char* kFillResource = "Materials/OutlineFill";

  Mode outlineMode = Mode::OutlineAll;
  eng::Color outlineColor{1, 1, 1, 1};
  float outlineWidth = 2;
  bool precomputeOutline = false;
  std::vector<eng::Ref<eng::Mesh>> bakeKeys;
  std::vector<ListVector3> bakeValues;
  std::vector<eng::Ref<eng::Renderer>> renderers;
  eng::Ref<eng::Material> outlineMaskMaterial;
  eng::Ref<eng::Material> outlineFillMaterial;
  bool needsUpdate = false;

  // The shared meshes already prepared in this process, by any outline.
  static std::vector<eng::Ref<eng::Mesh>>& registeredMeshes() { return *registeredMeshes_; }
  static bool IsRegistered(const eng::Mesh* mesh);

  Mode OutlineMode() const { return outlineMode; }
  void SetOutlineMode(Mode m);
  eng::Color OutlineColor() const { return outlineColor; }
  void SetOutlineColor(const eng::Color& c);
  float OutlineWidth() const { return outlineWidth; }
  void SetOutlineWidth(float w);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  // The bake upkeep after the fields changed.
  void OnValidate();

  void Bake();
  // Vertices at exactly the same position share the normalised sum of their normals; a
  // vertex without a normal (a mesh with none) counts as the zero normal.
  static std::vector<eng::Vec3> SmoothNormals(const eng::Mesh& mesh);
  static void CombineSubmeshes(eng::Mesh& mesh, size_t materialCount);
  void LoadSmoothNormals();
  void UpdateMaterialProperties();

 private:
  static eng::Static<std::vector<eng::Ref<eng::Mesh>>> registeredMeshes_;
};

inline eng::Static<std::vector<eng::Ref<eng::Mesh>>> OutlineShaderCustom::registeredMeshes_;
