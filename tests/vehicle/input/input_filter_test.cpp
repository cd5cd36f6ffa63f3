// The per-vehicle input filter: clamps, automatic reverse and the reverse swap, throttle cut,
// counter-steering, the steering limiter and curve, control changes, and the discrete events
// reaching only the player-controlled vehicle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/registry.h"
#include "engine/input/devices.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "tests/support/engine_test.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_axles.h"
#include "vehicle/core/parts/motrel_engine.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_stability.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"
#include "vehicle/input/motrel_input.h"
#include "vehicle/input/motrel_input_manager.h"

namespace {

using eng::input::InputDevices;
using eng::input::KeyCode;
using TransmissionType = Motrel_Gearbox::TransmissionType;

// Stand-ins that record what the filter asks of the parts.
struct RecordingGearbox : Motrel_Gearbox {
  ENG_COMPONENT(RecordingGearbox)
  std::vector<std::string> calls;
  // Up, down, reverse and numbered shifts are written down and not passed on to Motrel_Gearbox, so
  // a test can read what was asked for, in order, while the gear state stays as it was.
  void ShiftUp() override { calls.push_back("up"); }
  void ShiftDown() override { calls.push_back("down"); }
  void ShiftReverse() override { calls.push_back("reverse"); }
  void ShiftToGear(int g) override { calls.push_back("gear " + std::to_string(g)); }
  // Unlike the other recorders this one also changes state: the first call from a forward gear
  // enters Neutral, the next returns to InForwardGear. Any state other than Neutral goes to
  // Neutral.
  void ShiftToN() override {
    calls.push_back("N");
    currentGearState.gearState = currentGearState.gearState == GearState::Neutral ? GearState::InForwardGear
                                                                                  : GearState::Neutral;
  }
  // The event tests run real frames. With both updates emptied, the gearbox's own per-frame code
  // stays out of them, and entries in calls come from requests made to it.
  void FixedUpdate() override {}
  void Update() override {}
};
// StartEngine counts the request and leaves engineRunning alone, so the flag is still false after
// a start. A test that needs a running engine sets it by hand.
struct RecordingEngine : Motrel_Engine {
  ENG_COMPONENT(RecordingEngine)
  int starts = 0;
  void StartEngine() override { ++starts; }
  void FixedUpdate() override {}
  void Update() override {}
};
struct TestLights : Motrel_Lights {
  ENG_COMPONENT(TestLights)
};
// With collisions and physics steps doing nothing, the assist flags keep the values that the
// raised events give them.
struct TestStability : Motrel_Stability {
  ENG_COMPONENT(TestStability)
  void OnCollision(const eng::Collision&) override {}
  void FixedUpdate() override {}
};
struct TestAxle : Motrel_Axle {
  ENG_COMPONENT(TestAxle)
  void FixedUpdate() override {}
  void Update() override {}
};
// No per-frame code of the wheel runs, so the wheelSlipAmountSideways a test writes is still there
// when the filter reads it.
struct TestWheel : Motrel_WheelCollider {
  ENG_COMPONENT(TestWheel)
  void FixedUpdate() override {}
  void Update() override {}
};

// Handles to the parts of one built car. The pointers own nothing: the components belong to the
// game objects MakeVehicle creates, so a Vehicle must not be used once those are destroyed.
struct Vehicle {
  Motrel_CarController* cc;
  Motrel_Input* input;
  RecordingGearbox* gearbox;
  RecordingEngine* engine;
  TestLights* lights;
  TestStability* stability;
  std::vector<TestWheel*> wheels;  // front left, front right, rear left, rear right
};

eng::GameObject& ChildOf(eng::GameObject& parent, const char* name, eng::Vec3 local = {0, 0, 0}) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent.transform(), false);
  go.transform().SetLocalPosition(local);
  return go;
}

// Puts the controller on the root and the parts on child objects, with the recorders standing
// where the real gearbox and engine would be. The batch stays in scope until the return, so the
// whole hierarchy is created while it is alive.
Vehicle MakeVehicle(const char* name, eng::Vec3 position) {
  Vehicle v{};
  eng::BuildBatch batch;
  eng::GameObject& root = eng::GameObject::Create(name);
  root.transform().SetPosition(position);
  // A kinematic body is not pushed by forces or gravity, so the car stays where it is put and the
  // tests state its speed themselves.
  root.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& rb) {
    rb.SetMass(1200);
    rb.SetIsKinematic(true);
  });
  v.cc = &root.AddComponent<Motrel_CarController>();
  v.input = &ChildOf(root, "Inputs").AddComponent<Motrel_Input>();
  v.gearbox = &ChildOf(root, "Gearbox").AddComponent<RecordingGearbox>();
  v.engine = &ChildOf(root, "Engine").AddComponent<RecordingEngine>();
  v.lights = &ChildOf(root, "Lights").AddComponent<TestLights>();
  v.stability = &ChildOf(root, "Stability").AddComponent<TestStability>();
  eng::GameObject& axles = ChildOf(root, "Axles");
  axles.AddComponent<Motrel_Axles>();
  // Front before rear, and left before right inside it, gives v.wheels its fixed order. The slip
  // tests rely on it: they take indices 0 and 1 as the front pair.
  for (float z : {1.3f, -1.3f}) {
    eng::GameObject& axleObject = ChildOf(axles, z > 0 ? "Axle_Front" : "Axle_Rear");
    TestAxle& axle = axleObject.AddComponent<TestAxle>();
    for (float x : {-0.8f, 0.8f}) {
      // Both axle objects sit at the car's origin, so these offsets count from the car itself: the
      // front left wheel lands at (-0.8, 0.4, 1.3).
      eng::GameObject& w = ChildOf(axleObject, x < 0 ? "WheelCollider_L" : "WheelCollider_R", {x, 0.4f, z});
      w.AddComponentWith<eng::WheelCollider>([](eng::WheelCollider& wc) { wc.radius = 0.35f; });
      TestWheel& wheel = w.AddComponent<TestWheel>();
      (x < 0 ? axle.leftWheelCollider : axle.rightWheelCollider) = &wheel;
      v.wheels.push_back(&wheel);
    }
  }
  return v;
}

class InputFilterTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
    car = MakeVehicle("Player", {0, 0, 0});
    // Tests overwrite the contents of this one object and Filter hands over the same pointer on
    // each pass, so values stay in force until the next assignment.
    record = std::make_shared<Motrel_Inputs>();
  }
  // One pass of the filter on a given record, at a given state of the vehicle.
  void Filter(float speed, bool reversing = false, bool shifting = false) {
    // The record and the vehicle state must be in place before Update, which does the whole pass
    // in that one call. No frame runs in between, so neither the devices nor the controller's own
    // update can replace the numbers.
    car.input->OverrideInputs(record);
    car.cc->speed = speed;
    car.cc->reversingNow = reversing;
    car.cc->shiftingNow = shifting;
    car.input->Update();
  }
  Vehicle car;
  std::shared_ptr<Motrel_Inputs> record;
};

TEST_F(InputFilterTest, ValuesAreClampedAndTheSwapInReverseIsClampedToo) {
  // An empty curve leaves steering unscaled, so the result shows the clamp alone.
  car.input->steeringCurve = {};
  *record = Motrel_Inputs(1.7f, -0.4f, -2.5f, 3, -1, 9, 0, 0);
  // Each value lies outside its range: throttle 1.7 becomes 1, brake -0.4 becomes 0, steering -2.5
  // becomes -1, handbrake 3 becomes 1, clutch -1 becomes 0 and nitrous 9 becomes 1. Steering alone
  // has a negative side.
  Filter(0);
  EXPECT_FLOAT_EQ(car.input->throttleInput, 1);
  EXPECT_FLOAT_EQ(car.input->brakeInput, 0);
  EXPECT_FLOAT_EQ(car.input->steerInput, -1);
  EXPECT_FLOAT_EQ(car.input->handbrakeInput, 1);
  EXPECT_FLOAT_EQ(car.input->clutchInput, 0);
  EXPECT_FLOAT_EQ(car.input->nosInput, 1);

  // Reversing: the brake control drives, the throttle control brakes, both within 0..1.
  *record = Motrel_Inputs(1.6f, 2.0f, 0, 0, 0, 0, 0, 0);
  Filter(-5, /*reversing=*/true);
  EXPECT_FLOAT_EQ(car.input->throttleInput, 1);
  EXPECT_FLOAT_EQ(car.input->brakeInput, 1);
  *record = Motrel_Inputs(0.3f, 0.8f, 0, 0, 0, 0, 0, 0);
  // Unequal values show which way the swap goes. The pair above, 1.6 and 2.0, ends as 1 and 1 and
  // could not tell.
  Filter(-5, true);
  EXPECT_FLOAT_EQ(car.input->throttleInput, 0.8f);
  EXPECT_FLOAT_EQ(car.input->brakeInput, 0.3f);

  // A manual gearbox keeps the controls as they are.
  car.gearbox->transmissionType = TransmissionType::Manual;
  // The record still holds 0.3 and 0.8 from the pass before. Getting them back unswapped also
  // shows that the swap is made in the filter's own fields and not written into the record.
  Filter(-5, true);
  EXPECT_FLOAT_EQ(car.input->throttleInput, 0.3f);
  EXPECT_FLOAT_EQ(car.input->brakeInput, 0.8f);
}

TEST_F(InputFilterTest, AutomaticReverseEngagesAtRestAndReturnsToFirstGear) {
  struct Case {
    float brake, speed;
    bool reversing, shifting;
    std::vector<std::string> expected;
  };
  // The cases sit on both sides of the limits: a brake of 0.75 engages reverse and 0.7 does not, a
  // speed of 3 allows it and 3.5 does not. On release, -2.5 goes back to gear index 0, the first
  // gear, while -10 stays in reverse.
  const std::vector<Case> cases = {
      {0.75f, 3, false, false, {"reverse"}},   // held brake at walking pace
      {1.0f, 0, true, false, {}},              // already reversing
      {1.0f, 0, false, true, {}},              // a shift under way
      {1.0f, 3.5f, false, false, {}},          // still rolling forward
      {0.7f, 0, false, false, {}},             // brake not held firmly
      {0.5f, -2.5f, true, false, {"gear 0"}},  // released while reversing slowly
      {0.5f, -10, true, false, {}},            // reversing faster keeps reverse
  };
  for (const Case& c : cases) {
    // The cases share one car, so the list is emptied first. The recorder never sets reversingNow
    // or shiftingNow, which is why each case brings its own flags.
    car.gearbox->calls.clear();
    *record = Motrel_Inputs(0, c.brake, 0, 0, 0, 0, 0, 0);
    Filter(c.speed, c.reversing, c.shifting);
    EXPECT_EQ(car.gearbox->calls, c.expected) << "brake " << c.brake << " at " << c.speed;
  }
  car.gearbox->calls.clear();
  car.gearbox->transmissionType = TransmissionType::Manual;
  *record = Motrel_Inputs(0, 1, 0, 0, 0, 0, 0, 0);
  // Full brake at rest, the state in which an automatic gearbox would be asked for reverse.
  Filter(0);
  EXPECT_TRUE(car.gearbox->calls.empty()) << "only an automatic gearbox reverses by itself";
}

TEST_F(InputFilterTest, ThrottleIsCutWhileShifting) {
  *record = Motrel_Inputs(1, 0, 0, 0, 0, 0, 0, 0);
  Filter(40, false, /*shifting=*/true);
  EXPECT_FLOAT_EQ(car.input->throttleInput, 0);
  // The same record and the same shift under way now let full throttle through, so the flag alone
  // causes the cut.
  car.input->cutThrottleWhenShifting = false;
  Filter(40, false, true);
  EXPECT_FLOAT_EQ(car.input->throttleInput, 1);
}

TEST_F(InputFilterTest, CounterSteeringAddsWhatTheInputLeavesFree) {
  car.input->steeringLimiter = false;
  car.input->steeringCurve = {};
  struct Case {
    float steer, slip, expected;
  };
  // The expected values fit steer + 0.5 * slip * (1 - |steer|), clamped to -1..1. For -0.5 with
  // slip 0.4 that is -0.5 + 0.2 * 0.5 = -0.4; for 0 with slip -5 it is -2.5, held at -1. Full
  // steering leaves no room, so 1 stays 1.
  for (const Case& c : std::vector<Case>{{1, 0.4f, 1}, {0, 0.4f, 0.2f}, {-0.5f, 0.4f, -0.4f}, {0, -5, -1}}) {
    car.wheels[0]->wheelSlipAmountSideways = c.slip;
    car.wheels[1]->wheelSlipAmountSideways = c.slip;
    *record = Motrel_Inputs(0, 0, c.steer, 0, 0, 0, 0, 0);
    Filter(20);
    EXPECT_NEAR(car.input->steerInput, c.expected, 1e-6f) << c.steer << " with slip " << c.slip;
  }
}

TEST_F(InputFilterTest, SteeringLimiterHoldsBackSteeringIntoASlide) {
  car.input->counterSteering = false;
  car.input->steeringCurve = {};
  // Only the front wheels are steered; the rear ones slide too but do not count.
  for (int i = 0; i < 2; ++i) car.wheels[i]->WheelCollider()->steerAngle = 10;
  // The front mean is (-0.5 - 0.1) / 2 = -0.3, leaving 1 - 0.3 = 0.7 to the right. If the rear
  // wheels counted, the mean would be (-0.6 + 1.8) / 4 = 0.3, of the other sign, and the first
  // check would fail.
  car.wheels[0]->wheelSlipAmountSideways = -0.5f;
  car.wheels[1]->wheelSlipAmountSideways = -0.1f;
  car.wheels[2]->wheelSlipAmountSideways = 0.9f;
  car.wheels[3]->wheelSlipAmountSideways = 0.9f;
  *record = Motrel_Inputs(0, 0, 1, 0, 0, 0, 0, 0);
  Filter(50);
  EXPECT_NEAR(car.input->steerInput, 0.7f, 1e-6f) << "mean slip -0.3 limits steering to the right to 0.7";
  *record = Motrel_Inputs(0, 0, -1, 0, 0, 0, 0, 0);
  // The slide is unchanged but the steering now has the same sign as the slip, so the limiter
  // leaves it whole.
  Filter(50);
  EXPECT_FLOAT_EQ(car.input->steerInput, -1);
  *record = Motrel_Inputs(0, 0, 1, 0, 0, 0, 0, 0);
  Filter(14);
  EXPECT_FLOAT_EQ(car.input->steerInput, 1) << "below 15 km/h the limiter rests";
  // Speed and slip are back to the values that limited steering before; a front angle as small as
  // 0.01 counts as not steered, and so there is nothing to limit.
  for (int i = 0; i < 2; ++i) car.wheels[i]->WheelCollider()->steerAngle = 0.01f;
  Filter(50);
  EXPECT_FLOAT_EQ(car.input->steerInput, 1) << "no wheel is steered";
}

TEST_F(InputFilterTest, SteeringCurveScalesBySpeed) {
  car.input->counterSteering = false;
  car.input->steeringLimiter = false;
  *record = Motrel_Inputs(0, 0, 1, 0, 0, 0, 0, 0);
  struct Case {
    float speed, expected;
  };
  // A speed of -150 gives 0.175, midway between 0.2 and 0.15, so driving backwards scales steering
  // by the size of the speed.
  for (const Case& c : std::vector<Case>{{0, 1}, {100, 0.2f}, {-150, 0.175f}, {300, 0.15f}}) {
    Filter(c.speed);
    EXPECT_NEAR(car.input->steerInput, c.expected, 1e-5f) << c.speed;
  }
  car.input->overrideExternalInputs = true;
  Filter(150);
  EXPECT_FLOAT_EQ(car.input->steerInput, 1) << "outside control skips the vehicle stages";
}

TEST_F(InputFilterTest, PlayerVehicleTakesTheSharedRecordAndDropsItOnAControlChange) {
  Motrel_InputManager* manager = car.input->MotrelInputManager();
  ASSERT_NE(manager, nullptr);
  car.input->Update();
  EXPECT_EQ(car.input->inputs, manager->GetInputs()) << "the same object, not a copy";

  car.cc->SetCanControl(false);
  car.input->Update();
  // Holding this pointer keeps the old record alive, so a new one cannot be allocated at the same
  // address and the comparisons below really tell two objects apart.
  auto kept = car.input->inputs;
  EXPECT_NE(kept, manager->GetInputs());
  car.input->Update();
  EXPECT_EQ(car.input->inputs, kept) << "a vehicle out of control keeps its last record";
  // The second flag changes while the first is already off, and the record is still replaced: the
  // filter reacts to a change in either flag, not to the vehicle losing control.
  car.cc->externalControl = true;
  car.input->Update();
  EXPECT_NE(car.input->inputs, kept) << "each flag change starts again from zero";
}

// Keys drive only the player's vehicle, and the discrete events reach only it.
class InputEventsTest : public InputFilterTest {
 protected:
  void SetUp() override {
    InputFilterTest::SetUp();
    Motrel_InputManager::Instance();  // in the scene before any key is pressed
    // Two ways of not being the player's car: one cannot be controlled at all, the other can but
    // is driven from outside. The event tests expect neither to react.
    other = MakeVehicle("Parked", {10, 0, 0});
    other.cc->SetCanControl(false);
    other2 = MakeVehicle("AIDriven", {20, 0, 0});
    other2.cc->externalControl = true;
    Motrel_RuntimeSettings::MotrelSettingsInstance()->useInputDebugger = true;
    Motrel_Events::OnMotrelUIInformer.Add([this](const std::string& t) { informed.push_back(t); });
  }
  // Holding and releasing for two frames each lets the press and the release both be seen, so a
  // second tap of the same key counts as a new press.
  void Tap(KeyCode k) {
    InputDevices::PressKey(k);
    Frames(2);
    InputDevices::ReleaseKey(k);
    Frames(2);
  }
  Vehicle other, other2;
  std::vector<std::string> informed;
};

TEST_F(InputEventsTest, KeysDriveOnlyThePlayerVehicle) {
  InputDevices::PressKey(KeyCode::W);
  InputDevices::PressKey(KeyCode::D);
  Frames(3);
  EXPECT_FLOAT_EQ(car.input->throttleInput, 1);
  // Only the sign is checked, because the steering stages keep their default settings here and may
  // scale the value.
  EXPECT_GT(car.input->steerInput, 0);
  EXPECT_FLOAT_EQ(car.cc->throttleInput_P, 1);
  for (Vehicle* v : {&other, &other2}) {
    EXPECT_FLOAT_EQ(v->input->throttleInput, 0);
    EXPECT_FLOAT_EQ(v->input->steerInput, 0);
  }
  EXPECT_FLOAT_EQ(other.cc->throttleInput_P, 0);
  EXPECT_FLOAT_EQ(other.cc->handbrakeInput_P, 1) << "a vehicle out of control holds its handbrake";
}

TEST_F(InputEventsTest, DiscreteActionsActOnThePlayerVehicleWithInformerTexts) {
  // Right, left and all indicators are switched in turn, so at the end only the last mode may be
  // on. The informer list further down follows this same order of taps.
  Tap(KeyCode::L);
  Tap(KeyCode::E);
  Tap(KeyCode::Q);
  Tap(KeyCode::Z);
  Tap(KeyCode::K);
  EXPECT_TRUE(car.lights->lowBeamHeadlights);
  EXPECT_TRUE(car.lights->highBeamHeadlights);
  EXPECT_TRUE(car.lights->indicatorsAll);
  EXPECT_FALSE(car.lights->indicatorsLeft) << "switching one indicator mode clears the others";
  EXPECT_FALSE(car.lights->indicatorsRight);

  Tap(KeyCode::LeftShift);
  Tap(KeyCode::LeftControl);
  // The number keys count from 1 and the gears from 0, so key 3 asks for gear 2. R travels as gear
  // -1, which shows in its text, but reaches the gearbox as ShiftReverse and not ShiftToGear.
  Tap(KeyCode::Alpha3);
  Tap(KeyCode::R);
  Tap(KeyCode::N);
  EXPECT_EQ(car.gearbox->calls, (std::vector<std::string>{"up", "down", "gear 2", "reverse", "N"}));

  // The key toggles: a running engine is killed, a stopped one is asked to start. Setting the flag
  // first makes the first tap take the killing branch.
  car.engine->engineRunning = true;
  Tap(KeyCode::I);
  EXPECT_FALSE(car.engine->engineRunning);
  Tap(KeyCode::I);
  EXPECT_EQ(car.engine->starts, 1);

  EXPECT_EQ(informed, (std::vector<std::string>{
                          "Switched Low Beam Lights To True", "Switched Right Indicators To True",
                          "Switched Left Indicators To True", "Switched All Indicators To True",
                          "Switched High Beam Lights To True", "Shifted Up", "Shifted Down", "Shifted To: 2",
                          "Shifted To: -1", "Shifted To N", "Killing Engine", "Starting Engine"}));

  for (Vehicle* v : {&other, &other2}) {
    EXPECT_FALSE(v->lights->lowBeamHeadlights);
    EXPECT_FALSE(v->lights->indicatorsAll);
    EXPECT_TRUE(v->gearbox->calls.empty());
    EXPECT_EQ(v->engine->starts, 0);
  }
}

TEST_F(InputEventsTest, RaisedEventsToggleAssistsAndGearboxModes) {
  Motrel_InputManager& m = *Motrel_InputManager::Instance();
  // The starting value is read and not assumed, so the checks hold whichever way ABS is set by
  // default. The text names the new state: an initial true gives "False".
  const bool abs = car.stability->ABS;
  m.ABS();
  m.SteeringHelper();
  EXPECT_EQ(car.stability->ABS, !abs);
  EXPECT_EQ(other.stability->ABS, abs);
  m.ToggleGear(TransmissionType::Manual);
  EXPECT_EQ(car.gearbox->transmissionType, TransmissionType::Manual);
  // Choosing a selector position also changes the transmission type, here away from the Manual set
  // just before.
  m.AutomaticGear(Motrel_Gearbox::SemiAutomaticDNRPGear::R);
  EXPECT_EQ(car.gearbox->transmissionType, TransmissionType::Automatic_DNRP);
  EXPECT_EQ(car.gearbox->automaticGearSelector, Motrel_Gearbox::SemiAutomaticDNRPGear::R);
  EXPECT_EQ(other.gearbox->transmissionType, TransmissionType::Automatic);
  m.StopEngine();
  EXPECT_EQ(informed, (std::vector<std::string>{std::string("Switched ABS To ") + (abs ? "False" : "True"),
                                                std::string("Switched Steering Helper To ") +
                                                    (car.stability->steeringHelper ? "True" : "False"),
                                                "Automatic Gearbox = Manual", "Automatic Gearbox = R",
                                                "Stopped Engine"}));

  // Disabled, a vehicle no longer hears the events.
  car.input->SetEnabled(false);
  // Automatic differs from the current Automatic_DNRP, so a handler that was still subscribed
  // would show up in the next check.
  m.ToggleGear(TransmissionType::Automatic);
  EXPECT_EQ(car.gearbox->transmissionType, TransmissionType::Automatic_DNRP);
}

}  // namespace
