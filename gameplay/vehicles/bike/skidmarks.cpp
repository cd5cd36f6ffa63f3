/*
 * Lays ribbons of skid marks behind sliding bike wheels and draws them all as one mesh. Each
 * WheelSkidmarks adds a mark per physics step while its wheel slides and keeps the returned index,
 * which links the next mark to it. Skidmarks stores the marks in a fixed ring, and LateUpdate
 * rebuilds the mesh at most once a frame, however many marks were added.
 */
#include "gameplay/vehicles/bike/skidmarks.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "gameplay/vehicles/bike/bike_control.h"

void Skidmarks::Awake() {
  if (maxMarks < 1) maxMarks = 1;
  skidmarks->assign(static_cast<size_t>(maxMarks), markSection{});
  if (auto* filter = GetComponent<eng::MeshFilter>(); filter && !filter->sharedMesh())
    filter->SetMesh(&eng::Mesh::Create("Skidmarks"));
}

void Skidmarks::Start() {
  // Marks are stored in world coordinates and used directly as mesh vertices, so the object has to
  // sit at the origin without rotation.
  transform().SetPositionAndRotation(eng::Vec3(0), eng::QuatIdentity());
}

void Skidmarks::AddWheelComponents() {
  for (eng::WheelCollider* wheel : eng::FindObjectsOfType<eng::WheelCollider>(true)) {
    if (!wheel->GetComponentInParent<BikeControl>(true)) continue;  // cars lay their own marks
    if (!wheel->GetComponent<WheelSkidmarks>()) wheel->gameObject().AddComponent<WheelSkidmarks>();
  }
}

void Skidmarks::LateUpdate() {
  // The scan waits for the first LateUpdate, when bikes present from the start have built their
  // wheel colliders in Awake.
  if (!skidmake) {
    AddWheelComponents();
    skidmake = true;
  }
  if (updated) {
    updated = false;
    RebuildMesh();
  }
}

// Returns a running mark number, not a ring slot; callers pass it back as lastIndex to extend a
// ribbon, or -1 to start one. Negative intensity adds nothing and returns -1, which also ends the
// chain.
int Skidmarks::AddSkidMark(const eng::Vec3& pos, const eng::Vec3& normal, float intensity, int lastIndex) {
  if (intensity > 1) intensity = 1;
  if (intensity < 0) return -1;
  auto& ring = *skidmarks;
  if (ring.empty()) return -1;
  const int size = static_cast<int>(ring.size());
  // The modulo reuses the oldest slot once the ring is full.
  markSection& cur = ring[numMarks % size];
  cur.pos = pos + normal * groundOffset;
  cur.normal = normal;
  cur.intensity = intensity;
  cur.lastIndex = lastIndex;
  if (lastIndex != -1) {
    markSection& last = ring[lastIndex % size];
    eng::Vec3 side = glm::cross(cur.pos - last.pos, normal);
    const float len = eng::Magnitude(side);
    // Two marks at almost the same spot give no direction, so the width collapses to zero instead
    // of dividing by a tiny length.
    side = len < 0.00001f ? eng::Vec3(0) : side / len;
    const eng::Vec3 half = side * (markWidth * 0.5f);
    cur.posl = cur.pos + half;
    cur.posr = cur.pos - half;
    cur.tangent = eng::Vec4(side, 1);
    // The first mark of a ribbon had no direction when it was laid, so it takes its edges from the
    // second.
    if (last.lastIndex == -1) {
      last.tangent = cur.tangent;
      last.posl = last.pos + half;
      last.posr = last.pos - half;
    }
  }
  ++numMarks;
  updated = true;
  return numMarks - 1;
}

void Skidmarks::RebuildMesh() {
  auto& ring = *skidmarks;
  const int size = static_cast<int>(ring.size());
  Buffers& b = *buffers_;
  b.vertices.clear();
  b.normals.clear();
  b.tangents.clear();
  b.colors.clear();
  b.uvs.clear();
  b.triangles.clear();
  segments_ = 0;
  for (const markSection& s : ring) {
    // Skips marks whose predecessor has been or is about to be overwritten. With 100 slots and
    // numMarks 150, the ring holds 50 to 149, and links to 50 or lower are dropped.
    if (s.lastIndex == -1 || s.lastIndex <= numMarks - size) continue;
    const markSection& last = ring[s.lastIndex % size];
    const int base = static_cast<int>(b.vertices.size());
    // Each linked pair becomes a quad of two triangles, with the intensity as vertex alpha so that
    // the ribbon fades between marks.
    b.vertices.insert(b.vertices.end(), {last.posl, last.posr, s.posl, s.posr});
    b.normals.insert(b.normals.end(), {last.normal, last.normal, s.normal, s.normal});
    b.tangents.insert(b.tangents.end(), {last.tangent, last.tangent, s.tangent, s.tangent});
    const eng::Color lc(0, 0, 0, last.intensity), sc(0, 0, 0, s.intensity);
    b.colors.insert(b.colors.end(), {lc, lc, sc, sc});
    b.uvs.insert(b.uvs.end(), {eng::Vec2(0, 0), eng::Vec2(1, 0), eng::Vec2(0, 1), eng::Vec2(1, 1)});
    b.triangles.insert(b.triangles.end(), {base + 0, base + 2, base + 1, base + 2, base + 3, base + 1});
    ++segments_;
  }
  auto* filter = GetComponent<eng::MeshFilter>();
  eng::Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
  if (!mesh) return;
  mesh->Clear();
  mesh->SetVertices(b.vertices);
  mesh->SetNormals(b.normals);
  mesh->SetTangents(b.tangents);
  mesh->SetColors(b.colors);
  mesh->SetUVs(0, b.uvs);
  mesh->SetTriangles(b.triangles);
}

void WheelSkidmarks::Start() {
  skidCaller = &transform().root().gameObject();
  wheel_col = GetComponent<eng::WheelCollider>();
  skidmarks = eng::FindObjectOfType<Skidmarks>();
  if (!skidmarks) eng::Log::Warning("No skidmarks object found. Skidmarks will not be drawn");
}

void WheelSkidmarks::FixedUpdate() {
  Skidmarks* marks = skidmarks.get();
  eng::WheelCollider* wheel = wheel_col.get();
  if (!marks || !wheel) return;
  eng::WheelHit hit;
  if (wheel->GetGroundHit(hit) && std::fabs(hit.sidewaysSlip) > startSlipValue) {
    eng::Vec3 velocity(0);
    if (eng::GameObject* root = skidCaller.get())
      if (auto* rb = root->GetComponent<eng::Rigidbody>()) velocity = rb->velocity();
    // Places the mark where the wheel will be two physics steps on: at 10 units a second and 0.02
    // s steps, 0.4 units ahead.
    const eng::Vec3 pos = hit.point + velocity * (2 * eng::Time::fixedDeltaTime());
    // Slip is halved into intensity, so 0.8 gives 0.4, and a slip of 2 or more reaches the cap of
    // 1.
    lastSkidmark = marks->AddSkidMark(pos, hit.normal, std::fabs(hit.sidewaysSlip) * 0.5f, lastSkidmark);
  } else {
    lastSkidmark = -1;
  }
}

// A wheel off the ground starts a new chain when it lands, so no ribbon spans the jump.
void WheelSkidmarks::OnDisable() { lastSkidmark = -1; }
