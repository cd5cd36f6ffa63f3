// The touch test scene: the police car driven through the on-screen controls, from the widget
// press to the car's wheels.
#include "content/registry.h"
#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/ui/event_system.h"
#include "engine/ui/widgets.h"
#include "tests/support/engine_test.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/input/motrel_mobile_inputs.h"
#include "vehicle/input/motrel_ui_controller.h"
#include "vehicle/input/motrel_ui_steering.h"

namespace {

class VehicleTouchScene : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
    eng::SceneManager::LoadSceneNow("VehicleTouchTest");
    Frames(2, kDt);
  }
  static constexpr float kDt = 1.0f / 30.0f;
};

TEST_F(VehicleTouchScene, TouchControlsDriveSteerAndFireNos) {
  Motrel_MobileInputs* mobile = Motrel_MobileInputs::Instance();
  ASSERT_NE(mobile, nullptr);
  Motrel_CarController* car = Motrel_SceneManager::Instance()->activePlayerVehicle.get();
  ASSERT_NE(car, nullptr);
  // The wheel scheme: wheel shown, steering buttons and joystick hidden, NOS shown for the NOS car.
  EXPECT_TRUE(mobile->steeringWheel->gameObject().activeSelf());
  EXPECT_FALSE(mobile->left->gameObject().activeSelf());
  EXPECT_FALSE(mobile->joystick->gameObject().activeSelf());
  EXPECT_TRUE(mobile->nos->gameObject().activeSelf());
  EXPECT_EQ(mobile->nos->Counter->text, "2");

  ASSERT_TRUE(eng::ui::Press("MobileCanvas/Throttle"));
  Seconds(4, kDt);
  EXPECT_FLOAT_EQ(mobile->throttleInput, 1);
  EXPECT_GT(car->absoluteSpeed(), 20);

  ASSERT_TRUE(eng::ui::Drag("MobileCanvas/SteeringWheel", {140, 0}, 30));
  Frames(20, kDt);
  EXPECT_GT(mobile->steerInput, 0.3f);
  EXPECT_GT(car->steerInput_P, 0.1f);
  Frames(30, kDt);  // let go: the wheel springs back
  EXPECT_FLOAT_EQ(mobile->steerInput, 0);

  ASSERT_TRUE(eng::ui::Press("MobileCanvas/NOS"));
  ASSERT_TRUE(eng::ui::Release("MobileCanvas/NOS"));
  Frames(10, kDt);
  EXPECT_EQ(mobile->nos->Counter->text, "1");
  EXPECT_FLOAT_EQ(mobile->nosInput, 1);
  EXPECT_GT(car->nosInput_V, 0.5f);
}

}  // namespace
