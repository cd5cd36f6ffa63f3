// The activities script played as the runner plays it: a pickup, the speed camera and its
// claim, the gate, stunt cash, then a creep into the scored spot for three stars, the triple
// declined and the officer out of the car.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/support/content_test.h"
#include "tests/support/script_play.h"

namespace {

using ActivitiesScript = patrol::test::ContentTest;

TEST_F(ActivitiesScript, PaysEachActivityOnceAndParksForThreeStars) {
  // Later parts of the script (other activities) may follow; these lines are the drive's.
  const std::string failure = patrol::test::PlayScript("gameplay_activities.json", "Gameplay", 140.0);
  ASSERT_TRUE(failure.empty()) << failure;
  EXPECT_EQ(eng::Log::Count("[Cash] pickup +50 (cash 50, time scale 0.95)"), 1);
  EXPECT_EQ(eng::Log::Count("[SpeedCamera] captured"), 1);
  EXPECT_EQ(eng::Log::Count("[SpeedCamera] claimed 100 (cash 150)"), 1);
  EXPECT_EQ(eng::Log::Count("[SpeedGate] +50 (cash 200, time scale 0.95)"), 1);
  EXPECT_EQ(eng::Log::Count("[Cash] stunt cash +10"), 3);
  EXPECT_EQ(eng::Log::Count("Parking COMPLETE → Stars: 3"), 1);
  EXPECT_EQ(eng::Log::Count("[Parking] paid 100 (cash 330)"), 1);
  EXPECT_EQ(eng::Log::Count("[Parking] ParkingSpot is back"), 1);
}

}  // namespace
