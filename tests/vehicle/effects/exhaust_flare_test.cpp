// The exhaust's lens flare follows the main camera the exhaust last looked up: dark without one,
// lit by the pops once a camera has been found, dark again once that camera is gone.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/body/motrel_exhausts.h"
#include "vehicle/core/parts/motrel_other_addons.h"

namespace {

class ExhaustFlareTest : public dt::DrivetrainTest {};

TEST_F(ExhaustFlareTest, TheFlareIsLitOnlyWhileAFoundCameraLives) {
  Motrel_CarController& car = SpawnCar();
  Steps(2);
  car.SetEnabled(false);  // the test writes the summary
  car.engineRunning = true;
  car.nosInput_V = 0.8f;  // pops every frame
  Motrel_Exhaust& exhaust = *car.OtherAddonsManager()->Exhausts()->FirstExhaust();
  eng::LensFlare& flare = **exhaust.lensFlare;
  eng::Light& light = **exhaust.flameLight;
  Steps(3);
  ASSERT_GT(light.intensity, 0);
  EXPECT_EQ(flare.brightness, 0) << "no camera";

  eng::GameObject& camObject = eng::GameObject::Create("MainCamera");
  camObject.SetTag("MainCamera");
  camObject.AddComponent<eng::Camera>();
  camObject.transform().SetPosition(exhaust.transform().position() + exhaust.transform().forward() * 4.0f +
                                    exhaust.transform().right());  // off the axis: a real angle
  Seconds(1.1, kStep);  // the exhaust looks the camera up once a second
  EXPECT_GT(exhaust.finalFlareBrightness, 0);
  EXPECT_FLOAT_EQ(flare.brightness, exhaust.finalFlareBrightness * light.intensity);
  EXPECT_EQ(flare.color, light.color);

  eng::Destroy(&camObject);
  Steps(2);
  EXPECT_EQ(flare.brightness, 0) << "the camera found is gone";
}

}  // namespace
