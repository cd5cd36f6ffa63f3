#pragma once
// Renderers and mesh filters.
//
// Materials: sharedMaterials are the assets as assigned (often shared by many renderers).
// The first read of materials()/material() gives this renderer its own copies of every
// slot that is not already its own ("<name> (Instance)"), puts them in the slots and keeps
// answering them; changing an instance changes only this renderer. Materials given through
// SetMaterials/SetMaterial count as this renderer's own. A copy of the renderer (a template
// instantiated) makes its own instances again on first read.
//
// bounds() is the world box around the renderer's mesh bounds (mesh filter's shared mesh, or
// the skinned renderer's shared mesh) under the transform as it is at the moment of asking.
// Particle and trail renderers, and renderers without a mesh, answer a box of size zero at
// the transform's position.
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace eng {

// 64-byte aligned: a renderer's owner handle and the first-material handle after it share
// one cache line, which is all a per-frame material() and transform() read.
class alignas(64) Renderer : public Component {
 public:
  const std::vector<Ref<Material>>& sharedMaterials() const { return shared_; }
  void SetSharedMaterials(const std::vector<Material*>& m);
  Material* sharedMaterial() const { return shared_.empty() ? nullptr : shared_[0].get(); }
  void SetSharedMaterial(Material* m);

  std::vector<Material*> materials();
  void SetMaterials(const std::vector<Material*>& m);
  Material* material();
  void SetMaterial(Material* m);
  int materialCount() const { return static_cast<int>(shared_.size()); }

  virtual Bounds bounds() const;

  // Nothing is drawn, so visibility is stored: true unless set otherwise (tests do).
  bool isVisible() const { return visible_; }
  void SetIsVisible(bool v) { visible_ = v; }

 protected:
  Bounds MeshBounds(const Mesh* mesh) const;

 private:
  bool Owns(const Material* m) const;
  // The first slot is this renderer's own (when there is one).
  void OwnFirst();
  // While the first slot holds one of this renderer's own materials, first_ is its handle
  // (read each frame by callers of material(), which then read neither the slots' array nor
  // owned_); otherwise it is empty. Every assignment to a slot empties it; own materials leave
  // owned_ only once destroyed, and a destroyed one reads as an empty slot.
  Transient<Ref<Material>> first_;
  bool visible_ = true;
  std::vector<Ref<Material>> shared_;
  Transient<std::vector<Ref<Material>>> owned_;
};

class MeshFilter final : public Component {
  ENG_COMPONENT(MeshFilter)
  Mesh* sharedMesh() const { return shared_.get(); }
  void SetSharedMesh(Mesh* m) { shared_ = m; }
  // This filter's own copy of the shared mesh, made on first read ("<name> (Instance)") and
  // put in place of the shared mesh. A mesh given through SetMesh counts as its own.
  Mesh* mesh();
  void SetMesh(Mesh* m);
  // The filter's own mesh goes with it: a car's dented copies would otherwise stay for good.
  void OnDestroy() override;

 private:
  Ref<Mesh> shared_;
  Transient<Ref<Mesh>> owned_;
};

class MeshRenderer final : public Renderer {
  ENG_COMPONENT(MeshRenderer)
  Bounds bounds() const override;
};

class SkinnedMeshRenderer final : public Renderer {
  ENG_COMPONENT(SkinnedMeshRenderer)
  Mesh* sharedMesh() const { return mesh_.get(); }
  void SetSharedMesh(Mesh* m) { mesh_ = m; }
  Transform* rootBone() const { return rootBone_.get(); }
  void SetRootBone(Transform* t) { rootBone_ = t; }
  // Bounds of the shared mesh under this renderer's own transform (no skinning is applied).
  Bounds bounds() const override;

 private:
  Ref<Mesh> mesh_;
  Ref<Transform> rootBone_;
};

class ParticleSystemRenderer final : public Renderer {
  ENG_COMPONENT(ParticleSystemRenderer)
};

class TrailRenderer final : public Renderer {
  ENG_COMPONENT(TrailRenderer)
  float time = 5;  // seconds a trail point lives
  float startWidth = 1;
  float endWidth = 1;
  bool emitting = true;
  // Drops the trail drawn so far.
  void Clear() { ++clears_; }
  int clearCount() const { return clears_; }

 private:
  int clears_ = 0;
};

}  // namespace eng
