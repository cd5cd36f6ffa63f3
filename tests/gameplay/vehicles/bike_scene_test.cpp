/*
 * Plays the whole bike test scene as one ride, using on-screen buttons and the keyboard rather
 * than setting the bike's fields. The stages depend on each other: the throttle builds the speed
 * that boost needs, boost drains the store, and braking with a swerve leaves skid marks and a
 * stopped, upright bike. The light bar is switched last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/scene.h"
#include "engine/input/devices.h"
#include "engine/render/light.h"
#include "engine/ui/event_system.h"
#include "engine/ui/widgets.h"
#include "gameplay/vehicles/bike/bike_camera.h"
#include "gameplay/vehicles/bike/police_lights.h"
#include "gameplay/vehicles/bike/skidmarks.h"
#include "tests/gameplay/vehicles/bike_test_support.h"

namespace {

class BikeSceneTest : public patrol::test::BikeFixture {};

// The test scene as the runner plays it: the on-screen throttle and boost, the brake, a
// swerve, and the light bar switched twice from the keyboard.
TEST_F(BikeSceneTest, BikeTestSceneRidesBoostsStopsAndDarkensTheLightBar) {
  eng::SceneManager::LoadSceneNow(content::kBikeTestScene);
  // The scene gets one frame to start before its objects are looked up.
  Frame(kStep);
  BikeControl* bike = eng::FindObjectOfType<BikeControl>();
  BikeCamera* camera = eng::FindObjectOfType<BikeCamera>();
  Skidmarks* marks = eng::FindObjectOfType<Skidmarks>();
  ASSERT_TRUE(bike && camera && marks);
  EXPECT_TRUE(bike->activeControl);
  EXPECT_EQ(camera->target.get(), &bike->transform());

  ASSERT_TRUE(eng::ui::Press(content::kBikeThrottleButton));
  Seconds(8.5, kStep);
  EXPECT_GE(bike->currentGear, 4);
  EXPECT_GT(bike->speed, 50);
  EXPECT_EQ(camera->BikeUI.GearText->text, std::to_string(bike->currentGear));
  ASSERT_TRUE(eng::ui::Press(content::kBikeBoostButton));
  Seconds(3, kStep);
  EXPECT_TRUE(bike->shifting);
  // Three seconds at 20 a second use 60 of the full 100, leaving 40.
  EXPECT_NEAR(bike->powerShift, 40, 2);
  EXPECT_GT(bike->Wheelie, 0);
  EXPECT_LE(bike->Wheelie, 40);
  eng::ui::Release(content::kBikeBoostButton);
  eng::ui::Release(content::kBikeThrottleButton);
  ASSERT_TRUE(eng::ui::Press(content::kBikeBrakeButton));
  // The brake stays held through the swerve and the final 4 s, 7.3 s in all, which brings the bike
  // to rest and the automatic gearbox display to N.
  Seconds(2.3, kStep);
  ASSERT_TRUE(eng::ui::Press(content::kBikeLeftButton));
  Seconds(1, kStep);
  eng::ui::Release(content::kBikeLeftButton);
  Seconds(4, kStep);
  EXPECT_LT(bike->speed, 1);
  EXPECT_EQ(camera->BikeUI.GearText->text, "N");
  EXPECT_GT(marks->segmentCount(), 0);
  const float roll = bike->transform().eulerAngles().z;
  EXPECT_LT(std::min(roll, 360 - roll), 1);

  // Two taps are needed because the first only arms the switch. The frames in between let each tap
  // be seen as a separate press.
  for (int i = 0; i < 2; ++i) {
    eng::input::InputDevices::TapKey(eng::input::KeyCode::E);
    Frames(2, kStep);
  }
  PoliceLights* lights = bike->GetComponent<PoliceLights>();
  EXPECT_FALSE(lights->activeLight);
  EXPECT_FALSE(lights->RedLights[0]->enabled());
  EXPECT_FALSE(lights->BlueLights[0]->enabled());
  EXPECT_TRUE(lights->policeAudioSource->mute);
}

}  // namespace
