/*
 * Builds whole vehicles from a short description, so a test can ask for just the parts it needs.
 * MakeCar reads a CarSpec, creates a root with a rigidbody and the controller, hangs the requested
 * parts below it as child objects and hands back a Car with pointers to the pieces tests look at.
 * The part types derive from the real ones and override a few virtual methods at most, either to
 * count calls or to set a simple state. One build batch spans the whole construction, so the axles
 * already know their wheels when it closes.
 */
#pragma once
// Vehicles built in code for the hub's tests, with recording stand-ins for the parts whose
// behaviour lives elsewhere.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "tests/support/engine_test.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_ai.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_axles.h"
#include "vehicle/core/parts/motrel_damage.h"
#include "vehicle/core/parts/motrel_differential.h"
#include "vehicle/core/parts/motrel_engine.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/core/parts/motrel_input.h"
#include "vehicle/core/parts/motrel_nos.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_stability.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

namespace vt {

// Starting takes effect at once here. Reload sets the speed from the running flag at that moment,
// so a Reload before StartEngine gives 0 and one after it gives minEngineRPM.
struct TestEngine : Motrel_Engine {
  ENG_COMPONENT(TestEngine)
  int reloads = 0;
  void StartEngine() override { engineRunning = true; }
  void Reload() override {
    ++reloads;
    engineRPM = engineRunning ? minEngineRPM : 0;
  }
};
// The shift calls do nothing, so a test that needs a certain gear has to set the gearbox state
// itself.
struct TestGearbox : Motrel_Gearbox {
  ENG_COMPONENT(TestGearbox)
  void ShiftUp() override {}
  void ShiftDown() override {}
  void ShiftReverse() override {}
  void ShiftToGear(int) override {}
  void ShiftToN() override {}
};
struct TestDifferential : Motrel_Differential {
  ENG_COMPONENT(TestDifferential)
};
struct TestAxle : Motrel_Axle {
  ENG_COMPONENT(TestAxle)
};
struct TestWheel : Motrel_WheelCollider {
  ENG_COMPONENT(TestWheel)
};
struct TestInput : Motrel_Input {
  ENG_COMPONENT(TestInput)
  int resets = 0;
  // Clears the six inputs as well as counting, so a test can check either the call or its effect.
  void ResetInputs() override {
    ++resets;
    throttleInput = steerInput = brakeInput = handbrakeInput = clutchInput = nosInput = 0;
  }
};
struct TestStability : Motrel_Stability {
  ENG_COMPONENT(TestStability)
  int collisions = 0;
  void OnCollision(const eng::Collision&) override { ++collisions; }
};
struct TestDamage : Motrel_Damage {
  ENG_COMPONENT(TestDamage)
  int collisions = 0;
  void OnCollision(const eng::Collision&) override { ++collisions; }
};
struct TestAI : Motrel_AI {
  ENG_COMPONENT(TestAI)
};
struct TestNos : Motrel_Nos {
  ENG_COMPONENT(TestNos)
};

struct CarSpec {
  // z of each axle's left wheel; an empty list builds no axle manager.
  std::vector<float> axleZ{1.3f, -1.3f};
  // Matters only when axleZ has entries. With false the "Axles" object and its axles are still
  // built, but without a Motrel_Axles on it.
  bool withManager = true;
  bool engine = false, gearbox = false, input = false, stability = false, damage = false;
  // ai and nos are ignored unless hub is set, because their objects hang below the hub object.
  bool differential = false, hub = false, ai = false, nos = false;
  bool withBodyCollider = false;
  eng::Vec3 position{0, 0, 0};
};

// Plain pointers that own nothing. Wheels are listed left then right for each axle, so axle i has
// wheels[2 * i] and wheels[2 * i + 1]; in the default car wheels[3] is the right wheel at z -1.3.
struct Car {
  Motrel_CarController* cc = nullptr;
  eng::Rigidbody* rb = nullptr;
  std::vector<TestAxle*> axles;
  std::vector<TestWheel*> wheels;
};

inline eng::GameObject& ChildOf(eng::GameObject& parent, const char* name, eng::Vec3 local = {0, 0, 0}) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent.transform(), false);
  go.transform().SetLocalPosition(local);
  return go;
}

// Built as one batch, so the controller's creation runs first and registers every part, as
// when a scene or a template builds a vehicle.
inline Car MakeCar(const CarSpec& spec) {
  Car car;
  // Opened before the first object and closed only when the function returns, after the last wheel
  // has been assigned.
  eng::BuildBatch batch;
  eng::GameObject& root = eng::GameObject::Create("Car");
  root.transform().SetPosition(spec.position);
  car.rb = &root.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& rb) { rb.SetMass(1200); });
  if (spec.withBodyCollider)
    root.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {1.8f, 1.0f, 4.4f}; c.center = {0, 0.5f, 0}; });
  car.cc = &root.AddComponent<Motrel_CarController>();
  if (spec.engine) ChildOf(root, "Engine").AddComponent<TestEngine>();
  if (spec.gearbox) ChildOf(root, "Gearbox").AddComponent<TestGearbox>();
  if (spec.differential) ChildOf(root, "Differential").AddComponent<TestDifferential>();
  if (spec.input) ChildOf(root, "Input").AddComponent<TestInput>();
  if (spec.stability) ChildOf(root, "Stability").AddComponent<TestStability>();
  if (spec.damage) ChildOf(root, "Damage").AddComponent<TestDamage>();
  if (spec.hub) {
    eng::GameObject& hub = ChildOf(root, "Other Addons");
    hub.AddComponent<Motrel_OtherAddons>();
    if (spec.ai) ChildOf(hub, "AI").AddComponent<TestAI>();
    if (spec.nos) ChildOf(hub, "NOS").AddComponent<TestNos>();
  }
  if (!spec.axleZ.empty()) {
    eng::GameObject& axles = ChildOf(root, "Axles");
    if (spec.withManager) axles.AddComponent<Motrel_Axles>();
    int i = 0;
    for (float z : spec.axleZ) {
      eng::GameObject& axleObject = ChildOf(axles, i == 0 ? "Axle_0" : "Axle_n");
      TestAxle& axle = axleObject.AddComponent<TestAxle>();
      car.axles.push_back(&axle);
      // Left comes first, which gives Car::wheels its order. Both wheels of an axle share the same
      // z.
      for (float x : {-0.8f, 0.8f}) {
        eng::GameObject& w = ChildOf(axleObject, x < 0 ? "WheelCollider_L" : "WheelCollider_R", {x, 0.4f, z});
        w.AddComponentWith<eng::WheelCollider>([](eng::WheelCollider& wc) { wc.radius = 0.35f; });
        TestWheel& wheel = w.AddComponent<TestWheel>();
        (x < 0 ? axle.leftWheelCollider : axle.rightWheelCollider) = &wheel;
        car.wheels.push_back(&wheel);
      }
      ++i;
    }
  }
  return car;
}

}  // namespace vt
