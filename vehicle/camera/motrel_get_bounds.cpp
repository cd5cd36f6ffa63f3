/*
 * Measures object trees by carrying the eight corners of each mesh's own box into the world and
 * growing an axis-aligned box around them. The combined box, the largest extent and the biggest
 * mesh all rest on this step. They differ in the rotation applied about the root: none for the
 * current pose, the inverse of the root's for a size that does not depend on heading.
 */
#include "vehicle/camera/motrel_get_bounds.h"

#include <algorithm>
#include <vector>

namespace {

bool Counts(const eng::Renderer& r) {
  return !dynamic_cast<const eng::ParticleSystemRenderer*>(&r) && !dynamic_cast<const eng::TrailRenderer*>(&r);
}

const eng::Mesh* MeshOf(const eng::Renderer& r) {
  // A skinned renderer holds its mesh itself; others get it from the mesh filter beside them.
  if (auto* skinned = dynamic_cast<const eng::SkinnedMeshRenderer*>(&r)) return skinned->sharedMesh();
  if (const eng::MeshFilter* f = r.GetComponent<eng::MeshFilter>()) return f->sharedMesh();
  return nullptr;
}

// World box of a mesh under t, after turning the whole tree about the root's position by
// unrotate (identity keeps the current pose). A renderer without a mesh is a point.
eng::Bounds BoxOf(const eng::Mesh* mesh, const eng::Transform& t, const eng::Vec3& rootPos, const eng::Quat& unrotate) {
  auto place = [&](const eng::Vec3& world) { return rootPos + unrotate * (world - rootPos); };
  if (!mesh) return eng::Bounds(place(t.position()), eng::Vec3(0));
  const eng::Bounds local = mesh->bounds();
  const eng::Mat4 m = t.localToWorldMatrix();
  const eng::Vec3 mn = local.min(), mx = local.max();
  eng::Bounds out;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the minimum or maximum per axis: i = 5 has bits 1 and 4 set and takes the
    // maximum x, minimum y and maximum z. All eight are needed, as a rotation can make any corner
    // the outermost.
    const eng::Vec3 corner((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
    const eng::Vec3 w = place(eng::Vec3(m * eng::Vec4(corner, 1.0f)));
    // Starting from the first corner keeps points outside the mesh out of the box.
    if (i == 0) out = eng::Bounds(w, eng::Vec3(0));
    else out.Encapsulate(w);
  }
  return out;
}

bool Combined(const eng::Transform& obj, const eng::Quat& unrotate, eng::Bounds& out) {
  const eng::Vec3 rootPos = obj.position();
  bool any = false;
  for (eng::Renderer* r : obj.gameObject().GetComponentsInChildren<eng::Renderer>()) {
    if (!Counts(*r)) continue;
    const eng::Bounds b = BoxOf(MeshOf(*r), r->transform(), rootPos, unrotate);
    if (!any) out = b;
    else out.Encapsulate(b);
    any = true;
  }
  return any;
}

}  // namespace

bool Motrel_GetBounds::CombinedBounds(const eng::Transform& obj, eng::Bounds& out) {
  return Combined(obj, eng::QuatIdentity(), out);
}

float Motrel_GetBounds::MaxBoundsExtent(const eng::Transform& obj) {
  eng::Bounds b;
  // Without the inverse rotation, a body 4 long and 2 wide turned by 45 degrees would fill a box
  // of about 4.24 and report 2.12 instead of 2.
  if (!Combined(obj, eng::Inverse(obj.rotation()), b)) return 0;
  return std::max(b.extents.x, std::max(b.extents.y, b.extents.z));
}

eng::Vec3 Motrel_GetBounds::GetBoundsCenter(const eng::Transform& obj) {
  eng::Bounds b;
  return CombinedBounds(obj, b) ? b.center : eng::vec3::zero;
}

eng::MeshFilter* Motrel_GetBounds::GetBiggestMesh(const eng::Transform& obj) {
  const eng::Vec3 rootPos = obj.position();
  const eng::Quat unrotate = eng::Inverse(obj.rotation());
  eng::MeshFilter* best = nullptr;
  // Starting below zero lets even a mesh with an empty box be chosen when it is the only one.
  float bestDiagonal = -1;
  for (eng::MeshFilter* f : obj.gameObject().GetComponentsInChildren<eng::MeshFilter>()) {
    if (!f->sharedMesh()) continue;
    const float d = eng::Magnitude(BoxOf(f->sharedMesh(), f->transform(), rootPos, unrotate).size());
    if (d > bestDiagonal) {
      bestDiagonal = d;
      best = f;
    }
  }
  return best;
}
