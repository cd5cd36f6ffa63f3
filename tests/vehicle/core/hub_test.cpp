// The car controller's step, behaviour presets, the scene manager and the facade.
#include <gtest/gtest.h>

#include "content/vehicle/vehicle_content.h"
#include "content/vehicle/vehicle_test_driver.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/tasks.h"
#include "engine/core/time.h"
#include "tests/vehicle/core/vehicle_fixture.h"
#include "vehicle/core/motrel.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/motrel_settings.h"

namespace {

using namespace vt;

// Runs small test cars through the engine's frame loop and checks what the controller, the
// behaviour presets, the scene manager and the facade leave behind. A typical test builds a car,
// writes values on its parts, advances time, and reads the controller or the parts again, so the
// step in between is what is under test. Preset switches and player-change events take effect only
// in a later frame or physics step, so those tests check both before and after advancing. Settings
// are read and changed through the runtime settings instance, and messages are checked through the
// captured log.
class VehicleHub : public patrol::test::EngineTest {
 protected:
  // The base set-up runs first because the rest uses the engine. The log capture is cleared after
  // the content is registered, so the later Contains and Count checks do not see messages from
  // registration.
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterVehicleContent();
    eng::Log::ClearCapture();
    manager = Motrel_SceneManager::Instance();
  }
  Motrel_Settings& run() { return *Motrel_RuntimeSettings::MotrelSettingsInstance(); }
  // The bounds-checked at() throws for an index past the end; a negative index becomes a huge
  // size_t in the cast and throws too.
  const Motrel_Settings::BehaviorType& preset(int i) { return run().behaviorTypes.at(static_cast<size_t>(i)); }
  Motrel_SceneManager* manager = nullptr;
};

TEST_F(VehicleHub, ContentHasTheNormalAndDriftPresetsTheGameSelects) {
  // An ASSERT, so the test stops here if the table is too short, before the look-ups below index
  // into it.
  ASSERT_GE(run().behaviorTypes.size(), 4u);
  EXPECT_EQ(preset(content::kBehaviorNormal).behaviorName, "Normal");
  EXPECT_FALSE(preset(content::kBehaviorNormal).driftMode);
  EXPECT_EQ(preset(content::kBehaviorDrift).behaviorName, "Drift");
  EXPECT_TRUE(preset(content::kBehaviorDrift).driftMode);
  // Each steering curve multiplies a steering input in -1..1 and must keep it there.
  for (const auto& b : run().behaviorTypes)
    for (float kmh = 0; kmh <= 300; kmh += 10) {
      // Sampled at 0, 10, 20 up to and including 300 km/h, 31 points per preset; tens are exact in
      // float, so the last point is not lost to rounding.
      EXPECT_LE(b.steeringCurve.Evaluate(kmh), 1.0f) << b.behaviorName;
      EXPECT_GE(b.steeringCurve.Evaluate(kmh), 0.0f) << b.behaviorName;
    }
}

TEST_F(VehicleHub, PlayerInputsWhileNotControllableHoldTheVehicleAsConfigured) {
  Car car = MakeCar({.input = true});
  auto* in = static_cast<TestInput*>(car.cc->Inputs());
  in->throttleInput = 0.7f;
  in->steerInput = -0.4f;
  in->nosInput = 1;
  Frame(0.02f);
  EXPECT_FLOAT_EQ(car.cc->throttleInput_P, 0.7f);
  EXPECT_FLOAT_EQ(car.cc->steerInput_P, -0.4f);

  // The test does not reset the 0.7 throttle, the -0.4 steering or the nos input it set on the
  // component, so the zeros below have to come from the loss of control.
  car.cc->canControl = false;
  in->applyBrakeOnDisable = true;
  in->applyHandBrakeOnDisable = true;
  Frame(0.02f);
  EXPECT_EQ(car.cc->brakeInput_P, 1);
  EXPECT_EQ(car.cc->handbrakeInput_P, 1);
  EXPECT_EQ(car.cc->throttleInput_P, 0);
  EXPECT_EQ(car.cc->steerInput_P, 0);
  EXPECT_EQ(car.cc->nosInput_P, 0);

  // Brake and handbrake stand at 1 from the previous frame. With both flags off they must fall
  // back to 0, so the hold follows the flags and is not latched.
  in->applyBrakeOnDisable = false;
  in->applyHandBrakeOnDisable = false;
  Frame(0.02f);
  EXPECT_EQ(car.cc->brakeInput_P, 0);
  EXPECT_EQ(car.cc->handbrakeInput_P, 0);
}

TEST_F(VehicleHub, WithoutAnInputComponentThePlayerInputsKeepTheirValues) {
  Car car = MakeCar({});
  car.cc->handbrakeInput_P = 1;  // the game writes this directly
  Frames(2);
  EXPECT_EQ(car.cc->handbrakeInput_P, 1);
}

TEST_F(VehicleHub, StepAveragesAxleInputsAndCopiesTheDrivetrain) {
  Car car = MakeCar({.engine = true, .gearbox = true, .differential = true, .hub = true, .nos = true});
  // Both axles count towards the brake average, while one alone is marked for power and one for
  // steering. An axle without the mark must not dilute the result: the throttle stays 0.8 and is
  // not halved to 0.4.
  for (TestAxle* a : car.axles) a->isBrake = true;
  car.axles[1]->isPower = true;
  car.axles[0]->isSteer = true;
  car.axles[0]->brakeInput = 1;
  car.axles[1]->brakeInput = 0.5f;
  car.axles[1]->throttleInput = 0.8f;
  car.axles[0]->steerAngle = 12;
  car.axles[0]->steerInput = 0.3f;  // the axle's own step holds 0.3 x 40° = 12°
  auto* gearbox = static_cast<TestGearbox*>(car.cc->Gearbox());
  gearbox->currentGear = 2;
  gearbox->gearInput = 1;
  // The gear index stays at 2 while the state says reverse, so the direction of -1 and
  // reversingNow below show that the state decides, not the index.
  gearbox->currentGearState.gearState = Motrel_Gearbox::GearState::InReverseGear;
  car.cc->OtherAddonsManager()->Nos()->nosInUse = true;
  Frame(0.02f);
  const Motrel_CarController& cc = *car.cc;
  // Mean of the two brake axles: (1 + 0.5) / 2 = 0.75.
  EXPECT_FLOAT_EQ(cc.brakeInput_V, 0.75f);
  EXPECT_FLOAT_EQ(cc.throttleInput_V, 0.8f);
  EXPECT_FLOAT_EQ(cc.steerAngle, 12);
  EXPECT_EQ(cc.currentGear, 2);
  // The ratio at index 2 of the gearbox's table; lastGearRatio is the table's final entry,
  // whichever gear is engaged.
  EXPECT_FLOAT_EQ(cc.currentGearRatio, 1.66f);
  EXPECT_FLOAT_EQ(cc.lastGearRatio, 0.85f);
  EXPECT_FLOAT_EQ(cc.differentialRatio, 3.73f);
  EXPECT_EQ(cc.direction, -1);
  EXPECT_TRUE(cc.reversingNow);
  EXPECT_EQ(cc.nosInput_V, 1);
  // At rest: no wheel rpm, so no implied speeds.
  EXPECT_EQ(cc.wheelRPM2Speed, 0);
  EXPECT_EQ(cc.tractionWheelRPM2EngineRPM, 0);
  EXPECT_GT(cc.maximumSpeed, 0);

  // A gear index outside the ratio table keeps the last ratio instead of reading past it.
  gearbox->currentGear = 40;
  Frame(0.02f);
  EXPECT_FLOAT_EQ(car.cc->currentGearRatio, 1.66f);
}

TEST_F(VehicleHub, SpeedIsSignedAlongTheVehicleAndAbsoluteSpeedIsNot) {
  // An empty axle list gives a car without wheels, so no tyre force can change the velocity set
  // below.
  Car car = MakeCar({.axleZ = {}});
  // Without this the fall would add vertical speed to the absolute value.
  car.rb->SetUseGravity(false);
  car.cc->transform().SetRotation(eng::FromEuler(0, 90, 0));  // facing +x
  car.rb->SetVelocity({-10, 0, 0});
  Frame(0.02f);
  // The car faces +x and moves at 10 m/s along -x, so it travels backwards: -10 x 3.6 = -36 km/h,
  // and 36 without the sign.
  EXPECT_NEAR(car.cc->speed, -36, 0.5f);
  EXPECT_NEAR(car.cc->absoluteSpeed(), 36, 0.5f);
}

TEST_F(VehicleHub, SetBehaviorReappliesToEveryEnabledVehicleOneStepLater) {
  Car a = MakeCar({.input = true, .stability = true});
  Car b = MakeCar({.input = true, .stability = true, .position = {10, 0, 0}});
  Car kept = MakeCar({.input = true, .position = {20, 0, 0}});
  // This flag opts the vehicle out of presets; the checks at the end compare it with the values it
  // had before the switch.
  kept.cc->ineffectiveBehavior = true;
  Frames(3);
  for (TestWheel* w : a.wheels) EXPECT_FALSE(w->driftMode);
  const float keptDrag = kept.rb->angularDrag();

  Motrel::SetBehavior(content::kBehaviorDrift);
  EXPECT_TRUE(eng::Log::Contains("Behavior has been changed to 1"));
  for (TestWheel* w : a.wheels) EXPECT_FALSE(w->driftMode);  // not yet: one physics step later
  Frame(0.02f);
  const auto& drift = preset(content::kBehaviorDrift);
  for (Car* car : {&a, &b}) {
    for (TestWheel* w : car->wheels) EXPECT_TRUE(w->driftMode);
    EXPECT_FLOAT_EQ(car->rb->angularDrag(), drift.angularDrag);
    EXPECT_FALSE(static_cast<TestStability*>(car->cc->Stability())->ESP);
    EXPECT_FLOAT_EQ(car->cc->Inputs()->counterSteerFactor, drift.counterSteeringMinimum);
    // A lower bound, not an equality: the preset gives a minimum, so an axle with a stiffer
    // anti-roll force also passes.
    EXPECT_GE(car->axles[0]->antirollForce, drift.antiRollMinimum);
    // Front wheels got the front curves, rear wheels the rear ones.
    EXPECT_FLOAT_EQ(car->wheels[0]->sidewaysFrictionCurve.extremumValue, drift.sidewaysExtremumValue_F);
    EXPECT_FLOAT_EQ(car->wheels[2]->sidewaysFrictionCurve.extremumValue, drift.sidewaysExtremumValue_R);
    // The stored default curve has to match the active one, so that whatever returns to the
    // default lands on the preset's curve and not on the one from before.
    EXPECT_EQ(car->wheels[2]->sidewaysFrictionCurve_Def, car->wheels[2]->sidewaysFrictionCurve);
  }
  for (TestWheel* w : kept.wheels) EXPECT_FALSE(w->driftMode);
  EXPECT_FLOAT_EQ(kept.rb->angularDrag(), keptDrag);
  EXPECT_EQ(static_cast<TestInput*>(kept.cc->Inputs())->counterSteerFactor, 0.5f);
}

TEST_F(VehicleHub, PresetLeavesTheAxlesOfAOneAxleVehicleAlone) {
  Car car = MakeCar({.axleZ = {0.0f}});
  Motrel::SetBehavior(content::kBehaviorDrift);
  Frames(2);
  // 500 is the axle's value from before the switch. The preset still reaches the body, as the
  // angular drag below shows; only the axle and wheel part is left out.
  EXPECT_EQ(car.axles[0]->antirollForce, 500);
  for (TestWheel* w : car.wheels) EXPECT_FALSE(w->driftMode);
  EXPECT_FLOAT_EQ(car.rb->angularDrag(), preset(content::kBehaviorDrift).angularDrag);
}

TEST_F(VehicleHub, BehaviorIndexOutsideTheTableSelectsNoPresetAndIsLoggedOnce) {
  Car car = MakeCar({.input = true});
  Frames(2);
  const float drag = car.rb->angularDrag();
  manager->SetBehavior(42);
  Frames(3);
  // The index is stored as given, not clamped; the look-up is what turns it into null.
  EXPECT_EQ(run().behaviorSelectedIndex, 42);
  EXPECT_EQ(run().SelectedBehaviorType(), nullptr);
  // Three frames have passed with the bad index in place, so a count of 1 shows the message is not
  // repeated on each step.
  EXPECT_EQ(eng::Log::Count("Behavior index 42"), 1);
  EXPECT_FLOAT_EQ(car.rb->angularDrag(), drag);
  manager->SetBehavior(-1);
  Frames(1);
  EXPECT_EQ(run().SelectedBehaviorType(), nullptr);
}

TEST_F(VehicleHub, SpawnedVehiclesJoinTheListAndTheLastBecomesThePlayerInTheNextFrame) {
  int changed = 0;
  std::vector<Motrel_CarController*> to;
  Motrel_Events::OnVehicleChanged.Add([&] { ++changed; });
  Motrel_Events::OnVehicleChangedToVehicle.Add([&](Motrel_CarController* v) { to.push_back(v); });
  auto* tpl = eng::Resources::Load<eng::GameObject>(content::kPoliceCarTemplate);
  ASSERT_NE(tpl, nullptr);
  auto& tplCar = *tpl->GetComponent<Motrel_CarController>();

  Motrel_CarController* first = Motrel::SpawnMotrel(tplCar, {0, 1, 0}, eng::QuatIdentity(), false, true, true);
  Frames(2);
  EXPECT_EQ(changed, 1);
  Motrel_CarController* second = Motrel::SpawnMotrel(tplCar, {10, 1, 0}, eng::QuatIdentity(), false, true, true);
  EXPECT_EQ(manager->activePlayerVehicle.get(), second);
  EXPECT_EQ(changed, 1);  // announced in the next frame, not at once
  Frames(1);
  EXPECT_EQ(changed, 2);
  ASSERT_EQ(to.size(), 2u);
  EXPECT_EQ(to[1], second);
  // Further frames without a new vehicle must not announce again: the event marks a change, not a
  // state.
  Frames(5);
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(manager->Vehicles(), (std::vector<Motrel_CarController*>{first, second}));

  // A disabled vehicle leaves the list; an AI car joins it through its driver, never as a
  // player car.
  second->SetEnabled(false);
  EXPECT_EQ(manager->Vehicles(), std::vector<Motrel_CarController*>{first});
  Car ai = MakeCar({.hub = true, .ai = true});
  // Disabling the second car removed it from the list but did not clear it as the player's
  // vehicle, and the AI car does not take its place.
  EXPECT_EQ(manager->activePlayerVehicle.get(), second);
  EXPECT_EQ(manager->Vehicles().size(), 2u);
  // The AI car is already listed, so announcing it again must not add a duplicate; the list stays
  // at the first car and the AI car.
  Motrel_Events::OnMotrelAISpawned(ai.cc);
  EXPECT_EQ(manager->Vehicles().size(), 2u);
}

TEST_F(VehicleHub, DeRegisterPlayerTakesControlAway) {
  Car car = MakeCar({});
  EXPECT_EQ(manager->activePlayerVehicle.get(), car.cc);
  Motrel::DeRegisterPlayerVehicle();
  EXPECT_FALSE(car.cc->canControl);
  EXPECT_EQ(manager->activePlayerVehicle.get(), nullptr);
  Motrel::RegisterPlayerVehicle(car.cc, true, false);
  EXPECT_TRUE(car.cc->canControl);
  EXPECT_EQ(manager->activePlayerVehicle.get(), car.cc);
}

TEST_F(VehicleHub, TransportWithResetVelocityArrivesAtRest) {
  Car car = MakeCar({});
  // Gravity would spoil the last speed check: one 0.02 s step at about 9.81 m/s² adds 0.2 m/s, or
  // 0.7 km/h, which is over the 0.5 limit.
  car.rb->SetUseGravity(false);
  car.rb->SetVelocity({0, 0, 25});
  car.rb->SetAngularVelocity({0, 2, 0});
  // Torque left on the wheels would drive the car off again after the move, so Transport must
  // clear it along with the velocities.
  for (TestWheel* w : car.wheels) w->WheelCollider()->motorTorque = 800;
  Frames(3);
  const eng::Quat turned = eng::FromEuler(0, 180, 0);
  Motrel::Transport(car.cc, {50, 2, -30}, turned, true);
  EXPECT_NEAR(eng::Distance(car.cc->transform().position(), {50, 2, -30}), 0, 1e-3f);
  EXPECT_NEAR(eng::Angle(car.cc->transform().rotation(), turned), 0, 0.1f);
  EXPECT_NEAR(eng::Magnitude(car.rb->velocity()), 0, 1e-4f);
  EXPECT_NEAR(eng::Magnitude(car.rb->angularVelocity()), 0, 1e-4f);
  for (TestWheel* w : car.wheels) EXPECT_EQ(w->WheelCollider()->motorTorque, 0);
  Frame(0.02f);
  EXPECT_NEAR(car.cc->absoluteSpeed(), 0, 0.5f);

  Motrel::Transport(nullptr, {1, 1, 1}, eng::QuatIdentity(), true);  // nothing happens
  Motrel::Transport({5, 1, 5}, eng::QuatIdentity());  // the player's vehicle
  EXPECT_NEAR(eng::Distance(car.cc->transform().position(), {5, 1, 5}), 0, 1e-3f);
}

TEST_F(VehicleHub, ContactsAreAnnouncedAndHandedToTheParts) {
  content::BuildVehicleTestGround(50);
  Car car = MakeCar({.stability = true, .damage = true, .withBodyCollider = true, .position = {0, 2, 0}});
  int heard = 0;
  // The event is shared by all vehicles, so the handler counts only contacts of this car.
  Motrel_Events::OnMotrelCollision.Add([&](Motrel_CarController* v, const eng::Collision&) {
    if (v == car.cc) ++heard;
  });
  // A free fall from 2 m takes about 0.64 s, which leaves time in the 1.5 s for the landing and
  // for lasting contact.
  Seconds(1.5, 0.02f);
  EXPECT_GE(heard, 2);  // the entry and continuing contact
  // The event is also raised while contact continues, but the damage and stability parts are
  // handed the entry alone, hence exactly 1.
  EXPECT_EQ(static_cast<TestDamage*>(car.cc->Damage())->collisions, 1);
  EXPECT_EQ(static_cast<TestStability*>(car.cc->Stability())->collisions, 1);
}

TEST_F(VehicleHub, ManagerAppliesTheStepOverridesAndProbesTasks) {
  EXPECT_FLOAT_EQ(eng::Time::fixedDeltaTime(), run().fixedTimeStep);
  EXPECT_EQ(eng::Time::targetFrameRate(), run().maxFPS);
  Frame();
  eng::Tasks::WaitIdle();  // the probe's task finishes before its 1 s of frame time runs out
  Seconds(1.5);
  EXPECT_TRUE(manager->asyncAttempted);
  EXPECT_TRUE(manager->asyncReceived);
  EXPECT_TRUE(*Motrel_SceneManager::mutlithreadingSupported);
  EXPECT_FALSE(eng::Log::Contains("Multithreading is disabled"));
}

TEST_F(VehicleHub, FacadeSwitchesPerRunSettingsOnly) {
  Motrel::SetMobileController(Motrel_Settings::MobileController::Joystick);
  EXPECT_EQ(run().mobileController, Motrel_Settings::MobileController::Joystick);
  // The shared settings keep their value; the facade writes to the runtime instance only, so a
  // choice made in one run does not alter the defaults.
  EXPECT_EQ(Motrel_Settings::Instance()->mobileController, Motrel_Settings::MobileController::TouchScreen);
  EXPECT_TRUE(eng::Log::Contains("Mobile Controller has been changed to Joystick"));
  Car car = MakeCar({.engine = true, .gearbox = true, .damage = true});
  Motrel::SetEngine(car.cc, false);
  EXPECT_FALSE(car.cc->Engine()->engineRunning);
  Motrel::SetAutomaticGear(car.cc, false);
  EXPECT_EQ(car.cc->Gearbox()->transmissionType, Motrel_Gearbox::TransmissionType::Manual);
  // Called without a vehicle, it acts on the player's, which is the car made above.
  Motrel::Repair();
  EXPECT_TRUE(car.cc->Damage()->repairNow);
}

TEST_F(VehicleHub, VehicleTestSceneSettlesThePoliceCarOnTheGround) {
  eng::SceneManager::LoadSceneNow("VehicleTest");
  // The scene's scripted driver would drive off; this test only lets the car settle.
  eng::FindObjectOfType<content::VehicleTestDriver>()->SetEnabled(false);
  Seconds(3, 0.02f);
  // Asked for again after the load, since the fixture's pointer was read before the scene changed.
  Motrel_SceneManager* m = Motrel_SceneManager::Instance();
  ASSERT_NE(m->activePlayerVehicle.get(), nullptr);
  Motrel_CarController& car = *m->activePlayerVehicle;
  EXPECT_EQ(car.gameObject().layer(), content::kLayerMotrelVehicle);
  EXPECT_EQ(car.AllWheelColliders().size(), 4u);
  const float y = car.transform().position().y;
  // The band catches both failures: at or below 0 the car has sunk through the ground, and at 0.6
  // or more it has not come down onto its wheels.
  EXPECT_GT(y, 0.0f);
  EXPECT_LT(y, 0.6f);
  EXPECT_LT(car.absoluteSpeed(), 1.0f);
  EXPECT_TRUE(eng::Log::Contains("[VehicleTest] player vehicle 'PoliceCar'"));
}

}  // namespace
