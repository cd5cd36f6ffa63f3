// The daily reward ladder on the menu scene, with an injected clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/frontend/front_end_scenes.h"
#include "content/registry.h"
#include "content/services/shop_review_content.h"
#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "engine/device/application.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "frontend/menu/menu_manager.h"
#include "frontend/menu/reward_timer.h"
#include "sdk/analytics/design_analytics.h"
#include "services/check_internet_connection.h"
#include "services/shop/in_app_manager.h"
#include "tests/frontend/menu/menu_fixture.h"

namespace {

using eng::SettingsStore;
using std::chrono::hours;

// Checks the seven-day reward ladder by writing a claim history into the store, opening the menu
// scene and reading the timer's marks, panels and texts. Claimed and StoreLastClaimed write that
// history relative to utcNow, so they run before OpenTimer, whose first frame evaluates it. The
// injected clock stands still while frames run: frames drive the delays of a few seconds, and only
// Advance moves the 24-hour wait. The privacy flag is set in advance because a first launch holds
// the daily reward back.
class DailyRewardTest : public menutest::MenuSceneTest {
 protected:
  void SetUp() override {
    MenuSceneTest::SetUp();
    SettingsStore::SetInt("PrivacyPanel", 1);  // not the first launch
  }
  // Stores days 0 to lastDay as claimed, the last one hoursAgo. With clicked at 0 the step to the
  // next day is still to be made; once the wait is over, opening the menu raises lastClaimedDay
  // and sets clicked to 1.
  void Claimed(int lastDay, double hoursAgo, int clicked = 0) {
    for (int i = 0; i <= lastDay; ++i) SettingsStore::SetInt("Day" + std::to_string(i), 1);
    SettingsStore::SetInt("lastClaimedDay", lastDay);
    SettingsStore::SetInt("clicked", clicked);
    StoreLastClaimed(hoursAgo);
  }
  // A negative hoursAgo puts the claim in the future, as after a device clock has been set back.
  void StoreLastClaimed(double hoursAgo) {
    const auto at = utcNow - std::chrono::duration_cast<eng::SystemTime::duration>(
                                 std::chrono::duration<double, std::ratio<3600>>(hoursAgo));
    SettingsStore::SetString("LastClaimed", eng::FormatDateTime(at, false));
  }
  RewardTimer& OpenTimer(bool services = false, bool online = true) { return *Open(services, online).reward; }
  // Answers the day marked as ready, or -1 for none. It also checks that both markers of that day
  // agree and that no second day is marked; these checks do not stop the scan, so with two days
  // the later one is returned.
  static int ReadyDay(const RewardTimer& t) {
    int day = -1;
    for (int i = 0; i < 7; ++i)
      if (t.readyReward[i]->activeSelf()) {
        EXPECT_TRUE(t.readyReward2[i]->activeSelf());
        EXPECT_EQ(day, -1) << "two days ready";
        day = i;
      }
    return day;
  }
  // The panel is shown and hidden through its enabled flag, so its object being active says
  // nothing about it.
  static bool PanelOpen(const RewardTimer& t) { return t.rewardPanel->enabled(); }
  void Advance(hours h) { utcNow += h; }

};

// A stored history and what opening the menu must make of it, both on screen and in the store.
struct OpenCase {
  const char* name;
  int lastDay;           // -1: nothing claimed
  double hoursAgo;       // since "LastClaimed"
  int readyDay;          // -1: none
  bool panel;            // opened by itself
  bool continueBtn;
  bool unlockBtn;
  const char* countdown; // nullptr: not shown
  int lastClaimedDay;    // stored afterwards
  int clicked;
};

class DailyRewardOpens : public DailyRewardTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(DailyRewardOpens, OpeningTheMenuShowsTheLadderAsStored) {
  const OpenCase& c = GetParam();
  if (c.lastDay >= 0) Claimed(c.lastDay, c.hoursAgo);
  RewardTimer& t = OpenTimer();
  EXPECT_EQ(ReadyDay(t), c.readyDay);
  EXPECT_EQ(PanelOpen(t), c.panel);
  EXPECT_EQ(t.ContinueBtn->activeSelf(), c.continueBtn);
  EXPECT_EQ(t.unlockWithAdButton->activeSelf(), c.unlockBtn);
  if (c.countdown) {
    // Three hours into the 24-hour wait leaves 21 hours, read as 20:59:59 after the first frame. A
    // claim 5 hours ahead of the clock leaves 29, read as 28:59:59.
    EXPECT_EQ(t.timeText->text, c.countdown);
    EXPECT_EQ(t.timeTextMenu->text, c.countdown);
  }
  EXPECT_EQ(Int("lastClaimedDay"), c.lastClaimedDay);
  EXPECT_EQ(Int("clicked"), c.clicked);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(t.Claimed[i]->activeSelf(), i <= c.lastDay) << i;

  // Opening again advances nothing further (day 6 is offered from the panel, unmarked).
  Relaunch();
  RewardTimer& again = OpenTimer();
  EXPECT_EQ(ReadyDay(again), c.readyDay == 6 ? -1 : c.readyDay);
  EXPECT_EQ(again.ClaimableDay(), c.readyDay);
  EXPECT_EQ(Int("lastClaimedDay"), c.lastClaimedDay);
}

// ThirtyHoursAfterDay2 is past the 24 hours, so lastClaimedDay goes from 2 to 3, clicked becomes 1
// and the panel opens by itself. After day 5 the same step leads to day 6, but the panel stays
// closed.
INSTANTIATE_TEST_SUITE_P(
    Cases, DailyRewardOpens,
    ::testing::Values(OpenCase{"FreshInstall", -1, 0, 0, true, false, false, nullptr, 0, 0},
                      OpenCase{"ThreeHoursAfterDay1", 1, 3, -1, false, true, true, "20:59:59", 1, 0},
                      OpenCase{"ThirtyHoursAfterDay2", 2, 30, 3, true, false, false, nullptr, 3, 1},
                      OpenCase{"DayAfterDay5OffersDay6FromThePanelOnly", 5, 25, 6, false, false, false, nullptr, 6, 1},
                      OpenCase{"ClockSetBack", 0, -5, -1, false, true, true, "28:59:59", 0, 0}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(DailyRewardTest, ClaimPaysCountsDownAndOffersToDoubleAfter2500ms) {
  RewardTimer& t = OpenTimer();
  t.ClaimReward(0);
  EXPECT_EQ(Int("coins"), 100);
  EXPECT_EQ(Int("Day0"), 1);
  EXPECT_EQ(ReadyDay(t), -1);
  EXPECT_TRUE(t.Claimed[0]->activeSelf());
  EXPECT_TRUE(t.congratesPanel->activeSelf());
  EXPECT_EQ(scene.menu->CoinText[0]->text, "100");
  Frame(0.02f);
  EXPECT_EQ(t.timeText->text, "23:59:59");
  EXPECT_TRUE(t.timeText->enabled());
  EXPECT_TRUE(t.ContinueBtn->activeSelf());
  // With the frame above this makes 2.42 s, just short of the 2.5 s delay; the next 0.2 s crosses
  // it.
  Seconds(2.4, 0.02f);
  EXPECT_FALSE(t.reward2XPanel->activeSelf());
  Seconds(0.2, 0.02f);
  EXPECT_TRUE(t.reward2XPanel->activeSelf());
  EXPECT_FALSE(t.congratesPanel->activeSelf());
  EXPECT_EQ(t.reward2XCashText->text, "100 CASH");
  EXPECT_EQ(eng::ParseDateTime(SettingsStore::GetString("LastClaimed"), false), eng::Clock::Now());
}

TEST_F(DailyRewardTest, OnlyTheDayOnOfferCanBeClaimed) {
  RewardTimer& t = OpenTimer();
  // Day 3 exists but is not on offer; the other three lie outside days 0 to 6.
  for (int day : {-1, 3, 7, 42}) t.ClaimReward(day);
  EXPECT_EQ(Int("coins"), 0);
  t.ClaimReward(0);
  t.ClaimReward(0);  // the wait runs now
  t.ClaimReward(1);
  EXPECT_EQ(Int("coins"), 100);
  EXPECT_EQ(Int("Day1"), 0);
}

TEST_F(DailyRewardTest, ClaimingDay6RestartsTheLadderAndDay0ComesBackADayLater) {
  Claimed(5, 25);
  RewardTimer& t = OpenTimer();
  t.ClaimReward(6);
  EXPECT_EQ(Int("coins"), 2000);
  // Claiming the last day clears all seven flags, its own included, so that the ladder can start
  // over.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Int("Day" + std::to_string(i)), 0);
  EXPECT_EQ(Int("lastClaimedDay"), 0);
  // Exactly 24 hours is enough to end the wait.
  Advance(hours{24});
  Relaunch();
  RewardTimer& next = OpenTimer();
  EXPECT_EQ(ReadyDay(next), 0);
  EXPECT_TRUE(PanelOpen(next));
  next.ClaimReward(0);
  EXPECT_EQ(Int("coins"), 2100);
}

TEST_F(DailyRewardTest, DisplayTimeWritesBothTexts) {
  RewardTimer& t = OpenTimer();
  // 3725 s is 1 hour (3600), 2 minutes (120) and 5 seconds.
  t.DisplayTime(3725);
  EXPECT_EQ(t.timeText->text, "01:02:05");
  EXPECT_EQ(t.timeTextMenu->text, "01:02:05");
}

TEST_F(DailyRewardTest, DoublingPaysTheDayAgainAndClosesThePanel2sLater) {
  // Thirty hours after day 1 the offer is day 2, which pays 300, and doubling it brings the total
  // to 600.
  Claimed(1, 30);
  RewardTimer& t = OpenTimer(/*services=*/true);
  t.ClaimReward(2);
  EXPECT_EQ(Int("coins"), 300);
  t.DoubleReward();
  Seconds(8.0, 0.02f);
  EXPECT_EQ(Int("coins"), 600);
  EXPECT_FALSE(PanelOpen(t));
  EXPECT_FALSE(t.congratesPanel->activeSelf());
  const auto ids = sdk::analytics::DesignAnalytics::DesignEventIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "DailyReward_2X"), 1);
}

TEST_F(DailyRewardTest, OfflineDoublingDoesNothing) {
  RewardTimer& t = OpenTimer(/*services=*/true, /*online=*/false);
  t.ClaimReward(0);
  t.DoubleReward();
  Seconds(8.0, 0.02f);
  EXPECT_EQ(Int("coins"), 100);
}

TEST_F(DailyRewardTest, UnlockByVideoReadiesTheNextDayAndTheNextCheckAdvancesIt) {
  Claimed(1, 3);
  RewardTimer& t = OpenTimer(/*services=*/true);
  ASSERT_TRUE(t.unlockWithAdButton->activeSelf());
  t.UnlockNextRewardWithAd();
  Seconds(8.0, 0.02f);
  // The video does not hand out the day. It moves the claim time back to exactly 24 hours ago, so
  // the regular check finds the wait over and makes the usual step from day 1 to day 2.
  EXPECT_EQ(eng::ParseDateTime(SettingsStore::GetString("LastClaimed"), false), eng::Clock::Now() - hours{24});
  EXPECT_EQ(ReadyDay(t), 2);
  EXPECT_FALSE(t.unlockWithAdButton->activeSelf());
  EXPECT_EQ(Int("lastClaimedDay"), 2);
  EXPECT_EQ(Int("clicked"), 1);
  t.ClaimReward(2);
  EXPECT_EQ(Int("coins"), 300);
}

TEST_F(DailyRewardTest, OfflineUnlockGivesTheDayWithoutAVideo) {
  Claimed(0, 3);
  RewardTimer& t = OpenTimer(/*services=*/true, /*online=*/false);
  t.UnlockNextRewardWithAd();
  // A single frame is enough here, as there is no video to wait for.
  Frame(0.02f);
  EXPECT_EQ(ReadyDay(t), 1);
  EXPECT_EQ(Int("lastClaimedDay"), 1);
  EXPECT_EQ(Impressions(adstest::AdKind::Rewarded) + DirectImpressions(adstest::AdKind::Rewarded), 0);
}

TEST_F(DailyRewardTest, UnlockRightAfterTheRestartReadiesDay0) {
  Claimed(5, 25);
  RewardTimer& t = OpenTimer();
  t.ClaimReward(6);
  // The restart left lastClaimedDay at 0 with day 0 unclaimed, so the unlock must offer day 0 and
  // not move on to day 1. The total is then 2000 + 100.
  t.UnlockNextRewardWithAd();  // no ad manager: at once
  Frame(0.02f);
  EXPECT_EQ(ReadyDay(t), 0);
  t.ClaimReward(0);
  EXPECT_EQ(Int("Day0"), 1);
  EXPECT_EQ(Int("coins"), 2100);
}

TEST_F(DailyRewardTest, UnreadableLastClaimedIsSaidOnceAndCountsAsNeverClaimed) {
  SettingsStore::SetString("LastClaimed", "3/1/2025 10:00:00 AM");
  RewardTimer& t = OpenTimer();
  // Five more frames give the timer the chance to repeat the message on each of them.
  Frames(5, 0.02f);
  EXPECT_EQ(ReadyDay(t), 0);
  int said = 0;
  for (const auto& l : lines) said += l.find("unreadable LastClaimed") != std::string::npos;
  EXPECT_EQ(said, 1);
}

TEST_F(DailyRewardTest, WithinTheWaitTheEverythingOfferOpensOnce) {
  Claimed(1, 3);
  Build();
  // The shop has to exist before the timer opens, because the timer shows the offer on the shop's
  // own panel during its first frame.
  InAppManager& shop = content::BuildShop();
  RewardTimer& t = OpenTimer();
  EXPECT_TRUE(t.everythingShowed);
  EXPECT_TRUE(shop.UnlockEverythingPanel->activeSelf());
  // Closed by hand, so a second opening would be seen; everythingShowed is what holds it back.
  shop.UnlockEverythingPanel->SetActive(false);
  t.OpenEverythingPanel();
  EXPECT_FALSE(shop.UnlockEverythingPanel->activeSelf());
}

}  // namespace
