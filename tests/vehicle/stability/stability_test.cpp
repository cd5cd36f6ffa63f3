// The driving assists and aerodynamics on the police car.
#include <cmath>

#include "engine/core/math.h"
#include "engine/physics/collision.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/core/parts/motrel_aero_dynamics.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_stability.h"

namespace dt {
namespace {

// Tests the driving assists and the aerodynamics in two ways: by writing slips, velocities or
// inputs and calling a part's FixedUpdate by hand, or by stepping the whole simulation.
// Hand-called tests first let the car settle, switch off assists that would interfere, and clear
// the values collected on the wheels so that a case is judged on its own output. Where two cars
// run side by side from the same state, the difference between them isolates one force from
// gravity, suspension and tyres.
struct Wheels {
  Motrel_WheelCollider *fl, *fr, *rl, *rr;
};
// The pointers are borrowed from the axles and stay valid only while the wheels exist. The order
// must match the fields of Wheels, since the struct is filled by position.
Wheels WheelsOf(Motrel_CarController& c) {
  return {c.FrontAxle()->leftWheelCollider.get(), c.FrontAxle()->rightWheelCollider.get(),
          c.RearAxle()->leftWheelCollider.get(), c.RearAxle()->rightWheelCollider.get()};
}
// Zeroes what the assists write to a wheel, so a result left by an earlier case or by the settling
// steps cannot pass for a new one.
void ClearCollected(const Wheels& w) {
  for (Motrel_WheelCollider* x : {w.fl, w.fr, w.rl, w.rr}) x->brakeTorque = x->cutBrakeABS = x->cutTractionTCS = 0;
}
// Forward slip is shared by the four wheels, sideways slip is set per axle. Callers run
// FixedUpdate straight afterwards, so the step reads these made-up values and not ones measured by
// the simulation.
void SetSlips(const Wheels& w, float forward, float sidewaysFront, float sidewaysRear) {
  for (Motrel_WheelCollider* x : {w.fl, w.fr, w.rl, w.rr}) x->wheelSlipAmountForward = forward;
  w.fl->wheelSlipAmountSideways = w.fr->wheelSlipAmountSideways = sidewaysFront;
  w.rl->wheelSlipAmountSideways = w.rr->wheelSlipAmountSideways = sidewaysRear;
}

// A settled car with only the wheel-level assists acting, for direct calls of the step.
Motrel_Stability& Assists(Motrel_CarController& car) {
  // Returns the car's own part, so the switches stay off for the rest of the test. ABS, ESP and
  // TCS are left as they were; a test that wants just one of them turns off the others itself.
  Motrel_Stability& s = *car.Stability();
  s.steeringHelper = s.tractionHelper = s.angularDragHelper = s.driftAngleLimiter = false;
  return s;
}

TEST_F(DrivetrainTest, GroundedFactorRisesOverTwoSecondsAndTheHandbrakeHoldsItLow) {
  Motrel_CarController& car = SpawnCar();
  Motrel_Stability& s = *car.Stability();
  // Waits at most 100 steps, which is 2 s, for touchdown; the ASSERT then fails the test instead
  // of letting the loop run on.
  for (int i = 0; i < 100 && !car.IsGrounded(); ++i) Steps(1);
  ASSERT_TRUE(car.IsGrounded());
  // Five steps are 0.1 s, so a factor that takes two seconds to reach 1 should be near 0.05 here.
  Steps(5);
  EXPECT_GT(s.groundedFactor, 0);
  EXPECT_LT(s.groundedFactor, 0.1f) << "just touched down";
  Drive(2.5);
  // Exact equality after more than two seconds shows that the factor stops at 1 and does not keep
  // growing.
  EXPECT_EQ(s.groundedFactor, 1);
  Pedals(car).handbrakeInput = 1;
  Steps(4);  // one step for the input part to pass it on
  EXPECT_FLOAT_EQ(s.groundedFactor, 0.35f);

  // Airborne: nothing.
  Motrel_CarController& flying = SpawnCar({20, 30, 0}, false);
  // From a height of 30 the car drops only a few centimetres in 0.1 s, so no wheel can touch the
  // ground.
  Steps(5);
  EXPECT_EQ(flying.Stability()->groundedFactor, 0);
}

TEST_F(DrivetrainTest, AbsCutsTheBrakeOfALockingWheelScaledByThePedal) {
  Motrel_CarController& car = SpawnCar();
  Steps(50);
  Motrel_Stability& s = Assists(car);
  Wheels w = WheelsOf(car);
  // The answers agree with pedal times the size of the slip: 1 × 0.5 and 0.5 × 0.8 = 0.4 cut,
  // while 0.2 × 0.8 = 0.16 and 1 × 0.2 do not. The sign of the slip plays no part, and without
  // pedal even a slip of 1 is left alone.
  struct Case {
    float pedal, slip;
    bool cut;
  } cases[] = {{1, 0.5f, true}, {1, -0.5f, true}, {0.5f, 0.8f, true}, {0.2f, 0.8f, false}, {1, 0.2f, false}, {0, 1, false}};
  for (const Case& c : cases) {
    ClearCollected(w);
    // Written on the axles and not through Pedals, because the part is called by hand and no
    // vehicle step runs in between to pass a pedal on.
    for (Motrel_Axle* a : car.BrakedAxles()) a->brakeInput = c.pedal;
    SetSlips(w, c.slip, 0, 0);
    s.FixedUpdate();
    SCOPED_TRACE(testing::Message() << "pedal " << c.pedal << " slip " << c.slip);
    EXPECT_EQ(s.ABSEngaged, c.cut);
    EXPECT_EQ(w.fl->cutBrakeABS, c.cut ? s.ABSIntensity : 0);
    EXPECT_EQ(w.rr->cutBrakeABS, c.cut ? s.ABSIntensity : 0);
  }
  // Per wheel: only the locking one.
  ClearCollected(w);
  SetSlips(w, 0, 0, 0);
  for (Motrel_Axle* a : car.BrakedAxles()) a->brakeInput = 1;
  // The pedal is fully down on the braked axles, so slip alone tells this wheel from the others.
  w.rl->wheelSlipAmountForward = -0.9f;
  s.FixedUpdate();
  EXPECT_GT(w.rl->cutBrakeABS, 0);
  EXPECT_EQ(w.rr->cutBrakeABS, 0);
  EXPECT_EQ(w.fl->cutBrakeABS, 0);

  // Off: no cut.
  ClearCollected(w);
  // Pedal and slip stay as they were when the wheel was cut above, so only the switch can explain
  // the missing cut.
  s.ABS = false;
  s.FixedUpdate();
  EXPECT_EQ(w.rl->cutBrakeABS, 0);
}

TEST_F(DrivetrainTest, AbsReleasesTheBrakesOfAHardStopFromSpeed) {
  Motrel_CarController& car = Bare(SpawnCar());
  Pedals(car).throttleInput = 1;
  Drive(6);
  ASSERT_GT(car.speed, 50);
  Pedals(car).throttleInput = 0;
  Pedals(car).brakeInput = 1;
  // Latched over the run, because an engagement or a release may last for a single step and be
  // gone by the end.
  bool engaged = false, released = false;
  Wheels w = WheelsOf(car);
  // Stops after one second or near standstill, so the wheels of a parked car do not count.
  for (int i = 0; i < 50 && car.speed > 5; ++i) {
    Steps(1);
    engaged |= car.Stability()->ABSEngaged;
    // The wheel step after an engagement hands the locking wheel no brake torque.
    released |= Physics(*w.fl).brakeTorque == 0;
  }
  EXPECT_TRUE(engaged);
  EXPECT_TRUE(released);
}

TEST_F(DrivetrainTest, TcsCutsOnlyWheelspinTheWayTheCarDrives) {
  Motrel_CarController& car = SpawnCar();
  Steps(50);
  Motrel_Stability& s = Assists(car);
  s.ABS = s.ESP = false;
  Wheels w = WheelsOf(car);
  // The slip counts in the driving direction: -0.5 with direction -1 gives 0.5 and cuts, -0.5 with
  // direction 1 does not. A slip of 0.3 is still allowed and 0.35 is cut, so the threshold lies in
  // between.
  struct Case {
    float slip;
    int direction;
    bool cut;
  } cases[] = {{0.5f, 1, true}, {0.35f, 1, true}, {0.3f, 1, false}, {-0.5f, 1, false}, {-0.5f, -1, true}, {0.5f, -1, false}};
  for (const Case& c : cases) {
    ClearCollected(w);
    // Set right before the direct call, so no vehicle step can work the direction out again.
    car.direction = c.direction;
    SetSlips(w, c.slip, 0, 0);
    s.FixedUpdate();
    SCOPED_TRACE(testing::Message() << "slip " << c.slip << " direction " << c.direction);
    EXPECT_EQ(s.TCSEngaged, c.cut);
    EXPECT_EQ(w.rl->cutTractionTCS, c.cut ? s.TCSIntensity : 0);
    EXPECT_EQ(w.fl->cutTractionTCS, 0) << "front wheels are not driven";
  }
}

TEST_F(DrivetrainTest, TcsEngagesOnAFullThrottleLaunch) {
  Motrel_CarController& car = SpawnCar();
  Steps(50);
  Pedals(car).throttleInput = 1;
  bool engaged = false;
  // Two seconds from standstill; wheelspin may be short, so one engaged step is enough.
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    engaged |= car.Stability()->TCSEngaged;
  }
  EXPECT_TRUE(engaged);
}

TEST_F(DrivetrainTest, EspBrakesTheWheelsAgainstTheSlideOnlyOnBrakedAxles) {
  Motrel_CarController& car = SpawnCar();
  Steps(50);
  Motrel_Stability& s = Assists(car);
  s.ABS = s.TCS = false;
  Wheels w = WheelsOf(car);
  const float frontMax = car.FrontAxle()->maxBrakeTorque, rearMax = car.RearAxle()->maxBrakeTorque;

  ClearCollected(w);
  // F and B add up the sideways slip of both wheels of an axle: 0.4 + 0.4 = 0.8 and -0.3 - 0.3 =
  // -0.6. A positive front sum brakes the front right wheel, a negative rear sum the rear left.
  // The torque is the size of the sum times the intensity, a share of 0.1 in front or 0.2 at the
  // rear, and the axle's maximum.
  SetSlips(w, 0, 0.4f, -0.3f);  // F = 0.8, B = -0.6
  s.FixedUpdate();
  EXPECT_TRUE(s.ESPEngaged);
  EXPECT_EQ(w.fl->brakeTorque, 0);
  EXPECT_NEAR(w.fr->brakeTorque, 0.8f * s.ESPIntensity * 0.1f * frontMax, 1e-2f);
  EXPECT_NEAR(w.rl->brakeTorque, 0.6f * s.ESPIntensity * 0.2f * rearMax, 1e-2f);
  EXPECT_EQ(w.rr->brakeTorque, 0);

  // Below the threshold: nothing.
  ClearCollected(w);
  // The sum per axle is 0.2 + 0.2 = 0.4, which is not yet enough to engage.
  SetSlips(w, 0, 0.2f, 0.2f);
  s.FixedUpdate();
  EXPECT_FALSE(s.ESPEngaged);
  EXPECT_EQ(w.fr->brakeTorque + w.rl->brakeTorque + w.rr->brakeTorque + w.fl->brakeTorque, 0);

  // An axle without brakes is left alone.
  ClearCollected(w);
  car.FrontAxle()->isBrake = false;
  // The rear sum is now +0.8, so the rear right wheel is braked, where the negative sum above
  // braked the rear left.
  SetSlips(w, 0, 0.4f, 0.4f);
  s.FixedUpdate();
  EXPECT_EQ(w.fr->brakeTorque, 0);
  EXPECT_GT(w.rr->brakeTorque, 0);

  // Without a rear axle there is no ESP.
  ClearCollected(w);
  // Clears only the part's own reference. The car keeps its axle and the wheels keep the slips set
  // above, so the missing reference is what stops the braking.
  s.rearAxle = nullptr;
  s.FixedUpdate();
  EXPECT_FALSE(s.ESPEngaged);
  EXPECT_EQ(w.rr->brakeTorque, 0);
}

TEST_F(DrivetrainTest, SteeringAssistDampsSideSlipAndYaw) {
  Motrel_CarController& car = SpawnCar();
  // Long enough for the grounded factor to reach 1, so the assist works at full strength.
  Drive(2.5);
  Motrel_Stability& s = Assists(car);
  s.ABS = s.ESP = s.TCS = false;
  s.steeringHelper = true;
  s.steerHelperStrength = 1;
  eng::Rigidbody& rb = *car.Rigid();
  rb.SetVelocity({3, 0, 15});
  rb.SetAngularVelocity({0, 1, 0});
  car.steerAngle = 0;
  s.FixedUpdate();
  // With a grounded factor of 1, at least a quarter of the sideways speed must go: from 3 to 2.25
  // or less. Forward speed has to stay at 15, or the assist would act as a brake.
  EXPECT_LT(rb.velocity().x, 3 * (1 - 0.25f * s.groundedFactor) + 1e-3f);
  EXPECT_NEAR(rb.velocity().z, 15, 1e-3f);
  EXPECT_LT(rb.angularVelocity().y, 1);
  // The yaw is damped a little per step, not stopped: less than a fifth may go in one call.
  EXPECT_GT(rb.angularVelocity().y, 0.8f);
}

TEST_F(DrivetrainTest, TractionAssistLowersFrontGripOnlyWhileYawingIntoTheTurn) {
  Motrel_CarController& car = SpawnCar();
  Drive(2.5);
  Motrel_Stability& s = Assists(car);
  s.tractionHelper = true;
  s.tractionHelperStrength = 0.5f;
  eng::Rigidbody& rb = *car.Rigid();
  Motrel_Axle& front = *car.FrontAxle();
  // The yaw rate is +1 in each case. Grip falls to 1 - 0.8 × 0.5 = 0.6, with 0.5 as the helper's
  // strength, when sideways speed and steer angle have the same sign; with opposite signs it stays
  // at 1.
  struct Case {
    float vx, steer, stiffness;
  } cases[] = {{2, 20, 1 - 0.8f * 0.5f}, {-2, -20, 1 - 0.8f * 0.5f}, {2, -20, 1}, {-2, 20, 1}};
  const eng::Transform& t = car.transform();
  for (const Case& c : cases) {
    // Built from the car's own axes, so a slight turn picked up while settling does not leak into
    // the sideways speed.
    rb.SetVelocity(t.forward() * 15.0f + t.right() * c.vx);
    rb.SetAngularVelocity({0, 1, 0});
    front.steerAngle = c.steer;
    s.FixedUpdate();
    SCOPED_TRACE(testing::Message() << "vx " << c.vx << " steer " << c.steer);
    EXPECT_NEAR(front.tractionHelpedSidewaysStiffness, c.stiffness, 1e-3f);
  }
  // Switched off, full grip comes back.
  rb.SetVelocity({2, 0, 15});
  front.steerAngle = 20;
  s.FixedUpdate();
  ASSERT_LT(front.tractionHelpedSidewaysStiffness, 1);
  s.tractionHelper = false;
  // The switch alone changes nothing on the axle; the next step writes the full grip back. Without
  // that reset the front would stay weakened after the helper is turned off.
  s.FixedUpdate();
  EXPECT_EQ(front.tractionHelpedSidewaysStiffness, 1);
}

TEST_F(DrivetrainTest, AngularDragAssistRaisesTheDragWithSpeed) {
  Motrel_CarController& car = SpawnCar();
  Steps(20);
  Motrel_Stability& s = Assists(car);
  s.angularDragHelper = true;
  s.angularDragHelperStrength = 0.1f;
  eng::Rigidbody& rb = *car.Rigid();
  rb.SetAngularDrag(0);
  // Only the stability part is stepped in the loops below, so the written speed stays as it is.
  car.speed = 100;
  // Many calls, because the drag eases toward its target: 10 × 100 × 0.1 / 1000 = 0.1.
  for (int i = 0; i < 200; ++i) s.FixedUpdate();
  EXPECT_NEAR(rb.angularDrag(), 10 * 100 * 0.1f / 1000, 1e-3f);
  car.speed = 0;
  for (int i = 0; i < 200; ++i) s.FixedUpdate();
  EXPECT_NEAR(rb.angularDrag(), 0, 1e-3f);
}

TEST_F(DrivetrainTest, DriftAngleLimiterDampsSpinPastTheMaximumAngle) {
  Motrel_CarController& car = SpawnCar();
  Drive(2.5);
  Motrel_Stability& s = Assists(car);
  s.driftAngleLimiter = true;
  eng::Rigidbody& rb = *car.Rigid();
  // The angle between heading and travel is about 27 degrees for (5, 0, 10) and 63 degrees for
  // (±10, 0, 5), so the limit lies between them and applies to both sides.
  struct Case {
    eng::Vec3 velocity;
    bool damped;
  } cases[] = {{{5, 0, 10}, false}, {{10, 0, 5}, true}, {{-10, 0, 5}, true}};
  for (const Case& c : cases) {
    rb.SetVelocity(c.velocity);
    rb.SetAngularVelocity({0, 2, 0});
    s.FixedUpdate();
    EXPECT_EQ(rb.angularVelocity().y < 2, c.damped) << c.velocity.x;
  }
}

TEST_F(DrivetrainTest, LandingFromAboveDampsTheSpinOnce) {
  Motrel_CarController& car = SpawnCar();
  Steps(20);
  Motrel_Stability& s = *car.Stability();
  eng::Rigidbody& rb = *car.Rigid();
  eng::Collision side, below;
  side.contacts.resize(2);
  side.contacts[0].normal = side.contacts[1].normal = {1, 0, 0};
  below.contacts.resize(2);
  below.contacts[0].normal = {0, 1, 0};
  // Tilted by about 17 degrees, and still a contact from below.
  below.contacts[1].normal = eng::Normalized({0.3f, 1, 0});

  rb.SetAngularVelocity({0, 2, 0});
  s.OnCollision(side);
  // A collision without contacts must be accepted and leave the spin alone.
  s.OnCollision(eng::Collision{});
  EXPECT_FLOAT_EQ(rb.angularVelocity().y, 2);
  EXPECT_FALSE(s.dampingAngularVelocity);
  s.OnCollision(below);
  // The share of spin that is kept falls with speed: 0.95 at rest, so 2 becomes 1.9, and 0.6 at
  // 240. The car stands here, so the result is close to 1.9.
  EXPECT_NEAR(rb.angularVelocity().y, 2 * (0.95f - 0.35f * car.absoluteSpeed() / 240), 1e-4f);
  EXPECT_TRUE(s.dampingAngularVelocity);
  const float once = rb.angularVelocity().y;
  // While the flag is up, further contacts are ignored. Otherwise a landing that reports several
  // collisions would take away the spin several times over.
  s.OnCollision(below);
  EXPECT_FLOAT_EQ(rb.angularVelocity().y, once) << "one damping at a time";
  // The flag drops again within two steps, which makes the part ready for the next landing.
  Steps(2);
  EXPECT_FALSE(s.dampingAngularVelocity);
}

TEST_F(DrivetrainTest, DriftForcesPushTheRearOnlyWithADriftPresetAndForwardSlip) {
  // Two cars at rest in the same state; one gets one extra assist step with made-up rear slips.
  // The difference after the next physics step is that step's drift push.
  Motrel_CarController& a = SpawnCar({-5, 0.6f, 0});
  Motrel_CarController& b = SpawnCar({5, 0.6f, 0}, false);
  Drive(2.5);
  Motrel_Stability& s = Assists(a);
  s.ABS = s.ESP = s.TCS = false;
  Motrel_Settings& settings = *s.MotrelSettings();
  settings.overrideBehavior = true;
  // The loop below writes through this pointer, so a missing behaviour has to end the test here.
  ASSERT_NE(settings.SelectedBehaviorType(), nullptr);
  const float m = a.Rigid()->mass();
  // Negative means not measured yet; the first case sets it.
  float scale = -1;
  struct Case {
    bool drift;
    // Slips of 0.5 and 0.5 give 2500 × 0.25 = 625 N forward and 1500 × 0.25 = 375 N sideways. With
    // a forward slip of -0.5 the forward push stays and the sideways one goes; with none, sideways
    // slip alone pushes nothing. Steering with throttle adds yaw even without slip, and the last
    // case shows that drift mode is needed for any of it.
    float forwardSlip, sidewaysSlip, steerThrottle;
    float forwardPush, sidePush, yawAccel;  // N, N, rad/s²
  } cases[] = {
      {true, 0.5f, 0.5f, 0, 2500 * 0.25f, 1500 * 0.25f, 0},
      {true, -0.5f, 0.5f, 0, 2500 * 0.25f, 0, 0},
      {true, 0, 0.5f, 0, 0, 0, 0},
      {true, 0, 0, 1, 0, 0, 1},
      {false, 0.5f, 0.5f, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The settings hand the behaviour out as const, so the cast is needed to change the shared
    // entry in place. It keeps the value between cases, which is why each one sets it.
    const_cast<Motrel_Settings::BehaviorType*>(settings.SelectedBehaviorType())->driftMode = c.drift;
    // Both cars restart from rest, so nothing gained in the previous case enters the difference.
    for (Motrel_CarController* x : {&a, &b}) {
      x->Rigid()->SetVelocity({0, 0, 0});
      x->Rigid()->SetAngularVelocity({0, 0, 0});
    }
    Motrel_Axle& rear = *a.RearAxle();
    // Only car a gets the slips; b is the reference.
    for (Motrel_WheelCollider* w : {rear.leftWheelCollider.get(), rear.rightWheelCollider.get()}) {
      w->wheelSlipAmountForward = c.forwardSlip;
      w->wheelSlipAmountSideways = c.sidewaysSlip;
    }
    // Straight into the controller: the part is stepped by hand at once.
    a.steerInput_P = a.throttleInput_P = c.steerThrottle;
    s.FixedUpdate();
    // Cleared before the simulated step, so both cars enter it with the same inputs and differ
    // only by the push already applied.
    a.steerInput_P = a.throttleInput_P = 0;
    Steps(1);
    const eng::Vec3 dv = a.transform().InverseTransformDirection(a.Rigid()->velocity()) -
                         b.transform().InverseTransformDirection(b.Rigid()->velocity());
    const float dw = a.Rigid()->angularVelocity().y - b.Rigid()->angularVelocity().y;
    SCOPED_TRACE(testing::Message() << "drift " << c.drift << " f " << c.forwardSlip << " s " << c.sidewaysSlip);
    // The tyres answer within the same step, so the body's response is the push times a
    // factor of the contact solver: found in the first case, the same in every other.
    const float forward = dv.z * m / kStep, side = dv.x * m / kStep;
    // The first case defines the factor, so its forward check holds by itself; the range below is
    // what tests it. The later cases then have to agree with it.
    if (scale < 0) scale = forward / c.forwardPush;
    EXPECT_GT(scale, 0.5f);
    EXPECT_LT(scale, 2.5f);
    // The fixed 40 N keeps a tolerance where the expected push is 0 and the relative part
    // vanishes.
    EXPECT_NEAR(forward, scale * c.forwardPush, 0.1f * scale * c.forwardPush + 40);
    EXPECT_NEAR(side, scale * c.sidePush, 0.1f * scale * c.sidePush + 40);
    // The size of yawAccel is not compared; it only chooses between "must turn" and "must not
    // turn".
    if (c.yawAccel > 0)
      EXPECT_GT(dw / kStep, 0.03f) << "turned into the steer";
    else
      EXPECT_NEAR(dw / kStep, 0, 0.02f);
  }
}

// --- aerodynamics ---

TEST_F(DrivetrainTest, CentreOfMassFollowsTheMarkerWhichIsCreatedWhenMissing) {
  Motrel_CarController& car = SpawnCar();
  Steps(2);
  Motrel_AeroDynamics& aero = *car.AeroDynamics();
  ASSERT_NE(aero.com, nullptr);
  EXPECT_NEAR(glm::length(car.Rigid()->centerOfMass() - eng::Vec3(0, 0.1f, 0)), 0, 1e-4f);

  // A second part on an empty child object, with no marker to find.
  eng::GameObject& other = eng::GameObject::Create("Aero2");
  other.transform().SetParent(&car.transform(), false);
  other.transform().SetLocalPosition({0, 0.5f, 0.2f});
  Motrel_AeroDynamics& fresh = other.AddComponent<Motrel_AeroDynamics>();
  // Asking for the marker creates it as a child of the part's own object, 0.3 below it, and keeps
  // it for later calls.
  eng::Transform* marker = fresh.COM();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->gameObject().name(), "COM");
  EXPECT_EQ(marker->parent(), &other.transform());
  EXPECT_NEAR(glm::length(marker->localPosition() - eng::Vec3(0, -0.3f, 0)), 0, 1e-5f);
  EXPECT_EQ(fresh.COM(), marker) << "created once";
}

TEST_F(DrivetrainTest, DownforceGrowsWithTheSquareOfSpeed) {
  // Two cars in the same state; one has a large downforce. The difference in one step's
  // vertical velocity change is the downforce's.
  Motrel_CarController& a = SpawnCar({-5, 0.6f, 0});
  Motrel_CarController& b = SpawnCar({5, 0.6f, 0}, false);
  Drive(2);
  a.AeroDynamics()->downForce = 100;
  b.AeroDynamics()->downForce = 0;
  // Gives both cars the same forward speed, runs one step and returns how much more downward
  // acceleration a gets than b. Subtracting b cancels gravity and the suspension, which act on
  // both.
  auto pull = [&](float speed) {
    for (Motrel_CarController* c : {&a, &b}) {
      c->Rigid()->SetVelocity({0, 0, speed});
      c->Rigid()->SetAngularVelocity({0, 0, 0});
    }
    const float ya = a.Rigid()->velocity().y, yb = b.Rigid()->velocity().y;
    Steps(1);
    return ((ya - a.Rigid()->velocity().y) - (yb - b.Rigid()->velocity().y)) / kStep;
  };
  const float slow = pull(10), fast = pull(20);
  // Downforce 100 times 0.15, divided by the mass, is the acceleration per unit of speed squared.
  // It is multiplied by 10² = 100 and 20² = 400 below, so doubling the speed has to quadruple the
  // pull.
  const float expected = 100 * 0.15f / a.Rigid()->mass();
  EXPECT_NEAR(slow, expected * 100, 0.25f * expected * 100);
  EXPECT_NEAR(fast, expected * 400, 0.25f * expected * 400);
}

TEST_F(DrivetrainTest, AirResistanceLowersTopSpeedAndRollingResistanceSlowsOnlyWhileCoasting) {
  Motrel_CarController& a = SpawnCar({-5, 0.6f, 0});
  Motrel_CarController& b = SpawnCar({5, 0.6f, 0}, false);
  a.AeroDynamics()->airResistance = 300;
  b.AeroDynamics()->airResistance = 0;
  Pedals(a).throttleInput = Pedals(b).throttleInput = 1;
  Drive(15);
  EXPECT_GT(b.speed, 100);
  EXPECT_LT(a.speed, b.speed - 15);

  // Coasting: the rolling resistance slows, and a car at rest stays at rest.
  Motrel_CarController& c = SpawnCar({15, 0.6f, 0}, false);
  Motrel_CarController& d = SpawnCar({25, 0.6f, 0}, false);
  Drive(2);
  c.AeroDynamics()->wheelResistance = 20;
  d.AeroDynamics()->wheelResistance = 0;
  // Taken after settling, so the small tolerance covers creep and not the landing.
  const float z0 = c.transform().position().z;
  Drive(1);
  EXPECT_NEAR(c.transform().position().z, z0, 0.02f) << "a car at rest is not pushed";
  for (Motrel_CarController* x : {&c, &d}) {
    // Neutral takes the engine out of the coasting, and with air resistance at 0 the rolling
    // resistance is the only setting that differs between the two cars.
    x->Gearbox()->forceToNGear = true;
    x->AeroDynamics()->airResistance = 0;
    x->Rigid()->SetVelocity({0, 0, 10});
  }
  Drive(2);
  EXPECT_LT(c.Rigid()->velocity().z, d.Rigid()->velocity().z - 1);
}

TEST_F(DrivetrainTest, BodyDragFallsWithThrottle) {
  Motrel_CarController& car = SpawnCar();
  Steps(5);
  Motrel_AeroDynamics& aero = *car.AeroDynamics();
  EXPECT_FLOAT_EQ(aero.defaultDrag, 0.01f);
  Pedals(car).throttleInput = 1;
  Steps(4);  // one step for the input part to pass it on
  // Full throttle takes the whole default drag of 0.01 away, and releasing the pedal brings it
  // back.
  EXPECT_NEAR(car.Rigid()->drag(), 0, 1e-6f);
  Pedals(car).throttleInput = 0;
  Steps(4);
  EXPECT_NEAR(car.Rigid()->drag(), 0.01f, 1e-6f);
}

TEST_F(DrivetrainTest, AVehicleOnItsRoofIsRightedAfterTheResetTime) {
  // Spawned with room above the ground, so the roof does not start inside it once the car is
  // turned over.
  Motrel_CarController& car = Bare(SpawnCar({0, 2, 0}));
  car.transform().SetRotation(eng::FromEuler(0, 30, 180));
  Drive(2);
  Motrel_AeroDynamics& aero = *car.AeroDynamics();
  // The timer must be running while the car still lies on its roof; otherwise the loop below would
  // prove nothing about the delay.
  ASSERT_GT(aero.autoResetTimer, 0);
  const eng::Vec3 before = car.transform().position();
  bool righted = false;
  for (int i = 0; i < 100 && !righted; ++i) {  // up to 2 s more
    Steps(1);
    // Euler angles wrap, so an upright car may read just above 0 or just below 360.
    righted = eng::ToEuler(car.transform().rotation()).z < 1 || eng::ToEuler(car.transform().rotation()).z > 359;
    if (righted) {
      // Righting lifts the car by 3 so that it comes down on its wheels, keeps the heading of 30
      // degrees and restarts the timer. Checked in the very step it happens, before the car falls
      // far.
      EXPECT_NEAR(car.transform().position().y, before.y + 3, 0.3f);
      EXPECT_NEAR(eng::ToEuler(car.transform().rotation()).y, 30, 1);
      EXPECT_EQ(aero.autoResetTimer, 0);
    }
  }
  EXPECT_TRUE(righted);

  // A kinematic body is not counted.
  aero.autoResetTimer = 0;
  car.Rigid()->SetIsKinematic(true);
  aero.FixedUpdate();
  EXPECT_EQ(aero.autoResetTimer, 0) << "kinematic";
}

}  // namespace
}  // namespace dt
