// The runner's default visit played as `patrol` plays it with no options: a first launch on a
// fresh data directory from the first scene back to the main menu, then the next launch on the
// same directory picking up the saved cash and XP.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/autoplay.h"
#include "app/run.h"
#include "content/autoplay/ui_autoplay.h"
#include "content/autoplay/vehicle_autoplay.h"
#include "content/registry.h"
#include "tests/support/temp_path.h"

namespace {

class DefaultRun : public ::testing::Test {
 protected:
  void SetUp() override {
    content::RegisterAll();
    // The runner registers these in this order; a widget's "release" comes from the vehicle set.
    for (auto& [kind, handler] : content::VehicleAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
    for (auto& [kind, handler] : content::UiAutoplayActions()) patrol::Autoplay::RegisterAction(kind, handler);
    // One directory per test: ctest runs the tests side by side.
    dir = patrol::test::TempPath(std::string("patrol_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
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
  EXPECT_TRUE(Printed("[MainMenu] first launch: privacy panel shown, daily reward held back"));
  EXPECT_TRUE(Printed("[Check] Good Decision!"));
  EXPECT_TRUE(Printed("[Loading] loading MainMenu"));
  EXPECT_TRUE(Printed("Ads] AdsCalling initialized"));  // a tagged line, printed without its tags
  EXPECT_FALSE(Printed("<color=")) << "rich-text tags printed raw";
  EXPECT_TRUE(Printed("checks:    2 decided, 2 right"));
  EXPECT_EQ(first.cash, 500);  // the menu's rewarded video; the garage was tried, not bought
  EXPECT_EQ(first.xp, 100);    // two right decisions
  EXPECT_EQ(first.checks, 2);
  EXPECT_EQ(first.rightDecisions, 2);
  EXPECT_EQ(first.missionsCompleted, 0);  // the call's mission is out of reach on foot
  EXPECT_EQ(first.missionsFailed, 1);
  EXPECT_EQ(first.rank, "Cadet");
  int rewarded = 0;
  for (const auto& [kind, n] : first.adsShown)
    if (kind == "Rewarded") rewarded = n;
  EXPECT_EQ(rewarded, 3);  // 500 cash, the car's and the officer's trials

  patrol::RunSummary next;
  ASSERT_EQ(Play(std::string(PATROL_CONTENT_DIR) + "/autoplay/patrol_return.json", next), 0) << next.autoplayFailure;
  EXPECT_TRUE(next.scriptFinished);
  EXPECT_FALSE(Printed("[MainMenu] first launch: privacy panel shown"));
  EXPECT_TRUE(Printed("[DailyReward] day 0 claimed: 100 cash (cash 600)"));
  EXPECT_EQ(next.cash, first.cash + 100);
  EXPECT_EQ(next.xp, first.xp);
  EXPECT_EQ(next.scene, "MainMenu");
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
