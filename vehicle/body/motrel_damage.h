#pragma once
// Collision damage of a vehicle body.
//
//  - Motrel_Damage: the car controller hands it every collision. A hit dents this component's
//    own copies of the body meshes' vertices (never a mesh inside the collision call), pushes
//    wheels in (tearing them off past maximumDamage), weakens detachable parts and breaks
//    lamps near the contact. The next frame writes the dented copies into each filter's own
//    mesh: at once, or one mesh per background task when the scene manager found tasks
//    working. A repair request (repairNow) snaps everything back in one pass. Pending work
//    waits while the component is switched off; Reload is not run on enable or disable.
//  - Motrel_Octree / Motrel_OctreeNode: a per-mesh vertex octree, built on the first hit of
//    that mesh, that tells cheaply whether a contact lies near the mesh at all.
//  - Motrel_DamageData: the whole damaged state as one JSON record in the settings store,
//    under saveName + "_DamageData".
// Task passes run on copies taken on the main thread and apply on it; repair runs before a
// damage pass, and only one pass runs at a time. Destroying the component cancels its tasks.
#include <array>
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collision.h"
#include "engine/core/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "vehicle/core/motrel_component.h"

class Motrel_Light;
class Motrel_DetachablePart;
class Motrel_WheelCollider;

class Motrel_OctreeNode {
 public:
  explicit Motrel_OctreeNode(eng::MeshFilter* meshFilter);  // bounds: the mesh's local bounds
  explicit Motrel_OctreeNode(const eng::Bounds& bounds);

  eng::Ref<eng::MeshFilter> meshFilter;  // the root's only
  eng::Bounds bounds;                    // mesh-local
  std::vector<eng::Vec3> vertices;
  std::unique_ptr<std::array<Motrel_OctreeNode, 8>> children;
  bool IsLeaf() const { return !children; }

  Motrel_OctreeNode() = default;
};

class Motrel_Octree {
 public:
  explicit Motrel_Octree(eng::MeshFilter* meshFilter);

  Motrel_OctreeNode root;
  int maxDepth = 20;
  int maxVerticesPerNode = 5000;

  void Insert(const eng::Vec3& vertex);
  void Insert(Motrel_OctreeNode& node, const eng::Vec3& vertex, int depth);
  void Subdivide(Motrel_OctreeNode& node);
  // The nearest stored vertex (first of equally near ones); the zero vector, with *found
  // false, when the tree holds none. Every level is searched.
  eng::Vec3 FindNearestVertex(const eng::Vec3& point, eng::MeshFilter* meshFilter, bool* found = nullptr) const;
  eng::Vec3 FindNearestVertex(const Motrel_OctreeNode& node, const eng::Vec3& point, eng::MeshFilter* meshFilter,
                              bool* found = nullptr) const;
};

class Motrel_Damage : public Motrel_Component {
  ENG_COMPONENT(Motrel_Damage)
 public:
  struct OriginalMeshVerts {
    std::vector<eng::Vec3> meshVerts;
  };
  struct OriginalWheelPos {
    eng::Vec3 wheelPosition{0};
    eng::Quat wheelRotation = eng::QuatIdentity();
  };
  // The saved snapshot.
  struct DamageData {
    std::vector<OriginalMeshVerts> originalMeshData, damagedMeshData;
    std::vector<OriginalWheelPos> originalWheelData, damagedWheelData;
    std::vector<bool> lightData;
    void Initialize(Motrel_Damage& damage);
  };
  struct ContactCopy {
    eng::Vec3 point{0}, normal{0}, impulse{0};
    float separation = 0;
    eng::Ref<eng::Collider> thisCollider, otherCollider;
  };

  Motrel_Damage() = default;
  Motrel_Damage(const Motrel_Damage&) = default;

  // The collision's total impulse / 7500: 0 under the minimum, at most 10.
  static float ScaledImpulse(const eng::Collision& collision, float minimumCollisionImpulse);

  bool automaticInstallation = true;
  std::vector<eng::Ref<eng::MeshFilter>> meshFilters;
  std::vector<eng::Ref<Motrel_Light>> lights;
  std::vector<eng::Ref<Motrel_DetachablePart>> parts;
  std::vector<eng::Ref<Motrel_WheelCollider>> wheels;
  bool processInactiveGameobjects = false;
  eng::LayerMask damageFilter = eng::LayerMask::Everything();
  bool meshDeformation = true;
  float deformationRadius = 0.75f;
  float deformationMultiplier = 1;
  float maximumDamage = 0.75f;
  float minimumCollisionImpulse = 0.5f;
  float minimumVertDistanceForDamagedMesh = 0.002f;
  bool recalculateNormals = false, recalculateBounds = false;
  bool wheelDamage = true;
  float wheelDamageRadius = 2, wheelDamageMultiplier = 1;
  bool wheelDetachment = true;
  bool lightDamage = true;
  float lightDamageRadius = 0.75f, lightDamageMultiplier = 1;
  bool partDamage = true;
  float partDamageRadius = 1, partDamageMultiplier = 1;
  std::string saveName;

  bool initialized = false;
  std::vector<OriginalMeshVerts> originalMeshData, damagedMeshData;
  std::vector<OriginalWheelPos> originalWheelData, damagedWheelData;
  eng::Transient<std::shared_ptr<DamageData>> damageData;
  bool repairNow = false;
  bool repaired = false;
  bool deformingNow = false;
  bool deformed = false;
  ContactCopy contactPoint;
  eng::Transient<std::vector<std::shared_ptr<Motrel_Octree>>> octrees;
  eng::Transient<std::shared_ptr<std::atomic<bool>>> cancellationTokenSource;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // Switching the component off and on (the level of detail does) keeps pending work: unlike
  // the other parts it does not Reload there.
  void OnEnable() override {}
  void OnDisable() override {}

  void Initialize();
  virtual void OnCollision(const eng::Collision& collision);
  void DamageMesh(float impulse);
  void DamageWheel(float impulse);
  void DamagePart(float impulse);
  void DamageLight(float impulse);
  void DetachWheel(Motrel_WheelCollider* wheelCollider);

  void CheckDamageRaw();
  void CheckDamage();
  void CheckRepairRaw();
  void CheckRepair();
  // True while a task pass (damage or repair) is on its way through the meshes.
  eng::Transient<bool> passRunning;

  eng::Vec3 NearestVertexWithOctree(int meshIndex, const eng::Vec3& contactPoint, eng::MeshFilter* meshFilter,
                                    bool* found = nullptr);
  // Brute-force scans of every vertex of mf's mesh for the one nearest the world point (in
  // trans's space); the second scans on a task over a copy of the vertices.
  eng::Vec3 NearestVertexRaw(eng::Transform& trans, eng::MeshFilter& mf, const eng::Vec3& point);
  std::shared_future<eng::Vec3> NearestVertex(eng::Transform& trans, eng::MeshFilter& mf, const eng::Vec3& point);

  void Save();
  void Load();
  void Delete();

  // Sets the flags to rest; nothing in the package calls it (pending work survives a switch-off).
  void Reload() override;

  // Mesh snapshot and wheel snapshot (set-up steps, also retaken when missing).
  void SnapshotMeshes();
  void SnapshotWheels();

  // Pass steps shared by the direct and the task variants.
  void ApplyWheelPositions();
  void RepairWheelsPartsLamps();
  void WriteMesh(size_t i, const std::vector<eng::Vec3>& verts);
};

// Saving and loading the damaged state.
struct Motrel_DamageData {
  static void SaveDamageRaw(Motrel_CarController* carController, const std::string& saveName);
  static void LoadDamageRaw(Motrel_CarController* carController, const std::string& saveName);
  static void SaveDamage(Motrel_CarController* carController, const std::string& saveName);
  static void LoadDamage(Motrel_CarController* carController, const std::string& saveName);
  // The record as JSON text, and back; a malformed text or one whose counts differ from the
  // damage component's current meshes, vertices and wheels answers false with the reason.
  static std::string ToJson(const Motrel_Damage::DamageData& data);
  struct Counts {
    size_t meshes = 0;
    std::vector<size_t> vertices;  // per mesh
    size_t wheels = 0;
  };
  static Counts CountsOf(const Motrel_Damage& damage);
  static bool FromJson(const std::string& text, const Counts& fitTo, Motrel_Damage::DamageData& out,
                       std::string* reason = nullptr);
};

// A trigger that asks every vehicle entering it for a repair.
class Motrel_RepairStation : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_RepairStation)
 public:
  void OnTriggerEnter(eng::Collider& other) override;
};

// Crash-test props: a rigid body on a configurable joint to a kinematic hinge body, driven
// each physics step; they damage vehicles only through ordinary collisions.
class Motrel_CrashProp : public Motrel_GenericComponent {
 public:
  eng::Ref<eng::Transform> hingePoint;
  eng::Ref<eng::Rigidbody> rigid;
  void Start() override;
  void FixedUpdate() override;

 protected:
  virtual void Drive(eng::Rigidbody& rb) = 0;
};

class Motrel_CrashHammer : public Motrel_CrashProp {
  ENG_COMPONENT(Motrel_CrashHammer)
 public:
  eng::Vec3 torque{0};
  float length = 1, speed = 1;

 protected:
  void Drive(eng::Rigidbody& rb) override;
};

class Motrel_CrashPress : public Motrel_CrashProp {
  ENG_COMPONENT(Motrel_CrashPress)
 public:
  float length = 1, speed = 1;

 protected:
  void Drive(eng::Rigidbody& rb) override;
};

class Motrel_CrashShredder : public Motrel_CrashProp {
  ENG_COMPONENT(Motrel_CrashShredder)
 public:
  eng::Vec3 direction{0};
  float force = 1;

 protected:
  void Drive(eng::Rigidbody& rb) override;
};
