// The runner's default visit played as `patrol` plays it with no options: a first launch on a
// fresh data directory from the first scene through checks, the police car, a call's mission,
// the speed camera and a parking back to the main menu, then the next launch on the same directory
// picking up the saved cash and XP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/autoplay.h"
#include "app/run.h"
#include "content/ai/ai_content.h"
#include "content/autoplay/controls_autoplay.h"
#include "content/autoplay/drive_autoplay.h"
#include "content/autoplay/officer_autoplay.h"
#include "content/autoplay/on_foot_autoplay.h"
#include "content/autoplay/service_autoplay.h"
#include "content/autoplay/ui_autoplay.h"
#include "content/autoplay/vehicle_autoplay.h"
#include "content/registry.h"
#include "tests/support/temp_path.h"

namespace {

class DefaultRun : public ::testing::Test {
 protected:
  void SetUp() override {
    content::RegisterAll();
    // The runner's action sets, in its order; a widget's "release" comes from the vehicle set.
    for (const auto& set : {content::VehicleAutoplayActions(), content::OnFootAutoplayActions(),
                            content::AIGraphAutoplayActions(), content::OfficerAutoplayActions(),
                            content::UiAutoplayActions(), content::ServiceAutoplayActions(),
                            content::ControlsAutoplayActions(), content::DriveAutoplayActions()})
      for (const auto& [kind, handler] : set) patrol::Autoplay::RegisterAction(kind, handler);
    std::string drop;
    content::TakeAutoplayFailure(drop);  // nothing left over from an earlier test
    // One directory per test: ctest runs the tests side by side.
    dir = patrol::test::TempPath(std::string("patrol_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // One launch; `printed` gets what the runner printed (the story, then the summary).
  int Play(const std::string& script, patrol::RunSummary& s, std::optional<double> seconds = {}) {
    patrol::RunOptions o;
    o.dataDir = dir.string();
    o.autoplayPath = script;
    o.seconds = seconds;
    o.out = std::tmpfile();
    const int rc = patrol::Run(o, &s);
    std::rewind(o.out);
    printed.clear();
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, o.out)) > 0;) printed.append(buf, n);
    std::fclose(o.out);
    return rc;
  }
  bool Printed(const std::string& text) const { return printed.find(text) != std::string::npos; }

  std::filesystem::path dir;
  std::string printed;
};

TEST_F(DefaultRun, FirstVisitEarnsCashAndXpAndComesHomeThenTheNextStartsFromTheSavedProgress) {
  patrol::RunSummary first;
  ASSERT_EQ(Play(patrol::DefaultAutoplayScript(), first), 0) << first.autoplayFailure;
  EXPECT_TRUE(first.scriptFinished);
  EXPECT_EQ(first.scene, "MainMenu");
  ASSERT_GE(first.scenesVisited.size(), 3u);
  EXPECT_EQ(first.scenesVisited.front(), "Bootstrap");
  EXPECT_EQ(first.scenesVisited[first.scenesVisited.size() - 3], "Gameplay");
  EXPECT_EQ(first.scenesVisited.back(), "MainMenu");
  // The story: one line per event that matters, tags stripped.
  for (const char* line : {"[MainMenu] first launch: privacy panel shown, daily reward held back",
                           "[Check] Good Decision!", "[CarCheck] ParkedCarNoParking named: no-parking zone",
                           "[GameManager] entered 'DrivenPoliceCar' (health 100, fuel 6)",
                           "[patrol] ad shown: Rewarded (4 this run)",  // the refuel's video
                           "[SpeedCamera] captured", "[SpeedCamera] claimed 100", "[Missions] incoming call",
                           "[Missions] mission complete: reward", "[ParkingTrigger] Parking COMPLETE → Stars:",
                           "[Parking] paid 100", "[GameManager] left the vehicle",
                           "[Dog] Ball thrown", "[Loading] loading MainMenu",
                           "Ads] AdsCalling initialized"})  // a tagged line, printed without its tags
    EXPECT_TRUE(Printed(line)) << line;
  EXPECT_FALSE(Printed("<color=")) << "rich-text tags printed raw";
  EXPECT_TRUE(Printed("checks:    3 decided, 3 right"));
  // 500 from the menu's video, 300 or 200 for a call's mission and a bonus of at least 300, 100
  // from the speed camera, 100 for the parking, roadside cash; the garage was tried, not bought.
  EXPECT_GE(first.cash, 500 + 200 + 300 + 100 + 100);
  EXPECT_EQ(first.xp, 150);  // three right decisions
  EXPECT_EQ(first.checks, 3);
  EXPECT_EQ(first.rightDecisions, 3);
  // Two calls taken by car; a suspect may be lost in the traffic, not both.
  EXPECT_GE(first.missionsCompleted, 1);
  EXPECT_EQ(first.missionsCompleted + first.missionsFailed, 2);
  EXPECT_GT(first.metresDriven, 500);
  EXPECT_NE(std::find(first.designEvents.begin(), first.designEvents.end(), "Fuel_Completed"), first.designEvents.end());
  EXPECT_EQ(first.rank, "Cadet");
  int rewarded = 0;
  for (const auto& [kind, n] : first.adsShown)
    if (kind == "Rewarded") rewarded = n;
  EXPECT_EQ(rewarded, 4);  // 500 cash, the car's and the officer's trials, the refuel

  patrol::RunSummary next;
  ASSERT_EQ(Play(std::string(PATROL_CONTENT_DIR) + "/autoplay/patrol_return.json", next), 0) << next.autoplayFailure;
  EXPECT_TRUE(next.scriptFinished);
  EXPECT_FALSE(Printed("[MainMenu] first launch: privacy panel shown"));
  EXPECT_TRUE(Printed("[DailyReward] day 0 claimed: 100 cash (cash " + std::to_string(first.cash + 100) + ")"));
  EXPECT_EQ(next.cash, first.cash + 100);
  EXPECT_EQ(next.xp, first.xp);
  EXPECT_EQ(next.scene, "MainMenu");

  // The whole visit again on the saved game: the first launch's prompts are skipped, not failed.
  patrol::RunSummary again;
  ASSERT_EQ(Play(patrol::DefaultAutoplayScript(), again), 0) << again.autoplayFailure;
  EXPECT_TRUE(again.scriptFinished);
  EXPECT_TRUE(Printed("no active widget 'PrivacyPanel/AcceptBtn': optional, skipped"));
  EXPECT_GE(again.missionsCompleted, 1);
  EXPECT_GT(again.cash, next.cash);
  EXPECT_EQ(again.xp, next.xp + 150);
}

TEST_F(DefaultRun, AStepThatCannotBeDoneNamesItselfAndFailsTheRun) {
  const std::string script = patrol::test::TempPath("patrol_bad_step.json");
  std::ofstream(script) << R"({"actions": [{"at": 1.0, "do": "click", "widget": "NoSuchBtn"}]})";
  patrol::RunSummary s;
  EXPECT_EQ(Play(script, s, 3.0), 2);
  EXPECT_FALSE(s.scriptFinished);
  EXPECT_NE(s.autoplayFailure.find("'click' at 1.00s"), std::string::npos) << s.autoplayFailure;
  EXPECT_NE(s.autoplayFailure.find("NoSuchBtn"), std::string::npos) << s.autoplayFailure;
  EXPECT_LT(s.realSeconds, 1.5);  // stopped at the failing step, not run to the end
}

}  // namespace
