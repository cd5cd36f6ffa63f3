// The vehicle camera following its vehicle: chase placement, auto-focus, look-back and
// reverse, field of view by speed, occlusion, orbit by drag and its return.
#include <gtest/gtest.h>

#include "content/vehicle/vehicle_content.h"
#include "engine/core/layers.h"
#include "tests/vehicle/camera/camera_fixture.h"
#include "vehicle/camera/motrel_get_bounds.h"
#include "vehicle/input/motrel_input_manager.h"

namespace {

using vcam::CameraTest;
using vcam::Vehicle;
using Mode = Motrel_Camera::CameraMode;
using TPSMode = Motrel_Camera::TPSMode;

constexpr float kFocusDistance = 2.5f * 2.55f;  // largest half-extent 2.5 m
constexpr float kFocusHeight = 2.5f * 0.65f;

class FollowTest : public CameraTest, public ::testing::WithParamInterface<std::tuple<TPSMode, float>> {};

// Whatever the variant and heading, once settled the rig sits the auto-focused distance
// behind and height above the moving vehicle's centre, looking along it.
TEST_P(FollowTest, RigSettlesBehindAndAboveTheMovingVehicle) {
  const auto [variant, heading] = GetParam();
  Motrel_Camera& cam = MakeRig();
  cam.tPSMode = variant;
  Vehicle v = vcam::MakeVehicle({0, 0, 0}, heading);
  ASSERT_EQ(cam.cameraTarget->playerVehicle.get(), v.cc) << "the spawn registers the player and hands it over";
  Drive(v, 10);
  Run(4);

  EXPECT_FLOAT_EQ(cam.TPSDistance, kFocusDistance);
  EXPECT_FLOAT_EQ(cam.TPSHeight, kFocusHeight);
  const eng::Vec3 centre = v.cc->CenterPosition();
  const eng::Vec3 offset = v.t().InverseTransformDirection(cam.transform().position() - centre);
  EXPECT_NEAR(offset.z, 0.2f - kFocusDistance, 0.15f);  // the look-at offset is 0.2 m ahead
  EXPECT_NEAR(offset.y, kFocusHeight, 0.15f);
  EXPECT_NEAR(offset.x, 0, 0.1f);
  EXPECT_GT(RigForwardDot(v), 0.98f);
  // The rig keeps following: a second later it is just as far behind.
  Run(1);
  const eng::Vec3 later = v.t().InverseTransformDirection(cam.transform().position() - v.cc->CenterPosition());
  EXPECT_NEAR(later.z, offset.z, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(VariantsAndHeadings, FollowTest,
                         ::testing::Combine(::testing::Values(TPSMode::TPS1, TPSMode::TPS2),
                                            ::testing::Values(0.0f, 90.0f, -135.0f)));

TEST_F(CameraTest, AutoFocusEasesOverTwoSecondsAndEndsExactlyOnTarget) {
  Motrel_Camera& cam = MakeRig();
  cam.TPSDistance = 10;
  cam.TPSHeight = 3;
  Vehicle v = vcam::MakeVehicle();
  EXPECT_FLOAT_EQ(Motrel_GetBounds::MaxBoundsExtent(v.t()), 2.5f);
  Run(1.0);
  // Smooth step at half time is half way.
  EXPECT_NEAR(cam.TPSDistance, 10 + (kFocusDistance - 10) * 0.5f, 0.2f);
  EXPECT_NEAR(cam.TPSHeight, 3 + (kFocusHeight - 3) * 0.5f, 0.1f);
  Run(1.06);
  EXPECT_FLOAT_EQ(cam.TPSDistance, kFocusDistance);
  EXPECT_FLOAT_EQ(cam.TPSHeight, kFocusHeight);
}

TEST_F(CameraTest, AutoFocusKeepsTheFramingOfAVehicleThatRendersNothing) {
  Motrel_Camera& cam = MakeRig();
  vcam::MakeVehicle({0, 0, 0}, 0, /*rendered=*/false);
  Run(2.5);
  EXPECT_FLOAT_EQ(cam.TPSDistance, 6.5f);
  EXPECT_FLOAT_EQ(cam.TPSHeight, 1.5f);
}

struct LookCase {
  bool lookBack;
  int direction;
  float expectedDot;  // rig forward · vehicle forward
};

class LookTest : public CameraTest, public ::testing::WithParamInterface<LookCase> {};

// TPS2 with automatic reverse: reversing turns the camera round, look-back flips it again.
TEST_P(LookTest, TPS2LooksAlongTheDrivingDirectionAndLookBackFlipsIt) {
  const LookCase c = GetParam();
  Motrel_Camera& cam = MakeRig();
  cam.TPSPitch = 0;
  Vehicle v = vcam::MakeVehicle();
  v.cc->direction = c.direction;  // no gearbox: the controller leaves it as set
  Motrel_InputManager::OnLookBackCamera(c.lookBack);
  EXPECT_EQ(cam.lookBackNow, c.lookBack);
  Run(4);
  EXPECT_NEAR(RigForwardDot(v), c.expectedDot, 0.05f);
  const float side = c.expectedDot > 0 ? -1.0f : 1.0f;  // the rig stays on the far side of where it looks
  EXPECT_GT(RigLocal(v).z * side, 4.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, LookTest,
                         ::testing::Values(LookCase{false, 1, 1}, LookCase{true, 1, -1}, LookCase{false, -1, -1},
                                           LookCase{true, -1, 1}));

struct FovCase {
  TPSMode variant;
  float kmh;
  float expected;
};

class FovTest : public CameraTest, public ::testing::WithParamInterface<FovCase> {};

TEST_P(FovTest, FieldOfViewWidensWithSpeed) {
  const FovCase c = GetParam();
  Motrel_Camera& cam = MakeRig();
  cam.tPSMode = c.variant;
  Vehicle v = vcam::MakeVehicle();
  Drive(v, c.kmh / 3.6f);
  Run(0.5);
  EXPECT_NEAR(cam.targetFieldOfView, c.expected, 0.05f);
  Run(1.5);
  EXPECT_NEAR(camera->fieldOfView(), c.expected, 0.05f) << "the camera eases to it";
}

INSTANTIATE_TEST_SUITE_P(Speeds, FovTest,
                         ::testing::Values(FovCase{TPSMode::TPS2, 0, 40}, FovCase{TPSMode::TPS2, 130, 50},
                                           FovCase{TPSMode::TPS2, 260, 60}, FovCase{TPSMode::TPS2, 300, 60},
                                           FovCase{TPSMode::TPS1, 260, 40 + 20 * 260.0f / 360.0f},
                                           FovCase{TPSMode::TPS1, 360, 60}));

class ShakeTest : public CameraTest, public ::testing::WithParamInterface<float> {
 protected:
  // The rig's pose after 3 s of a straight run, with or without the speed shake.
  eng::Pose RigPose(float kmh, bool shake) {
    eng::Engine::Reset();
    CameraTest::SetUp();
    Motrel_Camera& cam = MakeRig();
    cam.TPSShake = shake;
    Vehicle v = vcam::MakeVehicle();
    Drive(v, kmh / 3.6f);
    Run(3);
    return {cam.transform().position(), cam.transform().rotation()};
  }
};

// The shake is 0 at standstill and at most 0.05 m each way sideways and up (with a roll of
// at most 0.2 degrees) from 260 km/h.
TEST_P(ShakeTest, ShakeGrowsWithSpeedWithinItsBounds) {
  const float kmh = GetParam();
  const eng::Pose still = RigPose(kmh, false);
  const eng::Pose shaken = RigPose(kmh, true);
  const eng::Vec3 d = shaken.position - still.position;
  const float roll = eng::Angle(shaken.rotation, still.rotation);
  if (kmh == 0) {
    EXPECT_EQ(d, eng::vec3::zero);
    EXPECT_NEAR(roll, 0, 1e-4f);
  } else {
    EXPECT_GT(eng::Magnitude(d), 1e-4f);
    EXPECT_LE(std::fabs(glm::dot(d, shaken.rotation * eng::vec3::right)), 0.05f + 1e-4f);
    EXPECT_LE(std::fabs(glm::dot(d, shaken.rotation * eng::vec3::up)), 0.05f + 1e-4f);
    EXPECT_LE(roll, 0.2f + 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, ShakeTest, ::testing::Values(0.0f, 260.0f));

// With the acceleration offset a braking vehicle draws the camera forward (and pitches it
// down); at a steady speed the offset is nil.
TEST_F(CameraTest, AccelerationOffsetLeansTheCameraIntoBraking) {
  auto rigZ = [this](bool dynamic, float drag) {
    eng::Engine::Reset();
    CameraTest::SetUp();
    Motrel_Camera& cam = MakeRig();
    cam.TPSDynamic = dynamic;
    cam.TPSShake = false;
    Vehicle v = vcam::MakeVehicle();
    Drive(v, 20);
    Run(2.5);
    v.rb->SetDrag(drag);
    Run(0.5);
    EXPECT_EQ(eng::GameObject::Find("TPSAccelerationPoint") != nullptr, dynamic);
    return RigLocal(v).z;
  };
  EXPECT_NEAR(rigZ(true, 0), rigZ(false, 0), 0.01f);
  EXPECT_GT(rigZ(true, 1.5f) - rigZ(false, 1.5f), 0.1f);
}

// --- occlusion ---

struct OccluderCase {
  const char* name;
  bool trigger;
  bool partOfVehicle;
  bool useOcclusion;
  bool pulledIn;
};

class OcclusionTest : public CameraTest, public ::testing::WithParamInterface<OccluderCase> {};

// A wall 4 m behind the vehicle, between it and the rig (about 6.2 m behind).
TEST_P(OcclusionTest, AnObstacleBetweenVehicleAndCameraPullsTheCameraIn) {
  const OccluderCase c = GetParam();
  Motrel_Camera& cam = MakeRig();
  cam.useOcclusion = c.useOcclusion;
  Vehicle v = vcam::MakeVehicle();
  eng::GameObject& wall = eng::GameObject::Create("Wall");
  if (c.partOfVehicle) wall.transform().SetParent(&v.t(), false);
  wall.transform().SetLocalPosition({0, 1, -4});
  wall.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& b) {
    b.size = {10, 10, 0.2f};
    b.isTrigger = c.trigger;
  });
  Run(3);
  const float z = RigLocal(v).z;
  if (c.pulledIn) {
    EXPECT_NEAR(z, -3.9f + 0.2f, 0.05f) << "0.2 m in front of the wall's face";
    EXPECT_NE(cam.occluded, eng::vec3::zero);
  } else {
    EXPECT_LT(z, -5.5f);
    EXPECT_EQ(cam.occluded, eng::vec3::zero);
  }
  // Clearing the view lets the camera go back out.
  eng::Destroy(&wall);
  Run(0.5);
  EXPECT_LT(RigLocal(v).z, -5.5f);
}

INSTANTIATE_TEST_SUITE_P(Walls, OcclusionTest,
                         ::testing::Values(OccluderCase{"solid", false, false, true, true},
                                           OccluderCase{"trigger", true, false, true, false},
                                           OccluderCase{"own", false, true, true, false},
                                           OccluderCase{"off", false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Other vehicles, props and loose body parts never pull the camera in.
TEST_F(CameraTest, OcclusionSkipsTheVehicleLayersNamedInTheSettings) {
  MakeRig();
  Vehicle v = vcam::MakeVehicle();
  eng::GameObject& other = eng::GameObject::Create("OtherCar");
  other.transform().SetPosition({0, 1, -4});
  other.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {10, 10, 0.2f}; });
  for (int layer : {content::kLayerMotrelVehicle, content::kLayerMotrelProp, content::kLayerMotrelDetachablePart}) {
    other.SetLayer(layer);
    Run(1);
    EXPECT_LT(RigLocal(v).z, -5.5f) << eng::Layers::LayerToName(layer);
  }
  other.SetLayer(content::kLayerMotrelWheelCollider);
  Run(1);
  EXPECT_GT(RigLocal(v).z, -4.0f) << "any other layer occludes";
}

// --- orbit ---

class OrbitTest : public CameraTest, public ::testing::WithParamInterface<std::tuple<TPSMode, float, float>> {};

// A drag turns the camera round the vehicle; 2 s after the last drag, at 10 km/h or more,
// it swings back behind; at standstill it stays where it was put.
TEST_P(OrbitTest, DragOrbitsAndReturnsOnlyWhenMoving) {
  const auto [variant, kmh, heading] = GetParam();
  Motrel_Camera& cam = MakeRig();
  cam.tPSMode = variant;
  Vehicle v = vcam::MakeVehicle({0, 0, 0}, heading);
  Drive(v, kmh / 3.6f);
  Run(2.5);
  ASSERT_GT(RigForwardDot(v), 0.98f);

  eng::ui::PointerEventData drag;
  drag.delta = {300, 0};  // 10 px per degree
  for (int i = 0; i < 2; ++i) {
    cam.OnDrag(drag);
    Run(0.02);
  }
  Run(0.5);
  const float yaw = eng::DeltaAngle(v.t().eulerAngles().y, cam.transform().eulerAngles().y);
  EXPECT_NEAR(yaw, 30, 2) << "the first drag from rest starts the orbit where the camera looks";
  EXPECT_NEAR(eng::Distance(cam.transform().position(), v.cc->CenterPosition()),
              std::sqrt(kFocusDistance * kFocusDistance + kFocusHeight * kFocusHeight), 0.5f);

  Run(4);
  const float after = eng::DeltaAngle(v.t().eulerAngles().y, cam.transform().eulerAngles().y);
  if (kmh >= 10) {
    EXPECT_FLOAT_EQ(cam.orbitX, 0);
    EXPECT_NEAR(after, 0, 2) << "swung back behind the vehicle";
  } else {
    EXPECT_NEAR(after, 30, 2) << "at standstill the orbit stays";
  }
}

// Heading 0 matters: an orbit that starts from a yaw of exactly 0 must still start.
INSTANTIATE_TEST_SUITE_P(VariantsSpeedsHeadings, OrbitTest,
                         ::testing::Combine(::testing::Values(TPSMode::TPS1, TPSMode::TPS2),
                                            ::testing::Values(0.0f, 36.0f), ::testing::Values(0.0f, 120.0f)));

TEST_F(CameraTest, OrbitDragIsIgnoredWhenTheOrbitAxisDrives) {
  Motrel_Camera& cam = MakeRig();
  cam.useOrbitOnlyHolding = false;
  eng::ui::PointerEventData drag;
  drag.delta = {100, -50};
  cam.OnDrag(drag);
  EXPECT_FLOAT_EQ(cam.orbitX, 0);
  EXPECT_FLOAT_EQ(cam.orbitY, 0);
  cam.useOrbitOnlyHolding = true;
  cam.OnDrag(drag);
  EXPECT_FLOAT_EQ(cam.orbitX, 10);
  EXPECT_FLOAT_EQ(cam.orbitY, 5);
  drag.delta = {0, -10000};
  cam.OnDrag(drag);
  EXPECT_FLOAT_EQ(cam.orbitY, cam.maxOrbitY);
  EXPECT_FLOAT_EQ(cam.orbitResetTimer, 2);
}

TEST_F(CameraTest, DeregisteredVehicleIsNoLongerFollowed) {
  Motrel_Camera& cam = MakeRig();
  Vehicle v = vcam::MakeVehicle();
  Drive(v, 10);
  Run(1);
  manager->DeRegisterPlayer();
  EXPECT_EQ(cam.cameraTarget->playerVehicle.get(), nullptr);
  EXPECT_EQ(cam.transform().parent(), nullptr);
  const eng::Vec3 before = cam.transform().position();
  Run(1);
  EXPECT_EQ(cam.transform().position(), before);
}

}  // namespace
