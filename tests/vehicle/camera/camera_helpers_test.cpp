// Camera helpers: bounds of renderer trees, the roadside and cinematic cameras, the hood
// mount's joint check, the drag panels and the showroom camera.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/joints.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "tests/vehicle/camera/camera_fixture.h"
#include "vehicle/camera/motrel_camera_mounts.h"
#include "vehicle/camera/motrel_cinematic_camera.h"
#include "vehicle/camera/motrel_exterior_cameras.h"
#include "vehicle/camera/motrel_fixed_camera.h"
#include "vehicle/camera/motrel_get_bounds.h"
#include "vehicle/camera/motrel_showroom_camera.h"
#include "vehicle/camera/motrel_ui_drag.h"
#include "vehicle/input/motrel_input_manager.h"

namespace {

using vcam::Box;
using vcam::CameraTest;
using vcam::Vehicle;

// --- bounds ---

class BoundsTest : public patrol::test::EngineTest {
 protected:
  // A 4 m long body and a 1 m cube 3 m above its front, with a far particle emitter and a
  // trail that must not count.
  eng::GameObject& Tree() {
    eng::GameObject& root = eng::GameObject::Create("Tree");
    root.transform().SetPosition({10, 0, 5});
    Box("Body", &root.transform(), {0, 0.5f, 0}, {2, 1, 4});
    // The light hangs from the mast, so its height adds up: 1 + 2 = 3 m at its middle and 3.5 m at
    // its top. This makes the tree lopsided, with a centre that differs from the root's position.
    Box("Light", &Box("Mast", &root.transform(), {0, 1, 1.5f}, {1, 1, 1}).transform(), {0, 2, 0}, {1, 1, 1});
    eng::GameObject& smoke = eng::GameObject::Create("Smoke");
    smoke.transform().SetParent(&root.transform(), false);
    // Far enough out that counting it would stretch the tree to over 40 m and fail the 2 m extent
    // at once.
    smoke.transform().SetLocalPosition({0, 0, -40});
    smoke.AddComponent<eng::ParticleSystemRenderer>();
    smoke.AddComponent<eng::TrailRenderer>();
    return root;
  }
};

TEST_F(BoundsTest, ExtentAndCentreOfARendererTree) {
  eng::GameObject& tree = Tree();
  // x -1..1, y 0..3.5, z -2..2 around the root.
  EXPECT_FLOAT_EQ(Motrel_GetBounds::MaxBoundsExtent(tree.transform()), 2.0f);
  // The centre is in world space: half of the 3.5 m height is 1.75, added to the root at (10, 0,
  // 5).
  const eng::Vec3 c = Motrel_GetBounds::GetBoundsCenter(tree.transform());
  EXPECT_NEAR(glm::distance(c, eng::Vec3(10, 1.75f, 5)), 0, 1e-4f);
}

TEST_F(BoundsTest, ExtentIsMeasuredUnrotatedAndLeavesThePoseAlone) {
  eng::GameObject& tree = Tree();
  for (float yaw : {0.0f, 45.0f, 90.0f, 200.0f}) {
    // A world-aligned box round the turned tree would grow: at 45 degrees of yaw alone the 2 x 4 m
    // body reaches (1 + 2) * 0.707 = 2.12 m from its middle. The steady 2 m shows that the root's
    // rotation is left out.
    const eng::Quat q = eng::FromEuler(10, yaw, 5);
    tree.transform().SetRotation(q);
    // Comparing versions also catches code that turns the tree upright to measure it and then
    // turns it back, which a comparison of rotations would miss.
    const uint64_t version = tree.transform().poseVersion();
    EXPECT_NEAR(Motrel_GetBounds::MaxBoundsExtent(tree.transform()), 2.0f, 1e-4f) << yaw;
    EXPECT_EQ(tree.transform().poseVersion(), version) << "the transform is never written";
  }
  // The centre follows the current pose: turned half round, the mast is behind.
  tree.transform().SetRotation(eng::FromEuler(0, 180, 0));
  EXPECT_NEAR(Motrel_GetBounds::GetBoundsCenter(tree.transform()).z, 5, 1e-4f);
}

TEST_F(BoundsTest, NothingRenderedMeasuresZero) {
  eng::GameObject& empty = eng::GameObject::Create("Empty");
  empty.transform().SetPosition({3, 4, 5});
  eng::GameObject::Create("Smoke").transform().SetParent(&empty.transform(), false);
  // The tree does hold a renderer, just not one that counts, so this covers the case where
  // filtering leaves nothing.
  empty.transform().GetChild(0)->gameObject().AddComponent<eng::ParticleSystemRenderer>();
  EXPECT_FLOAT_EQ(Motrel_GetBounds::MaxBoundsExtent(empty.transform()), 0);
  // Zero here is the world origin and not the object's own position (3, 4, 5), so callers cannot
  // take it for a real centre.
  EXPECT_EQ(Motrel_GetBounds::GetBoundsCenter(empty.transform()), eng::vec3::zero);
  EXPECT_EQ(Motrel_GetBounds::GetBiggestMesh(empty.transform()), nullptr);
}

TEST_F(BoundsTest, BiggestMeshHasTheLongestDiagonalFirstOnTies) {
  eng::GameObject& tree = Tree();
  // The body's diagonal is sqrt(4 + 1 + 16) = 4.58 m against 1.73 m for either cube.
  eng::MeshFilter* body = tree.transform().Find("Body")->gameObject().GetComponent<eng::MeshFilter>();
  EXPECT_EQ(Motrel_GetBounds::GetBiggestMesh(tree.transform()), body);
  // Same size as the body but added later, so the diagonals tie and the earlier child must win.
  Box("Twin", &tree.transform(), {0, 0, -3}, {2, 1, 4});
  EXPECT_EQ(Motrel_GetBounds::GetBiggestMesh(tree.transform()), body);
}

TEST_F(CameraTest, VehicleCentreMarkerSitsAtTheRenderedCentre) {
  Vehicle v = vcam::MakeVehicle({5, 0, 0}, 90);
  Box("Roof", &v.t(), {0, 2.0f, 0}, {1, 0.4f, 1});  // lifts the top to 2.2 m
  // The shell spans 0 to 1.2 m and the roof 1.8 to 2.2 m, so the joint centre is at 1.1 m. The
  // shell alone would give 0.6 m, which shows that a part added after the spawn is counted.
  EXPECT_NEAR(glm::distance(v.cc->CenterPosition(), eng::Vec3(5, 1.1f, 0)), 0, 1e-4f);
}

// --- fixed camera ---

struct FovCase {
  float distance;
  float expected;
};

class FixedCameraFov : public CameraTest, public ::testing::WithParamInterface<FovCase> {};

TEST_P(FixedCameraFov, FieldOfViewNarrowsWithDistance) {
  const FovCase c = GetParam();
  Motrel_Camera& cam = MakeRig();
  Vehicle v = vcam::MakeVehicle();
  Motrel_FixedCamera* fixed = Motrel_FixedCamera::Instance();
  fixed->canTrackNow = true;
  // The vehicle stands at the origin, so the x coordinate is the distance under test.
  fixed->transform().SetPosition({c.distance, 0, 0});
  Frame(0.02f);
  EXPECT_NEAR(fixed->distance, c.distance, 1e-3f);
  EXPECT_NEAR(cam.targetFieldOfView, c.expected, 1e-3f);
  (void)v;
}

// The values fit a blend down to 20 degrees by distance * 0.03, capped at 1. At 30 m that is 60 -
// 0.9 * 40 = 24, and at 49 m the factor 1.47 is capped, giving 20. The 3 m case starts from 70
// instead of 60, so it covers the close range separately.
INSTANTIATE_TEST_SUITE_P(Distances, FixedCameraFov,
                         ::testing::Values(FovCase{30, 24}, FovCase{3, 70 - 0.09f * 50}, FovCase{49, 20},
                                           FovCase{10, 60 - 0.3f * 40}));

TEST_F(CameraTest, FixedCameraLooksAheadWithSpeedAndRelocatesWhenLeftBehind) {
  MakeRig();
  Vehicle v = vcam::MakeVehicle();
  Motrel_FixedCamera* fixed = Motrel_FixedCamera::Instance();
  fixed->canTrackNow = true;
  fixed->transform().SetPosition({20, 3, 30});
  Drive(v, 100 / 3.6f);
  Run(0.1);
  // The vehicle heads along +z, so at 100 km/h the aim point lies 2.5 m further along z than the
  // vehicle itself.
  EXPECT_NEAR(glm::distance(fixed->targetPosition, v.t().position() + eng::Vec3(0, 0, 2.5f)), 0, 1e-3f);
  EXPECT_NEAR(glm::dot(fixed->transform().forward(), glm::normalize(fixed->targetPosition - fixed->transform().position())),
              1, 1e-4f);

  // Left more than 50 m behind: it moves 45 m ahead (turned at most 15 degrees), 2.5-7.5 m up.
  eng::Random::InitState(7);
  for (int i = 0; i < 5; ++i) {
    // Stopped first, so the vehicle does not move during the frame and the 45 m can be measured
    // from where it stands afterwards.
    v.rb->SetVelocity(eng::vec3::zero);
    fixed->transform().SetPosition(v.t().position() - eng::Vec3(0, 0, 60));
    Frame(0.02f);
    const eng::Vec3 d = fixed->transform().position() - v.t().position();
    EXPECT_NEAR(std::hypot(d.x, d.z), 45, 0.05f);
    EXPECT_LE(std::fabs(std::atan2(d.x, d.z)) * eng::Rad2Deg, 15.01f);
    EXPECT_GE(d.y, 2.5f);
    EXPECT_LE(d.y, 7.5f);
  }
}

TEST_F(CameraTest, FixedCameraRelocatesOntoTheFirstObstacleAhead) {
  MakeRig();
  Vehicle v = vcam::MakeVehicle({0, 0.5f, 0});
  // A trigger in front of the wall must be passed over. Stopping at it would leave the camera
  // about 6.5 m away, far below the lower bound checked at the end.
  eng::GameObject& trigger = eng::GameObject::Create("Zone");
  trigger.transform().SetPosition({0, 0, 10});
  trigger.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
    b.size = {60, 20, 1};
    b.isTrigger = true;
  });
  eng::GameObject& wall = eng::GameObject::Create("Wall");
  wall.transform().SetPosition({0, 0, 20.5f});
  wall.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {60, 20, 1}; });
  Motrel_FixedCamera* fixed = Motrel_FixedCamera::Instance();
  fixed->canTrackNow = true;
  // Called directly, so the result is the placement alone. The wall's near face is at z = 20,
  // which gives 20 - 3 = 17 m straight ahead; the bounds leave room for the placement being turned
  // a little.
  fixed->ChangePosition();
  // On the wall's face, then 3 m back toward the vehicle.
  EXPECT_NEAR(glm::dot(fixed->transform().forward(), glm::normalize(v.t().position() - fixed->transform().position())),
              1, 0.01f);
  const float along = glm::distance(v.t().position(), fixed->transform().position());
  EXPECT_GT(along, 16.5f);
  EXPECT_LT(along, 17.6f);
}

// --- cinematic camera ---

TEST_F(CameraTest, CinematicCameraWaitsTenMetresAheadLookingBack) {
  MakeRig();
  // Turned 90 degrees, so ten metres ahead runs along world x. A camera placed along a fixed world
  // axis would fail.
  Vehicle v = vcam::MakeVehicle({0, 0, 0}, 90);
  Motrel_CinematicCamera* cine = Motrel_CinematicCamera::Instance();
  eng::GameObject& animated = eng::GameObject::Create("FOV");
  animated.transform().SetParent(&cine->transform(), false);
  Motrel_FOVForCinematicCamera& fov = animated.AddComponent<Motrel_FOVForCinematicCamera>();
  // Nothing assigns the reference here; the component has to find the camera by itself when it is
  // added.
  EXPECT_EQ(fov.cinematicCamera.get(), cine);
  fov.FOV = 42;
  // Three seconds let the camera settle at its waiting point before its position is held to 5 cm.
  Run(3);
  EXPECT_FLOAT_EQ(cine->targetFOV, 42);
  EXPECT_NEAR(glm::distance(cine->transform().position(), v.t().position() + v.t().forward() * 10.0f), 0, 0.05f);
  EXPECT_LT(glm::dot(cine->transform().forward(), v.t().forward()), -0.99f);
  EXPECT_EQ(cine->Pivot().name(), "Pivot");
}

// --- mounts ---

TEST_F(CameraTest, HoodMountJointIsTiedToTheVehicleOrDropped) {
  Vehicle v = vcam::MakeVehicle();
  // Builds body and joint before the mount, which inspects both. The parent decides the outcome:
  // under a car there is a rigidbody to tie the joint to, with nullptr there is none.
  auto jointedMount = [](eng::Transform* parent) -> eng::GameObject& {
    eng::BuildBatch batch;
    eng::GameObject& go = eng::GameObject::Create("HoodCamera");
    if (parent) go.transform().SetParent(parent, false);
    go.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& rb) { rb.SetMass(5); });
    go.AddComponent<eng::ConfigurableJoint>();
    go.AddComponent<Motrel_HoodCamera>();
    return go;
  };
  eng::GameObject& onCar = jointedMount(&v.t());
  // The helper never sets the connected body, so a match with the car's rigidbody means the mount
  // made the link.
  EXPECT_EQ(onCar.GetComponent<eng::ConfigurableJoint>()->connectedBody.get(), v.rb);

  eng::Log::ClearCapture();
  eng::GameObject& loose = jointedMount(nullptr);
  EXPECT_TRUE(eng::Log::Contains(
      "Hood camera on HoodCamera has a ConfigurableJoint with no connected body. Removing joint and rigidbody."));
  // The message is expected as soon as the mount is built, but the components are looked up only
  // after a frame, once their removal has gone through.
  Frame(0.02f);
  EXPECT_EQ(loose.GetComponent<eng::ConfigurableJoint>(), nullptr);
  EXPECT_EQ(loose.GetComponent<eng::Rigidbody>(), nullptr);
}

TEST_F(CameraTest, WheelMountFixShakeSwitchesInterpolationOffForOneStep) {
  Vehicle v = vcam::MakeVehicle();
  eng::GameObject& go = eng::GameObject::Create("WheelCamera");
  go.transform().SetParent(&v.t(), false);
  eng::Rigidbody& body = go.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& rb) {
    rb.SetIsKinematic(true);
    // Starts as Interpolate so that both changes show: None after the first frame, back to
    // Interpolate after the second. A frame of 0.02 s carries one physics step.
    rb.SetInterpolation(eng::RigidbodyInterpolation::Interpolate);
  });
  Motrel_WheelCamera& mount = go.AddComponent<Motrel_WheelCamera>();
  mount.FixShake();
  Frame(0.02f);
  EXPECT_EQ(body.interpolation(), eng::RigidbodyInterpolation::None);
  Frame(0.02f);
  EXPECT_EQ(body.interpolation(), eng::RigidbodyInterpolation::Interpolate);
}

TEST_F(CameraTest, ExteriorCamerasFindTheMountsUnderThem) {
  Vehicle v = vcam::MakeVehicle();
  eng::GameObject& exterior = eng::GameObject::Create("Exterior Cameras");
  exterior.transform().SetParent(&v.t(), false);
  eng::GameObject& hood = eng::GameObject::Create("Hood");
  hood.transform().SetParent(&exterior.transform(), false);
  // Switched off before the mount is added, so the lookup has to search inactive children as well.
  hood.SetActive(false);
  Motrel_HoodCamera& h = hood.AddComponent<Motrel_HoodCamera>();
  Motrel_ExteriorCameras& ext = exterior.AddComponent<Motrel_ExteriorCameras>();
  EXPECT_EQ(ext.HoodCamera(), &h) << "inactive mounts count";
  EXPECT_EQ(ext.WheelCamera(), nullptr);
}

// --- drag panels ---

class DragPanelTest : public CameraTest {
 protected:
  eng::GameObject& Panel() {
    // Keeps the machine's real pointer out of the test, leaving the scripted drags as the only
    // input.
    eng::ui::EventSystem::FindOrCreate().readDevicePointers = false;
    eng::GameObject& canvas = eng::ui::CreateCanvas("Canvas");
    eng::GameObject& panel = eng::ui::CreateRect("Panel", canvas.transform(), {0, 0}, {800, 600});
    panel.AddComponent<eng::ui::Image>();
    return panel;
  }
};

// The panel hands each drag step to the active vehicle camera and holds the orbit until the
// drag ends: 100 px to the right is 10 degrees.
TEST_F(DragPanelTest, VehicleDragPanelOrbitsTheActiveCamera) {
  Motrel_Camera& cam = MakeRig();
  Panel().AddComponent<Motrel_UI_Drag>();
  // The drag takes four steps but six frames are run, leaving room for the press and the release.
  ASSERT_TRUE(eng::ui::Drag("Panel", {100, -40}, 4));
  // Gathered over the frames, because the hold is already over when the loop ends and a single
  // check there would miss it.
  bool heldDuringDrag = false;
  for (int i = 0; i < 6; ++i) {
    Frame(0.02f);
    heldDuringDrag = heldDuringDrag || cam.orbitHolding;
  }
  EXPECT_TRUE(heldDuringDrag);
  EXPECT_FALSE(cam.orbitHolding) << "released with the drag";
  EXPECT_NEAR(cam.orbitX, 10, 1e-3f);
  // Vertical movement is inverted: -40 px at 10 px per degree gives +4 degrees.
  EXPECT_NEAR(cam.orbitY, 4, 1e-3f);
}

TEST_F(DragPanelTest, VehicleDragPanelWithoutACameraDoesNothing) {
  // No rig is made, so the panel finds no active camera and must get through the whole drag
  // without using one.
  Panel().AddComponent<Motrel_UI_Drag>();
  ASSERT_TRUE(eng::ui::Drag("Panel", {100, 0}, 2));
  Frames(4, 0.02f);
  EXPECT_EQ(manager->activePlayerCamera.get(), nullptr);
}

TEST_F(DragPanelTest, MobileDragPanelTurnsTheShowroomCamera) {
  eng::GameObject& target = eng::GameObject::Create("Car");
  eng::GameObject& showroomObject = eng::GameObject::Create("Showroom");
  Motrel_ShowroomCamera& showroom = showroomObject.AddComponentWith<Motrel_ShowroomCamera>([&](Motrel_ShowroomCamera& s) {
    s.target = &target.transform();
    // Automatic turning is off so that only the drag changes the angle, and the pitch range is
    // widened so that the -10 degrees expected below is not clamped.
    s.orbitingNow = false;
    s.minY = -90;
    s.maxY = 90;
  });
  Motrel_UI_MobileDrag& drag = Panel().AddComponent<Motrel_UI_MobileDrag>();
  EXPECT_EQ(drag.showroomCamera.get(), &showroom);
  ASSERT_TRUE(eng::ui::Drag("Panel", {100, 50}, 5));
  Frames(7, 0.02f);
  // Here a pixel is worth 0.2 degrees, so 100 px give 20 and 50 px upward give -10.
  EXPECT_NEAR(showroom.orbitX, 20, 1e-3f);
  EXPECT_NEAR(showroom.orbitY, -10, 1e-3f);
}

// --- showroom and car-selection cameras ---

TEST_F(CameraTest, ShowroomCameraOrbitsItsTargetWithinItsPitchRange) {
  eng::GameObject& target = eng::GameObject::Create("Car");
  target.transform().SetPosition({1, 0, 2});
  Motrel_ShowroomCamera& s = eng::GameObject::Create("Showroom").AddComponentWith<Motrel_ShowroomCamera>(
      [&](Motrel_ShowroomCamera& c) {
        c.target = &target.transform();
        // Without smoothing the camera is at its exact distance in any frame, so the position
        // needs no settling time.
        c.smooth = false;
        // Starts above the upper limit, so the first check proves that the pitch is clamped even
        // when no input arrives.
        c.orbitY = 80;
      });
  Frames(50, 0.02f);
  EXPECT_FLOAT_EQ(s.orbitY, s.maxY);
  EXPECT_NEAR(s.orbitX, 5, 1e-3f) << "5 degrees a second";
  EXPECT_NEAR(glm::distance(s.transform().position(), target.transform().position()), s.distance, 1e-3f);
  EXPECT_NE(eng::FindObjectOfType<Motrel_InputManager>(true), nullptr) << "it keeps the input manager alive";

  eng::Log::ClearCapture();
  s.target = nullptr;
  // Three frames but a single message: the camera switches itself off when it finds no target, so
  // the later frames do not report again.
  Frames(3, 0.02f);
  EXPECT_EQ(eng::Log::Count("Camera target not found!"), 1);
  EXPECT_FALSE(s.enabled());
}

TEST_F(CameraTest, CarSelectionCameraCirclesAtItsAngle) {
  eng::GameObject& target = eng::GameObject::Create("Car");
  Motrel_CameraCarSelection& c = eng::GameObject::Create("Selection").AddComponentWith<Motrel_CameraCarSelection>(
      [&](Motrel_CameraCarSelection& s) { s.target = &target.transform(); });
  // The start value is read after set-up, so the check measures only the turn: fifty frames of
  // 0.02 s make one second, worth 12.5 degrees. DeltaAngle keeps the difference right across the
  // 360 degree wrap.
  const float startYaw = c.x;
  Frames(50, 0.02f);
  EXPECT_NEAR(eng::DeltaAngle(startYaw, c.x), 12.5f, 1e-2f);
  EXPECT_FLOAT_EQ(c.y, c.angle);
  EXPECT_NEAR(c.transform().eulerAngles().x, 10, 1e-2f);
  EXPECT_NEAR(glm::distance(c.transform().position(), target.transform().position()), 5, 1e-3f);
}

}  // namespace
