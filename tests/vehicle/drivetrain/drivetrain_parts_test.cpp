// The drivetrain's parts on the police car: differential splits, torque hand-over to the
// physics wheel, steering rate and geometry, park brake, fuel cut, gears, tyres.
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/input/motrel_input_manager.h"
#include "vehicle/core/parts/motrel_limiter.h"
#include "vehicle/core/parts/motrel_other_addons.h"

namespace dt {
namespace {

using DiffType = Motrel_Differential::DifferentialType;
using GearState = Motrel_Gearbox::GearState;

void SetRPM(Motrel_WheelCollider* w, float rpm) { w->WheelCollider()->state().spin = rpm * 2 * eng::kPi / 60.0f; }

// After the first steps the differential is updated by hand, with no physics step between writing
// the wheel speeds and reading the outputs. A step in between would let the tyres pull the written
// speeds back.
TEST_F(DrivetrainTest, DifferentialSplitsByTypeAndWheelSpeeds) {
  Motrel_CarController& car = SpawnCar();
  Steps(5);
  Motrel_Differential& diff = *car.Differential();
  Motrel_Axle& rear = Rear(car);
  ASSERT_EQ(diff.connectedAxle.get(), &rear);

  // The two shares add up to 1 in each row, even when one is negative. The open rows fit a shift
  // of (|L| - |R|) / (|L| + |R|) away from the faster wheel: 300 and 0 shift by 1, giving -0.5 and
  // 1.5, while -300 and 100 shift by 200 / 400 = 0.5, giving 0 and 1.
  struct Case {
    DiffType type;
    float left, right;   // wheel rpm
    float outL, outR;    // share of P
  } cases[] = {
      {DiffType::Open, 300, 300, 0.5f, 0.5f},       {DiffType::Limited, 300, 300, 0.5f, 0.5f},
      {DiffType::FullLocked, 300, 0, 0.5f, 0.5f},    {DiffType::Direct, 0, 300, 0.5f, 0.5f},
      {DiffType::Open, 300, 0, -0.5f, 1.5f},         {DiffType::Open, 0, 300, 1.5f, -0.5f},
      {DiffType::Limited, 300, 0, 0.3f, 0.7f},       {DiffType::Open, -300, 100, 0, 1},
  };
  for (const Case& c : cases) {
    diff.differentialType = c.type;
    // Bears on the Limited rows: at 80 percent a fifth of the open shift is left, so 300 against 0
    // moves 0.2 instead of 1 and gives 0.3 and 0.7.
    diff.limitedSlipRatio = 80;
    diff.receivedTorqueAsNM = 100;
    SetRPM(rear.leftWheelCollider, c.left);
    SetRPM(rear.rightWheelCollider, c.right);
    diff.FixedUpdate();
    const float P = 100 * diff.finalDriveRatio;
    SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " L " << c.left << " R " << c.right);
    EXPECT_NEAR(diff.producedTorqueAsNM, P, 1e-3f);
    EXPECT_NEAR(diff.outputLeft, c.outL * P, 1e-2f);
    EXPECT_NEAR(diff.outputRight, c.outR * P, 1e-2f);
    // The axle must hold the very values the differential computed, since the wheels are fed from
    // there.
    EXPECT_FLOAT_EQ(rear.producedMotorTorqueNM_Left, diff.outputLeft);
    EXPECT_FLOAT_EQ(rear.producedMotorTorqueNM_Right, diff.outputRight);
    EXPECT_TRUE(rear.isPower);
  }
}

TEST_F(DrivetrainTest, SmallOrWrongSignTorqueAndAStoppedEngineGiveTheWheelNothing) {
  Motrel_CarController& car = SpawnCar();
  Steps(20);
  Motrel_WheelCollider& wheel = *Rear(car).leftWheelCollider;
  // The rows put the cut-off at a magnitude of 5: 4.9 and -4 are dropped, 5 and -40 go through
  // unchanged with their sign.
  struct Case {
    float requested, applied;
  } cases[] = {{-1, 0}, {-0.5f, 0}, {0, 0}, {4.9f, 0}, {5, 5}, {120, 120}, {-4, 0}, {-40, -40}};
  for (const Case& c : cases) {
    wheel.AddMotorTorque(c.requested);
    wheel.FixedUpdate();
    EXPECT_FLOAT_EQ(Physics(wheel).motorTorque, c.applied) << "requested " << c.requested;
    EXPECT_EQ(wheel.motorTorque, 0) << "collected torque is consumed";
  }
  // The request of 200 is far above the small-torque cut-off, so a zero on the physics wheel can
  // only come from the engine being off.
  car.KillEngine();
  wheel.AddMotorTorque(200);
  wheel.FixedUpdate();
  EXPECT_EQ(Physics(wheel).motorTorque, 0);

  // A detached wheel collects nothing.
  car.StartEngine();
  Physics(wheel).SetEnabled(false);
  // No update runs between these calls and the checks, so the zeros show that the torque was never
  // stored, not that it was consumed.
  wheel.AddMotorTorque(200);
  wheel.AddBrakeTorque(200);
  EXPECT_EQ(wheel.motorTorque, 0);
  EXPECT_EQ(wheel.brakeTorque, 0);
}

TEST_F(DrivetrainTest, FullLockTakesAbout027SecondsAndTheInnerWheelSteersMore) {
  Motrel_CarController& car = SpawnCar();
  Steps(10);
  Motrel_Axle& front = Front(car);
  Pedals(car).throttleInput = 0;
  Pedals(car).steerInput = 1;
  int steps = 0;
  while (front.steerAngle < front.maxSteerAngle && steps < 100) {
    Steps(1);
    // Counting begins with the first step that moves the wheels, because the steering input
    // reaches the car one step after it is written. At 3° a step, 13 steps give 39° and the 14th
    // is capped at 40°.
    if (front.steerAngle > 0) ++steps;
  }
  // 150°/s: 40° in 0.267 s, i.e. the 14th step of 0.02 s reaches full lock.
  EXPECT_EQ(steps, 14);
  EXPECT_FLOAT_EQ(front.steerAngle, 40);
  // The axle's 40° is a nominal angle. Each physics wheel gets its own, the inner one larger, so
  // the checks use a band around 40° rather than an exact value.
  const float left = Physics(*front.leftWheelCollider).steerAngle;
  const float right = Physics(*front.rightWheelCollider).steerAngle;
  EXPECT_GT(right, left) << "turning right, the right wheel is inside";
  EXPECT_GT(left, 30);
  EXPECT_LT(right, 55);

  Pedals(car).steerInput = -1;
  // Going from lock to lock is 80°, which at 150°/s takes about 0.53 s or 27 steps; 40 steps leave
  // a margin. The return to centre needs only 14.
  Steps(40);
  EXPECT_FLOAT_EQ(front.steerAngle, -40);
  EXPECT_LT(Physics(*front.leftWheelCollider).steerAngle, Physics(*front.rightWheelCollider).steerAngle);
  Pedals(car).steerInput = 0;
  Steps(40);
  EXPECT_EQ(Physics(*front.leftWheelCollider).steerAngle, 0);
}

TEST_F(DrivetrainTest, ParkHoldsFullBrakeWhateverThePedal) {
  Motrel_CarController& car = SpawnCar();
  Motrel_Gearbox& gearbox = *car.Gearbox();
  gearbox.transmissionType = Motrel_Gearbox::TransmissionType::Automatic_DNRP;
  gearbox.automaticGearSelector = Motrel_Gearbox::SemiAutomaticDNRPGear::P;
  // Full throttle with the brake pedal released: the brake torque checked below can then come only
  // from the selector being in P.
  Pedals(car).throttleInput = 1;
  Pedals(car).brakeInput = 0;
  Drive(3);
  for (Motrel_Axle* axle : {&Front(car), &Rear(car)}) {
    EXPECT_FLOAT_EQ(axle->producedBrakeTorqueNM, axle->maxBrakeTorque);
    // The axle's brake torque is shared equally, so each physics wheel carries half of the axle's
    // maximum.
    EXPECT_FLOAT_EQ(Physics(*axle->leftWheelCollider).brakeTorque, axle->maxBrakeTorque * 0.5f);
    EXPECT_FLOAT_EQ(Physics(*axle->rightWheelCollider).brakeTorque, axle->maxBrakeTorque * 0.5f);
  }
  EXPECT_EQ(gearbox.gearInput, 0);
  EXPECT_EQ(gearbox.currentGearState.gearState, GearState::Park);
  EXPECT_LT(car.absoluteSpeed(), 0.5f);

  // Drive: the pedal decides again, and the car moves off.
  gearbox.automaticGearSelector = Motrel_Gearbox::SemiAutomaticDNRPGear::D;
  // The throttle is still pressed from the Park phase, so changing the selector is all it takes to
  // release the brakes and pull away.
  Drive(3);
  EXPECT_EQ(Front(car).producedBrakeTorqueNM, 0);
  EXPECT_GT(car.speed, 10);
}

// Two limiters can cut the fuel, and each must release only its own cut. The first half tries to
// clear the rev limiter's cut through the speed limiter's setter; the second half sets the speed
// limiter's cut while the revs are low.
TEST_F(DrivetrainTest, RevLimiterCutHoldsWhileTheSpeedLimiterReleasesItsOwn) {
  Motrel_CarController& car = SpawnCar();
  Motrel_Engine& engine = *car.Engine();
  car.Gearbox()->forceToNGear = true;  // free revving
  Pedals(car).throttleInput = 1;
  bool cutSeen = false;
  float maxWanted = 0;
  for (int i = 0; i < 200; ++i) {
    Steps(1);
    // The speed limiter, running after the engine every step, finds nothing to limit.
    engine.SetSpeedLimiterCutFuel(false);
    maxWanted = std::max(maxWanted, engine.wantedEngineRPMRaw);
    // The cut is checked only in steps at or above the maximum, so cutSeen is needed to prove that
    // the revs got there at all; without it an engine that never reached the limit would pass this
    // loop.
    if (engine.engineRPM >= engine.maxEngineRPM) {
      EXPECT_TRUE(engine.cutFuel) << "step " << i;
      cutSeen = true;
    }
  }
  EXPECT_TRUE(cutSeen);
  EXPECT_LE(maxWanted, engine.maxEngineRPM + 100);
  // Together with the upper bound this shows the revs hovering at the limit: the cut must neither
  // let them run away nor drop them below 95 percent of the maximum.
  EXPECT_GT(engine.engineRPM, 0.95f * engine.maxEngineRPM);
  EXPECT_LE(engine.engineRPM, engine.maxEngineRPM + 100);

  // The speed limiter's own cut holds while the rev limiter is clear (set by hand here, with the
  // car's limiter add-on, which would release it every step, switched off).
  if (Motrel_OtherAddons* hub = car.OtherAddonsManager())
    if (Motrel_Limiter* limiter = hub->Limiter()) limiter->SetEnabled(false);
  Pedals(car).throttleInput = 0;
  Drive(3);
  // The revs must have fallen clear of the rev limiter first, otherwise its own cut would hide
  // whether the speed limiter's works.
  ASSERT_FALSE(engine.revLimiterCutFuel);
  engine.SetSpeedLimiterCutFuel(true);
  Steps(5);
  EXPECT_TRUE(engine.cutFuel);
  Pedals(car).throttleInput = 1;
  Steps(5);
  // Full throttle is pressed here, so zero fuel proves that the cut overrides the pedal. Once it
  // is released, fuel must be back within two steps.
  EXPECT_EQ(engine.fuelInput, 0);
  engine.SetSpeedLimiterCutFuel(false);
  Steps(2);
  EXPECT_GT(engine.fuelInput, 0.9f);
}

TEST_F(DrivetrainTest, IdleHoldsNearIdleSpeedAndAStoppedEngineWindsDown) {
  Motrel_CarController& car = SpawnCar();
  Motrel_Engine& engine = *car.Engine();
  Drive(4);
  EXPECT_NEAR(engine.engineRPM, engine.minEngineRPM, 0.1f * engine.minEngineRPM);
  // No pedal is touched in this phase, so the fuel that keeps the engine from dying is the
  // engine's own idle supply.
  EXPECT_GT(engine.fuelInput, 0);

  engine.StopEngine();
  Drive(4);
  EXPECT_EQ(engine.fuelInput, 0);
  EXPECT_EQ(engine.producedTorqueAsNM, 0);
  EXPECT_LT(engine.engineRPM, 0.2f * engine.minEngineRPM);

  // The start routine takes a second.
  engine.StartEngine();
  EXPECT_TRUE(engine.engineStarting);
  EXPECT_FALSE(engine.engineRunning);
  engine.StartEngine();  // a second request while starting changes nothing
  // 0.9 s falls just short of the one-second start and the next 0.2 s pass it, so the two checks
  // bracket the moment the engine begins to run.
  Drive(0.9);
  EXPECT_FALSE(engine.engineRunning);
  Drive(0.2);
  EXPECT_TRUE(engine.engineRunning);
  EXPECT_FALSE(engine.engineStarting);

  // Disabled halfway through a start, it stays off.
  engine.StopEngine();
  Drive(1);
  engine.StartEngine();
  Drive(0.5);
  engine.SetEnabled(false);
  // Half a second was spent before the disable, so this wait runs to 2 s in total, well past the
  // point where the start would have finished.
  Drive(1.5);
  EXPECT_FALSE(engine.engineRunning);
  EXPECT_FALSE(engine.engineStarting);
}

TEST_F(DrivetrainTest, OverrideGearKeepsTheGearInsideTheRatioTable) {
  Motrel_CarController& car = SpawnCar();
  Steps(2);
  Motrel_Gearbox& gearbox = *car.Gearbox();
  const int last = static_cast<int>(gearbox.gearRatios.size()) - 1;
  gearbox.overrideGear = true;
  // Each pair is the gear asked for and the gear kept: 9 is pulled down to the last index, -1 and
  // -7 up to 0, and 2 stays. The kept value then indexes the ratio table, so an unclamped gear
  // would read outside it.
  for (auto [asked, kept] : {std::pair{9, last}, {-1, 0}, {-7, 0}, {2, 2}}) {
    gearbox.OverrideGear(asked, GearState::InForwardGear);
    EXPECT_EQ(gearbox.currentGear, kept) << "asked " << asked;
    gearbox.receivedTorqueAsNM = 100;
    gearbox.FixedUpdate();
    EXPECT_FLOAT_EQ(gearbox.producedTorqueAsNM, 100 * gearbox.gearRatios[static_cast<size_t>(kept)]);
  }
  // Gear 0 is also the first forward gear, so the state passed in decides the direction. No torque
  // is set here: the sign check relies on the 100 received in the loop's last pass.
  gearbox.OverrideGear(0, GearState::InReverseGear);
  gearbox.FixedUpdate();
  EXPECT_LT(gearbox.producedTorqueAsNM, 0);
}

TEST_F(DrivetrainTest, ReverseOnlyNearStandstillAndShiftUpLeavesIt) {
  Motrel_CarController& car = SpawnCar();
  Motrel_Gearbox& gearbox = *car.Gearbox();
  gearbox.transmissionType = Motrel_Gearbox::TransmissionType::Manual;
  Steps(5);
  gearbox.ShiftDown();  // from first gear: reverse
  // A shift is not instant: the flag is raised at once, and the new gear is read only after half a
  // second.
  EXPECT_TRUE(gearbox.shiftingNow);
  Drive(0.5);
  EXPECT_EQ(gearbox.currentGearState.gearState, GearState::InReverseGear);
  EXPECT_EQ(gearbox.currentGear, 0);
  Pedals(car).throttleInput = 1;
  Drive(3);
  EXPECT_LT(car.speed, -5) << "reverse drives backwards";
  EXPECT_EQ(car.direction, -1);

  Pedals(car).throttleInput = 0;
  Pedals(car).brakeInput = 1;
  // Brings the car to a stand before leaving reverse, so the shift up is not asked for while it
  // still rolls backwards.
  Drive(3);
  Pedals(car).brakeInput = 0;
  gearbox.ShiftUp();
  Drive(0.5);
  EXPECT_EQ(gearbox.currentGearState.gearState, GearState::InForwardGear);
  // Reverse and first gear share index 0, so shifting up out of reverse changes the state and
  // leaves the number alone.
  EXPECT_EQ(gearbox.currentGear, 0);

  Pedals(car).throttleInput = 1;
  Drive(4);
  // The refusal below means something only if the car is really above the 20 km/h limit, hence a
  // precondition with a margin.
  ASSERT_GT(car.speed, 25);
  gearbox.ShiftReverse();
  EXPECT_FALSE(gearbox.shiftingNow) << "refused above 20 km/h";
}

TEST_F(DrivetrainTest, TheReverseKeyKeepsTheWalkingSpeedRule) {
  Motrel_CarController& car = SpawnCar();
  Steps(5);  // becomes the player's car first
  Pedals(car).throttleInput = 1;
  car.StartEngine();
  Drive(5);
  ASSERT_GT(car.speed, 25);
  const int gear = car.Gearbox()->currentGear;
  // Raises the shift event itself instead of calling the gearbox, so the request takes the same
  // path as a key press; -1 asks for reverse.
  Motrel_InputManager::OnGearShiftedTo.Invoke(-1);
  Drive(1);
  EXPECT_NE(car.Gearbox()->currentGearState.gearState, GearState::InReverseGear);
  EXPECT_GE(car.Gearbox()->currentGear, gear) << "no drop to first gear at speed";
  EXPECT_GT(car.speed, 25);
}

TEST_F(DrivetrainTest, NeutralAndParkPassNoTorqueAndTheAutomaticStaysPut) {
  Motrel_CarController& car = SpawnCar();
  Motrel_Gearbox& gearbox = *car.Gearbox();
  gearbox.transmissionType = Motrel_Gearbox::TransmissionType::Automatic_DNRP;
  gearbox.automaticGearSelector = Motrel_Gearbox::SemiAutomaticDNRPGear::N;
  Pedals(car).throttleInput = 1;
  Drive(4);
  EXPECT_EQ(gearbox.producedTorqueAsNM, 0);
  // High revs at full throttle for four seconds must not make the automatic climb through its
  // gears while the selector is in N.
  EXPECT_EQ(gearbox.currentGear, 0);
  EXPECT_LT(car.absoluteSpeed(), 0.5f);
  EXPECT_GT(car.engineRPM, 5000) << "the engine revs freely";
}

TEST_F(DrivetrainTest, TyreTemperatureStaysWithinItsRange) {
  Motrel_CarController& car = SpawnCar();
  Steps(10);
  // A burnout: front brakes hold, the rear wheels spin.
  Rear(car).isBrake = false;
  Pedals(car).brakeInput = 1;
  Pedals(car).throttleInput = 1;
  Motrel_WheelCollider& rearLeft = *Rear(car).leftWheelCollider;
  Motrel_WheelCollider& frontLeft = *Front(car).leftWheelCollider;
  // Starting values outside the range the temperature can take, so the first sample replaces both.
  float hottest = 0, coolest = 1000;
  for (int i = 0; i < 40; ++i) {
    Drive(0.5);
    hottest = std::max(hottest, rearLeft.totalWheelTemp);
    coolest = std::min(coolest, rearLeft.totalWheelTemp);
  }
  EXPECT_TRUE(rearLeft.isSkidding);
  // Exact equality is meant: 20 s of wheelspin must reach the upper limit and stop there, just as
  // the long cooling below must end exactly on 20. The braked front wheel does not spin and stays
  // at 20 throughout.
  EXPECT_EQ(hottest, 125);
  EXPECT_GE(coolest, 20);
  EXPECT_EQ(frontLeft.totalWheelTemp, 20);
  Pedals(car).throttleInput = 0;
  Drive(120);
  EXPECT_TRUE(car.IsGrounded()) << "still on the ground, cooling on the road";
  EXPECT_EQ(rearLeft.totalWheelTemp, 20);
}

TEST_F(DrivetrainTest, DeflateInflateDetachAndRepair) {
  Motrel_CarController& car = SpawnCar();
  Steps(10);
  Motrel_WheelCollider& wheel = *Front(car).leftWheelCollider;
  const float radius = Physics(wheel).radius;

  wheel.Deflate();
  EXPECT_TRUE(wheel.deflated);
  EXPECT_FLOAT_EQ(Physics(wheel).radius, radius * 0.8f);
  // A repeated deflate that shrank the wheel again would leave 0.64 of the radius, and one that
  // stored the shrunken radius would make inflating restore the wrong size.
  wheel.Deflate();
  EXPECT_FLOAT_EQ(Physics(wheel).radius, radius * 0.8f) << "a second deflate does nothing";
  EXPECT_FLOAT_EQ(wheel.defRadius, radius);
  Steps(2);
  EXPECT_FLOAT_EQ(Physics(wheel).forwardFriction().stiffness,
                  wheel.GroundFrictions(wheel.groundIndex).forwardStiffness * wheel.deflatedStiffnessMultiplier);

  wheel.Inflate();
  EXPECT_FALSE(wheel.deflated);
  EXPECT_FLOAT_EQ(Physics(wheel).radius, radius);

  wheel.Deflate();
  // The loose wheel's hull comes from the mesh with the longest bounds diagonal, not the one
  // with the most vertices: a tiny dense plane loses to a coarse large cube.
  eng::GameObject& dense = eng::CreatePrimitive(eng::PrimitiveType::Plane, "Dense");
  dense.transform().SetParent(wheel.wheelModel.get(), false);
  dense.transform().SetLocalScale(eng::Vec3(0.001f));
  eng::GameObject& large = eng::CreatePrimitive(eng::PrimitiveType::Cube, "Large");
  large.transform().SetParent(wheel.wheelModel.get(), false);
  large.transform().SetLocalScale(eng::Vec3(3.0f));
  wheel.DetachWheel();
  EXPECT_FALSE(Physics(wheel).enabled());
  eng::GameObject* loose = nullptr;
  for (eng::Rigidbody* rb : eng::FindObjectsOfType<eng::Rigidbody>())
    if (rb != car.Rigid()) loose = &rb->gameObject();
  ASSERT_NE(loose, nullptr) << "a loose wheel is left behind";
  eng::Transform* hull = loose->transform().Find("MeshCollider");
  ASSERT_NE(hull, nullptr);
  ASSERT_NE(hull->gameObject().GetComponent<eng::MeshCollider>(), nullptr);
  // A cube with four vertices for each of its six faces has 24, which identifies the large decoy
  // as the source of the hull.
  EXPECT_EQ(hull->gameObject().GetComponent<eng::MeshCollider>()->vertices.size(), 24u);
  EXPECT_EQ(hull->gameObject().layer(), content::kLayerMotrelDetachablePart);
  // The model is hidden by the wheel's frame update, not inside the detach call, so one frame has
  // to pass; the same holds for showing it after the repair.
  Frames(1);
  EXPECT_FALSE(wheel.wheelModel->gameObject().activeSelf()) << "the car's own model hides";

  wheel.Inflate();
  EXPECT_TRUE(wheel.deflated) << "inflating a detached wheel does nothing";
  // The wheel is both flat and detached here, so one repair has to undo both: physics collider on,
  // full radius, no longer deflated.
  wheel.OnRepair();
  EXPECT_TRUE(Physics(wheel).enabled());
  EXPECT_FALSE(wheel.deflated);
  EXPECT_FLOAT_EQ(Physics(wheel).radius, radius);
  Frames(1);
  EXPECT_TRUE(wheel.wheelModel->gameObject().activeSelf());
}

TEST_F(DrivetrainTest, ResetOnDisableAndEnable) {
  Motrel_CarController& car = SpawnCar();
  Pedals(car).throttleInput = 1;
  Drive(6);
  Motrel_Engine& engine = *car.Engine();
  Motrel_Gearbox& gearbox = *car.Gearbox();
  // From first gear the reset to 0 would prove nothing, so the car must have shifted up before the
  // parts are disabled.
  ASSERT_GT(gearbox.currentGear, 0);
  engine.SetEnabled(false);
  gearbox.SetEnabled(false);
  EXPECT_EQ(engine.engineRPM, engine.minEngineRPM);
  EXPECT_EQ(gearbox.currentGear, 0);
  EXPECT_EQ(gearbox.gearInput, 0);
  // Stopped while disabled, so that enabling finds an engine that is not running and starts from 0
  // rpm; the disable above had left it at idle speed.
  engine.StopEngine();
  engine.SetEnabled(true);
  EXPECT_EQ(engine.engineRPM, 0);
  EXPECT_EQ(engine.fuelInput, 0);
}

TEST_F(DrivetrainTest, AWheelWithoutAModelDisablesItself) {
  Motrel_CarController& car = SpawnCar();
  eng::GameObject& w = eng::GameObject::Create("Loose wheel");
  w.transform().SetParent(&car.transform(), false);
  w.AddComponent<eng::WheelCollider>();
  // Empties the captured log so that the count of 1 covers just the message from adding the
  // component below. The physics wheel is added before it, leaving the model as the missing piece.
  eng::Log::ClearCapture();
  Motrel_WheelCollider& wheel = w.AddComponent<Motrel_WheelCollider>();
  EXPECT_FALSE(wheel.enabled());
  EXPECT_EQ(eng::Log::Count("Wheel model is not selected for Loose wheel. Disabling this wheelcollider."), 1);
}

}  // namespace
}  // namespace dt
