#pragma once
// The police car from its template on flat asphalt, for the drivetrain's tests.
#include "content/vehicle/vehicle_content.h"
#include "content/vehicle/vehicle_input_actions.h"
#include "engine/core/component.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/physics/wheel_collider.h"
#include "tests/support/engine_test.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_axles.h"
#include "vehicle/core/parts/motrel_clutch.h"
#include "vehicle/core/parts/motrel_differential.h"
#include "vehicle/core/parts/motrel_engine.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"
#include "vehicle/input/motrel_inputs.h"

namespace dt {

class DrivetrainTest : public patrol::test::EngineTest {
 protected:
  static constexpr float kStep = 0.02f;

  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterVehicleContent();
    eng::Time::SetFixedDeltaTime(kStep);
  }

  // A scene manager, a big asphalt ground and one police car at rest on it.
  Motrel_CarController& SpawnCar(const eng::Vec3& at = {0, 0.6f, 0}, bool withGround = true) {
    // 20 km across: the longest runs (a minute at full throttle, then coasting) stay on it.
    if (withGround) content::BuildVehicleTestGround(10000.0f);
    Motrel_SceneManager::Instance();
    eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(content::kPoliceCarTemplate);
    EXPECT_NE(tpl, nullptr);
    eng::GameObject& go = eng::Instantiate(*tpl, at, eng::QuatIdentity());
    return *go.GetComponent<Motrel_CarController>();
  }

  // Takes the detachable body parts and the hitch off, for measurements made on the bare
  // body: the parts add mass and colliders of their own (each of which a trigger reports).
  static Motrel_CarController& Bare(Motrel_CarController& car) {
    for (const char* name : {"Hood", "Trunk", "Door_L", "Door_R", "Bumper_F", "Bumper_R",
                             "Other Addons/Motrel_TrailerAttacher"})
      if (eng::Transform* t = car.transform().Find(name)) eng::DestroyImmediate(&t->gameObject());
    return car;
  }
  // The record the test drives the car with (through its input part, raw); its values reach
  // the car's _P inputs one step after they are written.
  static Motrel_Inputs& Pedals(Motrel_CarController& c) {
    Motrel_Inputs* in = content::ExternalInputs(c);
    EXPECT_NE(in, nullptr) << "the car has no input part";
    static Motrel_Inputs none;
    return in ? *in : none;
  }
  static Motrel_Inputs& Pedals(Motrel_CarController* c) { return Pedals(*c); }

  // One physics step per frame.
  void Steps(int n) { Frames(n, kStep); }
  void Drive(double seconds) { Seconds(seconds, kStep); }

  static Motrel_Axle& Front(Motrel_CarController& c) { return *c.FrontAxle(); }
  static Motrel_Axle& Rear(Motrel_CarController& c) { return *c.RearAxle(); }
  static eng::WheelCollider& Physics(Motrel_WheelCollider& w) { return *w.WheelCollider(); }
};

}  // namespace dt
