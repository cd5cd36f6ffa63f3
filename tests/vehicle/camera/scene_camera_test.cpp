// The test scenes' vehicle camera: built from its template, handed the police car when the
// car registers, and following it.
#include <gtest/gtest.h>

#include "content/registry.h"
#include "content/vehicle/vehicle_camera_content.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "tests/support/engine_test.h"
#include "vehicle/camera/motrel_camera.h"
#include "vehicle/camera/motrel_exterior_cameras.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/parts/motrel_other_addons.h"

namespace {

class SceneCameraTest : public patrol::test::EngineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
  }
};

TEST_P(SceneCameraTest, CameraFollowsThePoliceCar) {
  eng::SceneManager::LoadScene(GetParam());
  Seconds(4, 0.02f);
  Motrel_SceneManager* manager = Motrel_SceneManager::Instance();
  ASSERT_TRUE(manager->activePlayerCamera);
  Motrel_Camera& cam = *manager->activePlayerCamera;
  Motrel_CarController* car = cam.cameraTarget->playerVehicle.get();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car, manager->activePlayerVehicle.get());
  EXPECT_EQ(eng::Camera::main(), cam.actualCamera.get());

  // Focused on the car's body and placed behind and above it.
  EXPECT_GT(cam.TPSDistance, 4.5f);
  const eng::Vec3 local = car->transform().InverseTransformPoint(cam.transform().position());
  EXPECT_NEAR(-local.z, cam.TPSDistance, 0.6f);
  EXPECT_GT(local.y, cam.TPSHeight);

  // The car carries its hood and wheel mounts, so the cycle offers those views.
  Motrel_OtherAddons* hub = car->OtherAddonsManager();
  ASSERT_NE(hub, nullptr);
  ASSERT_NE(hub->ExteriorCameras(), nullptr);
  EXPECT_NE(hub->ExteriorCameras()->HoodCamera(), nullptr);
  EXPECT_NE(hub->ExteriorCameras()->WheelCamera(), nullptr);
  cam.ChangeCamera();
  EXPECT_EQ(cam.cameraMode, Motrel_Camera::CameraMode::FPS);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneCameraTest, ::testing::Values("VehicleTest", "VehicleLap"));

}  // namespace
