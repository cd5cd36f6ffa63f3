// Scene zones acting on the police car: the speed-limit zone, the gas station and the teleporter.
#include "engine/physics/collider.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/core/motrel_gas_station.h"
#include "vehicle/core/motrel_speed_limiter.h"
#include "vehicle/core/motrel_teleporter.h"
#include "vehicle/core/parts/motrel_aero_dynamics.h"
#include "vehicle/core/parts/motrel_fuel_tank.h"
#include "vehicle/core/parts/motrel_other_addons.h"

namespace dt {
namespace {

// Puts trigger boxes with a zone component into the world and checks what they do to cars that
// stand in them, drive through them or leave them. Zone configures the box first and adds the
// component last, so the component starts on a finished trigger. The speed-limit test also calls
// the trigger handlers by hand, to follow how the original drag is remembered and returned.
template <class T>
T& Zone(const eng::Vec3& at, const eng::Vec3& size) {
  eng::GameObject& go = eng::GameObject::Create("Zone");
  go.transform().SetPosition(at);
  go.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& c) {
    c.isTrigger = true;
    c.size = size;
  });
  return go.AddComponent<T>();
}

TEST_F(DrivetrainTest, SpeedLimitZoneHoldsAVehicleBackAndGivesTheDragBackOnLeaving) {
  Motrel_CarController& inside = Bare(SpawnCar({-5, 0.6f, 0}));
  Motrel_CarController& outside = Bare(SpawnCar({5, 0.6f, 0}, false));
  // Covers x from -8 to -2 and z from -30 to 230: the first car starts inside and stays in while
  // driving ahead, the second at x = 5 never touches it.
  Zone<Motrel_SpeedLimiter>({-5, 1, 100}, {6, 4, 260});
  Steps(20);
  Pedals(inside).throttleInput = Pedals(outside).throttleInput = 1;
  Drive(8.1);
  EXPECT_GT(outside.absoluteSpeed(), 80);
  EXPECT_LT(inside.absoluteSpeed(), 45);
  EXPECT_GT(inside.absoluteSpeed(), 5) << "slowed, not stopped";
  // The zone's drag follows speed: at 40 it is 40 × 0.02 = 0.8.
  EXPECT_NEAR(inside.Rigid()->drag(), inside.absoluteSpeed() * 0.02f, 0.05f);

  // Leaving: the car's own drag comes back (it falls away with throttle).
  Pedals(inside).throttleInput = 0;
  // Moves the car to about x = -25, clear of the edge at -8, and slightly up so the wheels do not
  // start in the ground.
  inside.transform().SetPosition(inside.transform().position() + eng::Vec3(-20, 0.3f, 0));
  Steps(5);
  EXPECT_FLOAT_EQ(inside.Rigid()->drag(), inside.AeroDynamics()->defaultDrag);

  // A body without an aerodynamics part gets the drag directly, and its own back afterwards.
  outside.AeroDynamics()->SetEnabled(false);
  outside.Rigid()->SetDrag(0.3f);
  eng::Collider& body = *outside.GetComponent<eng::BoxCollider>();
  // Placed far away, so only the calls below reach this zone.
  Motrel_SpeedLimiter& other = Zone<Motrel_SpeedLimiter>({100, -50, 0}, {1, 1, 1});
  other.OnTriggerStay(body);
  EXPECT_FLOAT_EQ(other.defaultDrag, 0.3f);
  EXPECT_NEAR(outside.Rigid()->drag(), outside.absoluteSpeed() * 0.02f, 1e-4f);
  // By now the body carries the zone's drag. Remembering that as the original would leave the car
  // slowed after it has left.
  other.OnTriggerStay(body);
  EXPECT_FLOAT_EQ(other.defaultDrag, 0.3f) << "taken once";
  other.OnTriggerExit(body);
  EXPECT_FLOAT_EQ(outside.Rigid()->drag(), 0.3f);
}

TEST_F(DrivetrainTest, GasStationFillsTheTankWhileTheCarStandsInIt) {
  Motrel_CarController& car = Bare(SpawnCar());
  Motrel_FuelTank& tank = *car.OtherAddonsManager()->FuelTank();
  Steps(20);
  tank.fuelTankCapacity = 10;
  Motrel_GasStation& station = Zone<Motrel_GasStation>({0, 1, 0}, {6, 4, 8});
  station.refillSpeed = 5;
  Drive(2);
  // Two seconds at 5 per second add 10; the tolerance leaves room for the fuel burnt meanwhile.
  EXPECT_NEAR(tank.fuelTankCapacity, 10 + 2 * 5, 0.5f);
  // Far more than the tank can take in one second, so the filling has to stop at the default
  // capacity.
  station.refillSpeed = 1000;
  Drive(1);
  EXPECT_NEAR(tank.fuelTankCapacity, tank.fuelTankCapacityDefault, 1e-3f) << "full, less this frame's burn";
}

TEST_F(DrivetrainTest, TeleporterMovesAnEnteringCarToTheSpawnPoint) {
  Motrel_CarController& car = SpawnCar({0, 0.6f, 0});
  eng::GameObject& spawn = eng::GameObject::Create("Spawn");
  spawn.transform().SetPositionAndRotation({200, 0.6f, 50}, eng::FromEuler(0, 90, 0));
  // Covers z from 28 to 32, across the path of a car that starts at 0 and drives ahead.
  Motrel_Teleporter& pad = Zone<Motrel_Teleporter>({0, 1, 30}, {8, 4, 4});
  pad.spawnPoint = &spawn.transform();
  Steps(20);
  Pedals(car).throttleInput = 1;
  Drive(6);
  const eng::Vec3 p = car.transform().position();
  // Only a lower bound: a heading of 90 degrees points along +x, so the car drives on from 200
  // with the throttle still down.
  EXPECT_GT(p.x, 150) << "moved to the spawn point on entering";
  EXPECT_NEAR(eng::DeltaAngle(car.transform().eulerAngles().y, 90), 0, 15);
}

}  // namespace
}  // namespace dt
