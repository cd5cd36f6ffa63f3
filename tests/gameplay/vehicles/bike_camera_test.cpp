/*
 * Checks the bike's camera rig in both directions: what it shows of a bike (gear letter, speed,
 * boost bar, rev needle, field of view) and what it writes into one (throttle, steering, brake,
 * boost, lights, righting). BikeCameraTest puts a bike on the ground and points a camera at it;
 * PoliceLightsTest builds on that because the light switch is pressed through the camera. The HUD
 * tests set fields on the bike and call ShowBikeUI themselves, so no physics step can change the
 * values in between. Timed behaviour is stepped with explicit frame lengths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/audio.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/ui/event_system.h"
#include "engine/ui/widgets.h"
#include "gameplay/vehicles/bike/bike_camera.h"
#include "gameplay/vehicles/bike/bike_switch.h"
#include "gameplay/vehicles/bike/police_lights.h"
#include "tests/gameplay/vehicles/bike_test_support.h"

namespace {

using patrol::test::BikeFixture;

class BikeCameraTest : public BikeFixture {
 protected:
  // The base set-up has to run first, and the bike must exist before its transform can become the
  // camera's target.
  void SetUp() override {
    BikeFixture::SetUp();
    Ground();
    bike = &SpawnBike();
    camera = content::BuildBikeCamera().GetComponent<BikeCamera>();
    camera->target = &bike->transform();
  }
  BikeControl* bike = nullptr;
  BikeCamera* camera = nullptr;
};

// With the automatic gearbox the letter depends on speed as well as gear: gear 3 at speed 0 and
// gear 1 at 0.5 both read N, and gear 0 reads R at 5 but N at 0. With the manual one NeutralGear
// decides, so at rest gear 0 reads R and gear 4 still reads 4.
TEST_F(BikeCameraTest, HudShowsGearLetterAndColourBySpeedAndGearbox) {
  struct Case {
    bool automatic;
    int gear;
    bool neutral;
    float speed;
    const char* text;
    eng::Color colour;
  };
  const eng::Color green(0, 1, 0, 1), red(1, 0, 0, 1), white = eng::Color::white();
  const Case cases[] = {
      {true, 3, false, 0, "N", white},   {true, 1, false, 0.5f, "N", white}, {true, 2, false, 30, "2", green},
      {true, 0, false, 5, "R", red},     {true, 0, false, 0, "N", white},    {false, 0, true, 20, "N", white},
      {false, 0, false, 0, "R", red},    {false, 4, false, 0, "4", green},
  };
  for (const Case& c : cases) {
    bike->bikeSetting.automaticGear = c.automatic;
    bike->currentGear = c.gear;
    bike->NeutralGear = c.neutral;
    bike->speed = c.speed;
    camera->ShowBikeUI();
    EXPECT_EQ(camera->BikeUI.GearText->text, c.text) << c.automatic << " gear " << c.gear << " speed " << c.speed;
    EXPECT_EQ(camera->BikeUI.GearText->color, c.colour) << c.text;
  }
  // The speed text drops the fraction, so 30.8 gives 30 and not 31. The bar shows the boost store
  // as a share of 100, so 40 fills 0.4.
  bike->speed = 30.8f;
  bike->powerShift = 40;
  camera->ShowBikeUI();
  EXPECT_EQ(camera->BikeUI.speedText->text, "30");
  EXPECT_FLOAT_EQ(camera->BikeUI.barShiftGUI->fillAmount(), 0.4f);
}

// The angle rises by 0.05 degrees per rpm from -175: 5000 × 0.05 - 175 = 75. At 6000 the same line
// would reach 125, so the expected 90 is the upper stop.
TEST_F(BikeCameraTest, TachometerNeedleFollowsEngineSpeed) {
  struct Case {
    float rpm, angle;
  };
  for (const Case& c : {Case{5000, 75}, Case{0, -175}, Case{6000, 90}}) {
    bike->motorRPM = c.rpm;
    camera->ShowBikeUI();
    EXPECT_FLOAT_EQ(camera->thisAngle, c.angle);
    // The needle is turned by the negated angle. DeltaAngle compares around the circle, so a z
    // read back as 285 still matches -75.
    const float z = eng::ToEuler(camera->BikeUI.tachometerNeedle->transform().localRotation()).z;
    EXPECT_NEAR(eng::DeltaAngle(z, -c.angle), 0, 0.01f) << c.rpm;
  }
}

TEST_F(BikeCameraTest, RestBikeRightsTheBikeAtMostOnceInTwoSeconds) {
  Step(10);
  eng::Rigidbody& rb = Body(*bike);
  rb.SetRotation(eng::FromEuler(0, 40, 0));
  camera->RestBike();
  EXPECT_FLOAT_EQ(camera->restTime, 2);
  EXPECT_NEAR(eng::ToEuler(rb.rotation()).y, 40, 0.01f);
  Step(50);  // 1 s
  const eng::Quat before = rb.rotation();
  camera->RestBike();  // within 2 s: nothing
  EXPECT_GT(camera->restTime, 0);
  EXPECT_NEAR(camera->restTime, 1, 0.05f);
  EXPECT_EQ(rb.rotation(), before);
  // Together with the 50 steps above this makes 2.1 s, just past the wait. The countdown must stop
  // at exactly 0, after which a call is accepted again.
  Step(55);
  EXPECT_FLOAT_EQ(camera->restTime, 0);
  camera->RestBike();
  EXPECT_FLOAT_EQ(camera->restTime, 2);
}

TEST_F(BikeCameraTest, ControlHandlersWriteTheBikeInputsAndViewsCycle) {
  camera->BikeAccelForward(1);
  camera->BikeAccelBack(-1);
  camera->BikeSteer(-0.5f);
  camera->BikeHandBrake(true);
  camera->BikeShift(true);
  EXPECT_FLOAT_EQ(bike->accelFwd, 1);
  EXPECT_FLOAT_EQ(bike->accelBack, -1);
  EXPECT_FLOAT_EQ(bike->steerAmount, -0.5f);
  EXPECT_TRUE(bike->brake);
  EXPECT_TRUE(bike->shift);
  Seconds(0.2, kStep);  // "Delay" takes the bike's three fixed views
  ASSERT_EQ(camera->cameraSwitchView.size(), 3u);
  // View 0 comes on top of the three fixed views, so the cycle has four stops and wraps from 3 to
  // 0.
  for (int expected : {1, 2, 3, 0}) {
    camera->CameraSwitch();
    EXPECT_EQ(camera->Switch, expected);
  }
  // The view widens by a tenth of the speed figure: 60 + 120 / 10 = 72 degrees.
  const float fov = 60 + 120 / 10.0f;
  bike->activeControl = false;
  StepAt(*bike, ForSpeed(120), 1);
  EXPECT_NEAR(camera->GetComponent<eng::Camera>()->fieldOfView(), fov, 1);
}

TEST_F(BikeCameraTest, OnScreenButtonsHoldTheThrottleThroughThePointer) {
  content::BuildBikeControls(*camera);
  eng::ui::EventSystem::FindOrCreate();
  Frame(kStep);
  ASSERT_TRUE(eng::ui::Press(content::kBikeThrottleButton));
  EXPECT_FLOAT_EQ(bike->accelFwd, 1);
  ASSERT_TRUE(eng::ui::Release(content::kBikeThrottleButton));
  EXPECT_FLOAT_EQ(bike->accelFwd, 0);
  ASSERT_TRUE(eng::ui::Press(content::kBikeBoostButton));
  EXPECT_TRUE(bike->shift);
}

class PoliceLightsTest : public BikeCameraTest {
 protected:
  PoliceLights& Lights() { return *bike->GetComponent<PoliceLights>(); }
  bool Red() { return Lights().RedLights[0]->enabled(); }
  bool Blue() { return Lights().BlueLights[0]->enabled(); }
};

// Twelve steps of 50 ms make up the cycle: red is lit on 1 and 3, blue on 5 and 7, and the other
// steps are dark. The thirteenth row checks the wrap back to step 1.
TEST_F(PoliceLightsTest, PatternStepsEvery50MillisecondsInA600MillisecondCycle) {
  constexpr float dt = 1 / 60.0f;  // three frames a step
  Frame(dt);
  struct Step {
    int num;
    bool red, blue;
  };
  const Step pattern[] = {{1, true, false},  {2, false, false}, {3, true, false},   {4, false, false},
                          {5, false, true},  {6, false, false}, {7, false, true},   {8, false, false},
                          {9, false, false}, {10, false, false}, {11, false, false}, {12, false, false},
                          {1, true, false}};
  for (const Step& s : pattern) {
    EXPECT_EQ(Lights().lightNum, s.num);
    EXPECT_EQ(Red(), s.red) << s.num;
    EXPECT_EQ(Blue(), s.blue) << s.num;
    Frames(3, dt);
  }
  EXPECT_FALSE(Lights().policeAudioSource->mute);
  EXPECT_TRUE(Lights().policeAudioSource->isPlaying());
}

TEST_F(PoliceLightsTest, TwoPressesFromTheStartLeaveItDarkAndMuted) {
  Frame(1 / 60.0f);
  camera->PoliceLightSwitch();
  EXPECT_TRUE(Lights().activeLight);  // the first press only arms the switch
  camera->PoliceLightSwitch();
  EXPECT_FALSE(Lights().activeLight);
  // A third of a second covers more than six pattern steps, so a pattern still running would have
  // moved on by now.
  Frames(20, 1 / 60.0f);
  EXPECT_FALSE(Red());
  EXPECT_FALSE(Blue());
  EXPECT_TRUE(Lights().policeAudioSource->mute);
  camera->PoliceLightSwitch();
  Frames(2, 1 / 60.0f);
  EXPECT_FALSE(Lights().policeAudioSource->mute);
}

TEST_F(BikeCameraTest, BikeSwitchActivatesOneBikeAndIgnoresIndexesOutOfRange) {
  BikeControl& other = SpawnBike({5, content::kPoliceBikeRideHeight, 0});
  eng::GameObject& go = eng::GameObject::Create("BikeSwitch");
  BikeSwitch& sw = go.AddComponent<BikeSwitch>();
  sw.Bikes = {&bike->transform(), &other.transform()};
  sw.MyCamera = &camera->gameObject();
  // Moved off 0 beforehand so that the reset done by the bike switch can be seen.
  camera->Switch = 2;
  sw.CurrentBikeActive(1);
  EXPECT_EQ(camera->target.get(), &other.transform());
  EXPECT_EQ(camera->Switch, 0);
  EXPECT_EQ(camera->cameraSwitchView.size(), 3u);
  EXPECT_EQ(camera->BikerMan.get(), other.bikeSetting.bikerMan.get());
  EXPECT_TRUE(other.activeControl);
  EXPECT_FALSE(bike->activeControl);
  // Two bikes make 0 and 1 the valid indexes, so 2 is the first one past the end.
  for (int bad : {2, -1}) {
    sw.CurrentBikeActive(bad);
    EXPECT_EQ(camera->target.get(), &other.transform());
    EXPECT_TRUE(other.activeControl);
  }
}

}  // namespace
