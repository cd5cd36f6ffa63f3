// The police car driven end to end in the "VehicleTest" scene by its scripted driver.
#include <algorithm>
#include <cmath>

#include "content/vehicle/vehicle_test_driver.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"

namespace dt {
namespace {

using Phase = content::VehicleTestDriver::Phase;

// These tests run the police car through whole drives in the "VehicleTest" scene and judge it by
// speed, gear, heading, slip and log lines. Load swaps the driver's phases for the test's own, and
// the test then only advances time and reads the controller, so the phases do the driving. The
// test's step times must therefore add up to the phase lengths for a sample to fall where a
// manoeuvre begins. The logging test skips Load and runs the scene's own script.
class VehicleTestScene : public DrivetrainTest {
 protected:
  // A phase reads as seconds, throttle, brake, steer and handbrake. The scene is loaded first
  // because the driver and the active vehicle are looked up in it.
  Motrel_CarController& Load(std::vector<Phase> phases) {
    eng::SceneManager::LoadSceneNow("VehicleTest");
    driver_ = eng::FindObjectOfType<content::VehicleTestDriver>();
    EXPECT_NE(driver_, nullptr);
    driver_->phases = std::move(phases);
    driver_->logInterval = 0;
    Motrel_CarController* car = Motrel_SceneManager::Instance()->activePlayerVehicle.get();
    EXPECT_NE(car, nullptr);
    return *car;
  }
  static float Yaw(Motrel_CarController& car) { return eng::ToEuler(car.transform().rotation()).y; }
  // Angle between where the car points and where it goes, degrees.
  static float SlipAngle(Motrel_CarController& car) {
    // In the car's own frame x is sideways and z is forward, whatever the heading.
    eng::Vec3 v = car.transform().InverseTransformDirection(car.Rigid()->velocity());
    // The floor of 0.1 on forward speed keeps a nearly standing car from reading as a full slide.
    // With 1 m/s sideways and 10 m/s forward the angle is about 5.7 degrees.
    return std::fabs(std::atan2(v.x, std::max(std::fabs(v.z), 0.1f))) * eng::Rad2Deg;
  }
  content::VehicleTestDriver* driver_ = nullptr;
};

TEST_F(VehicleTestScene, FullThrottleStartsShiftsUpReachesTopSpeedAndFullBrakeStops) {
  Motrel_CarController& car = Load({{45, 1, 0, 0, 0}, {20, 0, 1, 0, 0}});
  // Half a second in, the engine is still starting and full throttle must not move the car yet.
  Drive(0.5);
  EXPECT_TRUE(car.engineStarting);
  EXPECT_FALSE(car.engineRunning);
  EXPECT_LT(car.absoluteSpeed(), 0.5f);
  Drive(1.0);
  EXPECT_TRUE(car.engineRunning);

  std::vector<int> gears{car.currentGear};
  float top = 0;
  double reached100 = -1;
  // The 1.5 s already driven are taken off, so the loop ends with the 45 s throttle phase.
  for (int i = 0; i < (45 - 1.5) / kStep; ++i) {
    Steps(1);
    // Only changes are stored, so a single downshift would add an entry and break the comparison
    // below.
    if (car.currentGear != gears.back()) gears.push_back(car.currentGear);
    top = std::max(top, car.speed);
    if (reached100 < 0 && car.speed >= 100) reached100 = eng::Time::time();
  }
  EXPECT_EQ(gears, (std::vector<int>{0, 1, 2, 3, 4})) << "every gear in turn, never down";
  EXPECT_GT(reached100, 6);
  EXPECT_LT(reached100, 16) << "0-100 km/h of a police saloon";
  EXPECT_GT(top, 190);
  EXPECT_LT(top, car.maximumSpeed * 1.03f) << "top speed is the red line in top gear";
  EXPECT_GT(car.engineRPM, 0.85f * car.maxEngineRPM);
  EXPECT_LT(std::fabs(car.transform().position().x), 0.01f * car.transform().position().z) << "runs straight";

  // Full brake from top speed.
  const float z0 = car.transform().position().z;
  double stopped = -1;
  for (int i = 0; i < 20 / kStep && stopped < 0; ++i) {
    Steps(1);
    // Braking begins at 45 s, so the subtraction leaves the braking time alone.
    if (car.absoluteSpeed() < 1) stopped = eng::Time::time() - 45;
  }
  ASSERT_GT(stopped, 0) << "the car stops";
  EXPECT_LT(stopped, 12);
  const float distance = car.transform().position().z - z0;
  EXPECT_GT(distance, 100);
  EXPECT_LT(distance, 400);
  EXPECT_EQ(car.currentGear, 0) << "back in first gear at rest";
}

TEST_F(VehicleTestScene, SteeringAtSpeedTurnsTheCar) {
  Motrel_CarController& car = Load({{7, 1, 0, 0, 0}, {3, 0.3f, 0, 0.5f, 0}, {3, 0.3f, 0, -0.5f, 0}});
  // This matches the first phase, so the heading is sampled just as the steering begins.
  Drive(7);
  ASSERT_GT(car.speed, 40);
  const float yaw0 = Yaw(car);
  Drive(3);
  const float right = eng::DeltaAngle(yaw0, Yaw(car));
  EXPECT_GT(right, 45) << "a positive steer turns right";
  EXPECT_GT(car.speed, 30);
  EXPECT_LT(SlipAngle(car), 10) << "grip, no slide, on the normal preset";
  const float yaw1 = Yaw(car);
  Drive(3);
  EXPECT_LT(eng::DeltaAngle(yaw1, Yaw(car)), -45);
}

TEST_F(VehicleTestScene, HandbrakeOnTheDriftPresetSlides) {
  Motrel_CarController& car = Load({{7, 1, 0, 0, 0}, {2, 0.5f, 0, 0.6f, 1}, {5, 0, 1, 0, 0}});
  Motrel_SceneManager::Instance()->SetBehavior(content::kBehaviorDrift);
  // The short drive lets the preset reach the wheels. With the 6.8 s below it fills the 7 s
  // run-up.
  Drive(0.2);
  for (Motrel_WheelCollider* w : car.AllWheelColliders()) ASSERT_TRUE(w->driftMode);
  Drive(6.8);
  ASSERT_GT(car.speed, 50);
  float slip = 0;
  bool rearSkids = false;
  // The peak slip and any skid are kept over the whole handbrake phase, as the slide need not last
  // until its end.
  for (int i = 0; i < 2 / kStep; ++i) {
    Steps(1);
    slip = std::max(slip, SlipAngle(car));
    rearSkids = rearSkids || Rear(car).leftWheelCollider->isSkidding;
  }
  EXPECT_GT(slip, 20) << "the tail steps out";
  EXPECT_TRUE(rearSkids);
  EXPECT_GT(car.Clutch()->clutchInput, 0.9f) << "the clutch opens under the handbrake";
}

TEST_F(VehicleTestScene, TheScriptedRunLogsOncePerSecond) {
  eng::SceneManager::LoadSceneNow("VehicleTest");
  // Cleared after the load, so only lines logged during the run are counted.
  eng::Log::ClearCapture();
  Seconds(10, 1.0f / 30.0f);
  EXPECT_EQ(eng::Log::Count("[VehicleTest] t="), 11) << "t=0 to t=10";
  EXPECT_TRUE(eng::Log::Contains("[VehicleTest] t=1 s: 0.0 km/h"));
  EXPECT_TRUE(eng::Log::Contains("rpm, gear 2"));
  Motrel_CarController& car = *Motrel_SceneManager::Instance()->activePlayerVehicle;
  EXPECT_LT(car.absoluteSpeed(), 1) << "throttle, then brake to a stop";
  EXPECT_GT(car.transform().position().z, 40);
}

}  // namespace
}  // namespace dt
