// The car's small parts: the camera distance per car, the brake-light texture and the NOS
// button let go when its bar runs dry.
#include <gtest/gtest.h>

#include "content/gameplay/vehicles_content.h"
#include "content/registry.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/material.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/vehicle_customs.h"
#include "tests/support/engine_test.h"
#include "vehicle/camera/motrel_camera.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/input/motrel_ui_controller.h"

namespace {

// These tests set up small car scripts on a fresh engine with the game's content registered,
// change the values the scripts watch and read back what they did. The first test takes a whole
// driven car from its template, because camera distance and brake texture involve the car, its
// controller and the manager's camera link. The second needs just a button, a bar and the script
// joining them. Update() is called by hand after each change of input, so each check sees the
// result of exactly one pass.
class VehicleCustoms : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
  }
};

TEST_F(VehicleCustoms, TheDrivenCarSetsItsCameraDistanceAndLightsItsBrakesWhileBraking) {
  eng::GameObject& view = eng::GameObject::Create("MotrelCamera");
  Motrel_Camera& cam = view.AddComponent<Motrel_Camera>();
  // The camera is linked to the manager before the car exists, since the car must have reached it
  // by the end of its first frame.
  eng::GameObject::Create("GameManager").AddComponentWith<GameManager>([&](GameManager& g) { g.MotrelCamera = &view; });
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(content::kDrivenPoliceCarTemplate);
  ASSERT_NE(tpl, nullptr);
  eng::GameObject& car = eng::Instantiate(*tpl, {0, 0.6f, 0}, eng::QuatIdentity());
  Frame();
  EXPECT_FLOAT_EQ(cam.TPSDistance, 6.8f);
  EXPECT_FLOAT_EQ(cam.TPSHeight, 1.5f);

  auto* lights = car.GetComponent<MotrelBrakeLightsCustom>();
  ASSERT_NE(lights, nullptr);
  ASSERT_TRUE(lights->BodyMaterial && lights->LightON && lights->LightOFF);
  auto* controller = car.GetComponent<Motrel_CarController>();
  struct Case {
    float brake, handbrake;
    bool lit;
  };
  // Either brake is enough: a pedal at 0.3 lights the texture without the handbrake, and the
  // handbrake lights it with the pedal at 0.
  for (Case c : {Case{0, 0, false}, Case{0.3f, 0, true}, Case{0, 1, true}}) {
    controller->brakeInput_V = c.brake;
    controller->handbrakeInput_V = c.handbrake;
    lights->Update();
    EXPECT_EQ(lights->BodyMaterial->mainTexture(), (c.lit ? lights->LightON : lights->LightOFF)->texture())
        << c.brake << " " << c.handbrake;
  }
}

TEST_F(VehicleCustoms, TheNosButtonIsLetGoOnceWhenItsBarRunsDry) {
  eng::Transform& hud = eng::ui::CreateCanvas("Hud").transform();
  auto& button = eng::ui::CreateRect("NOS", hud).AddComponent<Motrel_UIController>();
  auto& bar = eng::ui::CreateRect("NosBar", hud).AddComponent<eng::ui::Image>();
  auto& nos = eng::GameObject::Create("NosCustom").AddComponentWith<NosCustom>([&](NosCustom& n) {
    n.NosBtn = &button;
    n.NosBar = &bar;
  });
  button.isPressing = true;
  // The button survives 0.05 and is let go at 0.04, so the bar counts as dry slightly before it is
  // empty.
  bar.SetFillAmount(0.05f);
  nos.Update();
  EXPECT_TRUE(button.isPressing);
  bar.SetFillAmount(0.04f);
  nos.Update();
  EXPECT_FALSE(button.isPressing);
  EXPECT_EQ(eng::Log::Count("123"), 1);
  // Once per life: a second empty bar leaves the button alone.
  button.isPressing = true;
  bar.SetFillAmount(0);
  nos.Update();
  EXPECT_TRUE(button.isPressing);
}

}  // namespace
