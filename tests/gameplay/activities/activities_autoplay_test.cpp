// The activities script played as the runner plays it: a pickup, the speed camera and its
// claim, the gate, stunt cash, a creep into the scored spot for three stars, the triple declined
// and the officer out of the car; back in and over to the ferris wheel for a free ride that
// leaves the car at the exit point, the dog's ball, then into the pond, the wasted panel and the
// reload.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "tests/support/content_test.h"
#include "tests/support/script_play.h"

namespace {

using ActivitiesScript = patrol::test::ContentTest;

TEST_F(ActivitiesScript, PaysEachActivityOnceParksForThreeStarsThenRidesAndEndsInTheWater) {
  bool wastedShown = false;
  const std::string failure = patrol::test::PlayScript("gameplay_activities.json", "Gameplay", 125.0, [&] {
    if (GameManager* gm = GameManager::instance())
      if (gm->WastedAnimPanel && gm->WastedAnimPanel->activeSelf()) wastedShown = true;
  });
  ASSERT_TRUE(failure.empty()) << failure;
  EXPECT_EQ(eng::Log::Count("[Cash] pickup +50 (cash 50, time scale 0.95)"), 1);
  EXPECT_EQ(eng::Log::Count("[SpeedCamera] captured"), 1);
  EXPECT_EQ(eng::Log::Count("[SpeedCamera] claimed 100 (cash 150)"), 1);
  EXPECT_EQ(eng::Log::Count("[SpeedGate] +50 (cash 200, time scale 0.95)"), 1);
  EXPECT_EQ(eng::Log::Count("[Cash] stunt cash +10"), 3);
  EXPECT_EQ(eng::Log::Count("Parking COMPLETE → Stars: 3"), 1);
  EXPECT_EQ(eng::Log::Count("[Parking] paid 100 (cash 330)"), 1);
  EXPECT_EQ(eng::Log::Count("[Parking] ParkingSpot is back"), 1);
  // Calls that ring on the way are declined: no mission takes the ride away.
  EXPECT_EQ(eng::Log::Count("Mission auto-accepted"), 0);
  EXPECT_EQ(eng::Log::Count("[FerrisWheel] free ride"), 1);
  EXPECT_EQ(eng::Log::Count("[FerrisWheel] vehicle left parked at (-6.0, 12.0)"), 1);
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
  EXPECT_EQ(GameManager::instance()->CurrentPlayerVehicle.get(), nullptr);
}

}  // namespace
