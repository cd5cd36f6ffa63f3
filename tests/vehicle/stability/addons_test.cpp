// The police car's add-ons: NOS, fuel tank and per-gear speed limiter.
#include <cmath>

#include "engine/core/math.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/core/parts/motrel_fuel_tank.h"
#include "vehicle/core/parts/motrel_limiter.h"
#include "vehicle/core/parts/motrel_nos.h"
#include "vehicle/core/parts/motrel_other_addons.h"

namespace dt {
namespace {

Motrel_OtherAddons& Hub(Motrel_CarController& c) { return *c.OtherAddonsManager(); }

TEST_F(DrivetrainTest, NosNeedsHalfThrottleMultipliesTorqueRunsOutAndRefillsAfterARest) {
  Motrel_CarController& car = SpawnCar();
  Motrel_Engine& engine = *car.Engine();
  ASSERT_NE(Hub(car).Nos(), nullptr);
  Motrel_Nos& nos = *Hub(car).Nos();
  nos.durationTime = nos.timer = 1;
  nos.regenerateTime = 2;
  nos.regenerateRate = 1;
  nos.torqueMultiplier = 1.5f;
  car.Gearbox()->forceToNGear = true;  // free revving: no wheel fade on the torque
  Steps(10);

  Pedals(car).nosInput = 1;
  Pedals(car).throttleInput = 0.4f;
  Steps(5);
  EXPECT_FALSE(nos.nosInUse) << "below half throttle";
  EXPECT_EQ(nos.timer, 1);

  Pedals(car).throttleInput = 1;
  Steps(4);  // one step for the input part to pass it on
  ASSERT_TRUE(nos.nosInUse);
  EXPECT_EQ(car.nosInput_V, 1);
  EXPECT_EQ(engine.multiplier, nos.torqueMultiplier) << "set for the engine's next step";
  Steps(1);
  const float plain = engine.NMCurve.Evaluate(engine.engineRPM) * engine.maximumTorqueAsNM * engine.fuelInput;
  ASSERT_GT(plain, 0);
  EXPECT_NEAR(engine.producedTorqueAsNM / plain, 1.5f, 1e-3f);
  EXPECT_NEAR(nos.amount, nos.timer / nos.durationTime, 1e-6f);
  EXPECT_LT(nos.amount, 1);

  // Runs dry after its duration and stops at once.
  Frames(50, kStep);
  EXPECT_EQ(nos.timer, 0);
  EXPECT_FALSE(nos.nosInUse);
  Steps(2);
  EXPECT_EQ(engine.multiplier, 1);
  EXPECT_NEAR(engine.producedTorqueAsNM / (engine.NMCurve.Evaluate(engine.engineRPM) * engine.maximumTorqueAsNM *
                                           engine.fuelInput),
              1.0f, 1e-3f);

  // Released: nothing for regenerateTime, then the charge comes back.
  Pedals(car).nosInput = 0;
  Drive(1.7);
  EXPECT_EQ(nos.timer, 0);
  Drive(0.6);
  EXPECT_GT(nos.timer, 0.3f);
  EXPECT_LT(nos.timer, 0.7f);
  Drive(2);
  EXPECT_EQ(nos.amount, 1);

  // A stopped engine gets no boost.
  car.KillEngine();
  Pedals(car).nosInput = 1;
  Steps(3);
  EXPECT_FALSE(nos.nosInUse);
}

TEST_F(DrivetrainTest, FuelDrainsWithLoadAndAnEmptyTankStopsTheEngineAgainAfterARestart) {
  Motrel_CarController& car = SpawnCar();
  Motrel_Engine& engine = *car.Engine();
  ASSERT_NE(Hub(car).FuelTank(), nullptr);
  Motrel_FuelTank& tank = *Hub(car).FuelTank();
  car.Gearbox()->forceToNGear = true;
  Steps(50);

  // Idle burns little, full throttle near the red line nearly the maximum.
  const float idleStart = tank.fuelTankCapacity;
  Drive(2);
  const float idleRate = tank.currentLitersPerHour;
  EXPECT_NEAR(idleRate, tank.baseLitersPerHour + (tank.maxLitersPerHour - tank.baseLitersPerHour) *
                                                     tank.minimalIdleThrottle * engine.engineRPM / engine.maxEngineRPM,
              0.05f);
  EXPECT_NEAR(idleStart - tank.fuelTankCapacity, 2 * idleRate / 3600, 1e-4f);
  Pedals(car).throttleInput = 1;
  Drive(2);
  EXPECT_GT(tank.currentLitersPerHour, 0.8f * tank.maxLitersPerHour);
  EXPECT_LT(tank.fuelTankFillAmount, 1);
  EXPECT_NEAR(tank.fuelTankFillAmount, tank.fuelTankCapacity / tank.fuelTankCapacityDefault, 1e-4f);

  // Run dry: the engine stops and the tank reads 0, not below.
  tank.fuelTankCapacity = 0.002f;
  Drive(1);
  EXPECT_EQ(tank.fuelTankCapacity, 0);
  EXPECT_FALSE(engine.engineRunning);
  car.StartEngine();
  Steps(1);
  EXPECT_FALSE(engine.engineRunning) << "restarted dry";

  // Refilled, it runs; with stopEngine off an empty tank leaves it running.
  tank.Refill();
  EXPECT_EQ(tank.fuelTankCapacity, tank.fuelTankCapacityDefault);
  car.StartEngine();
  Steps(2);
  EXPECT_TRUE(engine.engineRunning);
  tank.fuelTankCapacity = 0;
  tank.stopEngine = false;
  Steps(2);
  EXPECT_TRUE(engine.engineRunning);

  // A metered refill adds rate × frame time and stops at full.
  tank.fuelTankCapacity = 10;
  Steps(1);  // frame time of the fixture
  tank.Refill(5);
  EXPECT_NEAR(tank.fuelTankCapacity, 10 + 5 * kStep, 1e-4f);
  tank.Refill(1e6f);
  EXPECT_EQ(tank.fuelTankCapacity, tank.fuelTankCapacityDefault);
}

TEST_F(DrivetrainTest, LimiterHoldsTheGearsLimitAndReleasesAtOnceForAnUnlimitedGear) {
  Motrel_CarController& car = Bare(SpawnCar());
  Motrel_Engine& engine = *car.Engine();
  ASSERT_NE(Hub(car).Limiter(), nullptr);
  Motrel_Limiter& limiter = *Hub(car).Limiter();
  limiter.limitSpeedAtGear.assign(car.Gearbox()->gearRatios.size(), 30.0f);
  Steps(20);
  Pedals(car).throttleInput = 1;
  bool seen = false;
  float top = 0;
  for (int i = 0; i < 500; ++i) {  // 10 s
    Steps(1);
    top = std::max(top, car.absoluteSpeed());
    if (limiter.limitingNow) {
      seen = true;
      EXPECT_TRUE(engine.speedLimiterCutFuel);
    }
  }
  EXPECT_TRUE(seen);
  EXPECT_LT(top, 34);
  EXPECT_GT(car.absoluteSpeed(), 26) << "held near the limit, not stopped";

  // The rev limiter's cause is left alone by the limiter.
  engine.revLimiterCutFuel = true;
  limiter.limitSpeedAtGear.assign(limiter.limitSpeedAtGear.size(), 0.0f);
  limiter.FixedUpdate();
  EXPECT_FALSE(limiter.limitingNow);
  EXPECT_FALSE(engine.speedLimiterCutFuel);
  EXPECT_TRUE(engine.cutFuel);
  engine.revLimiterCutFuel = false;

  // A gear without an entry is unlimited: the cut goes at once.
  limiter.limitSpeedAtGear = {25.0f};  // below the speed held at the old limit
  Steps(1);
  ASSERT_TRUE(limiter.limitingNow);
  Motrel_Gearbox& gearbox = *car.Gearbox();
  const int gear = gearbox.currentGear;
  gearbox.currentGear = 1;
  limiter.FixedUpdate();
  EXPECT_FALSE(limiter.limitingNow);
  EXPECT_FALSE(engine.speedLimiterCutFuel);
  gearbox.currentGear = gear;

  // With no limit the car runs past the old one.
  limiter.limitSpeedAtGear = {-1.0f};
  Drive(8);
  EXPECT_GT(car.absoluteSpeed(), 40);
  EXPECT_FALSE(limiter.limitingNow);

  // Switching the limiter off mid-limit releases its cut.
  limiter.limitSpeedAtGear.assign(car.Gearbox()->gearRatios.size(), 20.0f);
  Steps(1);
  ASSERT_TRUE(engine.speedLimiterCutFuel);
  limiter.SetEnabled(false);
  EXPECT_FALSE(engine.speedLimiterCutFuel);
  EXPECT_FALSE(engine.cutFuel);
}

TEST_F(DrivetrainTest, LimiterDownhillPushActsOnlyPastTheLimitAndScalesWithMass) {
  // Two cars side by side in the same state; only one pushes back.
  Motrel_CarController& a = SpawnCar({-5, 0.6f, 0});
  Motrel_CarController& b = SpawnCar({5, 0.6f, 0}, false);
  Steps(50);
  for (Motrel_CarController* c : {&a, &b}) {
    c->KillEngine();
    Hub(*c).Limiter()->limitSpeedAtGear.assign(c->Gearbox()->gearRatios.size(), 36.0f);  // 10 m/s
  }
  Hub(b).Limiter()->applyDownhillForce = false;
  struct Case {
    float speed;  // m/s
    float extraDeceleration;
  } cases[] = {{20, 20}, {8, 0}};
  for (const Case& k : cases) {
    for (Motrel_CarController* c : {&a, &b}) {
      c->Rigid()->SetVelocity({0, 0, k.speed});
      c->Rigid()->SetAngularVelocity({0, 0, 0});
    }
    Steps(1);  // the limiter sees the speed
    const float va = a.Rigid()->velocity().z, vb = b.Rigid()->velocity().z;
    Steps(1);
    const float da = va - a.Rigid()->velocity().z, db = vb - b.Rigid()->velocity().z;
    SCOPED_TRACE(testing::Message() << "speed " << k.speed);
    EXPECT_NEAR((da - db) / kStep, k.extraDeceleration, 1.5f);
  }
}

}  // namespace
}  // namespace dt
