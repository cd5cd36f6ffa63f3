// The vehicle component framework: registration, look-ups, resets, the singleton, settings.
#include <gtest/gtest.h>

#include "content/vehicle/vehicle_content.h"
#include "content/vehicle/vehicle_input_actions.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/resources.h"
#include "tests/vehicle/core/vehicle_fixture.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/motrel_output.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_lights.h"

namespace {

using namespace vt;

class VehicleFramework : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterVehicleContent();
    eng::Log::ClearCapture();
  }
};

struct TestLight : Motrel_Light {
  ENG_COMPONENT(TestLight)
};

// Hears an output; above 100 N·m it lists `next` twice in place of the event's persistent
// listeners and passes the rest on through the same event, from inside the event's own call.
struct Relay : eng::Component {
  ENG_COMPONENT(Relay)
  Motrel_Event_Output* event = nullptr;
  Relay* next = nullptr;
  std::vector<float> heard;
  void ReceiveOutput(Motrel_Output o) {
    heard.push_back(o.NM);
    if (event && next && o.NM > 100) {
      event->persistentListeners.clear();
      event->AddPersistentListener(*next);
      event->AddPersistentListener(*next);
      event->Invoke({o.NM - 100});
    }
  }
};
ENG_OP(Relay, ReceiveOutput);

TEST_F(VehicleFramework, PartOutsideAnyControllerLogsOneErrorAndDisablesItself) {
  eng::GameObject& loose = eng::GameObject::Create("LooseAxle");
  TestAxle& axle = loose.AddComponent<TestAxle>();
  EXPECT_FALSE(axle.enabled());
  EXPECT_EQ(eng::Log::Count("Couldn't find Motrel_CarController in parent, this component named LooseAxle is disabled!"), 1);
  EXPECT_EQ(eng::Log::Count("Motrel_CarController"), 1);
  Frames(3);  // no further callbacks or errors
  EXPECT_EQ(eng::Log::Count("Motrel_CarController"), 1);

  // A lamp may hang on a trailer without a controller: no error, stays on.
  TestLight& lamp = eng::GameObject::Create("TrailerLamp").AddComponent<TestLight>();
  EXPECT_TRUE(lamp.enabled());
  EXPECT_EQ(eng::Log::Count("Motrel_CarController"), 1);
}

TEST_F(VehicleFramework, PartsRegisterInTheirSlots) {
  Car car = MakeCar({.engine = true, .gearbox = true, .input = true, .hub = true, .nos = true});
  Motrel_CarController& cc = *car.cc;
  ASSERT_NE(cc.Engine(), nullptr);
  EXPECT_EQ(cc._engine->get(), cc.Engine());
  EXPECT_EQ(cc._gearbox->get(), cc.Gearbox());
  EXPECT_EQ(cc._inputs->get(), cc.Inputs());
  ASSERT_NE(cc.AxleManager(), nullptr);
  EXPECT_EQ(cc.AxleManager()->AxleList().size(), 2u);  // each axle once, though reached twice
  EXPECT_EQ(cc.AllWheelColliders().size(), 4u);
  ASSERT_NE(cc.OtherAddonsManager(), nullptr);
  EXPECT_NE(cc.OtherAddonsManager()->_nos->get(), nullptr);
  for (Motrel_Component* c : {static_cast<Motrel_Component*>(cc.Engine()), static_cast<Motrel_Component*>(car.axles[0])})
    EXPECT_EQ(c->CarController(), &cc);
  EXPECT_FALSE(eng::Log::Contains("Motrel_CarController"));
}

TEST_F(VehicleFramework, AxleWithoutManagerAndAddonWithoutHubSwitchOff) {
  Car car = MakeCar({.withManager = false});
  for (TestAxle* a : car.axles) EXPECT_FALSE(a->enabled());
  EXPECT_EQ(car.cc->AxleManager(), nullptr);
  EXPECT_TRUE(car.cc->PoweredAxles().empty());
  EXPECT_FALSE(car.cc->IsGrounded());

  Car bare = MakeCar({.axleZ = {}});
  eng::GameObject& child = ChildOf(bare.cc->gameObject(), "NOS");
  TestNos& nos = child.AddComponent<TestNos>();
  EXPECT_FALSE(nos.enabled());
  EXPECT_FALSE(eng::Log::Contains("Motrel_CarController"));  // silent
}

TEST_F(VehicleFramework, InitializeWithoutControllerLogsTheRegistrationError) {
  eng::GameObject& loose = eng::GameObject::Create("Loose");
  TestEngine& engine = loose.AddComponent<TestEngine>();
  engine.SetEnabled(true);
  eng::Log::ClearCapture();
  engine.Initialize(nullptr);
  EXPECT_FALSE(engine.enabled());
  EXPECT_TRUE(eng::Log::Contains(
      "This component named Loose (TestEngine) is missing Motrel_CarController on parent. Be sure this "
      "component is a child object of the Motrel_CarController!"));
}

struct AxleCase {
  std::vector<float> z;
  int front, rear;  // indices into the axles, -1 for none
};

class FrontRearAxle : public VehicleFramework, public ::testing::WithParamInterface<AxleCase> {};

TEST_P(FrontRearAxle, FollowsTheWheelsPositionAlongTheVehicle) {
  const AxleCase& c = GetParam();
  Car car = MakeCar({.axleZ = c.z});
  auto expect = [&](int i) -> Motrel_Axle* { return i < 0 ? nullptr : car.axles[static_cast<size_t>(i)]; };
  EXPECT_EQ(car.cc->FrontAxle(), expect(c.front));
  EXPECT_EQ(car.cc->RearAxle(), expect(c.rear));
}

INSTANTIATE_TEST_SUITE_P(Cases, FrontRearAxle,
                         ::testing::Values(AxleCase{{1.3f, -1.3f}, 0, 1}, AxleCase{{-1.3f, 1.3f}, 1, 0},
                                           AxleCase{{1.3f}, -1, -1}, AxleCase{{0.5f, 0.5f}, 1, 1},
                                           AxleCase{{-1.3f, 0.2f, 1.4f}, 2, 0}));

TEST_F(VehicleFramework, AxleWithoutLeftWheelDoesNotCrashTheAxleLookUps) {
  Car car = MakeCar({.axleZ = {1.3f, -1.3f}});
  car.axles[0]->leftWheelCollider = nullptr;  // placed by its right wheel
  EXPECT_EQ(car.cc->FrontAxle(), car.axles[0]);
  car.axles[1]->leftWheelCollider = nullptr;
  car.axles[1]->rightWheelCollider = nullptr;  // no wheel at all: left out
  EXPECT_EQ(car.cc->FrontAxle(), car.axles[0]);
  EXPECT_EQ(car.cc->RearAxle(), car.axles[0]);
}

// The controller keeps the end axles and the wheel list between accesses; each way the answer
// can change must reach it: a wheel moved along the car, a slot written by its setter, an axle
// (and its wheels) destroyed, a wheel list handed in.
TEST_F(VehicleFramework, KeptEndAxlesAndWheelListFollowEveryChange) {
  Car car = MakeCar({.axleZ = {1.3f, -1.3f}});
  Motrel_CarController& cc = *car.cc;
  EXPECT_EQ(cc.FrontAxle(), car.axles[0]);
  EXPECT_EQ(cc.WheelColliderList().size(), 4u);

  cc.SetFrontAxle(car.axles[1]);
  cc.SetRearAxle(nullptr);
  EXPECT_EQ(cc.FrontAxle(), car.axles[0]);  // worked out again, and the slots put right
  EXPECT_EQ(cc._axleFront->get(), car.axles[0]);
  EXPECT_EQ(cc.RearAxle(), car.axles[1]);
  EXPECT_EQ(cc._axleRear->get(), car.axles[1]);

  car.axles[0]->leftWheelCollider->transform().SetLocalPosition({-0.8f, 0.4f, -2.0f});
  EXPECT_EQ(cc.FrontAxle(), car.axles[1]);
  EXPECT_EQ(cc.RearAxle(), car.axles[0]);

  std::vector<Motrel_WheelCollider*> survivors{car.wheels[0], car.wheels[1]};
  eng::Destroy(&car.axles[1]->gameObject());
  Frames(1);
  EXPECT_EQ(cc.FrontAxle(), nullptr);  // one axle left: no ends to tell apart
  EXPECT_EQ(cc._axleFront->get(), nullptr);
  EXPECT_EQ(cc.RearAxle(), nullptr);
  EXPECT_EQ(cc.WheelColliderList(), survivors);
  EXPECT_EQ(cc.AllWheelColliders(), survivors);

  cc.SetAllWheelColliders({car.wheels[1]});
  EXPECT_EQ(cc.WheelColliderList(), std::vector<Motrel_WheelCollider*>{car.wheels[1]});
}

// The body and the ground table are kept as raw answers between steps; a setter and a death
// must each make the next look-up ask again.
TEST_F(VehicleFramework, KeptBodyAndGroundTableFollowSettersAndDeaths) {
  Car car = MakeCar({});
  Motrel_CarController& cc = *car.cc;
  EXPECT_EQ(cc.Rigid(), car.rb);
  eng::Rigidbody& other = eng::GameObject::Create("Other").AddComponent<eng::Rigidbody>();
  cc.SetRigid(&other);
  EXPECT_EQ(cc.Rigid(), &other);
  eng::Destroy(&other.gameObject());
  Frames(1);
  EXPECT_EQ(cc.Rigid(), car.rb);  // found again on the vehicle

  Motrel_WheelCollider& wheel = *car.wheels[0];
  Motrel_GroundMaterials* table = Motrel_RuntimeSettings::MotrelGroundMaterialsInstance();
  ASSERT_GE(table->frictions.size(), 2u);
  EXPECT_EQ(&wheel.GroundFrictions(1), &table->frictions[1]);
  eng::Destroy(table);
  Frames(1);
  Motrel_GroundMaterials* fresh = Motrel_RuntimeSettings::MotrelGroundMaterialsInstance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(&wheel.GroundFrictions(1), &fresh->frictions[1]);
}

TEST_F(VehicleFramework, DisableAndEnableResetRunTimeState) {
  Car car = MakeCar({.engine = true});
  auto* engine = static_cast<TestEngine*>(car.cc->Engine());
  int before = engine->reloads;
  engine->engineRPM = 4321;
  engine->SetEnabled(false);
  EXPECT_EQ(engine->reloads, before + 1);
  EXPECT_EQ(engine->engineRPM, engine->minEngineRPM);  // running: back at idle
  engine->engineRunning = false;
  engine->engineRPM = 999;
  engine->SetEnabled(true);
  EXPECT_EQ(engine->reloads, before + 2);
  EXPECT_EQ(engine->engineRPM, 0);
  EXPECT_EQ(engine->maxEngineRPM, 7000);  // configuration untouched
}

TEST_F(VehicleFramework, SingletonAnswersOneObjectAndCreatesOneNamedAfterItsType) {
  Motrel_SceneManager* a = Motrel_SceneManager::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gameObject().name(), "Motrel_SceneManager");
  EXPECT_EQ(Motrel_SceneManager::Instance(), a);
  EXPECT_EQ(eng::FindObjectsOfType<Motrel_SceneManager>().size(), 1u);

  // A manager placed in the scene is found, not duplicated.
  eng::Engine::Reset();
  content::RegisterVehicleContent();
  Motrel_SceneManager& placed = eng::GameObject::Create("Placed").AddComponent<Motrel_SceneManager>();
  EXPECT_EQ(Motrel_SceneManager::Instance(), &placed);
  EXPECT_EQ(eng::FindObjectsOfType<Motrel_SceneManager>().size(), 1u);
}

TEST_F(VehicleFramework, RuntimeSettingsAreACopyOfTheAsset) {
  Motrel_Settings* asset = Motrel_Settings::Instance();
  Motrel_Settings* run = Motrel_RuntimeSettings::MotrelSettingsInstance();
  ASSERT_NE(asset, nullptr);
  ASSERT_NE(run, nullptr);
  EXPECT_NE(asset, run);
  EXPECT_EQ(Motrel_RuntimeSettings::MotrelSettingsInstance(), run);
  run->behaviorSelectedIndex = 1;
  EXPECT_EQ(asset->behaviorSelectedIndex, content::kBehaviorNormal);
  ASSERT_NE(Motrel_RuntimeSettings::MotrelGroundMaterialsInstance(), nullptr);
  EXPECT_GE(Motrel_RuntimeSettings::MotrelGroundMaterialsInstance()->frictions.size(), 3u);
}

TEST_F(VehicleFramework, DefaultSettingsMatchTheirDocumentedValues) {
  Motrel_Settings s;
  EXPECT_TRUE(s.multithreading);
  EXPECT_EQ(s.behaviorSelectedIndex, 0);
  EXPECT_FLOAT_EQ(s.fixedTimeStep, 0.02f);
  EXPECT_EQ(s.maxFPS, 120);
  EXPECT_EQ(s.mobileController, Motrel_Settings::MobileController::TouchScreen);
  EXPECT_FLOAT_EQ(s.gyroSensitivity, 2.5f);
  EXPECT_EQ(s.MotrelWheelColliderLayer, "Motrel_WheelCollider");
  EXPECT_FALSE(s.useHeadLightsAsVertexLights);
  EXPECT_TRUE(s.useBrakeLightsAsVertexLights);
  EXPECT_EQ(s.SelectedBehaviorType(), nullptr);  // empty table
  // The default preset's steering curve is a multiplier within 0..1 over the whole range.
  Motrel_Settings::BehaviorType b;
  for (float kmh = 0; kmh <= 250; kmh += 5) {
    EXPECT_LE(b.steeringCurve.Evaluate(kmh), 1.0f);
    EXPECT_GT(b.steeringCurve.Evaluate(kmh), 0.0f);
  }
}

TEST_F(VehicleFramework, OutputEventReachesPersistentAndRuntimeListeners) {
  Motrel_Event_Output ev;
  // A persistent listener: a gearbox's operation by name, skipped once the gearbox is gone.
  eng::GameObject& go = eng::GameObject::Create("Gearbox");
  TestGearbox& gearbox = go.AddComponent<TestGearbox>();
  ev.AddPersistentListener(gearbox);
  std::vector<float> heard;
  int id = ev.AddListener([&](Motrel_Output o) {
    heard.push_back(o.NM);
    EXPECT_FLOAT_EQ(gearbox.receivedTorqueAsNM, o.NM) << "persistent listeners run first";
  });
  ev.Invoke({120});
  EXPECT_FLOAT_EQ(gearbox.receivedTorqueAsNM, 120);
  ev.RemoveListener(id);
  ev.Invoke({7});
  EXPECT_EQ(heard, std::vector<float>({120}));
  EXPECT_FLOAT_EQ(gearbox.receivedTorqueAsNM, 7);
  EXPECT_EQ(ev.listenerCount(), 1);  // the persistent one is left
  eng::Destroy(&go);
  Frame();
  ev.Invoke({9});  // the gone target is skipped
  EXPECT_EQ(heard, std::vector<float>({120}));
}

// Every listener listed when a call starts hears that call, even when one of them replaces the
// list and calls the same event again in the middle; the inner call hears the new list.
TEST_F(VehicleFramework, OutputEventCalledAgainByAListenerKeepsTheOuterListeners) {
  Motrel_Event_Output ev;
  Relay& first = eng::GameObject::Create("First").AddComponent<Relay>();
  Relay& second = eng::GameObject::Create("Second").AddComponent<Relay>();
  Relay& third = eng::GameObject::Create("Third").AddComponent<Relay>();
  first.event = &ev;
  first.next = &third;
  ev.AddPersistentListener(first);
  ev.AddPersistentListener(second);
  ev.Invoke({150});
  EXPECT_EQ(first.heard, std::vector<float>({150}));
  EXPECT_EQ(third.heard, std::vector<float>({50, 50}));  // the inner call, on the new list
  EXPECT_EQ(second.heard, std::vector<float>({150}));    // the outer call, on the old one
  ev.Invoke({20});
  EXPECT_EQ(third.heard, std::vector<float>({50, 50, 20, 20}));
  EXPECT_EQ(second.heard, std::vector<float>({150}));
}

// A drivetrain part listed under another operation's name is not handed the torque.
TEST_F(VehicleFramework, OutputEventCallsOnlyTheNamedOperation) {
  Motrel_Event_Output ev;
  TestGearbox& gearbox = eng::GameObject::Create("Gearbox").AddComponent<TestGearbox>();
  ev.AddPersistentListener(gearbox, "ShiftUp");
  ev.Invoke({80});
  EXPECT_FLOAT_EQ(gearbox.receivedTorqueAsNM, 0);
  ev.AddPersistentListener(gearbox);
  ev.Invoke({80});
  EXPECT_FLOAT_EQ(gearbox.receivedTorqueAsNM, 80);

  // Another part listed in the same places is the one handed the torque.
  TestGearbox& other = eng::GameObject::Create("Other").AddComponent<TestGearbox>();
  ev.persistentListeners.clear();
  ev.AddPersistentListener(other);
  ev.AddPersistentListener(other);
  ev.Invoke({30});
  EXPECT_FLOAT_EQ(other.receivedTorqueAsNM, 30);
  EXPECT_FLOAT_EQ(gearbox.receivedTorqueAsNM, 80);
}

// The wheel's body is kept between steps; each change that can alter which body lies above the
// wheel makes it look again.
TEST_F(VehicleFramework, WheelBodyFollowsTheObjectsAboveTheWheel) {
  Car car = MakeCar({});
  TestWheel& wheel = *car.wheels[0];
  eng::WheelCollider& physics = *wheel.WheelCollider();
  EXPECT_EQ(wheel.AttachedRigidbody(), car.rb);
  EXPECT_EQ(wheel.AttachedRigidbody(), car.rb);

  // A body added nearer the wheel.
  eng::GameObject& axleObject = car.axles[0]->gameObject();
  eng::Rigidbody& nearer = axleObject.AddComponent<eng::Rigidbody>();
  EXPECT_EQ(wheel.AttachedRigidbody(), &nearer);
  // That body gone.
  eng::Destroy(&nearer);
  Frame();
  EXPECT_EQ(wheel.AttachedRigidbody(), car.rb);

  // The wheel moved onto another body, and back.
  eng::GameObject& trailer = eng::GameObject::Create("Trailer");
  eng::Rigidbody& trailerBody = trailer.AddComponent<eng::Rigidbody>();
  wheel.transform().SetParent(&trailer.transform());
  EXPECT_EQ(wheel.AttachedRigidbody(), &trailerBody);
  wheel.transform().SetParent(&axleObject.transform());
  EXPECT_EQ(wheel.AttachedRigidbody(), car.rb);

  // Inactive: inactive objects are passed over, as the physics wheel's own look-up does.
  axleObject.SetActive(false);
  EXPECT_EQ(wheel.AttachedRigidbody(), physics.attachedRigidbody());
  axleObject.SetActive(true);
  EXPECT_EQ(wheel.AttachedRigidbody(), car.rb);
}

// A physics wheel switched off (its object still active) is answered by its own look-up, and
// what changed meanwhile is seen once it is back on.
TEST_F(VehicleFramework, WheelBodyOfASwitchedOffPhysicsWheelFollowsChanges) {
  Car car = MakeCar({});
  TestWheel& wheel = *car.wheels[0];
  eng::WheelCollider& physics = *wheel.WheelCollider();
  ASSERT_EQ(wheel.AttachedRigidbody(), car.rb);
  physics.SetEnabled(false);
  eng::GameObject& axleObject = car.axles[0]->gameObject();
  eng::Rigidbody& nearer = axleObject.AddComponent<eng::Rigidbody>();
  EXPECT_EQ(wheel.AttachedRigidbody(), physics.attachedRigidbody());
  EXPECT_EQ(wheel.AttachedRigidbody(), &nearer);
  physics.SetEnabled(true);
  EXPECT_EQ(wheel.AttachedRigidbody(), &nearer);
  physics.SetEnabled(false);
  eng::Destroy(&nearer);
  Frame();
  physics.SetEnabled(true);
  EXPECT_EQ(wheel.AttachedRigidbody(), car.rb);
}

// A script's input record is handed each frame to the input part of the controller the object
// carries now: none while the controller is gone, the new one's once it is replaced.
TEST_F(VehicleFramework, ScriptInputsFollowTheControllerOnTheObject) {
  Car car = MakeCar({.input = true});
  Motrel_Input& input = *car.cc->Inputs();
  Motrel_Inputs* record = content::ExternalInputs(*car.cc);
  ASSERT_NE(record, nullptr);
  Frame();
  EXPECT_EQ(input.inputs.get(), record);

  eng::GameObject& root = car.cc->gameObject();
  eng::Destroy(car.cc);
  Frame();
  input.inputs = std::make_shared<Motrel_Inputs>();
  Frame();
  EXPECT_NE(input.inputs.get(), record);

  Motrel_CarController& again = root.AddComponent<Motrel_CarController>();
  ASSERT_EQ(again.Inputs(), &input);
  Frame();
  EXPECT_EQ(input.inputs.get(), record);
}

// A part missing at the first look-up is remembered as missing, but only until the vehicle's
// objects or components change: one added later, or moved under the vehicle, is found.
TEST_F(VehicleFramework, MissingPartIsFoundOnceAddedOrMovedUnder) {
  Car car = MakeCar({.engine = true});
  Motrel_CarController& cc = *car.cc;
  EXPECT_EQ(cc.Inputs(), nullptr);
  EXPECT_EQ(cc.Inputs(), nullptr);
  TestInput& added = ChildOf(cc.gameObject(), "Input").AddComponent<TestInput>();
  EXPECT_EQ(cc.Inputs(), &added);

  EXPECT_EQ(cc.Gearbox(), nullptr);
  eng::GameObject& loose = eng::GameObject::Create("LooseGearbox");
  EXPECT_EQ(cc.Gearbox(), nullptr);
  // Added before it is a child: only the move makes it the vehicle's.
  TestGearbox& gearbox = loose.AddComponent<TestGearbox>();
  EXPECT_EQ(cc.Gearbox(), nullptr);
  loose.transform().SetParent(&cc.transform());
  EXPECT_EQ(cc.Gearbox(), &gearbox);
}

TEST_F(VehicleFramework, ChildSearchLooksOnlyAtDirectChildren) {
  eng::GameObject& root = eng::GameObject::Create("Root");
  eng::GameObject& a = ChildOf(root, "A");
  eng::GameObject& deep = ChildOf(a, "Deep");
  deep.AddComponent<Motrel_OtherAddons>();
  EXPECT_EQ(Motrel_TryGetComponentInChildren::Get<Motrel_OtherAddons>(root.transform()), nullptr);
  Motrel_OtherAddons& direct = ChildOf(root, "B").AddComponent<Motrel_OtherAddons>();
  EXPECT_EQ(Motrel_TryGetComponentInChildren::Get<Motrel_OtherAddons>(root.transform()), &direct);
}

}  // namespace
