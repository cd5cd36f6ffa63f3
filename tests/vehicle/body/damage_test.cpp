// Mesh deformation, the octree, wheel/part/lamp damage, repair and the snapshot, on the police
// car from its template.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "engine/core/tasks.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/body/motrel_damage.h"
#include "vehicle/body/motrel_detachable_part.h"
#include "vehicle/core/motrel.h"
#include "vehicle/core/parts/motrel_lights.h"

namespace {

using eng::Vec3;

// Most tests either send a made-up collision from Hit() through OnCollision() and step, or set
// contactPoint and call one damage method directly. The second way skips the impulse threshold and
// scaling, so it can test a single radius or limit exactly.
class DamageTest : public dt::DrivetrainTest {
 protected:
  // The multithreading flag is static and outlives the test, so it is cleared here even when a
  // test stopped at a failed assertion; otherwise later tests would run their passes through
  // tasks.
  void TearDown() override {
    *Motrel_SceneManager::mutlithreadingSupported = false;
    DrivetrainTest::TearDown();
  }

  // The car with a small extra panel: three vertices along the car's x axis, at panel-local
  // 0, 0.75 (the deformation radius) and 1.0, so a contact at the first tests the falloff.
  Motrel_CarController& CarWithPanel() {
    Motrel_CarController& car = SpawnCar();
    eng::GameObject& panel = eng::GameObject::Create("Panel");
    panel.transform().SetParent(&car.transform(), false);
    panel.transform().SetLocalPosition({0, 1, 1});
    eng::Mesh& m = eng::Engine::Get().NewAsset<eng::Mesh>("Panel");
    m.SetVertices({{0, 0, 0}, {0.75f, 0, 0}, {1.0f, 0, 0}});
    m.RecalculateBounds();
    panel.AddComponent<eng::MeshFilter>().SetSharedMesh(&m);
    panel.AddComponent<eng::MeshRenderer>();
    // The damage part collects its mesh filters during these steps, so the panel must already hang
    // under the car with its mesh set. Added later, it would be absent from meshFilters.
    Steps(5);
    panel_ = &panel;
    return car;
  }
  Motrel_Damage& D(Motrel_CarController& car) { return *car.Damage(); }
  // The index also fits originalMeshData and damagedMeshData, which run parallel to meshFilters.
  // If the panel is absent the test is marked as failed, and 0 is returned just so that it can go
  // on.
  size_t PanelIndex(Motrel_Damage& d) {
    for (size_t i = 0; i < d.meshFilters.size(); ++i)
      if (d.meshFilters[i] && &d.meshFilters[i]->gameObject() == panel_) return i;
    ADD_FAILURE() << "panel not collected";
    return 0;
  }
  // Takes the impulse in the units of the damage thresholds and multiplies it by 7500 to get the
  // raw one OnCollision() expects: 0.49 becomes 3675, just under the minimum. There is a single
  // contact, at the given world point.
  static eng::Collision Hit(const Vec3& point, float scaledImpulse, eng::GameObject* other = nullptr) {
    eng::Collision c;
    c.gameObject = other;
    c.impulse = Vec3(0, 0, scaledImpulse * 7500);
    eng::ContactPoint p;
    p.point = point;
    c.contacts.push_back(p);
    return c;
  }
  eng::GameObject* panel_ = nullptr;
};

TEST_F(DamageTest, ImpulseBelowTheMinimumChangesNothingAndAboveTenActsAsTen) {
  Motrel_CarController& car = CarWithPanel();
  Motrel_Damage& d = D(car);
  const Vec3 at = panel_->transform().position();
  d.OnCollision(Hit(at, 0.49f));
  EXPECT_TRUE(d.repaired);
  EXPECT_FALSE(d.deformingNow);
  EXPECT_EQ(d.damagedMeshData[PanelIndex(d)].meshVerts, d.originalMeshData[PanelIndex(d)].meshVerts);

  // With the limit on, a hit of 25 and one of 10 could both be clamped to the same dent and the
  // cap on the impulse would go untested. 0 switches the limit off.
  d.maximumDamage = 0;
  d.OnCollision(Hit(at, 25));
  const auto atCap = d.damagedMeshData[PanelIndex(d)].meshVerts;
  EXPECT_TRUE(d.deformingNow);
  EXPECT_FALSE(d.repaired);
  // Damage adds up, so the dents are wiped before the next hit; only then can the two results be
  // compared for exact equality.
  d.damagedMeshData = d.originalMeshData;
  d.OnCollision(Hit(at, 10));
  EXPECT_EQ(d.damagedMeshData[PanelIndex(d)].meshVerts, atCap);

  eng::Collision none = Hit(at, 5);
  none.contacts.clear();
  d.damagedMeshData = d.originalMeshData;
  d.OnCollision(none);
  EXPECT_EQ(d.damagedMeshData[PanelIndex(d)].meshVerts, d.originalMeshData[PanelIndex(d)].meshVerts)
      << "no contact point, no dent";
}

TEST_F(DamageTest, PendingDamageWaitsWhileSwitchedOff) {
  Motrel_CarController& car = CarWithPanel();
  Motrel_Damage& d = D(car);
  d.SetEnabled(false);
  d.OnCollision(Hit(panel_->transform().position(), 5));
  EXPECT_FALSE(d.deformingNow) << "no damage while off";
  d.SetEnabled(true);
  // This hit arrives while the part is on, so it is accepted and marked as pending. The part is
  // switched off before any step could apply it.
  d.OnCollision(Hit(panel_->transform().position(), 5));
  d.SetEnabled(false);
  Steps(3);
  d.SetEnabled(true);
  EXPECT_TRUE(d.deformingNow) << "still pending";
  // One step after switching on is enough to write the waiting dent. The check below reads the
  // filter's own mesh, because damagedMeshData already changes when the hit is accepted.
  Steps(1);
  EXPECT_TRUE(d.deformed);
  EXPECT_NE(panel_->GetComponent<eng::MeshFilter>()->mesh()->vertices(), d.originalMeshData[PanelIndex(d)].meshVerts);
}

TEST_F(DamageTest, DentFallsOffToZeroAtTheRadiusAndIsClampedByMaximumDamage) {
  Motrel_CarController& car = CarWithPanel();
  Motrel_Damage& d = D(car);
  const size_t i = PanelIndex(d);
  const Vec3 contact = panel_->transform().position();
  // DamageMesh() takes its contact from this field and not from an argument, so it has to be set
  // before the call.
  d.contactPoint.point = contact;
  d.maximumDamage = 0;
  // An impulse of 4 pushes a vertex at the contact by 0.4, a tenth of the impulse. The push fades
  // with distance and is gone at 0.75, so the second and third vertices must stay exactly where
  // they were.
  d.DamageMesh(4);
  // The push: away from the contact as seen from the car's origin, in the panel's space.
  const Vec3 dir = -eng::Normalized(car.transform().InverseTransformPoint(contact));
  // A reference and not a copy, so the check after the first loop sees the further dents. Once
  // damagedMeshData has been reassigned, the last check looks the vertex up again.
  const auto& v = d.damagedMeshData[i].meshVerts;
  EXPECT_LT(eng::Distance(v[0], Vec3(0) + dir * 0.4f), 1e-4f) << "full dent at the contact";
  EXPECT_EQ(v[1], Vec3(0.75f, 0, 0)) << "exactly at the radius";
  EXPECT_EQ(v[2], Vec3(1.0f, 0, 0)) << "beyond the radius";

  for (int k = 0; k < 5; ++k) d.DamageMesh(10);
  EXPECT_GT(eng::Distance(v[0], Vec3(0)), 0.75f) << "no limit with maximumDamage 0";
  d.damagedMeshData = d.originalMeshData;
  // The limit applies to the total offset from the original vertex and not to each hit: five hits
  // of 10 together still end at 0.3.
  d.maximumDamage = 0.3f;
  for (int k = 0; k < 5; ++k) d.DamageMesh(10);
  EXPECT_NEAR(eng::Distance(d.damagedMeshData[i].meshVerts[0], Vec3(0)), 0.3f, 1e-5f);
}

TEST_F(DamageTest, OctreeSplitsPast5000AndItsSearchReachesEveryLevel) {
  eng::GameObject& go = eng::GameObject::Create("Mesh");
  eng::MeshFilter& mf = go.AddComponent<eng::MeshFilter>();
  eng::Mesh& m = eng::Engine::Get().NewAsset<eng::Mesh>("Grid");
  m.SetVertices({{-1, -1, -1}, {1, 1, 1}});
  m.RecalculateBounds();
  mf.SetSharedMesh(&m);

  // The brute-force scans agree with each other.
  Motrel_Damage& scans = go.AddComponent<Motrel_Damage>();
  // The mesh has two opposite corners as its only vertices, so each query point is plainly nearer
  // to one of them. The second scan delivers its answer through get().
  EXPECT_EQ(scans.NearestVertexRaw(go.transform(), mf, {0.9f, 0.8f, 1}), Vec3(1, 1, 1));
  EXPECT_EQ(scans.NearestVertex(go.transform(), mf, {-0.9f, -0.8f, -1}).get(), Vec3(-1, -1, -1));

  // An empty tree returns the zero vector, which could just as well be a real vertex; only the
  // found flag tells the two cases apart.
  Motrel_Octree empty(&mf);
  bool found = true;
  EXPECT_EQ(empty.FindNearestVertex({0.5f, 0.5f, 0.5f}, &mf, &found), Vec3(0));
  EXPECT_FALSE(found);

  Motrel_Octree tree(&mf);
  // 5000 vertices are exactly what a leaf may hold, so the root must not have split yet. The next
  // insertion is the one that splits it.
  for (int k = 0; k < 5000; ++k) tree.Insert(Vec3(0.5f, 0.5f, 0.5f));
  EXPECT_TRUE(tree.root.IsLeaf());
  tree.Insert(Vec3(0, 0, 0));  // on every child's boundary: goes to child 0
  ASSERT_FALSE(tree.root.IsLeaf());
  // The split sends the 5000 equal points to child 7, which is then full but not over its limit,
  // and leaves child 0 with just the point at the origin.
  EXPECT_EQ((*tree.root.children)[0].vertices.size(), 1u);
  // One more fills child 7 past the limit, so it splits too: the search must still find the
  // vertices below it.
  tree.Insert(Vec3(0.5f, 0.5f, 0.5f));
  EXPECT_FALSE((*tree.root.children)[7].IsLeaf());
  EXPECT_EQ(tree.FindNearestVertex({0.6f, 0.6f, 0.6f}, &mf, &found), Vec3(0.5f, 0.5f, 0.5f));
  EXPECT_TRUE(found);
}

TEST_F(DamageTest, WheelModelsAreNeverDeformedAndTheShellSplitsItsOctree) {
  Motrel_CarController& car = SpawnCar();
  Steps(5);
  Motrel_Damage& d = D(car);
  for (Motrel_WheelCollider* w : car.AllWheelColliders())
    for (const auto& mf : d.meshFilters)
      EXPECT_FALSE(mf->transform().IsChildOf(*w->wheelModel)) << mf->gameObject().name();
  eng::Transform* shell = car.transform().FindDeep("Body Shell");  // under the tilt root
  ASSERT_NE(shell, nullptr);
  // A precondition for the split checked below: with 5000 vertices or fewer the shell's octree
  // would stay a single leaf.
  EXPECT_GT(shell->gameObject().GetComponent<eng::MeshFilter>()->mesh()->vertexCount(), 5000);
  d.OnCollision(Hit(car.transform().TransformPoint({0, 0.75f, 2.3f}), 5));
  // octrees runs parallel to meshFilters, so the shell's position in one list finds its tree in
  // the other. The bounds and the pointer are asserted before the tree is read.
  size_t k = 0;
  while (k < d.meshFilters.size() && &d.meshFilters[k]->transform() != shell) ++k;
  ASSERT_LT(k, d.octrees->size());
  ASSERT_TRUE((*d.octrees)[k]);
  EXPECT_FALSE((*d.octrees)[k]->root.IsLeaf());
  // The template's mesh stays as it was: only the filter's own copy is written.
  Steps(1);
  eng::MeshFilter* mf = shell->gameObject().GetComponent<eng::MeshFilter>();
  // The name differs because the filter now holds its own copy. Writing to the template's mesh
  // would dent every car that shares it.
  EXPECT_NE(mf->sharedMesh()->name(), "PoliceCar_Shell");
}

TEST_F(DamageTest, TasksApplyTheSameVerticesAsTheMainThread) {
  std::vector<std::vector<Vec3>> results;
  // One run works on the main thread and one through tasks. The engine is reset and the content
  // registered again each time, so that both start from the same undamaged car.
  for (bool tasks : {false, true}) {
    eng::Engine::Reset();
    content::RegisterVehicleContent();
    *Motrel_SceneManager::mutlithreadingSupported = tasks;
    Motrel_CarController& car = CarWithPanel();
    Motrel_Damage& d = D(car);
    d.OnCollision(Hit(car.transform().TransformPoint({0.5f, 0.8f, 2.3f}), 6));
    // A pass through tasks spans several frames, so the loop waits until nothing is pending and no
    // pass is running. WaitIdle() lets the workers finish before each frame picks up their
    // results, and the limit of 60 keeps a stuck pass from hanging the test.
    for (int k = 0; k < 60 && (d.deformingNow || *d.passRunning); ++k) {
      eng::Tasks::WaitIdle();
      Frame(0.02f);
    }
    EXPECT_TRUE(d.deformed);
    std::vector<Vec3> all;
    for (const auto& mf : d.meshFilters) {
      const auto v = mf->mesh()->vertices();
      all.insert(all.end(), v.begin(), v.end());
    }
    // Stored before the repair below, which overwrites the meshes.
    results.push_back(all);
    // Repair in the same mode restores every mesh.
    d.repairNow = true;
    for (int k = 0; k < 60 && (d.repairNow || *d.passRunning); ++k) {
      eng::Tasks::WaitIdle();
      Frame(0.02f);
    }
    for (size_t i = 0; i < d.meshFilters.size(); ++i)
      EXPECT_EQ(d.meshFilters[i]->mesh()->vertices(), d.originalMeshData[i].meshVerts) << "tasks " << tasks;
  }
  // Exact equality, with no tolerance: moving the work to tasks must not change a single vertex.
  EXPECT_EQ(results[0], results[1]);
}

TEST_F(DamageTest, RadiusRulesOfWheelsLampsAndParts) {
  Motrel_CarController& car = SpawnCar();
  Steps(5);
  Motrel_Damage& d = D(car);
  // Keeps mesh dents out of this test, which is about the radius rules alone.
  d.meshDeformation = false;
  Motrel_WheelCollider* wheel = car.AllWheelColliders().front();
  const eng::Bounds wb = wheel->WheelCollider()->bounds();
  // A contact straight above the wheel box at exactly the radius: not damaged (strict).
  const Vec3 above = wb.center + Vec3(0, wb.extents.y + d.wheelDamageRadius, 0);
  d.contactPoint.point = above;
  const auto before = d.damagedWheelData;
  d.DamageWheel(5);
  EXPECT_EQ(d.damagedWheelData[0].wheelPosition, before[0].wheelPosition);
  // One centimetre lower the contact is inside the radius, and the same impulse now moves the
  // wheel.
  d.contactPoint.point = above - Vec3(0, 0.01f, 0);
  d.DamageWheel(5);
  EXPECT_NE(d.damagedWheelData[0].wheelPosition, before[0].wheelPosition);

  Motrel_Light* lamp = d.lights.front().get();
  // Lamps follow the same strict rule as wheels: a distance equal to the radius is a miss, so
  // strength stays at 100.
  d.contactPoint.point = lamp->transform().position() + Vec3(0, d.lightDamageRadius, 0);
  d.DamageLight(5);
  EXPECT_FLOAT_EQ(lamp->strength, 100) << "a lamp exactly at its radius is not hit";

  // A part without colliders takes the raw impulse within the radius, no multiplier.
  Motrel_DetachablePart* bare = d.parts.back().get();
  // Kept so that the part gets its colliders back after the check.
  const auto keep = bare->partColliders;
  bare->partColliders.clear();
  d.partDamageMultiplier = 3;
  d.contactPoint.point = bare->transform().position() + eng::Vec3(0, 0.5f, 0);
  const float wb2 = Motrel_DetachablePart::damageMultipliers().at(bare->partType);
  d.DamagePart(2);
  // The multiplier of 3 must have no effect on a part without colliders: the loss is 5 x weight x
  // 2, not three times that, and the distance of 0.5 doesn't lessen it either.
  EXPECT_NEAR(bare->strength, 100 - 5 * wb2 * 2, 1e-3f);
  bare->partColliders = keep;
  bare->OnRepair();
  d.partDamageMultiplier = 1;

  Motrel_DetachablePart* part = d.parts.front().get();
  eng::Collider* col = part->partColliders.front().get();
  // Puts the contact above the top face of the collider's box by exactly the radius. Centring x
  // and z afterwards places it straight over the box, so the distance to the nearest point is the
  // radius itself.
  d.contactPoint.point = col->bounds().max() + Vec3(0, d.partDamageRadius, 0) - Vec3(0, 0, 0);
  d.contactPoint.point.x = col->bounds().center.x;
  d.contactPoint.point.z = col->bounds().center.z;
  d.DamagePart(2);
  const float w = Motrel_DetachablePart::damageMultipliers().at(part->partType);
  // Unlike wheels and lamps, a part is still hit at exactly its radius. Half of the impulse is
  // lost there, so 2 acts as 1 and the part loses 5 x weight.
  EXPECT_NEAR(part->strength, 100 - 5 * w * (2 - 0.5f * 2), 1e-3f) << "inclusive, half at the edge";
}

TEST_F(DamageTest, WheelTornOffPastMaximumDamageAndLampsBreakFrom325) {
  Motrel_CarController& car = SpawnCar();
  Steps(5);
  Motrel_Damage& d = D(car);
  Motrel_WheelCollider* wheel = car.AllWheelColliders().front();
  d.contactPoint.point = wheel->WheelCollider()->bounds().center;
  // Repeats a full hit at the wheel's centre until its collider goes off, which is how a torn-off
  // wheel shows. If eight hits aren't enough, the loop ends and the expectation fails.
  for (int k = 0; k < 8 && wheel->WheelCollider()->enabled(); ++k) d.DamageWheel(10);
  EXPECT_FALSE(wheel->WheelCollider()->enabled()) << "detached";

  struct Case {
    float impulse;
    bool breakable, broken;
  };
  // 3.2 and 3.25 lie on either side of the breaking point for a hit right at the lamp. The third
  // case shows that an unbreakable lamp survives even 9. The same lamp serves all cases, so its
  // state is reset each time.
  for (const Case c : {Case{3.2f, true, false}, Case{3.25f, true, true}, Case{9, false, false}}) {
    Motrel_Light& lamp = *d.lights.front();
    lamp.broken = false;
    lamp.strength = 100;
    lamp.isBreakable = c.breakable;
    d.contactPoint.point = lamp.transform().position();
    d.DamageLight(c.impulse);
    EXPECT_EQ(lamp.broken, c.broken) << c.impulse;
  }
}

TEST_F(DamageTest, OneRepairRestoresEverythingAndASecondDoesNothing) {
  Motrel_CarController& car = SpawnCar();
  Steps(5);
  Motrel_Damage& d = D(car);
  Motrel_WheelCollider* wheel = car.AllWheelColliders().front();
  const eng::Quat setUp = eng::FromEuler(0, 0, 3);
  // The tilt is set before SnapshotWheels(), which makes it part of the pose a repair returns to.
  // Without the new snapshot, the repair would bring back the earlier rotation.
  wheel->transform().SetLocalRotation(setUp);
  d.SnapshotWheels();
  // The first hit goes to the wheel and the next four to the car's front, so the repair has more
  // than dented meshes to put right.
  d.OnCollision(Hit(wheel->WheelCollider()->bounds().center, 10));
  for (int k = 0; k < 4; ++k) d.OnCollision(Hit(car.transform().TransformPoint({0, 0.6f, 2.4f}), 10));
  Steps(1);
  ASSERT_TRUE(d.deformed);
  Motrel::Repair(&car);
  // Repair takes effect in the part's next update, so a step is needed before the results are
  // read.
  Steps(1);
  EXPECT_TRUE(d.repaired);
  EXPECT_FALSE(d.repairNow);
  for (size_t i = 0; i < d.meshFilters.size(); ++i) {
    if (d.meshFilters[i]->gameObject().activeInHierarchy())
      EXPECT_EQ(d.meshFilters[i]->mesh()->vertices(), d.originalMeshData[i].meshVerts);
  }
  EXPECT_EQ(wheel->transform().localPosition(), d.originalWheelData[0].wheelPosition);
  EXPECT_LT(eng::Angle(wheel->transform().localRotation(), setUp), 0.01f) << "the set-up rotation comes back";
  EXPECT_TRUE(wheel->WheelCollider()->enabled());
  for (const auto& l : d.lights) EXPECT_FALSE(l->broken);
  for (const auto& p : d.parts) EXPECT_FLOAT_EQ(p->strength, p->orgStrength);

  // Without a hit since, a repair request is never carried out.
  d.damagedMeshData[0].meshVerts[0] += Vec3(1, 0, 0);
  d.repairNow = true;
  Steps(2);
  EXPECT_TRUE(d.repairNow);
  EXPECT_NE(d.damagedMeshData[0].meshVerts[0], d.originalMeshData[0].meshVerts[0]);
}

TEST_F(DamageTest, SnapshotRoundTripAndRefusedRecords) {
  Motrel_CarController& car = SpawnCar();
  Steps(5);
  Motrel_Damage& d = D(car);
  d.OnCollision(Hit(car.transform().TransformPoint({0.6f, 0.6f, 2.3f}), 8));
  Steps(1);
  // Copies, because the repair further down resets the live data that the loaded snapshot is
  // compared with.
  const auto dented = d.damagedMeshData;
  const auto wheelsDented = d.damagedWheelData;
  std::vector<bool> broken;
  for (const auto& l : d.lights) broken.push_back(l->broken);
  // At least one lamp must have broken; with all of them whole, the lamp check after loading would
  // pass without proving anything.
  ASSERT_NE(std::count(broken.begin(), broken.end(), true), 0);
  eng::Log::ClearCapture();
  d.Save();
  const std::string key = "PoliceCar_DamageData";
  const std::string text = eng::SettingsStore::GetString(key);
  EXPECT_EQ(text.rfind("{\"originalMeshData\":", 0), 0u);

  // The car is made whole first, so the dents seen after Load() can only have come from the
  // record. No step follows Load(): without tasks it has to apply everything before it returns.
  Motrel::Repair(&car);
  Steps(1);
  d.Load();
  for (size_t i = 0; i < d.meshFilters.size(); ++i)
    EXPECT_EQ(d.meshFilters[i]->mesh()->vertices(), dented[i].meshVerts);
  for (size_t k = 0; k < wheelsDented.size(); ++k)
    EXPECT_EQ(car.AllWheelColliders()[k]->transform().localPosition(), wheelsDented[k].wheelPosition);
  for (size_t i = 0; i < d.lights.size(); ++i) EXPECT_EQ(d.lights[i]->broken, broken[i]);

  // Missing, malformed or mismatched records are refused with the load error.
  for (const std::string& bad : {std::string(), std::string("{not json"), std::string("{\"originalMeshData\":[]}")}) {
    if (bad.empty()) d.Delete();
    else eng::SettingsStore::SetString(key, bad);
    // Cleared for each record, so that the error has to come from this Load() and not from the one
    // before.
    eng::Log::ClearCapture();
    d.Load();
    const auto& lines = eng::Log::Captured();
    const std::string expected = "Damage data couldn't found on the vehicle named: " + car.gameObject().name() + "!";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const eng::LogLine& l) { return l.text == expected; }))
        << bad;
    // The car still wears the dents of the good record loaded above. A refused record must be
    // turned down before any vertex is touched.
    EXPECT_EQ(d.meshFilters[0]->mesh()->vertices(), dented[0].meshVerts) << "nothing changes";
  }
}

}  // namespace

namespace {

TEST_F(DamageTest, SnapshotSavesAndLoadsThroughTasks) {
  *Motrel_SceneManager::mutlithreadingSupported = true;
  Motrel_CarController& car = SpawnCar();
  Steps(5);
  Motrel_Damage& d = D(car);
  // Removes any record already stored; otherwise the wait for the key below could end before this
  // test's own save was written.
  d.Delete();
  d.OnCollision(Hit(car.transform().TransformPoint({-0.5f, 0.7f, 2.3f}), 7));
  // Runs frames until the condition holds, 200 at most. Running out of frames is not reported
  // here, so callers check the outcome themselves.
  auto settle = [&](const std::function<bool()>& done) {
    for (int k = 0; k < 200 && !done(); ++k) {
      eng::Tasks::WaitIdle();
      Frame(0.02f);
    }
  };
  // deformed alone is not enough: the pass must also have ended before its data is copied or
  // saved.
  settle([&] { return d.deformed && !*d.passRunning; });
  const auto dented = d.damagedMeshData;
  d.Save();
  settle([&] { return eng::SettingsStore::HasKey("PoliceCar_DamageData"); });
  ASSERT_TRUE(eng::SettingsStore::HasKey("PoliceCar_DamageData"));
  d.repairNow = true;
  settle([&] { return d.repaired && !*d.passRunning; });
  EXPECT_EQ(d.meshFilters[0]->mesh()->vertices(), d.originalMeshData[0].meshVerts);
  eng::Log::ClearCapture();
  d.Load();
  // With tasks, Load() can return before the work is done, so its success message in the log
  // serves as the signal. Only the fixed beginning is compared, since the vehicle's name follows
  // it.
  auto loaded = [] {
    const auto& lines = eng::Log::Captured();
    return std::any_of(lines.begin(), lines.end(), [](const eng::LogLine& l) {
      return l.text.rfind("Damage data loaded on vehicle named: ", 0) == 0;
    });
  };
  // Waits for the pass as well as the message, so that the vertices are compared only when nothing
  // is still writing to them.
  settle([&] { return loaded() && !*d.passRunning; });
  ASSERT_TRUE(loaded());
  for (size_t i = 0; i < d.meshFilters.size(); ++i)
    EXPECT_EQ(d.meshFilters[i]->mesh()->vertices(), dented[i].meshVerts);
}

}  // namespace
