/*
 * Gives renderers and mesh filters private copies of shared assets on first read, and computes
 * world bounds. Slots hold the materials in use, owned_ records which of them belong to this
 * renderer, and first_ caches slot 0 once it is known to be owned. Code that writes a slot must
 * also reset or refresh first_, or material() would answer with the old material.
 */
#include "engine/render/renderer.h"

#include <algorithm>

namespace eng {

void Renderer::SetSharedMaterials(const std::vector<Material*>& m) {
  shared_.assign(m.begin(), m.end());
  first_->Reset();
}

void Renderer::SetSharedMaterial(Material* m) {
  if (shared_.empty()) shared_.resize(1);
  shared_[0] = m;
  first_->Reset();
}

void Renderer::OwnFirst() {
  // Assigned, not copied: a copied handle would be noted by a tree copy in progress.
  if (!shared_.empty()) *first_ = shared_[0];
  else first_->Reset();
}

bool Renderer::Owns(const Material* m) const {
  return std::any_of(owned_->begin(), owned_->end(), [m](const Ref<Material>& r) { return r.get() == m; });
}

std::vector<Material*> Renderer::materials() {
  // Drops handles of destroyed materials so the list does not grow with dead entries.
  std::erase_if(*owned_, [](const Ref<Material>& r) { return !r; });
  std::vector<Material*> out;
  out.reserve(shared_.size());
  for (Ref<Material>& slot : shared_) {
    Material* m = slot.get();
    // Ownership is tested per slot, so two slots sharing one asset end up with two separate
    // copies.
    if (m && !Owns(m)) {
      Material& copy = InstantiateAsset(*m);
      copy.SetName(m->name() + " (Instance)");
      slot = &copy;
      owned_->emplace_back(&copy);
      m = &copy;
    }
    out.push_back(m);
  }
  OwnFirst();
  return out;
}

void Renderer::SetMaterials(const std::vector<Material*>& m) {
  shared_.assign(m.begin(), m.end());
  for (Material* x : m)
    if (x && !Owns(x)) owned_->emplace_back(x);
  OwnFirst();
}

Material* Renderer::material() {
  // An empty handle (not known to be own, or destroyed) takes the full path, which answers
  // nullptr for a destroyed one.
  if (Material* own = first_->get()) return own;
  if (shared_.empty()) return nullptr;
  Material* m = shared_[0].get();
  if (!m) return nullptr;
  if (!Owns(m)) {
    Material& copy = InstantiateAsset(*m);
    copy.SetName(m->name() + " (Instance)");
    shared_[0] = &copy;
    owned_->emplace_back(&copy);
    m = &copy;
  }
  OwnFirst();
  return m;
}

void Renderer::SetMaterial(Material* m) {
  SetSharedMaterial(m);
  if (m && !Owns(m)) owned_->emplace_back(m);
  // For null, first_ stays empty as SetSharedMaterial left it.
  if (m) OwnFirst();
}

Bounds Renderer::bounds() const { return Bounds(transform().position(), Vec3(0)); }

Bounds Renderer::MeshBounds(const Mesh* mesh) const {
  if (!mesh) return Bounds(transform().position(), Vec3(0));
  const Bounds local = mesh->bounds();
  const Mat4 m = transform().localToWorldMatrix();
  const Vec3 mn = local.min(), mx = local.max();
  Bounds out;
  bool first = true;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: i = 5 takes max x, min y and max z. All eight are needed
    // because rotation can make any of them the extreme.
    const Vec3 corner((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
    const Vec3 w = Vec3(m * Vec4(corner, 1.0f));
    // The first corner seeds the box, so a default-built box adds no point of its own.
    if (first) {
      out = Bounds(w, Vec3(0));
      first = false;
    } else {
      out.Encapsulate(w);
    }
  }
  return out;
}

Mesh* MeshFilter::mesh() {
  Mesh* s = shared_.get();
  if (!s) return nullptr;
  // Already private, so repeated reads make no further copies.
  if (owned_->get() == s) return s;
  Mesh& copy = InstantiateAsset(*s);
  copy.SetName(s->name() + " (Instance)");
  shared_ = &copy;
  *owned_ = &copy;
  return &copy;
}

void MeshFilter::SetMesh(Mesh* m) {
  shared_ = m;
  *owned_ = m;
}

void MeshFilter::OnDestroy() {
  // This includes a mesh handed over through SetMesh, so such a mesh must not be in use elsewhere.
  if (Mesh* m = owned_->get()) Destroy(m);
  *owned_ = nullptr;
}

Bounds MeshRenderer::bounds() const {
  const MeshFilter* f = GetComponent<MeshFilter>();
  return MeshBounds(f ? f->sharedMesh() : nullptr);
}

Bounds SkinnedMeshRenderer::bounds() const { return MeshBounds(mesh_.get()); }

}  // namespace eng
