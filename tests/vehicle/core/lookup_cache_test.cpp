// What the per-step paths keep between calls: the controller's and the parts' look-ups keep
// raw pointers, each of which must give what the slot or handle holds after every way it can
// change (setters, registration, destruction, a copy of the vehicle); an output with a lone
// listener calls it without a copy of the list.
#include <gtest/gtest.h>

#include "content/vehicle/vehicle_content.h"
#include "engine/core/ops.h"
#include "tests/vehicle/core/vehicle_fixture.h"
#include "vehicle/core/motrel_output.h"

namespace {

using namespace vt;

// Heard by name; above 100 N·m it replaces the whole list with `next` and calls again.
struct Replacer : eng::Component {
  ENG_COMPONENT(Replacer)
  Motrel_Event_Output* event = nullptr;
  Replacer* next = nullptr;
  std::vector<float> heard;
  void ReceiveOutput(Motrel_Output o) {
    heard.push_back(o.NM);
    if (event && next && o.NM > 100) {
      event->persistentListeners.clear();
      event->persistentListeners.shrink_to_fit();
      event->AddPersistentListener(*next);
      event->Invoke({o.NM - 100});
    }
  }
};
ENG_OP(Replacer, ReceiveOutput);

class LookupCache : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterVehicleContent();
  }
  // Destruction completes at the end of the frame.
  void DestroyNow(eng::Object& o) {
    eng::Destroy(&o);
    Frames(1);
  }
};

TEST_F(LookupCache, PartSlotsFollowSettersRegistrationAndDestruction) {
  Car car = MakeCar({.engine = true, .gearbox = true, .input = true, .stability = true, .hub = true});
  Motrel_CarController& cc = *car.cc;
  Motrel_Engine* engine = cc.Engine();
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(cc.Gearbox(), nullptr);

  // A setter replaces the answer at once, for that slot only.
  TestEngine& spare = ChildOf(cc.gameObject(), "Spare").AddComponent<TestEngine>();
  EXPECT_EQ(spare.CarController(), &cc);
  EXPECT_EQ(cc.Engine(), &spare);  // registering put the new one in the slot
  cc.SetEngine(engine);
  EXPECT_EQ(cc.Engine(), engine);
  Motrel_Gearbox* gearbox = cc.Gearbox();
  cc.SetGearbox(nullptr);
  EXPECT_EQ(cc._gearbox->get(), nullptr);
  EXPECT_EQ(cc.Gearbox(), gearbox);  // an empty slot is searched for again

  // A destroyed part is not answered; the search finds the one left.
  DestroyNow(*engine);
  EXPECT_EQ(cc.Engine(), &spare);
  DestroyNow(spare);
  EXPECT_EQ(cc.Engine(), nullptr);

  // Destroying another part leaves the others' answers right.
  Motrel_Input* input = cc.Inputs();
  Motrel_Stability* stability = cc.Stability();
  DestroyNow(*stability);
  EXPECT_EQ(cc.Stability(), nullptr);
  EXPECT_EQ(cc.Inputs(), input);
  EXPECT_EQ(cc.OtherAddonsManager(), cc._otherAddons->get());
  EXPECT_EQ(cc.CarController(), &cc);
}

TEST_F(LookupCache, AddonSlotsFollowSettersRegistrationAndDestruction) {
  Car car = MakeCar({.hub = true, .ai = true, .nos = true});
  Motrel_OtherAddons& hub = *car.cc->OtherAddonsManager();
  Motrel_Nos* nos = hub.Nos();
  ASSERT_NE(nos, nullptr);
  Motrel_AI* ai = hub.AI();
  ASSERT_NE(ai, nullptr);
  hub.SetNos(nullptr);
  EXPECT_EQ(hub._nos->get(), nullptr);
  EXPECT_EQ(hub.Nos(), nos);  // an empty slot is searched for again

  DestroyNow(*nos);
  EXPECT_EQ(hub.Nos(), nullptr);
  EXPECT_EQ(hub.AI(), ai);
  TestNos& fresh = ChildOf(hub.gameObject(), "NOS2").AddComponent<TestNos>();
  EXPECT_EQ(hub.Nos(), &fresh);  // put in the slot by its registration
  TestNos& spare = ChildOf(hub.gameObject(), "NOS3").AddComponent<TestNos>();
  hub.SetNos(&fresh);
  EXPECT_EQ(hub.Nos(), &fresh);
  hub.SetNos(&spare);
  EXPECT_EQ(hub.Nos(), &spare);
}

TEST_F(LookupCache, PartsFollowTheirControllerThroughSetterAndDestruction) {
  Car car = MakeCar({.gearbox = true});
  Car other = MakeCar({.position = {10, 0, 0}});
  Motrel_Gearbox& gearbox = *car.cc->Gearbox();
  TestWheel& wheel = *car.wheels[0];
  ASSERT_EQ(wheel.CarController(), car.cc);

  car.cc->maximumSpeed = 200;
  other.cc->maximumSpeed = 100;
  const float own = gearbox.TargetSpeed(1);
  gearbox.SetCarController(other.cc);
  EXPECT_EQ(gearbox.CarController(), other.cc);
  EXPECT_FLOAT_EQ(gearbox.TargetSpeed(1), own / 2);  // reads the stored controller

  // Once the controller is gone its parts find none (they sit under no other controller).
  DestroyNow(*car.cc);
  EXPECT_EQ(wheel.CarController(), nullptr);
  EXPECT_EQ(wheel.KnownCarController(), nullptr);
  EXPECT_EQ(gearbox.CarController(), other.cc);
  DestroyNow(*other.cc);
  EXPECT_EQ(gearbox.KnownCarController(), nullptr);
  EXPECT_EQ(gearbox.TargetSpeed(1), 0);
}

TEST_F(LookupCache, WheelAndDifferentialListsFollowChanges) {
  Car car = MakeCar({.differential = true});
  Motrel_CarController& cc = *car.cc;
  ASSERT_EQ(cc.AllWheelColliders().size(), 4u);
  Motrel_Differential* diff = cc.Differential();
  ASSERT_NE(diff, nullptr);
  diff->connectedAxle = car.axles[1];
  EXPECT_EQ(cc.ActiveDifferentials(), 1);

  DestroyNow(*car.wheels[1]);
  const std::vector<Motrel_WheelCollider*> expected{car.wheels[0], car.wheels[2], car.wheels[3]};
  EXPECT_EQ(cc.AllWheelColliders(), expected);
  cc.SetAllWheelColliders({car.wheels[3]});
  EXPECT_EQ(cc.AllWheelColliders(), std::vector<Motrel_WheelCollider*>{car.wheels[3]});

  diff->SetEnabled(false);
  EXPECT_EQ(cc.ActiveDifferentials(), 0);
  diff->SetEnabled(true);
  TestDifferential& second = ChildOf(cc.gameObject(), "Differential2").AddComponent<TestDifferential>();
  second.connectedAxle = car.axles[0];
  cc.SetDifferentials({diff, &second});
  EXPECT_EQ(cc.Differentials().size(), 2u);
  EXPECT_EQ(cc.ActiveDifferentials(), 2);
  DestroyNow(*diff);
  EXPECT_EQ(cc.Differentials(), std::vector<Motrel_Differential*>{&second});
  EXPECT_EQ(cc.ActiveDifferentials(), 1);
}

TEST_F(LookupCache, ACopiedVehicleAnswersWithItsOwnParts) {
  Car car = MakeCar({.engine = true, .input = true});
  Motrel_CarController& cc = *car.cc;
  ASSERT_NE(cc.Engine(), nullptr);
  ASSERT_EQ(cc.AllWheelColliders().size(), 4u);
  eng::GameObject& copy = eng::Instantiate(cc.gameObject());
  Motrel_CarController* copied = copy.GetComponent<Motrel_CarController>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->CarController(), copied);
  ASSERT_NE(copied->Engine(), nullptr);
  EXPECT_NE(copied->Engine(), cc.Engine());
  EXPECT_EQ(&copied->Engine()->transform().parent()->gameObject(), &copy);
  EXPECT_EQ(copied->Engine()->CarController(), copied);
  for (Motrel_WheelCollider* w : copied->AllWheelColliders()) EXPECT_EQ(w->CarController(), copied);
}

TEST_F(LookupCache, ALoneOutputListenerMayReplaceTheListWhileItRuns) {
  Motrel_Event_Output ev;
  Replacer& first = eng::GameObject::Create("First").AddComponent<Replacer>();
  Replacer& second = eng::GameObject::Create("Second").AddComponent<Replacer>();
  first.event = &ev;
  first.next = &second;
  ev.AddPersistentListener(first);
  std::vector<float> runtime;
  ev.AddListener([&](Motrel_Output o) { runtime.push_back(o.NM); });
  ev.Invoke({150});
  EXPECT_EQ(first.heard, std::vector<float>({150}));
  EXPECT_EQ(second.heard, std::vector<float>({50}));
  EXPECT_EQ(runtime, std::vector<float>({50, 150}));  // the inner call's, then the outer's
  ev.Invoke({20});
  EXPECT_EQ(second.heard, std::vector<float>({50, 20}));
  EXPECT_EQ(first.heard.size(), 1u);

  // A drivetrain receiver replaced in the lone place is the one handed the torque.
  TestGearbox& gearbox = eng::GameObject::Create("Gearbox").AddComponent<TestGearbox>();
  TestGearbox& other = eng::GameObject::Create("Other").AddComponent<TestGearbox>();
  ev.persistentListeners.clear();
  ev.AddPersistentListener(gearbox);
  ev.Invoke({30});
  ev.persistentListeners.front().target = &other;
  ev.Invoke({40});
  EXPECT_FLOAT_EQ(gearbox.receivedTorqueAsNM, 30);
  EXPECT_FLOAT_EQ(other.receivedTorqueAsNM, 40);
}

}  // namespace
