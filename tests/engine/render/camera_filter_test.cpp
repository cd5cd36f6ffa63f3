// A camera filter is data on a camera object: it finds that camera and keeps its strength in 0..1.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/camera_filter.h"
#include "tests/support/engine_test.h"

namespace {

using CameraFilterTest = patrol::test::EngineTest;

TEST_F(CameraFilterTest, FindsTheCameraBesideItAndClampsItsIntensity) {
  eng::GameObject& view = eng::GameObject::Create("View");
  auto& bare = view.AddComponent<eng::CameraFilter>();
  EXPECT_EQ(bare.camera(), nullptr);
  auto& cam = view.AddComponent<eng::Camera>();
  EXPECT_EQ(bare.camera(), &cam);
  for (auto [in, out] : {std::pair{-0.5f, 0.0f}, {0.3f, 0.3f}, {4.0f, 1.0f}}) {
    bare.SetIntensity(in);
    EXPECT_FLOAT_EQ(bare.intensity, out);
  }
  eng::GameObject& copy = eng::Instantiate(view);
  auto* copied = copy.GetComponent<eng::CameraFilter>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->camera(), copy.GetComponent<eng::Camera>());
}

}  // namespace
