/*
 * Turns collisions into dents, shifted or detached wheels, and hits on parts and lamps, and undoes
 * them on request. A collision changes only the stored damaged vertices and wheel positions and
 * raises flags; Update later copies that data to the meshes and wheels, either directly or through
 * a chain of background tasks, one mesh at a time. Repair takes the same path from the original
 * snapshots. Meshes and wheels are matched to their snapshots by index, so Initialize must fill
 * the lists before it takes the snapshots, and the lists must keep their order afterwards.
 */
#include "vehicle/body/motrel_damage.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "engine/core/tasks.h"
#include "engine/physics/collider.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/body/motrel_detachable_part.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

using eng::Vec3;

namespace {

bool MultiThreaded() { return *Motrel_SceneManager::mutlithreadingSupported; }

// The cancellation source that every task of the component observes, made on first use.
std::shared_ptr<std::atomic<bool>> Token(Motrel_Damage& d) {
  if (!*d.cancellationTokenSource) *d.cancellationTokenSource = std::make_shared<std::atomic<bool>>(false);
  return *d.cancellationTokenSource;
}


// Every vertex of src into dst (same length), stopping early on cancellation.
bool CopyVertices(std::vector<Vec3>& dst, const std::vector<Vec3>& src, const std::atomic<bool>* cancel) {
  // The shorter length limits the copy: with 100 destination and 80 source vertices, the last 20
  // keep their values.
  const size_t n = std::min(dst.size(), src.size());
  for (size_t j = 0; j < n; ++j) {
    // The flag is read at vertex 0, 1024, 2048 and so on, which keeps the atomic load out of most
    // iterations. Without a flag the copy runs to its end.
    if (cancel && (j & 1023) == 0 && cancel->load()) return false;
    dst[j] = src[j];
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Octree

Motrel_OctreeNode::Motrel_OctreeNode(eng::MeshFilter* mf) : meshFilter(mf) {
  if (eng::Mesh* m = mf ? mf->mesh() : nullptr) bounds = m->bounds();
}

Motrel_OctreeNode::Motrel_OctreeNode(const eng::Bounds& b) : bounds(b) {}

Motrel_Octree::Motrel_Octree(eng::MeshFilter* mf) : root(mf) {}

void Motrel_Octree::Insert(const Vec3& vertex) { Insert(root, vertex, 0); }

// Adds to a leaf, or passes the vertex down to the first child whose box contains it, so a vertex
// on a shared face is stored once.
void Motrel_Octree::Insert(Motrel_OctreeNode& node, const Vec3& vertex, int depth) {
  if (node.IsLeaf()) {
    node.vertices.push_back(vertex);
    // The depth limit ends the splitting when many vertices share one position, which no split
    // could separate; a leaf at that depth grows past the limit instead.
    if (static_cast<int>(node.vertices.size()) > maxVerticesPerNode && depth < maxDepth) {
      Subdivide(node);
      std::vector<Vec3> moved;
      // The node has children by now, so inserting again sends each vertex down to one of them.
      // The depth stays the same because this is still the same node; the step to a child adds
      // one.
      moved.swap(node.vertices);
      for (const Vec3& v : moved) Insert(node, v, depth);
    }
    return;
  }
  for (Motrel_OctreeNode& child : *node.children) {
    if (child.bounds.Contains(vertex)) {
      Insert(child, vertex, depth + 1);
      return;
    }
  }
  // Outside every child (a vertex outside the mesh's own bounds): dropped.
}

void Motrel_Octree::Subdivide(Motrel_OctreeNode& node) {
  node.children = std::make_unique<std::array<Motrel_OctreeNode, 8>>();
  const Vec3 half = node.bounds.extents * 0.5f;
  for (int i = 0; i < 8; ++i) {
    // Each bit of the index picks a side of one axis: child 5 (binary 101) lies at +x, -y, +z.
    // With parent extents of 2 the child centres are 1 away on each axis and their extents are 1.
    const Vec3 offset{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
    Motrel_OctreeNode& c = (*node.children)[static_cast<size_t>(i)];
    c.bounds.center = node.bounds.center + offset;
    c.bounds.extents = half;
  }
}

Vec3 Motrel_Octree::FindNearestVertex(const Vec3& point, eng::MeshFilter* mf, bool* found) const {
  return FindNearestVertex(root, point, mf, found);
}

Vec3 Motrel_Octree::FindNearestVertex(const Motrel_OctreeNode& node, const Vec3& point, eng::MeshFilter*,
                                      bool* found) const {
  // Every level is searched: a child that was split again holds its vertices further down.
  Vec3 best{0};
  float bestSq = std::numeric_limits<float>::infinity();
  bool any = false;
  // An explicit stack takes the place of recursion. Branches are not skipped by distance, so a
  // search visits every stored vertex.
  std::vector<const Motrel_OctreeNode*> stack{&node};
  while (!stack.empty()) {
    const Motrel_OctreeNode* n = stack.back();
    stack.pop_back();
    if (n->IsLeaf()) {
      for (const Vec3& v : n->vertices) {
        const float d = eng::SqrMagnitude(v - point);
        if (d < bestSq) {
          bestSq = d;
          best = v;
          any = true;
        }
      }
      continue;
    }
    // Children pushed in reverse so they are searched in index order (first of equals stays).
    for (int i = 7; i >= 0; --i) stack.push_back(&(*n->children)[static_cast<size_t>(i)]);
  }
  // The flag tells an empty tree from a nearest vertex that really lies at the origin, as both
  // return zero.
  if (found) *found = any;
  return best;
}

// ---------------------------------------------------------------------------------------------
// Set-up

float Motrel_Damage::ScaledImpulse(const eng::Collision& collision, float minimum) {
  // Scales before comparing, so the minimum is in scaled units: 7500 becomes 1, 37500 becomes 5,
  // and everything from 75000 up counts as 10. Below the minimum the result is 0, which the caller
  // takes as no damage.
  float impulse = eng::Magnitude(collision.impulse) / 7500.0f;
  if (impulse < minimum) impulse = 0;
  return std::min(impulse, 10.0f);
}

// The flags form two pairs: repairNow asks for a repair that runs only while repaired is false,
// and deformingNow asks for a damage pass that runs only while deformed is false. These starting
// values leave Update idle until a collision.
void Motrel_Damage::Start() {
  repairNow = false;
  repaired = true;
  deformingNow = false;
  deformed = false;
  Initialize();
}

// Resets the requests as Start does, but keeps the lists, the snapshots and the stored damage.
void Motrel_Damage::Reload() {
  repairNow = false;
  repaired = true;
  deformingNow = false;
  deformed = false;
}

void Motrel_Damage::SnapshotMeshes() {
  // Both lists get one entry per mesh filter even where a mesh is absent, so an index means the
  // same mesh in all of them.
  originalMeshData.assign(meshFilters.size(), {});
  damagedMeshData.assign(meshFilters.size(), {});
  for (size_t i = 0; i < meshFilters.size(); ++i) {
    eng::MeshFilter* mf = meshFilters[i].get();
    eng::Mesh* mesh = mf ? mf->mesh() : nullptr;
    if (!mesh) continue;
    mesh->MarkDynamic();
    originalMeshData[i].meshVerts = mesh->vertices();
    damagedMeshData[i].meshVerts = originalMeshData[i].meshVerts;
  }
}

void Motrel_Damage::SnapshotWheels() {
  Motrel_CarController* cc = CarController();
  const std::vector<Motrel_WheelCollider*> all = cc ? cc->AllWheelColliders() : std::vector<Motrel_WheelCollider*>{};
  // The snapshots follow the controller's wheel list, not the wheels member, which may have
  // another order.
  originalWheelData.assign(all.size(), {});
  for (size_t i = 0; i < all.size(); ++i) {
    if (!all[i]) continue;
    originalWheelData[i].wheelPosition = all[i]->transform().localPosition();
    originalWheelData[i].wheelRotation = all[i]->transform().localRotation();
  }
  damagedWheelData = originalWheelData;
}

// Runs once. Without automatic installation or a controller, the lists already filled in are used
// as they stand.
void Motrel_Damage::Initialize() {
  if (initialized) return;
  Motrel_CarController* cc = CarController();
  if (automaticInstallation && cc) {
    // Wheel models are gathered first so that meshes below them can be left out; wheels show
    // damage by moving, not by dents.
    std::vector<eng::Transform*> wheelModels;
    for (Motrel_WheelCollider* w : cc->AllWheelColliders())
      if (w && w->wheelModel) wheelModels.push_back(w->wheelModel.get());
    meshFilters.clear();
    for (eng::MeshFilter* mf : cc->GetComponentsInChildren<eng::MeshFilter>(processInactiveGameobjects)) {
      if (!mf->GetComponent<eng::MeshRenderer>()) continue;
      if (eng::Mesh* m = mf->sharedMesh(); m && !m->isReadable())
        eng::Log::Error("Not deformable mesh detected. Mesh of the " + mf->gameObject().name() +
                        " isReadable is false; Read/Write must be enabled in import settings!");
      const bool onWheel = std::any_of(wheelModels.begin(), wheelModels.end(),
                                       [&](eng::Transform* t) { return mf->transform().IsChildOf(*t); });
      if (onWheel) continue;
      // A mesh listed twice would be dented and written twice for each hit.
      if (std::any_of(meshFilters.begin(), meshFilters.end(), [&](const auto& r) { return r.get() == mf; }))
        continue;
      meshFilters.emplace_back(mf);
    }
    parts.clear();
    for (auto* p : cc->GetComponentsInChildren<Motrel_DetachablePart>(processInactiveGameobjects))
      parts.emplace_back(p);
    lights.clear();
    for (auto* l : cc->GetComponentsInChildren<Motrel_Light>(processInactiveGameobjects)) lights.emplace_back(l);
    wheels.clear();
    for (auto* w : cc->GetComponentsInChildren<Motrel_WheelCollider>(processInactiveGameobjects))
      wheels.emplace_back(w);
  }
  SnapshotMeshes();
  SnapshotWheels();
  initialized = true;
}

// Running workers see the flag at their next check, and a finished one has its result dropped on
// the main thread. The flag is not lowered again in this code.
void Motrel_Damage::OnDestroy() { Token(*this)->store(true); }

// ---------------------------------------------------------------------------------------------
// Collisions

void Motrel_Damage::OnCollision(const eng::Collision& collision) {
  if (!enabled()) return;
  // A collision that names no object passes the layer filter.
  if (collision.gameObject && !damageFilter.Contains(collision.gameObject->layer())) return;
  const float impulse = ScaledImpulse(collision, minimumCollisionImpulse);
  // Written as a negation so that an impulse that is not a number is rejected too.
  if (!(impulse > 0)) return;
  // A collision without a contact point cannot say where to dent.
  if (collision.contacts.empty()) return;
  // A new hit withdraws a repair that has not started and asks for a damage pass. The damage
  // functions below only prepare the data for it.
  repairNow = false;
  repaired = false;
  deformingNow = true;
  deformed = false;
  // Only the first contact point is used; it places the dent and measures the distance to wheels,
  // parts and lamps.
  const eng::ContactPoint& c = collision.contacts.front();
  contactPoint.point = c.point;
  contactPoint.normal = c.normal;
  contactPoint.impulse = c.impulse;
  contactPoint.separation = c.separation;
  contactPoint.thisCollider = c.thisCollider;
  contactPoint.otherCollider = c.otherCollider;

  Motrel_CarController* cc = CarController();
  if (meshDeformation && !meshFilters.empty()) DamageMesh(impulse);
  if (wheelDamage && cc && !cc->AllWheelColliders().empty()) DamageWheel(impulse);
  if (partDamage && !parts.empty()) DamagePart(impulse);
  Motrel_Lights* lm = cc ? cc->Lights() : nullptr;
  if (lightDamage && lm && !lm->lights.empty()) DamageLight(impulse);
}

// Works on the stored vertices only, so several hits before the next pass add up and are written
// to the mesh together.
void Motrel_Damage::DamageMesh(float impulse) {
  Motrel_CarController* cc = CarController();
  if (!cc || !initialized || meshFilters.empty()) return;
  if (originalMeshData.empty()) SnapshotMeshes();
  // Points from the contact towards the controller's origin: a hit at local (0, 0, 2) pushes along
  // (0, 0, -1).
  const Vec3 dLocal = -eng::Normalized(cc->transform().InverseTransformPoint(contactPoint.point));
  const Vec3 dWorld = cc->transform().TransformDirection(dLocal);
  if (octrees->empty()) octrees->assign(meshFilters.size(), nullptr);
  const float r = deformationRadius;
  for (size_t i = 0; i < meshFilters.size() && i < damagedMeshData.size(); ++i) {
    eng::MeshFilter* mf = meshFilters[i].get();
    eng::Mesh* mesh = mf ? mf->mesh() : nullptr;
    if (!mesh || !mf->gameObject().activeInHierarchy()) continue;
    if (i >= octrees->size()) octrees->resize(meshFilters.size());
    // The tree is built when a hit first reaches this mesh, from the vertices it has at that
    // moment, and is reused for later hits.
    if (!(*octrees)[i]) {
      auto tree = std::make_shared<Motrel_Octree>(mf);
      for (const Vec3& v : mesh->vertices()) tree->Insert(v);
      (*octrees)[i] = tree;
    }
    const eng::Transform& t = mf->transform();
    const Vec3 c = t.InverseTransformPoint(contactPoint.point);
    bool found = false;
    const Vec3 n = NearestVertexWithOctree(static_cast<int>(i), c, mf, &found);
    // Leaves out a mesh whose nearest tree vertex is beyond the radius, before the loop over all
    // its vertices. Squared lengths avoid a square root.
    if (!found || eng::SqrMagnitude(n - c) > r * r) continue;
    // The push direction of the controller's space, in this mesh's space.
    const Vec3 d = t.InverseTransformDirection(dWorld);
    std::vector<Vec3>& verts = damagedMeshData[i].meshVerts;
    const std::vector<Vec3>& orig = originalMeshData[i].meshVerts;
    for (size_t j = 0; j < verts.size(); ++j) {
      Vec3& v = verts[j];
      const float sq = eng::SqrMagnitude(v - c);
      if (sq <= r * r) {
        // The push fades linearly from the contact to the radius. With radius 0.5, impulse 5 and
        // multiplier 1, a vertex 0.25 away moves (1 - 0.5) * 5 / 10 = 0.25, and one on the edge
        // does not move.
        const float tt = std::min(std::sqrt(sq) / r, 1.0f);
        v += d * (1 - tt) * impulse * deformationMultiplier / 10.0f;
      }
      // Keeps the total shift from the original shape within the limit however many hits add up:
      // with a limit of 0.5, a shift of 0.8 is cut to 0.5 in the same direction. A limit of 0 or
      // less turns this off.
      if (maximumDamage > 0 && j < orig.size()) {
        const Vec3& o = orig[j];
        if (eng::SqrMagnitude(v - o) > maximumDamage * maximumDamage)
          v = o + eng::Normalized(v - o) * maximumDamage;
      }
    }
  }
}

void Motrel_Damage::DamageWheel(float impulse) {
  Motrel_CarController* cc = CarController();
  if (!cc || !initialized) return;
  if (originalWheelData.empty()) SnapshotWheels();
  const std::vector<Motrel_WheelCollider*> all = cc->AllWheelColliders();
  const eng::Transform& root = cc->transform();
  // A unit vector from the vehicle's origin to the contact; it is subtracted below, so the wheel
  // moves inward.
  const Vec3 d = eng::Normalized(contactPoint.point - root.position());
  const float r2 = wheelDamageRadius * wheelDamageRadius;
  for (const eng::Ref<Motrel_WheelCollider>& ref : wheels) {
    Motrel_WheelCollider* w = ref.get();
    if (!w || !w->gameObject().activeInHierarchy()) continue;
    // The snapshots follow the controller's wheel list.
    const auto it = std::find(all.begin(), all.end(), w);
    if (it == all.end()) continue;
    const size_t k = static_cast<size_t>(it - all.begin());
    if (k >= damagedWheelData.size() || k >= originalWheelData.size()) continue;
    eng::WheelCollider* wc = w->WheelCollider();
    if (!wc) continue;
    const Vec3 q = wc->bounds().ClosestPoint(contactPoint.point);
    const float s = eng::SqrMagnitude(q - contactPoint.point);
    // The strict test also makes sure that r2 is above zero where it divides below.
    if (!(s < r2)) continue;
    float m = wheelDamageMultiplier * impulse / 30.0f;
    // Fades with the squared distance, and only down to half. With multiplier 1 and impulse 3 the
    // shift is 0.1 at the contact, 0.075 where s is half of r2, and close to 0.05 at the edge.
    m -= 0.5f * m * std::min(s / r2, 1.0f);
    // Stored positions are local to the wheel's parent; the push is in the root's frame.
    const eng::Transform* parent = w->transform().parent();
    // A wheel without a parent has a local position that is already in world space.
    Vec3 world = parent ? parent->TransformPoint(damagedWheelData[k].wheelPosition) : damagedWheelData[k].wheelPosition;
    world -= d * m;
    const Vec3 p = parent ? parent->InverseTransformPoint(world) : world;
    // Past the limit the wheel is detached, if that is allowed, rather than held back. The new
    // position is stored either way, and reaches the transform only in ApplyWheelPositions.
    if (maximumDamage > 0 &&
        eng::SqrMagnitude(p - originalWheelData[k].wheelPosition) > maximumDamage * maximumDamage &&
        wheelDetachment && w->gameObject().activeInHierarchy())
      DetachWheel(w);
    damagedWheelData[k].wheelPosition = p;
  }
}

void Motrel_Damage::DetachWheel(Motrel_WheelCollider* wheel) {
  if (!CarController() || !initialized || !wheel || !wheel->enabled()) return;
  wheel->DetachWheel();
}

void Motrel_Damage::DamagePart(float impulse) {
  if (!CarController() || !initialized || parts.empty()) return;
  const float r2 = partDamageRadius * partDamageRadius;
  const Vec3 contact = contactPoint.point;
  for (const eng::Ref<Motrel_DetachablePart>& ref : parts) {
    Motrel_DetachablePart* part = ref.get();
    if (!part || !part->gameObject().activeInHierarchy()) continue;
    // The first collider stands for the whole part. If its reference is empty the part is skipped,
    // and does not fall back to the distance from its position.
    eng::Collider* first = part->partColliders.empty() ? nullptr : part->partColliders.front().get();
    if (!part->partColliders.empty()) {
      if (!first) continue;
      const float s = eng::SqrMagnitude(first->ClosestPointOnBounds(contact) - contact);
      if (s <= r2) {
        const float f = partDamageMultiplier * impulse;
        // The part receives the full force at the contact and half of it at the radius: 4 becomes
        // 2.
        part->OnCollision(f - 0.5f * f * std::min(s / r2, 1.0f));
      }
    } else if (eng::SqrMagnitude(contact - part->transform().position()) < r2) {
      // A part without colliders is measured from its position and takes the unscaled impulse,
      // with no fading and no part multiplier.
      part->OnCollision(impulse);
    }
  }
}

void Motrel_Damage::DamageLight(float impulse) {
  if (!CarController() || !initialized || lights.empty()) return;
  const float r2 = lightDamageRadius * lightDamageRadius;
  for (const eng::Ref<Motrel_Light>& ref : lights) {
    Motrel_Light* lamp = ref.get();
    if (!lamp || !lamp->gameObject().activeInHierarchy()) continue;
    const float s = eng::SqrMagnitude(contactPoint.point - lamp->transform().position());
    if (!(s < r2)) continue;
    const float f = lightDamageMultiplier * impulse;
    // The same fading to half as for parts, measured from the lamp's position.
    lamp->OnCollision(f - 0.5f * f * std::min(s / r2, 1.0f));
  }
}

eng::Vec3 Motrel_Damage::NearestVertexWithOctree(int meshIndex, const Vec3& point, eng::MeshFilter* mf, bool* found) {
  // Cleared first, so a bad index or a tree not yet built reports nothing found along with the
  // zero vector.
  if (found) *found = false;
  if (meshIndex < 0 || meshIndex >= static_cast<int>(octrees->size()) || !(*octrees)[static_cast<size_t>(meshIndex)]) {
    eng::Log::Warning("Invalid Octree or mesh index.");
    return Vec3{0};
  }
  return (*octrees)[static_cast<size_t>(meshIndex)]->FindNearestVertex(point, mf, found);
}

namespace {

Vec3 NearestOf(const std::vector<Vec3>& verts, const Vec3& local) {
  Vec3 best{0};
  float bestSq = std::numeric_limits<float>::infinity();
  for (const Vec3& v : verts)
    if (const float d = eng::SqrMagnitude(v - local); d < bestSq) {
      bestSq = d;
      best = v;
    }
  return best;
}

}  // namespace

// Takes a world point but returns the vertex in the space of the given transform, which therefore
// has to be the mesh's own. Without a mesh the result is zero.
eng::Vec3 Motrel_Damage::NearestVertexRaw(eng::Transform& trans, eng::MeshFilter& mf, const Vec3& point) {
  eng::Mesh* mesh = mf.mesh();
  return mesh ? NearestOf(mesh->vertices(), trans.InverseTransformPoint(point)) : Vec3{0};
}

std::shared_future<eng::Vec3> Motrel_Damage::NearestVertex(eng::Transform& trans, eng::MeshFilter& mf,
                                                          const Vec3& point) {
  auto promise = std::make_shared<std::promise<Vec3>>();
  std::shared_future<Vec3> result = promise->get_future().share();
  eng::Mesh* mesh = mf.mesh();
  // Vertices and local point are copied before the task starts, so the worker does not touch the
  // mesh or the transform. The shared promise keeps the result's storage alive until the worker
  // has set it.
  auto verts = std::make_shared<std::vector<Vec3>>(mesh ? mesh->vertices() : std::vector<Vec3>{});
  const Vec3 local = trans.InverseTransformPoint(point);
  eng::Tasks::Run([promise, verts, local] { promise->set_value(NearestOf(*verts, local)); });
  return result;
}

// ---------------------------------------------------------------------------------------------
// Applying damage and repair

void Motrel_Damage::Update() {
  if (MultiThreaded()) {
    // One pass at a time, and a due repair before damage.
    if (*passRunning) return;
    if (!repaired && repairNow) CheckRepair();
    // Asked again because CheckRepair may just have started a pass; the damage request then waits
    // for a later frame.
    if (*passRunning) return;
    if (!deformed && deformingNow) CheckDamage();
    return;
  }
  // Both can run in one frame. The repair resets the stored damage first, so a damage pass right
  // after it writes the restored shape.
  if (!repaired && repairNow) CheckRepairRaw();
  if (!deformed && deformingNow) CheckDamageRaw();
}

void Motrel_Damage::WriteMesh(size_t i, const std::vector<Vec3>& verts) {
  eng::MeshFilter* mf = i < meshFilters.size() ? meshFilters[i].get() : nullptr;
  eng::Mesh* mesh = mf ? mf->mesh() : nullptr;
  // The mesh can disappear while a worker is busy, so it is looked up again at the time of
  // writing.
  if (!mesh) return;
  mesh->SetVertices(verts);
  // Normals and bounds are worked out from the vertices, so they come after the new ones are set.
  if (recalculateNormals) mesh->RecalculateNormals();
  if (recalculateBounds) mesh->RecalculateBounds();
}

void Motrel_Damage::ApplyWheelPositions() {
  Motrel_CarController* cc = CarController();
  if (!cc) return;
  const std::vector<Motrel_WheelCollider*> all = cc->AllWheelColliders();
  for (size_t k = 0; k < all.size() && k < damagedWheelData.size(); ++k)
    if (all[k]) all[k]->transform().SetLocalPosition(damagedWheelData[k].wheelPosition);
}

void Motrel_Damage::CheckDamageRaw() {
  if (!CarController() || !initialized || deformed || !deformingNow) return;
  deformingNow = false;
  deformed = true;
  for (size_t i = 0; i < meshFilters.size() && i < damagedMeshData.size(); ++i) {
    eng::MeshFilter* mf = meshFilters[i].get();
    eng::Mesh* mesh = mf ? mf->mesh() : nullptr;
    if (!mesh) continue;
    // Starting from the mesh's own vertices keeps their number unchanged even if the stored list
    // has another length.
    std::vector<Vec3> verts = mesh->vertices();
    CopyVertices(verts, damagedMeshData[i].meshVerts, nullptr);
    WriteMesh(i, verts);
  }
  ApplyWheelPositions();
  deformingNow = false;
  deformed = true;
}

namespace {

// Runs one mesh of a task pass after another; each mesh's work is copied off the main thread
// and its result written back on it. finish runs on the main thread after the last mesh.
struct MeshPass {
  eng::Ref<Motrel_Damage> self;
  // Shared with the component, so a worker can still read the flag after the component is gone.
  std::shared_ptr<std::atomic<bool>> cancel;
  bool repair = false;
  std::function<void()> finish;
};

void RunMesh(std::shared_ptr<MeshPass> pass, size_t i);

// Starts a task pass over the meshes; then (on the main thread) finish for wheels and the rest.
void StartPass(Motrel_Damage& d, bool repair, void (Motrel_Damage::*finish)()) {
  auto pass = std::make_shared<MeshPass>();
  pass->self = &d;
  pass->cancel = Token(d);
  pass->repair = repair;
  // Holds its own reference to the component and not the pass; a pass owning a function that owns
  // the pass would not be freed.
  pass->finish = [self = eng::Ref<Motrel_Damage>(&d), finish] {
    if (Motrel_Damage* x = self.get()) (x->*finish)();
  };
  *d.passRunning = true;
  // The running flag has to be up before this call: with no mesh to process RunMesh finishes at
  // once and clears it, and setting it afterwards would block all later passes.
  RunMesh(pass, 0);
}

}  // namespace

void Motrel_Damage::CheckDamage() {
  if (!CarController() || !initialized || deformed || !deformingNow) return;
  if (*passRunning) return;  // one pass at a time: the flags stay, the next frame starts it
  // The flags change before the pass starts, so a collision during the pass raises them again and
  // gets a pass of its own.
  deformingNow = false;
  deformed = true;
  StartPass(*this, false, &Motrel_Damage::ApplyWheelPositions);
}

void Motrel_Damage::CheckRepairRaw() {
  if (!CarController() || !initialized || repaired || !repairNow) return;
  repairNow = false;
  repaired = true;
  // The threshold has to be above zero: a vertex restored exactly has distance 0, and 0 >= 0 would
  // count as still damaged.
  const float min2 = minimumVertDistanceForDamagedMesh * minimumVertDistanceForDamagedMesh;
  for (size_t i = 0; i < meshFilters.size() && i < originalMeshData.size(); ++i) {
    eng::MeshFilter* mf = meshFilters[i].get();
    eng::Mesh* mesh = mf ? mf->mesh() : nullptr;
    if (!mesh) continue;
    std::vector<Vec3> verts = mesh->vertices();
    const std::vector<Vec3>& orig = originalMeshData[i].meshVerts;
    CopyVertices(verts, orig, nullptr);
    for (size_t j = 0; j < verts.size() && j < orig.size(); ++j)
      if (eng::SqrMagnitude(verts[j] - orig[j]) >= min2) repaired = false;
    // The stored damage returns to the restored shape too; otherwise the next hit would bring the
    // old dents back.
    if (i < damagedMeshData.size()) damagedMeshData[i].meshVerts = verts;
    WriteMesh(i, verts);
  }
  RepairWheelsPartsLamps();
}

// The last step of a repair in both modes, after the meshes. It treats every wheel in the
// controller's list, whether it was damaged or not.
void Motrel_Damage::RepairWheelsPartsLamps() {
  Motrel_CarController* cc = CarController();
  if (!cc) return;
  const float min2 = minimumVertDistanceForDamagedMesh * minimumVertDistanceForDamagedMesh;
  const std::vector<Motrel_WheelCollider*> all = cc->AllWheelColliders();
  for (size_t k = 0; k < all.size() && k < originalWheelData.size(); ++k) {
    Motrel_WheelCollider* w = all[k];
    if (!w) continue;
    const Vec3 p = originalWheelData[k].wheelPosition;
    if (k < damagedWheelData.size()) {
      // The stored position is reset as well, or the next damage pass would move the wheel back to
      // its damaged place.
      damagedWheelData[k].wheelPosition = p;
      if (eng::SqrMagnitude(p - originalWheelData[k].wheelPosition) >= min2) repaired = false;
    }
    w->transform().SetLocalPosition(p);
    // Back to the set-up rotation (identity would turn a wheel mounted at an angle).
    w->transform().SetLocalRotation(originalWheelData[k].wheelRotation);
    w->OnRepair();
    w->Inflate();
  }
  for (const eng::Ref<Motrel_DetachablePart>& p : parts)
    if (p) p->OnRepair();
  // The lamps come from the controller's light component rather than from the lights list used for
  // damage, and disabled ones stay as they are.
  if (Motrel_Lights* lm = cc->Lights())
    for (const eng::Ref<Motrel_Light>& l : lm->lights)
      if (l && l->enabled()) {
        l->broken = false;
        l->strength = l->orgStrength;
      }
  // A repair asked for again during a task pass is answered by this one if it succeeded.
  if (repaired) repairNow = false;
}

void Motrel_Damage::CheckRepair() {
  if (!CarController() || !initialized || repaired || !repairNow) return;
  if (*passRunning) return;
  repairNow = false;
  // Set in advance; the result of a mesh that still differs from its original lowers it again.
  repaired = true;
  StartPass(*this, true, &Motrel_Damage::RepairWheelsPartsLamps);
}

namespace {

// Handles one mesh and is called again from its completion, so a pass has at most one copy task
// under way. If the component is gone the chain simply ends.
void RunMesh(std::shared_ptr<MeshPass> pass, size_t i) {
  Motrel_Damage* d = pass->self.get();
  if (!d) return;
  const std::vector<Motrel_Damage::OriginalMeshVerts>& source = pass->repair ? d->originalMeshData : d->damagedMeshData;
  // Steps over filters without a mesh, which have nothing to copy.
  while (i < d->meshFilters.size() && i < source.size()) {
    eng::MeshFilter* mf = d->meshFilters[i].get();
    if (mf && mf->mesh()) break;
    ++i;
  }
  if (i >= d->meshFilters.size() || i >= source.size()) {
    // The end of the list is reached, also when there was no mesh at all. Wheels and the rest are
    // finished before the running flag lets another pass start.
    pass->finish();
    *d->passRunning = false;
    return;
  }
  struct Work {
    std::vector<Vec3> verts, src;
    bool complete = false;
    bool stillDamaged = false;
  };
  // Owned jointly by the worker and the completion; the component's own lists are not touched off
  // the main thread.
  auto w = std::make_shared<Work>();
  w->verts = d->meshFilters[i]->mesh()->vertices();
  w->src = source[i].meshVerts;  // a main-thread copy: a dent during the pass does not tear it
  const float min2 = d->minimumVertDistanceForDamagedMesh * d->minimumVertDistanceForDamagedMesh;
  const bool repair = pass->repair;
  eng::Tasks::Run<std::shared_ptr<Work>>(
      [w, cancel = pass->cancel, repair, min2] {
        // An interrupted copy is a mix of old and new vertices, so complete stays false and the
        // completion throws it away.
        w->complete = CopyVertices(w->verts, w->src, cancel.get());
        if (w->complete && repair)
          for (size_t j = 0; j < w->verts.size() && j < w->src.size(); ++j)
            if (eng::SqrMagnitude(w->verts[j] - w->src[j]) >= min2) w->stillDamaged = true;
        return w;
      },
      [pass, i](std::shared_ptr<Work> w) {
        Motrel_Damage* d = pass->self.get();
        // On cancellation the chain stops without calling finish, but the running flag is still
        // cleared if the component exists.
        if (!d || pass->cancel->load() || !w->complete) {
          if (d) *d->passRunning = false;
          return;
        }
        if (pass->repair) {
          // One mesh that still differs is enough to mark the whole vehicle as not repaired.
          if (w->stillDamaged) d->repaired = false;
          if (i < d->damagedMeshData.size()) d->damagedMeshData[i].meshVerts = w->verts;
        }
        d->WriteMesh(i, w->verts);
        RunMesh(pass, i + 1);
      });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Snapshot

void Motrel_Damage::DamageData::Initialize(Motrel_Damage& damage) {
  // These are full copies, so later hits do not change a snapshot already taken.
  originalMeshData = damage.originalMeshData;
  damagedMeshData = damage.damagedMeshData;
  originalWheelData = damage.originalWheelData;
  damagedWheelData = damage.damagedWheelData;
  // A missing lamp keeps false, so the entries stay in step with the lights list.
  lightData.assign(damage.lights.size(), false);
  for (size_t i = 0; i < damage.lights.size(); ++i)
    if (Motrel_Light* l = damage.lights[i].get()) lightData[i] = l->broken;
}

void Motrel_Damage::Save() {
  Motrel_CarController* cc = CarController();
  if (!cc || !initialized) return;
  // Chosen by the same setting that decides how Update applies damage. Nothing is saved before
  // Initialize has taken the snapshots.
  if (MultiThreaded())
    Motrel_DamageData::SaveDamage(cc, saveName);
  else
    Motrel_DamageData::SaveDamageRaw(cc, saveName);
}

void Motrel_Damage::Load() {
  Motrel_CarController* cc = CarController();
  if (!cc || !initialized) return;
  if (MultiThreaded())
    Motrel_DamageData::LoadDamage(cc, saveName);
  else
    Motrel_DamageData::LoadDamageRaw(cc, saveName);
}

// Removes the stored entry only; the damage on the vehicle stays. For the name car1 the key is
// car1_DamageData.
void Motrel_Damage::Delete() { eng::SettingsStore::DeleteKey(saveName + "_DamageData"); }
