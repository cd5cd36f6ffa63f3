// The ride script played as the runner plays it: on foot to the ferris wheel, the dog's ball,
// a free ride with the speed slider, then into the pond, the wasted panel and the reload.
#include <gtest/gtest.h>

#include "content/registry.h"
#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "gameplay/controller/game_manager.h"
#include "tests/support/engine_test.h"
#include "tests/support/script_play.h"

namespace {

class RideScript : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::SettingsStore::DeleteAll();
    content::RegisterAll();
    eng::Time::SetTimeScale(1);
  }
  void TearDown() override {
    eng::SettingsStore::DeleteAll();
    EngineTest::TearDown();
  }
};

TEST_F(RideScript, RidesTheWheelThrowsTheBallAndEndsInTheWater) {
  bool wastedShown = false;
  const std::string failure = patrol::test::PlayScript("gameplay_world_ride.json", "Gameplay", 58.0, [&] {
    if (GameManager* gm = GameManager::instance())
      if (gm->WastedAnimPanel && gm->WastedAnimPanel->activeSelf()) wastedShown = true;
  });
  ASSERT_TRUE(failure.empty()) << failure;
  EXPECT_EQ(eng::Log::Count("[FerrisWheel] free ride"), 1);
  EXPECT_EQ(eng::Log::Count("[FerrisWheel] riding"), 1);
  EXPECT_EQ(eng::Log::Count("[FerrisWheel] speed 25 deg/s"), 1);
  EXPECT_EQ(eng::Log::Count("[FerrisWheel] on foot at"), 1);
  EXPECT_EQ(eng::Log::Count("[Dog] Ball picked up"), 1);
  EXPECT_EQ(eng::Log::Count("[WaterCheck] the player fell into WaterPond (on foot)"), 1);
  EXPECT_TRUE(wastedShown);
  EXPECT_EQ(eng::Log::Count("[Loading] loading Gameplay"), 1);
  // The new visit starts on foot with the pond armed again.
  ASSERT_NE(GameManager::instance(), nullptr);
  EXPECT_FALSE(GameManager::instance()->inWater);
  EXPECT_FALSE(GameManager::instance()->isMissionStarted);
}

}  // namespace
