/*
 * Checks a camera's mapping between world, viewport and screen space against positions worked out
 * by hand, then the rules for picking cameras and limiting their settings. The fixture builds a
 * tagged, posed camera, and each test projects points through it or turns screen points back into
 * points and rays. Viewport coordinates run from 0 at the bottom left to 1 at the top right,
 * screen coordinates are pixels, and z in both is the distance along the view direction. The pixel
 * figures rely on the 1920 x 1080 screen that an engine reset restores.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/component.h"
#include "engine/render/camera.h"
#include "tests/support/engine_test.h"

namespace {

using eng::Camera;
using eng::GameObject;
using eng::Vec3;

constexpr float kTol = 1e-3f;

void ExpectNear(const Vec3& a, const Vec3& b, float tol = kTol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class CameraTest : public patrol::test::EngineTest {
 protected:
  // The default tag makes the camera a candidate for Camera::main; pass another tag for one that
  // must not be picked.
  Camera& MakeCamera(const Vec3& pos = Vec3(0), const Vec3& euler = Vec3(0), const char* tag = "MainCamera") {
    GameObject& go = GameObject::Create("Camera");
    go.SetTag(tag);
    go.transform().SetPosition(pos);
    go.transform().SetEulerAngles(euler);
    return go.AddComponent<Camera>();
  }
};

TEST_F(CameraTest, PerspectiveProjectionOfPointsInFrontBehindAndOffScreen) {
  Camera& cam = MakeCamera();  // fov 60, 1920 x 1080
  // Half the view's height at depth d is d * tanHalf, and half its width is that times the aspect:
  // at depth 10 about 5.77 and 10.26. A point at twice the half width therefore lands at 0.5 + 2 *
  // 0.5 = 1.5.
  const float tanHalf = std::tan(30.0f * eng::Deg2Rad);
  const float aspect = 1920.0f / 1080.0f;
  struct Case {
    const char* what;
    Vec3 world;
    Vec3 viewport;
  };
  const Case cases[] = {
      {"straight ahead", Vec3(0, 0, 10), Vec3(0.5f, 0.5f, 10)},
      {"right edge", Vec3(10 * tanHalf * aspect, 0, 10), Vec3(1, 0.5f, 10)},
      {"top edge", Vec3(0, 10 * tanHalf, 10), Vec3(0.5f, 1, 10)},
      {"bottom-left corner", Vec3(-5 * tanHalf * aspect, -5 * tanHalf, 5), Vec3(0, 0, 5)},
      {"off screen to the right", Vec3(10 * tanHalf * aspect * 2, 0, 10), Vec3(1.5f, 0.5f, 10)},
      // Behind the camera the depth is negative and the point mirrors through the centre.
      {"behind, up and right", Vec3(10 * tanHalf * aspect * 0.5f, 10 * tanHalf * 0.5f, -10), Vec3(0.25f, 0.25f, -10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNear(cam.WorldToViewportPoint(c.world), c.viewport);
    const Vec3 s = cam.WorldToScreenPoint(c.world);
    // In pixels 0.05 is the stricter check: across 1920 pixels it allows a viewport error of only
    // about 0.000026.
    ExpectNear(s, Vec3(c.viewport.x * 1920, c.viewport.y * 1080, c.viewport.z), 0.05f);
  }
}

TEST_F(CameraTest, ProjectionFollowsThePoseAndTheViewportRect) {
  Camera& cam = MakeCamera(Vec3(5, 2, 0), Vec3(0, 90, 0));  // looking along +x
  ExpectNear(cam.WorldToViewportPoint(Vec3(15, 2, 0)), Vec3(0.5f, 0.5f, 10));
  // +z is to the left of a camera looking along +x (left-handed, y up).
  EXPECT_LT(cam.WorldToViewportPoint(Vec3(15, 2, 3)).x, 0.5f);
  // The camera stands at x = 5, so this point is 5 behind it and its depth is negative.
  EXPECT_LT(cam.WorldToViewportPoint(Vec3(0, 2, 0)).z, 0);

  // A 200 x 200 pixel corner viewport, as a radar uses.
  cam.SetRect(eng::Rect{0, 0, 200.0f / 1920.0f, 200.0f / 1080.0f});
  EXPECT_EQ(cam.pixelWidth(), 200);
  EXPECT_EQ(cam.pixelHeight(), 200);
  // Screen points include the rect's offset and size: the centre of a 200 pixel square at the
  // corner is (100, 100).
  ExpectNear(cam.WorldToScreenPoint(Vec3(15, 2, 0)), Vec3(100, 100, 10), 0.05f);

  eng::Screen::SetResolution(1000, 500);
  EXPECT_EQ(eng::Screen::width(), 1000);
  cam.SetRect(eng::Rect{0.5f, 0, 0.5f, 1});
  // The right half of a 1000 x 500 screen spans x from 500 to 1000, so its centre is 500 + 0.5 *
  // 500 = 750.
  ExpectNear(cam.WorldToScreenPoint(Vec3(15, 2, 0)), Vec3(750, 250, 10), 0.05f);
}

TEST_F(CameraTest, ScreenResolutionIsResetWithTheEngine) {
  eng::Screen::SetResolution(640, 480);
  eng::Engine::Reset();
  EXPECT_EQ(eng::Screen::width(), 1920);
  EXPECT_EQ(eng::Screen::height(), 1080);
}

TEST_F(CameraTest, OrthographicProjection) {
  Camera& cam = MakeCamera(Vec3(0, 10, 0), Vec3(90, 0, 0));  // looking straight down
  cam.SetOrthographic(true);
  cam.SetOrthographicSize(5);
  const float aspect = 1920.0f / 1080.0f;
  // Looking down, the camera's up is +z and its right +x.
  ExpectNear(cam.WorldToViewportPoint(Vec3(5 * aspect, 0, 5)), Vec3(1, 1, 10));
  // Depth still counts from the camera, 10 - (-20) = 30, though it no longer affects x and y.
  ExpectNear(cam.WorldToViewportPoint(Vec3(0, -20, 0)), Vec3(0.5f, 0.5f, 30));
  const eng::Ray r = cam.ViewportPointToRay(Vec3(1, 1, 0));
  ExpectNear(r.direction, Vec3(0, -1, 0));
  // Orthographic rays are parallel, so the corner shows in the origin, which lies on the near
  // plane, and not in the direction.
  ExpectNear(r.origin, Vec3(5 * aspect, 10 - cam.nearClipPlane(), 5));
}

TEST_F(CameraTest, ScreenPointsTurnBackIntoWorldPointsAndRays) {
  Camera& cam = MakeCamera(Vec3(1, 2, 3), Vec3(10, 30, 0));
  const Vec3 points[] = {Vec3(4, 1, 20), Vec3(-3, 5, 12), Vec3(1, 2, 30)};
  for (const Vec3& p : points) {
    // The z that WorldToScreenPoint returns is what lets the way back recover the point, not just
    // a direction.
    ExpectNear(cam.ScreenToWorldPoint(cam.WorldToScreenPoint(p)), p, 2e-3f);
    const eng::Ray ray = cam.ScreenPointToRay(cam.WorldToScreenPoint(p));
    // The ray passes through the point.
    const Vec3 to = p - ray.origin;
    ExpectNear(eng::Normalized(to), ray.direction, 1e-3f);
  }
  const eng::Ray centre = cam.ViewportPointToRay(Vec3(0.5f, 0.5f, 0));
  ExpectNear(centre.direction, cam.transform().forward());
  ExpectNear(centre.origin, cam.transform().position() + cam.transform().forward() * cam.nearClipPlane());
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera& other = MakeCamera(Vec3(0), Vec3(0), "Untagged");
  Camera& first = MakeCamera();
  Camera& second = MakeCamera();
  EXPECT_EQ(Camera::main(), &first);
  first.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &second);
  second.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  first.SetEnabled(true);
  EXPECT_EQ(Camera::main(), &first);

  other.SetDepth(5);
  first.SetDepth(-1);
  // The second camera's object is still inactive, so two remain, sorted by rising depth: -1 comes
  // before 5 although the other camera was created first.
  const auto all = Camera::allCameras();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], &first);
  EXPECT_EQ(all[1], &other);

  eng::Destroy(first.gameObject());
  // The frame lets the destruction take effect before the cameras are counted.
  Frame();
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::allCamerasCount(), 1);
}

TEST_F(CameraTest, SettingsKeepTheirLimits) {
  Camera& cam = MakeCamera();
  cam.SetFieldOfView(500);
  EXPECT_FLOAT_EQ(cam.fieldOfView(), 179);
  cam.SetFieldOfView(-3);
  EXPECT_GT(cam.fieldOfView(), 0);
  std::array<float, 32> d{};
  d[8] = 150;
  cam.SetLayerCullDistances(d);
  EXPECT_FLOAT_EQ(cam.layerCullDistances()[8], 150);
  EXPECT_FLOAT_EQ(cam.layerCullDistances()[0], 0);
}

}  // namespace
