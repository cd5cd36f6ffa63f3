// The police light bar: its flash pattern over game time, fading, the siren sound, and the
// bar on the police car switched from outside.
#include <gtest/gtest.h>

#include <cmath>

#include "content/vehicle/police_car_light_bar.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/light.h"
#include "tests/support/engine_test.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/body/motrel_police_lights.h"

namespace {

// 1/32 s frames: the clock stays exact and k = dt * 50 > 1, so lights jump to their targets.
constexpr float kExact = 1.0f / 32.0f;

class PoliceLightsTest : public patrol::test::EngineTest {
 protected:
  eng::Light& Lamp(eng::GameObject& bar, const char* name, float intensity) {
    eng::GameObject& go = eng::GameObject::Create(name);
    go.transform().SetParent(&bar.transform(), false);
    eng::Light& l = go.AddComponent<eng::Light>();
    l.intensity = intensity;
    return l;
  }

  // A bar with one red and one blue lamp; with a siren sound when asked.
  Motrel_PoliceLights& Bar(bool withSound, float red = 0, float blue = 0) {
    eng::GameObject& go = eng::GameObject::Create("Light Bar");
    if (withSound) {
      go.AddComponentWith<eng::AudioSource>([](eng::AudioSource& a) {
        a.SetClip(&eng::AudioClip::Create("Siren", 2.0f));
        a.loop = true;
        a.SetEnabled(false);
      });
    }
    red_ = &Lamp(go, "Red", red);
    blue_ = &Lamp(go, "Blue", blue);
    return go.AddComponentWith<Motrel_PoliceLights>([&](Motrel_PoliceLights& p) {
      p.redLights = {red_};
      p.blueLights = {blue_};
    });
  }

  // Runs exact frames until the clock reads t.
  void RunTo(double t) {
    while (eng::Time::time() < t - 1e-9) Frame(kExact);
  }

  eng::Light* red_ = nullptr;
  eng::Light* blue_ = nullptr;
};

TEST_F(PoliceLightsTest, FlashPatternAlternatesRedAndBlueSecondsInThirdTicks) {
  Motrel_PoliceLights& bar = Bar(false);
  RunTo(4.0);
  bar.SetSiren(true);

  // Ticks are floor(t * 20); a tick divisible by 3 is lit. Seconds 4 and 6 are red, 5 blue.
  struct Expect {
    double t;
    float red, blue;
  };
  const Expect table[] = {
      {4.03125, 0, 0},  // tick 80: dark
      {4.0625, 1, 0},   // tick 81: red lit
      {4.09375, 1, 0},  // still tick 81
      {4.125, 0, 0},    // tick 82: dark again
      {4.21875, 1, 0},  // tick 84
      {5.03125, 0, 0},  // blue second, tick 100: dark
      {5.125, 0, 1},    // tick 102: blue lit, red stays dark
      {5.15625, 0, 0},  // tick 103
      {6.0, 1, 0},      // tick 120: red second again, lit
  };
  for (const Expect& e : table) {
    RunTo(e.t);
    SCOPED_TRACE(e.t);
    EXPECT_FLOAT_EQ(red_->intensity, e.red);
    EXPECT_FLOAT_EQ(blue_->intensity, e.blue);
  }
}

TEST_F(PoliceLightsTest, WholeSecondsBelongToOneGroup) {
  Motrel_PoliceLights& bar = Bar(false);
  bar.SetSiren(true);
  int redLit = 0, blueLit = 0;
  while (eng::Time::time() < 6.0 - 1e-9) {
    Frame(kExact);
    const bool redSecond = static_cast<int>(std::floor(eng::Time::time())) % 2 == 0;
    if (redSecond) {
      EXPECT_EQ(blue_->intensity, 0) << "t=" << eng::Time::time();
      if (red_->intensity == 1) ++redLit;
    } else {
      EXPECT_EQ(red_->intensity, 0) << "t=" << eng::Time::time();
      if (blue_->intensity == 1) ++blueLit;
    }
  }
  // Each second has six or seven lit ticks of 1/20 s, two frames each at 32 fps.
  EXPECT_GT(redLit, 3 * 8);
  EXPECT_GT(blueLit, 3 * 8);
}

TEST_F(PoliceLightsTest, RedLitTickLeavesBlueAloneAndPullsBrightLightsToOne) {
  Motrel_PoliceLights& bar = Bar(false);
  RunTo(4.03125);
  red_->intensity = 3.0f;  // set brighter in the scene data
  blue_->intensity = 0.7f;
  bar.SetSiren(true);
  Frame(kExact);  // 4.0625, tick 81: red lit
  EXPECT_FLOAT_EQ(red_->intensity, 1);
  EXPECT_FLOAT_EQ(blue_->intensity, 0.7f);
  Frame(kExact);  // still tick 81
  EXPECT_FLOAT_EQ(blue_->intensity, 0.7f);
  Frame(kExact);  // 4.125, tick 82: dark, both groups
  EXPECT_FLOAT_EQ(red_->intensity, 0);
  EXPECT_FLOAT_EQ(blue_->intensity, 0);
}

TEST_F(PoliceLightsTest, SirenOffWithoutSoundStopsFlashingAndFadesAtFrameRate) {
  Motrel_PoliceLights& bar = Bar(false, 1, 1);
  ASSERT_EQ(bar.audioSource.get(), nullptr);
  bar.SetSiren(false);
  EXPECT_FALSE(bar.isSirenActive);
  EXPECT_EQ(bar.sirenMode, Motrel_PoliceLights::SirenMode::Off);

  // 60 fps: k = 50/60, a sixth of the way is left after one frame, under 3 % after two.
  Frame(1.0f / 60.0f);
  EXPECT_NEAR(red_->intensity, 1.0f / 6.0f, 1e-5f);
  EXPECT_NEAR(blue_->intensity, 1.0f / 6.0f, 1e-5f);
  Frame(1.0f / 60.0f);
  EXPECT_NEAR(red_->intensity, 1.0f / 36.0f, 1e-5f);
  EXPECT_LT(blue_->intensity, 0.03f);

  // Switched on and off again: nothing flashes for two whole seconds.
  bar.SetSiren(true);
  Seconds(1.0);
  bar.SetSiren(false);
  Frames(5);
  for (int i = 0; i < 120; ++i) {
    Frame(1.0f / 60.0f);
    ASSERT_LT(red_->intensity, 1e-3f);
    ASSERT_LT(blue_->intensity, 1e-3f);
  }
}

TEST_F(PoliceLightsTest, DisabledBarKeepsItsLightsAndSetSirenDoesNotEnableIt) {
  Motrel_PoliceLights& bar = Bar(false, 0.5f, 0.5f);
  bar.SetEnabled(false);
  bar.SetSiren(true);
  EXPECT_FALSE(bar.enabled());
  Seconds(2.0, kExact);
  EXPECT_FLOAT_EQ(red_->intensity, 0.5f);
  EXPECT_FLOAT_EQ(blue_->intensity, 0.5f);

  bar.SetEnabled(true);
  RunTo(eng::Time::time() + 2.0);
  EXPECT_NE(red_->intensity, 0.5f);
  EXPECT_NE(blue_->intensity, 0.5f);
}

TEST_F(PoliceLightsTest, EmptyAndDestroyedEntriesAreSkipped) {
  Motrel_PoliceLights& bar = Bar(false);
  eng::Light& gone = Lamp(bar.gameObject(), "Gone", 0);
  bar.redLights = {nullptr, &gone, red_};
  bar.blueLights = {nullptr, blue_, nullptr};
  eng::Destroy(&gone.gameObject());
  Frame(kExact);
  ASSERT_EQ(bar.redLights[1].get(), nullptr);

  bar.SetSiren(true);
  RunTo(4.0625);  // red lit tick
  EXPECT_FLOAT_EQ(red_->intensity, 1);
  RunTo(5.125);   // blue lit tick
  EXPECT_FLOAT_EQ(blue_->intensity, 1);
  EXPECT_FLOAT_EQ(red_->intensity, 0);
}

TEST_F(PoliceLightsTest, SirenSoundFollowsSetSirenOnABarOutsideAnyCar) {
  eng::Log::ClearCapture();
  Motrel_PoliceLights& bar = Bar(true);
  // A bar needs no car controller: no error, still enabled, its own sound taken.
  EXPECT_FALSE(eng::Log::Contains("Motrel_CarController"));
  EXPECT_TRUE(bar.enabled());
  eng::AudioSource* siren = bar.gameObject().GetComponent<eng::AudioSource>();
  ASSERT_EQ(bar.audioSource.get(), siren);

  bar.SetSiren(true);
  EXPECT_TRUE(bar.isSirenActive);
  EXPECT_TRUE(siren->enabled());
  Seconds(3.0);  // past the clip's length: it loops
  EXPECT_TRUE(siren->isPlaying());

  bar.SetSiren(false);
  EXPECT_FALSE(bar.isSirenActive);
  EXPECT_FALSE(siren->enabled());
  EXPECT_FALSE(siren->isPlaying());
  EXPECT_TRUE(bar.enabled());  // switching off leaves the component itself alone
}

class PoliceCarLightBarTest : public dt::DrivetrainTest {};

TEST_F(PoliceCarLightBarTest, CarStartsSilentAndDarkAndIsSwitchedFromOutside) {
  eng::Log::ClearCapture();
  Motrel_CarController& car = SpawnCar();
  Motrel_PoliceLights* bar = car.GetComponentInChildren<Motrel_PoliceLights>(true);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->enabled());
  EXPECT_FALSE(eng::Log::Contains("Police Lights"));
  ASSERT_EQ(bar->redLights.size(), 1u);
  ASSERT_EQ(bar->blueLights.size(), 1u);
  eng::Light& red = *bar->redLights[0];
  eng::Light& blue = *bar->blueLights[0];
  // The template's lamps are the copies on this car, not the template's own.
  EXPECT_TRUE(red.transform().IsChildOf(car.transform()));
  EXPECT_TRUE(blue.transform().IsChildOf(car.transform()));
  ASSERT_NE(bar->audioSource.get(), nullptr);
  eng::AudioSource& siren = *bar->audioSource;

  Drive(1.0);
  EXPECT_FALSE(siren.isPlaying());
  EXPECT_EQ(eng::AudioLog::Count(content::kPoliceSirenClip), 0);
  EXPECT_EQ(red.intensity, 0);
  EXPECT_EQ(blue.intensity, 0);

  bar->SetSiren(true);
  float redMax = 0, blueMax = 0;
  for (int i = 0; i < 200; ++i) {  // 4 s: longer than the clip
    Steps(1);
    redMax = std::max(redMax, red.intensity);
    blueMax = std::max(blueMax, blue.intensity);
  }
  EXPECT_FLOAT_EQ(redMax, 1);
  EXPECT_FLOAT_EQ(blueMax, 1);
  EXPECT_TRUE(siren.isPlaying());
  EXPECT_TRUE(siren.loop);
  EXPECT_EQ(eng::AudioLog::Count(content::kPoliceSirenClip), 1);

  bar->SetSiren(false);
  EXPECT_FALSE(siren.isPlaying());
  Steps(2);
  EXPECT_EQ(red.intensity, 0);
  EXPECT_EQ(blue.intensity, 0);

  bar->SetSiren(true);  // starts the siren again from the top
  Steps(1);
  EXPECT_TRUE(siren.isPlaying());
  EXPECT_EQ(eng::AudioLog::Count(content::kPoliceSirenClip), 2);
}

}  // namespace
