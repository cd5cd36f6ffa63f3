/*
 * Drives BikeControl through its public input fields and checks the gearbox, engine speed, boost,
 * wheelie, speed limit and balance that result. Tests usually place a bike, set its gear and
 * inputs, advance fixed steps of 0.02 s and read the fields back. Where a rule depends on speed,
 * StepAt runs the steps at a chosen speed figure, so the result doesn't hang on how fast the bike
 * would accelerate. Loops over cases that need a new bike reset the engine each time, which means
 * the ground and the bike have to be made again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/wheel_collider.h"
#include "tests/gameplay/vehicles/bike_test_support.h"

namespace {

using patrol::test::BikeFixture;

class BikeControlTest : public BikeFixture {};

TEST_F(BikeControlTest, WheelCollidersAreMadeAtCreationWithTheBikeTuning) {
  Ground();
  BikeControl& b = SpawnBike();
  // Checked before any step has run, since the colliders must exist as soon as the bike is
  // created. Index 0 is the steered front wheel and index 1 the driven one.
  ASSERT_TRUE(b.wheels[0].collider && b.wheels[1].collider);
  const eng::WheelCollider& front = *b.wheels[0].collider;
  EXPECT_EQ(front.gameObject().name(), "WheelFrontWheelCollider");
  EXPECT_FLOAT_EQ(front.transform().localPosition().x, 0);
  EXPECT_FLOAT_EQ(front.radius, 0.3f);
  EXPECT_FLOAT_EQ(front.suspensionDistance, 0.2f);
  EXPECT_FLOAT_EQ(front.suspensionSpring().spring, 35000);
  EXPECT_FLOAT_EQ(front.sidewaysFriction().extremumSlip, 0.2f);
  EXPECT_FLOAT_EQ(front.forwardFriction().asymptoteValue, 0.5f);
  EXPECT_FLOAT_EQ(b.wheels[0].maxSteer, 30);
  EXPECT_FALSE(b.wheels[0].drive);
  EXPECT_TRUE(b.wheels[1].drive);
  EXPECT_FALSE(b.NeutralGear);  // automatic gearbox
  // Half a second lets the bike settle on its suspension before contact is checked.
  Step(25);
  EXPECT_TRUE(b.grounded);
}

// Each row runs a single step on a fresh bike, so the result is one gearbox decision and not a
// chain of them. Paired rows differ in one condition, such as the brake in the two rows at 4500
// rpm and speed 30, which shows that this condition alone blocks the shift.
TEST_F(BikeControlTest, AutomaticGearboxTable) {
  struct Case {
    const char* what;
    int gear;
    float rpm;
    float speed;  // the bike's speed figure
    float accelFwd, accelBack;
    bool brake;
    int expected;
  };
  const Case cases[] = {
      {"reverse input at rest drops to gear 0", 1, 0, 0, 0, -1, false, 0},
      {"reverse input while rolling keeps gear 1", 1, 0, 8, 0, -1, false, 1},
      {"forward input below 5 in gear 0 engages gear 1", 0, 0, 3, 1, 0, false, 1},
      {"forward input at 8 in gear 0 stays", 0, 0, 8, 1, 0, false, 0},
      {"over shiftUpRPM with throttle above 10 shifts up", 2, 4500, 30, 1, 0, false, 3},
      {"over shiftUpRPM while braking stays", 2, 4500, 30, 1, 0, true, 2},
      {"over shiftUpRPM below speed 10 stays", 2, 4500, 8, 1, 0, false, 2},
      {"under shiftDownRPM in gear 3 shifts down", 3, 1000, 30, 0, 0, false, 2},
      {"under shiftDownRPM in gear 1 stays", 1, 1000, 30, 0, 0, false, 1},
  };
  for (const Case& c : cases) {
    eng::Engine::Reset();
    Ground();
    BikeControl& b = SpawnBike();
    b.currentGear = c.gear;
    b.motorRPM = c.rpm;
    b.accelFwd = c.accelFwd;
    b.accelBack = c.accelBack;
    b.brake = c.brake;
    StepAt(b, ForSpeed(c.speed), 1);
    EXPECT_EQ(b.currentGear, c.expected) << c.what;
  }
}

TEST_F(BikeControlTest, ReverseThrottleDrivesBackwardAndForwardReturnsToGearOne) {
  Ground();
  BikeControl& b = SpawnBike();
  b.currentGear = 1;
  Step(10);
  b.accelBack = -1;
  Seconds(2, kStep);
  EXPECT_EQ(b.currentGear, 0);
  EXPECT_TRUE(b.Backward);
  EXPECT_LT(glm::dot(Body(b).velocity(), b.transform().forward()), -0.5f);  // rolling backward
  b.accelBack = 0;
  // The bike has to slow down first: forward input engages gear 1 from gear 0 only at low speed,
  // and the gearbox table shows it refused at 8.
  b.brake = true;
  Seconds(3, kStep);
  b.brake = false;
  b.accelFwd = 1;
  Step();
  EXPECT_EQ(b.currentGear, 1);
  Seconds(2, kStep);
  EXPECT_GT(glm::dot(Body(b).velocity(), b.transform().forward()), 0.5f);
}

TEST_F(BikeControlTest, ManualGearboxGoesThroughNeutralAndIgnoresEarlyCalls) {
  Ground();
  BikeControl& b = SpawnBike();
  b.bikeSetting.automaticGear = false;
  b.currentGear = 0;
  b.NeutralGear = false;  // reverse
  b.ShiftUp();
  EXPECT_EQ(b.currentGear, 0);
  EXPECT_TRUE(b.NeutralGear);
  b.ShiftUp();  // within the second of the last change: ignored
  EXPECT_TRUE(b.InNeutral());
  Seconds(1.1, kStep);
  b.ShiftUp();
  EXPECT_EQ(b.currentGear, 1);
  EXPECT_FALSE(b.NeutralGear);
  Seconds(1.1, kStep);
  b.ShiftDown();
  EXPECT_TRUE(b.InNeutral());
  b.ShiftDown();  // 0.1 s have not passed
  EXPECT_TRUE(b.InNeutral());
  Seconds(0.2, kStep);
  b.ShiftDown();
  EXPECT_EQ(b.currentGear, 0);
  EXPECT_FALSE(b.NeutralGear);  // reverse
  Seconds(0.2, kStep);
  b.ShiftDown();  // nothing below reverse
  EXPECT_EQ(b.currentGear, 0);
  EXPECT_FALSE(b.NeutralGear);
}

TEST_F(BikeControlTest, EngineSpeedAboveTheCeilingFallsTo5200) {
  struct Case {
    float start, expected;
  };
  // The new engine speed is 0.95 × the old one at rest; above 5500 it is set to 5200.
  for (const Case& c : {Case{5900, 5200}, Case{5700, 0.95f * 5700}}) {
    // 5900 × 0.95 = 5605 is over the ceiling and becomes 5200, while 5700 × 0.95 = 5415 is under
    // it and is kept. The ceiling is thus applied to the new value, not to the old one.
    eng::Engine::Reset();
    Ground();
    BikeControl& b = SpawnBike();
    b.currentGear = 1;
    b.motorRPM = c.start;
    Step();
    EXPECT_NEAR(b.motorRPM, c.expected, 1) << c.start;
  }
}

class BikeBoostTest : public BikeFixture {
 protected:
  // Prepares a bike that meets the button condition for boost but takes no step, leaving the speed
  // to the test. The manual gearbox keeps the chosen gear from being changed automatically.
  BikeControl& Boosting(int gear) {
    Ground();
    BikeControl& b = SpawnBike();
    b.bikeSetting.automaticGear = false;
    b.NeutralGear = false;
    b.currentGear = gear;
    b.shift = true;  // the boost button is held
    return b;
  }
};

TEST_F(BikeBoostTest, NothingBelowSpeed50OrInGearOne) {
  struct Case {
    int gear;
    float speed;
  };
  // Each case fails one condition only: 45 is too slow in a gear that allows boost, and gear 1
  // blocks it at an ample 80. One second of firing would have taken 20 from the store, so a full
  // 100 shows that it never fired.
  for (const Case& c : {Case{2, 45}, Case{1, 80}}) {
    eng::Engine::Reset();
    BikeControl& b = Boosting(c.gear);
    StepAt(b, ForSpeed(c.speed), 50);
    EXPECT_FALSE(b.shifting) << c.gear << " " << c.speed;
    EXPECT_FLOAT_EQ(b.powerShift, 100);
    EXPECT_FLOAT_EQ(b.Wheelie, 0);
    EXPECT_FLOAT_EQ(b.curTorque, b.bikeSetting.bikePower);
  }
}

TEST_F(BikeBoostTest, StoreFallsTwentyASecondAndRefillsTen) {
  BikeControl& b = Boosting(3);
  // Fifty steps are one second: the store goes from 100 to 80 while firing, then back up to 90
  // after release. The tolerance of 0.5 leaves room for one step of drain, 20 × 0.02 = 0.4.
  StepAt(b, ForSpeed(80), 50);
  EXPECT_TRUE(b.shifting);
  EXPECT_NEAR(b.powerShift, 80, 0.5f);
  EXPECT_FLOAT_EQ(b.curTorque, b.bikeSetting.shiftPower);
  b.shift = false;
  StepAt(b, ForSpeed(80), 50);
  EXPECT_FALSE(b.shifting);
  EXPECT_NEAR(b.powerShift, 90, 0.5f);
}

TEST_F(BikeBoostTest, EmptyStoreDisarmsUntilItRefillsAbove20) {
  BikeControl& b = Boosting(3);
  // Less than the 0.4 that one firing step uses, so the store runs out at once.
  b.powerShift = 0.3f;
  StepAt(b, ForSpeed(80), 3);
  EXPECT_FALSE(b.shifmotor);
  StepAt(b, ForSpeed(80), 50);  // still held: no boost while disarmed
  EXPECT_FALSE(b.shifting);
  // A second of refilling adds only about 10, so the bike must still be disarmed here. The store
  // refills although the button stays down.
  EXPECT_LT(b.powerShift, 20);
  EXPECT_FALSE(b.shifmotor);
  int steps = 0;
  // The bound of 200 steps, 4 s or about 40 units of refill, ends the loop if the boost never arms
  // again; the assertion after it then fails.
  while (!b.shifmotor && steps < 200) {
    StepAt(b, ForSpeed(80), 1);
    ++steps;
  }
  ASSERT_TRUE(b.shifmotor);
  EXPECT_GT(b.powerShift, 20);
  // Refilling adds 0.2 a step, so arming at the first step above 20 leaves the store well under
  // 21.
  EXPECT_LT(b.powerShift, 21);
  StepAt(b, ForSpeed(80), 1);
  EXPECT_TRUE(b.shifting);  // the held button fires again once armed
}

TEST_F(BikeBoostTest, WheelieGrowsOnlyWhileFiringAndStaysWithinTheLimit) {
  BikeControl& b = Boosting(3);
  StepAt(b, ForSpeed(60), 5);
  float highest = 0;
  float previous = 0;
  bool grew = true;
  // The 205 steps so far and here use about 82 of the 100 units, so the boost fires throughout and
  // a fall in Wheelie can't be blamed on an empty store.
  for (int i = 0; i < 200; ++i) {  // 4 s of boost
    StepAt(b, ForSpeed(60), 1);
    highest = std::max(highest, b.Wheelie);
    if (b.Wheelie < previous) grew = false;
    previous = b.Wheelie;
  }
  EXPECT_TRUE(grew);
  EXPECT_FLOAT_EQ(highest, b.bikeSetting.maxWheelie);
  b.shift = false;
  StepAt(b, ForSpeed(60), 5);
  EXPECT_LT(b.Wheelie, previous);
  StepAt(b, ForSpeed(60), 50);
  EXPECT_FLOAT_EQ(b.Wheelie, 0);
}

TEST_F(BikeControlTest, BothWheelsAirbornePushDownWithAngularDragOne) {
  BikeControl& b = SpawnBike({0, 50, 0});  // no ground at all
  // The first step lets the bike notice that it is airborne; the fall is measured from the speed
  // after it.
  Step();
  EXPECT_FALSE(b.grounded);
  EXPECT_FLOAT_EQ(Body(b).angularDrag(), 1);
  EXPECT_EQ(Body(b).centerOfMass(), eng::Vec3(0, 0.2f, 0));
  const float v0 = Body(b).velocity().y;
  Step(5);
  // A downward force of 10000 divided by the mass adds to gravity. Over five steps of 0.02 s that
  // sum acts for 0.1 s, and the drag factor then takes off about 0.2 percent.
  const float g = 9.81f, push = 10000 / content::kPoliceBikeMass;
  const float drag = std::pow(1 / (1 + 0.02f * 0.02f), 5);  // the body's linear drag
  EXPECT_NEAR(Body(b).velocity().y, (v0 - (g + push) * 0.02f * 5) * drag, 0.05f);
}

TEST_F(BikeControlTest, AboveTheForwardLimitTheDrivenWheelBrakes) {
  Ground();
  BikeControl& b = SpawnBike();
  b.bikeSetting.automaticGear = false;
  b.NeutralGear = false;
  b.currentGear = 1;
  b.bikeSetting.LimitForwardSpeed = 20;
  b.accelFwd = 1;
  StepAt(b, ForSpeed(10), 3);
  EXPECT_GT(b.wheels[1].collider->motorTorque, 0);
  // One step past the limit of 20 must already swap drive for braking, even though the throttle is
  // still held.
  StepAt(b, ForSpeed(30), 1);
  EXPECT_FLOAT_EQ(b.wheels[1].collider->motorTorque, 0);
  EXPECT_FLOAT_EQ(b.wheels[1].collider->brakeTorque, 2000);
}

TEST_F(BikeControlTest, BodyStaysUprightWhileTheModelLeansIntoATurn) {
  Ground();
  BikeControl& b = SpawnBike();
  b.steerAmount = 1;
  b.accelFwd = 1;
  Seconds(0.5, kStep);
  // Tip the body over by hand: the frame's correction rights it again.
  Body(b).SetRotation(eng::FromEuler(0, b.transform().eulerAngles().y, 12));
  StepAt(b, ForSpeed(90), 40);
  // Euler angles wrap at 360, so a roll of -0.3 reads as 359.7; taking the smaller of the angle
  // and its complement measures the tilt to either side.
  const float roll = b.transform().eulerAngles().z;
  EXPECT_LT(std::min(roll, 360 - roll), 0.5f);
  EXPECT_LT(b.MotorRotation, -1);  // a right turn leans the model to the right
  const float modelRoll = eng::ToEuler(b.bikeSetting.MainBody->localRotation()).z;
  EXPECT_GT(std::min(modelRoll, 360 - modelRoll), 1);
  EXPECT_EQ(Body(b).constraints(), eng::RigidbodyConstraints::FreezeRotationZ);
}

TEST_F(BikeControlTest, WithoutActiveControlInputsAreZero) {
  Ground();
  BikeControl& b = SpawnBike();
  b.activeControl = false;
  b.accelFwd = 1;
  b.brake = true;
  Step(30);
  EXPECT_FLOAT_EQ(b.accel, 0);
  // The brake set above is itself cleared by the control, whereas the throttle is checked through
  // accel, the value the bike acts on.
  EXPECT_FALSE(b.brake);
  EXPECT_LT(eng::Magnitude(Body(b).velocity()), 0.2f);
}

}  // namespace
