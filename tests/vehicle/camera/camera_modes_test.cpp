// The vehicle camera's modes: the cycle, mounted views, helper cameras made on demand,
// resets, rendering toggle and the automatic change.
#include <gtest/gtest.h>

#include <vector>

#include "tests/vehicle/camera/camera_fixture.h"
#include "vehicle/camera/motrel_camera_mounts.h"
#include "vehicle/camera/motrel_cinematic_camera.h"
#include "vehicle/camera/motrel_fixed_camera.h"
#include "vehicle/core/motrel.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_trailer_attacher.h"
#include "vehicle/core/parts/motrel_trailer_controller.h"
#include "vehicle/input/motrel_input_manager.h"

namespace {

using vcam::CameraTest;
using vcam::Vehicle;
using Mode = Motrel_Camera::CameraMode;

// Writes the five optional-mode flags in one go. With them off, ChangeCamera has just TPS and
// TRUCKTRAILER left to step between.
void AllOptionalModes(Motrel_Camera& cam, bool on) {
  cam.useHoodCameraMode = cam.useWheelCameraMode = cam.useFixedCameraMode = cam.useCinematicCameraMode = on;
  cam.useTopCameraMode = on;
}

// Puts a hood and a wheel mount on the vehicle, which the cycle needs before it offers FPS and
// WHEEL. The object names matter: the mounted-view test finds out where the rig hangs by comparing
// its parent's name with them.
void AddMounts(Vehicle& v) {
  eng::GameObject& hood = eng::GameObject::Create("HoodCamera");
  hood.transform().SetParent(&v.t(), false);
  hood.transform().SetLocalPosition({0, 1.2f, 0.8f});
  hood.AddComponent<Motrel_HoodCamera>();
  eng::GameObject& wheel = eng::GameObject::Create("WheelCamera");
  wheel.transform().SetParent(&v.t(), false);
  wheel.transform().SetLocalPosition({1.1f, 0.4f, 0.6f});
  wheel.AddComponent<Motrel_WheelCamera>();
}

// Hitched by hand: no joint, so neither the start-up unhitch nor the physics step runs.
struct TestTrailer : Motrel_TrailerController {
  ENG_COMPONENT(TestTrailer)
  void Start() override {}
  void FixedUpdate() override {}
  // Clears the flag and leaves the attacher's attachedTrailer pointing here, so in the hitch test
  // the flag alone makes the rig drop the trailer view.
  void DetachTrailer() override { attached = false; }
};
struct TestAttacher : Motrel_TrailerAttacher {
  ENG_COMPONENT(TestAttacher)
};

// One row of the cycle test. The length of expected also sets how many times ChangeCamera is
// called, and the starting TPS is not listed.
struct CycleCase {
  const char* name;
  bool mounts;
  bool top;
  std::vector<Mode> expected;  // modes after each ChangeCamera
};

class CycleTest : public CameraTest, public ::testing::WithParamInterface<CycleCase> {};

// No frame runs between the steps, so the late update gets no chance to turn TRUCKTRAILER back
// into TPS. That is why TRUCKTRAILER appears in the expected lists although no trailer exists.
TEST_P(CycleTest, ChangeCameraStepsThroughTheAvailableModes) {
  const CycleCase c = GetParam();
  Motrel_Camera& cam = MakeRig();
  cam.useTopCameraMode = c.top;
  Vehicle v = vcam::MakeVehicle();
  if (c.mounts) AddMounts(v);
  std::vector<Mode> seen;
  for (size_t i = 0; i < c.expected.size(); ++i) {
    cam.ChangeCamera();
    seen.push_back(cam.cameraMode);
  }
  EXPECT_EQ(seen, c.expected);
}

// Without mounts FPS and WHEEL are passed over, so the first step from TPS lands on FIXED. The
// "mounts" row takes one step more than a full round and ends on FPS again, which shows the
// wrap-around; "top" puts TOP between CINEMATIC and TRUCKTRAILER.
INSTANTIATE_TEST_SUITE_P(
    Vehicles, CycleTest,
    ::testing::Values(CycleCase{"mounts", true, false,
                                {Mode::FPS, Mode::WHEEL, Mode::FIXED, Mode::CINEMATIC, Mode::TRUCKTRAILER, Mode::TPS,
                                 Mode::FPS}},
                      CycleCase{"noMounts", false, false, {Mode::FIXED, Mode::CINEMATIC, Mode::TRUCKTRAILER, Mode::TPS}},
                      CycleCase{"top", false, true,
                                {Mode::FIXED, Mode::CINEMATIC, Mode::TOP, Mode::TRUCKTRAILER, Mode::TPS}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, FixedAndCinematicHelpersAreMadeOnDemand) {
  Motrel_Camera& cam = MakeRig();
  vcam::MakeVehicle();
  // Checked before the first step, so that finding the helpers later proves that ChangeCamera made
  // them, within the call itself, as no frame runs here.
  EXPECT_EQ(eng::FindObjectOfType<Motrel_FixedCamera>(true), nullptr);
  EXPECT_EQ(eng::FindObjectOfType<Motrel_CinematicCamera>(true), nullptr);
  cam.ChangeCamera();
  EXPECT_EQ(cam.cameraMode, Mode::FIXED);
  EXPECT_NE(eng::FindObjectOfType<Motrel_FixedCamera>(true), nullptr);
  cam.ChangeCamera();
  EXPECT_EQ(cam.cameraMode, Mode::CINEMATIC);
  EXPECT_NE(eng::FindObjectOfType<Motrel_CinematicCamera>(true), nullptr);
}

// With every optional mode off the cycle alternates TPS and TRUCKTRAILER; without a trailer
// the late update hands TRUCKTRAILER back to TPS in the same frame and resets the rig.
TEST_F(CameraTest, WithoutOptionalModesTheCycleAlternatesAndTrailerViewFallsBack) {
  Motrel_Camera& cam = MakeRig();
  AllOptionalModes(cam, false);
  Vehicle v = vcam::MakeVehicle();
  // The mounts are present on purpose: FPS and WHEEL must stay out because of their flags, not for
  // want of a mount.
  AddMounts(v);
  Run(3);
  // A marker for the reset: ResetCamera uses this rotation up and zeroes it, so a zero after the
  // frame shows that a reset took place.
  cam.TPSStartRotation = {0, 25, 0};
  cam.ChangeCamera();
  EXPECT_EQ(cam.cameraMode, Mode::TRUCKTRAILER);
  Frame(0.02f);
  EXPECT_EQ(cam.cameraMode, Mode::TPS);
  EXPECT_EQ(cam.lastCameraMode, Mode::TPS);
  EXPECT_EQ(cam.TPSStartRotation, eng::vec3::zero) << "the rig was reset";
  // The fallback changed the mode but not the place in the cycle. This step therefore goes from
  // TRUCKTRAILER's place to TPS, which is already showing, and it takes a second one to reach
  // TRUCKTRAILER.
  cam.ChangeCamera();
  EXPECT_EQ(cam.cameraMode, Mode::TPS);
  cam.ChangeCamera();
  EXPECT_EQ(cam.cameraMode, Mode::TRUCKTRAILER);
}

TEST_F(CameraTest, InputEventsAndTheFacadeStepTheModes) {
  Motrel_Camera& cam = MakeRig();
  vcam::MakeVehicle();
  Motrel_InputManager::OnChangedCamera();
  EXPECT_EQ(cam.cameraMode, Mode::FIXED);
  Motrel::ChangeCamera();
  EXPECT_EQ(cam.cameraMode, Mode::CINEMATIC);
  Motrel_InputManager::OnHoldOrbitCamera(true);
  EXPECT_TRUE(cam.orbitHolding);
  // Disabling must cut the rig off from the input events; had the next one been heard, the mode
  // would have moved on from CINEMATIC.
  cam.SetEnabled(false);
  Motrel_InputManager::OnChangedCamera();
  EXPECT_EQ(cam.cameraMode, Mode::CINEMATIC) << "a disabled rig hears no input";
}

// Each mounted view parents the rig to its mount and takes its field of view; going back
// to TPS frees the rig and stops the roadside camera's tracking.
TEST_F(CameraTest, MountedViewsCarryTheRigAndTPSFreesIt) {
  Motrel_Camera& cam = MakeRig();
  cam.useOcclusion = false;
  // 70 and 55 differ from each other and from the 60 and 30 expected of the two helper views, so a
  // field of view left over from the previous mode would be noticed.
  cam.hoodCameraFOV = 70;
  cam.wheelCameraFOV = 55;
  Vehicle v = vcam::MakeVehicle();
  AddMounts(v);
  Run(0.5);

  struct Step {
    Mode mode;
    const char* parent;
    float fov;
  };
  // The rows must stay in cycle order, because the loop steps with a plain ChangeCamera() and
  // never names the mode it wants.
  for (const Step& s : {Step{Mode::FPS, "HoodCamera", 70}, Step{Mode::WHEEL, "WheelCamera", 55},
                        Step{Mode::FIXED, "Motrel_FixedCamera", 60}, Step{Mode::CINEMATIC, "Pivot", 30}}) {
    cam.ChangeCamera();
    ASSERT_EQ(cam.cameraMode, s.mode);
    Frame(0.02f);
    // Stops the test here when the rig is loose, since the next line dereferences the parent.
    ASSERT_NE(cam.transform().parent(), nullptr) << s.parent;
    EXPECT_EQ(cam.transform().parent()->gameObject().name(), s.parent);
    EXPECT_EQ(cam.transform().localPosition(), eng::vec3::zero);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), s.fov) << s.parent;
    // Checked in every view, so tracking must start on entering FIXED and stop on leaving it for
    // CINEMATIC, not just on the return to TPS.
    EXPECT_EQ(Motrel_FixedCamera::Instance()->canTrackNow, s.mode == Mode::FIXED);
  }
  // The hood view turns with the vehicle.
  cam.ChangeCamera(Mode::FPS);
  Frame(0.02f);
  // Turned by 40 degrees at once and read one frame later: a view that eased after the vehicle
  // would miss the half-degree limit.
  v.t().SetRotation(eng::FromEuler(0, 40, 0));
  Frame(0.02f);
  EXPECT_NEAR(eng::Angle(cam.transform().rotation(), v.t().rotation()), 0, 0.5f);

  cam.ChangeCamera(Mode::TPS);
  Frame(0.02f);
  EXPECT_EQ(cam.transform().parent(), nullptr);
  EXPECT_FALSE(Motrel_FixedCamera::Instance()->canTrackNow);
  EXPECT_FLOAT_EQ(camera->fieldOfView(), cam.TPSMinimumFOV);
}

TEST_F(CameraTest, WheelViewFallsBackToTPSWhenSomethingBlocksIt) {
  Motrel_Camera& cam = MakeRig();
  Vehicle v = vcam::MakeVehicle();
  AddMounts(v);
  cam.ChangeCamera(Mode::WHEEL);
  // The view must first hold with nothing in the way; otherwise the later fallback could not be
  // put down to the post.
  Run(0.1);
  ASSERT_EQ(cam.cameraMode, Mode::WHEEL);
  // A post between the vehicle's centre and the wheel mount.
  eng::GameObject& post = eng::GameObject::Create("Post");
  post.transform().SetPosition(v.t().TransformPoint({1.6f, 0.5f, 0.5f}));
  post.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {0.1f, 3, 3}; });
  // Keep the mount outside the post.
  cam.transform().parent()->SetLocalPosition({2.2f, 0.5f, 0.5f});
  Frame(0.02f);
  EXPECT_EQ(cam.cameraMode, Mode::TPS);
  EXPECT_EQ(cam.transform().parent(), nullptr);
}

TEST_F(CameraTest, TopViewFollowsFromAboveAndLooksAheadWithSpeed) {
  Motrel_Camera& cam = MakeRig();
  cam.useOrthoForTopCamera = true;
  Vehicle v = vcam::MakeVehicle();
  cam.ChangeCamera(Mode::TOP);
  // 100 km/h as metres per second, about 27.8, fast enough to bring the view's size and look-ahead
  // to their maximum.
  Drive(v, 100 / 3.6f);
  Run(2);
  EXPECT_TRUE(camera->orthographic());
  EXPECT_NEAR(camera->orthographicSize(), cam.maximumOrtSize, 0.1f);
  EXPECT_NEAR(cam.topCameraDistanceOffset, cam.maximumZDistanceOffset, 0.01f);
  // The rig itself sits on the point ahead of the car, while the pivot holds the viewing distance.
  // At this speed 2.5 m is about 0.09 s of travel, which leaves room for smoothing lag.
  EXPECT_LT(eng::Distance(cam.transform().position(), v.t().position() + v.t().forward() * 10.0f), 2.5f);
  EXPECT_NEAR(eng::Angle(cam.transform().rotation(), eng::FromEuler(cam.topCameraAngle)), 0, 0.5f);
  EXPECT_EQ(rig->pivot->transform().localPosition(), eng::Vec3(0, 0, -cam.topCameraDistance));
  cam.ChangeCamera(Mode::TPS);
  Frame(0.02f);
  // The projection belongs to the one camera that the modes share, so leaving TOP has to put it
  // back.
  EXPECT_FALSE(camera->orthographic());
}

// A hitched trailer hands the chase view to TRUCKTRAILER, which frames vehicle and trailer
// together (auto-focus on both over 3 s, centred between them); unhitching hands it back.
TEST_F(CameraTest, HitchedTrailerIsFramedWithTheVehicle) {
  Motrel_Camera& cam = MakeRig();
  // Shake would disturb the position that is compared to within 0.1 m below.
  cam.TPSShake = false;
  Vehicle v = vcam::MakeVehicle();
  // Lets the focus on the vehicle alone finish before the trailer comes in.
  Run(2.5);
  eng::GameObject& hub = eng::GameObject::Create("Other Addons");
  hub.transform().SetParent(&v.t(), false);
  hub.AddComponent<Motrel_OtherAddons>();
  eng::GameObject& hitch = eng::GameObject::Create("Hitch");
  hitch.transform().SetParent(&hub.transform(), false);
  TestAttacher& attacher = hitch.AddComponent<TestAttacher>();
  eng::GameObject& trailerObject = eng::GameObject::Create("Trailer");
  trailerObject.transform().SetPosition({0, 0, -6.5f});
  vcam::Box("Box", &trailerObject.transform(), {0, 1, 0}, {2, 2, 6});  // largest half-extent 3
  TestTrailer& trailer = trailerObject.AddComponent<TestTrailer>();
  trailer.attached = true;
  attacher.attachedTrailer = &trailer;
  // The hitch was put together by hand, so make sure the controller sees the trailer before
  // judging the camera.
  ASSERT_EQ(v.cc->ConnectedTrailer(), &trailer);

  Frame(0.02f);
  EXPECT_EQ(cam.cameraMode, Mode::TRUCKTRAILER);
  Run(3.1);
  // The largest half-extents of vehicle and trailer added up: 5.5, which gives a distance of
  // 14.025 and a height of 3.575.
  const float e = 2.5f + 3.0f;
  EXPECT_FLOAT_EQ(cam.TPSDistance, e * 2.55f);
  EXPECT_FLOAT_EQ(cam.TPSHeight, e * 0.65f);
  // Midway between the vehicle's position and the centre of the trailer's box, which is 1 m above
  // the trailer's origin. With the vehicle at the origin this is (0, 0.5, -3.25), and the expected
  // rig position is (0, 4.075, -17.075).
  const eng::Vec3 centre = (v.t().position() + eng::Vec3(0, 1, -6.5f)) * 0.5f;
  const eng::Vec3 expected = centre + eng::Vec3(0, 0, 0.2f) - eng::Vec3(0, 0, e * 2.55f) + eng::Vec3(0, e * 0.65f, 0);
  EXPECT_LT(eng::Distance(cam.transform().position(), expected), 0.1f);

  trailer.DetachTrailer();
  Frame(0.02f);
  EXPECT_EQ(cam.cameraMode, Mode::TPS);
  Run(2.1);
  EXPECT_FLOAT_EQ(cam.TPSDistance, 2.5f * 2.55f) << "focused on the vehicle alone again";
}

TEST_F(CameraTest, ToggleCameraHidesTheCameraAndStopsPlacement) {
  Motrel_Camera& cam = MakeRig();
  Vehicle v = vcam::MakeVehicle();
  // The vehicle has to keep moving, or a rig that stopped following would look the same as one
  // that follows.
  Drive(v, 10);
  Run(1);
  cam.ToggleCamera(false);
  Frame(0.02f);
  EXPECT_FALSE(camera->gameObject().activeSelf());
  EXPECT_FALSE(cam.IsCameraActive());
  const eng::Vec3 parked = cam.transform().position();
  Run(0.5);
  EXPECT_EQ(cam.transform().position(), parked);
  cam.ToggleCamera(true);
  Run(0.5);
  EXPECT_TRUE(camera->gameObject().activeSelf());
  // By now the vehicle has gone on for about a second at 10 m/s, some 10 m, so 4 m leaves ample
  // room for the rig to lag.
  EXPECT_GT(eng::Distance(cam.transform().position(), parked), 4.0f) << "following again";
}

TEST_F(CameraTest, AutomaticChangeStepsEveryTenSecondsOfScaledTime) {
  Motrel_Camera& cam = MakeRig();
  cam.useAutoChangeCamera = true;
  vcam::MakeVehicle();
  Run(9.9);
  EXPECT_EQ(cam.cameraSwitchCount, 0);
  Run(0.2);
  // The count is a place in the cycle, not a number of changes: places 1 and 2, FPS and WHEEL, are
  // skipped for lack of mounts.
  EXPECT_EQ(cam.cameraSwitchCount, 3) << "TPS to FIXED (no mounts)";
  eng::Time::SetTimeScale(0);
  const float timer = cam.autoChangeCameraTimer;
  // Three full periods at time scale 0: neither the mode nor the timer may move.
  Run(30);
  EXPECT_EQ(cam.cameraSwitchCount, 3);
  EXPECT_FLOAT_EQ(cam.autoChangeCameraTimer, timer);
  eng::Time::SetTimeScale(1);
  // The timer still holds the roughly 0.1 s left from before the pause, so ten more seconds are
  // enough for one step, to CINEMATIC.
  Run(10);
  EXPECT_EQ(cam.cameraSwitchCount, 4);
}

TEST_F(CameraTest, StartRotationAppliesOnlyToTheNextReset) {
  Motrel_Camera& cam = MakeRig();
  cam.TPSStartRotation = {10, 30, 0};
  cam.ResetCamera();
  // The axes cross over: the rotation's y (30) becomes orbitX and its x (10) becomes orbitY.
  EXPECT_FLOAT_EQ(cam.orbitX, 30);
  EXPECT_FLOAT_EQ(cam.orbitY, 10);
  EXPECT_EQ(cam.TPSStartRotation, eng::vec3::zero);
  cam.ResetCamera();
  EXPECT_FLOAT_EQ(cam.orbitX, 0);
  EXPECT_FLOAT_EQ(cam.orbitY, 0);
}

TEST_F(CameraTest, RigMakesItsPivotAndHangsTheCameraUnderIt) {
  Motrel_Camera& cam = MakeRig();
  ASSERT_TRUE(cam.pivot);
  EXPECT_EQ(cam.pivot->name(), "Pivot");
  EXPECT_EQ(camera->transform().parent(), &cam.pivot->transform());
  EXPECT_EQ(cam.actualCamera.get(), camera);
  EXPECT_EQ(manager->activePlayerCamera.get(), &cam);
  // No vehicle is made in this test, so the position must come back as zero without a target to
  // read.
  EXPECT_EQ(cam.GetPlayerPosition(), eng::vec3::zero) << "nothing followed yet";
}

}  // namespace
