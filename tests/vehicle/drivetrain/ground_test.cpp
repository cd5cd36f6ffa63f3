// Ground under the tyres: material table, terrains by splat layer, spike strips, skid marks.
#include <memory>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/terrain.h"
#include "vehicle/core/motrel_spike_strip.h"
#include "vehicle/core/parts/motrel_damage.h"
#include "vehicle/core/parts/motrel_skidmarks_manager.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"

namespace dt {
namespace {

// Terrain layers map to ground indexes 0 asphalt, 1 grass, 2 sand (the content's table).
eng::Terrain& MakeTerrain(const eng::Vec3& origin, int layer, bool nearHalfOnly) {
  eng::TerrainData& data = eng::Engine::Get().NewAsset<eng::TerrainData>();
  data.SetHeightmapResolution(33);
  data.SetSize({100, 10, 100});
  data.SetAlphamapResolution(16, 3);
  eng::Alphamap3D map = data.GetAlphamaps(0, 0, 16, 16);
  // One weight per layer and cell: 1 for the chosen layer, 0 elsewhere. With nearHalfOnly the
  // cells from z = 8 on have no weight in any layer. A cell is 100 / 16 = 6.25 m, so the paint
  // ends 50 m from the origin, at world z = 0 for an origin at z = -50.
  for (int z = 0; z < 16; ++z)
    for (int x = 0; x < 16; ++x)
      for (int k = 0; k < 3; ++k) map.at(z, x, k) = (k == layer && (!nearHalfOnly || z < 8)) ? 1.0f : 0.0f;
  data.SetAlphamaps(0, 0, map);
  eng::GameObject& go = eng::GameObject::Create("Terrain");
  go.transform().SetPosition(origin);
  go.AddComponent<eng::Terrain>().terrainData = &data;
  go.AddComponentWith<eng::TerrainCollider>([&](eng::TerrainCollider& c) {
    c.terrainData = &data;
    // Both terrains in these tests carry this same material, so the material alone cannot tell
    // which ground lies under a wheel.
    c.sharedMaterial = eng::Resources::Load<eng::PhysicMaterial>(content::kTerrainMaterial);
  });
  return *go.GetComponent<eng::Terrain>();
}

// The box is 1 m high and its centre is lowered by half of that, so center marks the middle of the
// top face the car stands on. A half of 20 gives a 40 m square.
eng::GameObject& MakeBox(const eng::Vec3& center, float half, eng::PhysicMaterial* material) {
  eng::GameObject& go = eng::GameObject::Create("Box");
  go.transform().SetPosition(center - eng::Vec3(0, 0.5f, 0));
  go.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& c) {
    c.size = {half * 2, 1, half * 2};
    c.sharedMaterial = material;
  });
  return go;
}

class GroundTest : public DrivetrainTest {
 protected:
  // Moves the car, then lets it settle for 1.5 s so that the wheels touch the new ground before
  // anything is read.
  void Place(Motrel_CarController& car, const eng::Vec3& at) {
    Motrel_SceneManager::Instance()->Transport(&car, at, eng::QuatIdentity(), true);
    Drive(1.5);
  }
  // Full throttle until the rear wheels pass z, then the brake until the car stands.
  void DriveUntilRearPasses(Motrel_CarController& car, float z) {
    Pedals(car).throttleInput = 1;
    // The rear axle is taken to sit 1.6 m behind the car's origin. The loop gives up after 1000
    // steps, or 20 s, so callers assert the position afterwards.
    for (int i = 0; i < 1000 && car.transform().position().z - 1.6f < z; ++i) Steps(1);
    Pedals(car).throttleInput = 0;
    Pedals(car).brakeInput = 1;
    Drive(3);
    Pedals(car).brakeInput = 0;
  }
  // One ground index per wheel, so a single comparison covers the whole car.
  std::vector<int> Indexes(Motrel_CarController& car) {
    std::vector<int> out;
    for (Motrel_WheelCollider* w : car.AllWheelColliders()) out.push_back(w->groundIndex);
    return out;
  }
};

TEST_F(GroundTest, TerrainLayerUnderTheWheelOnTheHitTerrain) {
  auto* sand = eng::Resources::Load<eng::PhysicMaterial>(content::kSandMaterial);
  eng::PhysicMaterial& ice = eng::Engine::Get().NewAsset<eng::PhysicMaterial>("Ice");
  // Sand reaches from z = -20 to 20 and the unlisted ice continues from there to 60, so driving
  // straight ahead crosses the seam at z = 20.
  MakeBox({0, 0, 0}, 20, sand);
  MakeBox({0, 0, 40}, 20, &ice);
  // Two terrains with the same material: the first one cached is asphalt, the other grass on
  // its near half (z < 0) and unpainted beyond.
  MakeTerrain({50, 0, -50}, 0, false);
  MakeTerrain({200, 0, -50}, 1, true);
  Motrel_CarController& car = SpawnCar({0, 0.6f, 0}, false);
  Drive(1.5);
  ASSERT_TRUE(Motrel_SceneManager::Instance()->terrainsInitialized);
  const std::vector<int> all0(4, 0), all1(4, 1), all2(4, 2);
  EXPECT_EQ(Indexes(car), all2);
  DriveUntilRearPasses(car, 20.5f);
  ASSERT_GT(car.transform().position().z - 1.6f, 20.5f);
  EXPECT_EQ(Indexes(car), all2) << "an unlisted material keeps the previous ground";

  // The first terrain covers x from 50 to 150, so this spot is in its middle. The wheels arrive
  // with index 2, which makes 0 a real change.
  Place(car, {100, 0.6f, 0});
  EXPECT_EQ(Indexes(car), all0);
  Place(car, {250, 0.6f, -30});
  EXPECT_EQ(Indexes(car), all1) << "grass of the terrain under the wheels, not the first terrain's";
  // The grass paint ends at z = 0; stopping with the rear wheels past 0.5 puts the whole car on
  // the unpainted half of the same terrain.
  DriveUntilRearPasses(car, 0.5f);
  ASSERT_GT(car.transform().position().z - 1.6f, 0.5f);
  EXPECT_EQ(Indexes(car), all1) << "no layer painted: the previous ground is kept";

  // Grip follows the table.
  Place(car, {0, 0.6f, 0});
  // Back on the sand box, the index alone is not enough: stiffness and damping on the physics
  // wheel must come from the same table row.
  Motrel_WheelCollider& w = *Front(car).leftWheelCollider;
  EXPECT_EQ(w.groundIndex, 2);
  EXPECT_FLOAT_EQ(Physics(w).forwardFriction().stiffness, w.GroundFrictions(2).forwardStiffness);
  EXPECT_FLOAT_EQ(Physics(w).wheelDampingRate, w.GroundFrictions(2).damp);
}

TEST_F(GroundTest, WithoutCachedTerrainsAnUnlistedMaterialFallsBackToTheFirstGround) {
  eng::PhysicMaterial& ice = eng::Engine::Get().NewAsset<eng::PhysicMaterial>("Ice");
  MakeBox({0, 0, 0}, 20, eng::Resources::Load<eng::PhysicMaterial>(content::kSandMaterial));
  MakeBox({100, 0, 0}, 20, &ice);
  Motrel_CarController& car = SpawnCar({0, 0.6f, 0}, false);
  Drive(1.5);
  EXPECT_EQ(Indexes(car), std::vector<int>(4, 2));
  // The wheels come from sand, index 2. With no terrain in the scene the unlisted material must
  // give 0 instead of keeping the previous index, unlike in the test with terrains.
  Place(car, {100, 0.6f, 0});
  EXPECT_EQ(Indexes(car), std::vector<int>(4, 0));
}

// Ignores collisions, so bumps on the way cannot change the damage flags and they reflect the
// spike strip's request alone.
struct Damage : Motrel_Damage {
  ENG_COMPONENT(Damage)
  void OnCollision(const eng::Collision&) override {}
};

TEST_F(GroundTest, SpikeStripDeflatesTheWheelsThatCrossIt) {
  Motrel_CarController& car = SpawnCar();
  eng::GameObject& d = eng::GameObject::Create("Damage");
  d.transform().SetParent(&car.transform(), false);
  Damage& damage = d.AddComponent<Damage>();
  eng::GameObject& strip = eng::GameObject::Create("Spikes");
  strip.transform().SetPosition({0, 0, 6});
  strip.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) {
    c.isTrigger = true;
    // With the strip placed at z = 6 the trigger spans z from 5.5 to 6.5, x from -2 to 2 and y
    // from 0 to 2, wide enough for both wheels of an axle.
    c.size = {4, 2, 1};
    c.center = {0, 1, 0};
  });
  strip.AddComponent<Motrel_SpikeStrip>();
  Drive(1);
  for (Motrel_WheelCollider* w : car.AllWheelColliders()) ASSERT_FALSE(w->deflated);
  Pedals(car).throttleInput = 1;
  // Stops with the car's origin at about z = 4.5, where the front wheels have reached the trigger
  // and the rear ones are still short of it. The throttle stays pressed, so the next three seconds
  // take the rear wheels across.
  for (int i = 0; i < 500 && car.transform().position().z < 4.5f; ++i) Steps(1);
  EXPECT_TRUE(Front(car).leftWheelCollider->deflated) << "front wheels on the strip";
  EXPECT_FALSE(Rear(car).leftWheelCollider->deflated);
  Drive(3);
  for (Motrel_WheelCollider* w : car.AllWheelColliders()) EXPECT_TRUE(w->deflated);
  // The strip asked for damage to be applied, which the damage component then did.
  EXPECT_FALSE(damage.repaired);
  EXPECT_TRUE(damage.deformed);
  EXPECT_GT(car.transform().position().z, 10);
}

// Records the calls instead of drawing. It hands out mark indexes from 0 upwards, and
// lastIndexSeen starts at -2 to differ from -1, the value a wheel holds when it has no mark to
// continue.
struct Skidmarks : Motrel_SkidmarksManager {
  ENG_COMPONENT(Skidmarks)
  int calls = 0, next = 0;
  int lastIndexSeen = -2;
  void CleanSkidmarks() override {}
  void CleanSkidmarks(int) override {}
  int AddSkidMark(const eng::Vec3&, const eng::Vec3& normal, float intensity, float, int lastIndex,
                  int groundIndex) override {
    ++calls;
    EXPECT_GT(intensity, 0);
    EXPECT_GT(normal.y, 0.9f);
    EXPECT_EQ(groundIndex, 0);
    lastIndexSeen = lastIndex;
    return next++;
  }
};

TEST_F(GroundTest, SkiddingWheelsLayMarksThroughTheSceneManager) {
  Motrel_CarController& car = SpawnCar();
  Skidmarks& marks = eng::GameObject::Create("Skidmarks").AddComponent<Skidmarks>();
  Drive(1);
  Pedals(car).throttleInput = 1;
  Drive(4);
  Pedals(car).throttleInput = 0;
  Pedals(car).brakeInput = 1;  // locks the wheels at this speed
  Drive(0.6);
  EXPECT_GT(marks.calls, 0);
  // An index of 0 or more can only be one that AddSkidMark returned earlier, so the wheel has
  // stored it and joined the new mark to the old one.
  EXPECT_GE(marks.lastIndexSeen, 0) << "a wheel passes its previous mark on";
  Pedals(car).brakeInput = 0;
  // Time for the car to stop sliding. The count is taken after it, so marks laid while the skid
  // dies away do not disturb the comparison.
  Drive(8);
  const int calls = marks.calls;
  Drive(1);
  EXPECT_EQ(marks.calls, calls) << "no marks when rolling";
  for (Motrel_WheelCollider* w : car.AllWheelColliders()) EXPECT_EQ(w->lastSkidmark, -1);
}

}  // namespace
}  // namespace dt
