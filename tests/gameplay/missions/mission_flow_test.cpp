/*
 * Follows a mission through the controller itself: what the start switches off, the countdown, the
 * timelines of failure, completion and arrest, the payout and the return of the world. Build()
 * provides the controller with a probe mission as entry 0, worth 200; tests start it, end it with
 * a call such as LevelFail() or MissionComplete(), and step time to either side of a deadline.
 * Endings run as routines, so their panels and payments come frames or seconds after the call.
 * Coins and XP are read back from the settings store, which shows that they were really booked.
 */
#include <string>

#include "engine/core/log.h"
#include "frontend/rank/rank_system.h"
#include "sdk/analytics/design_analytics.h"
#include "services/ads/auto_ads_manager.h"
#include "tests/gameplay/missions/missions_fixture.h"

namespace missions_test {
namespace {

using eng::SettingsStore;
using sdk::analytics::DesignAnalytics;

TEST_F(MissionsTest, StartThinsOutTheWorldBeforeTheMissionScriptRuns) {
  Build();
  PlayerVehicle& car = Drive();
  // Slow time and an open objective panel are the state an offer leaves behind, and the start has
  // to undo both.
  eng::Time::SetTimeScale(0.01f);
  gm->MissionObjectivePanel->SetActive(true);
  gm->StartMission();

  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  EXPECT_FALSE(Shown(gm->MissionObjectivePanel));
  EXPECT_EQ(probe->enabled, 1);
  // The probe notes the state of the world at the moment it is enabled. Checking the objects after
  // StartMission() would not show whether they were switched off before or after the script ran.
  EXPECT_TRUE(probe->sawBusy);
  EXPECT_FALSE(probe->sawTriggersOn);
  EXPECT_FALSE(probe->sawHiddenOn);
  EXPECT_FALSE(gm->CheckCivilianParent->activeSelf());
  EXPECT_EQ(nos->count, 2);          // one NOS charge for the mission
  EXPECT_EQ(TextOf(nos->Counter), "");  // no counter linked: nothing to show
  EXPECT_FALSE(car.GetComponent<eng::Rigidbody>()->isKinematic());  // damage and fuel reset
}

TEST_F(MissionsTest, CountdownTurnsRedAtTwentySecondsAndFailsAtZero) {
  Build();
  gm->StartMission();
  gm->StartTimer(21);
  EXPECT_TRUE(Shown(gm->timerObject));
  // 21 less 0.5 leaves 20.5 s, which the display rounds down to 20.
  Frame(0.5f);
  EXPECT_EQ(TextOf(gm->timerText), "00:20");
  EXPECT_FLOAT_EQ(gm->timerText->color.g, 1);  // 20.5 s left: still white
  Frame(0.5f);
  EXPECT_FLOAT_EQ(gm->GetElapsedTime(), 20);
  EXPECT_FLOAT_EQ(gm->timerText->color.g, 0);  // 20.0 s exactly: red
  EXPECT_FLOAT_EQ(gm->timerText->color.r, 1);

  // Leaves less time than the next frame takes: 0.01 - 0.5 would be -0.49, so this frame has to
  // stop at zero.
  gm->elapsedTime = 0.01f;
  Frame(0.5f);
  EXPECT_EQ(TextOf(gm->timerText), "00:00");  // not a negative time
  EXPECT_FALSE(gm->isRunning);
  EXPECT_FALSE(Shown(gm->timerObject));
  EXPECT_FALSE(Enabled(motrelControls));  // the failure routine began
}

TEST_F(MissionsTest, ACountdownOfZeroFailsOnTheNextFrameAndFollowsTheFailureTimeline) {
  Build();
  gm->StartMission();
  // A length of zero still starts the countdown; the failure comes from the next frame, not from
  // this call.
  gm->StartTimer(0);
  Frame(0.1f);
  EXPECT_FALSE(Enabled(motrelControls));
  EXPECT_FALSE(Enabled(playerControls));
  EXPECT_TRUE(gm->isMissionStarted);  // the world comes back with the failed panel
  // The failure began in the frame above, so this is 0.95 s into its timeline and the next step
  // reaches 1.05 s.
  Seconds(0.95, 0.05f);
  EXPECT_FALSE(Shown(gm->LoseAnimPanel));
  Seconds(0.1, 0.05f);
  EXPECT_TRUE(Shown(gm->LoseAnimPanel));  // 1 s in
  // 2.9 s in, just before the failed panel replaces the lose animation.
  Seconds(1.85, 0.05f);
  EXPECT_FALSE(Shown(gm->LevelFailedPanel));
  Seconds(0.15, 0.05f);  // 3 s in
  EXPECT_TRUE(Shown(gm->LevelFailedPanel));
  EXPECT_FALSE(Shown(gm->LoseAnimPanel));
  EXPECT_FALSE(gm->isMissionStarted);
  EXPECT_FALSE(Shown(gm->Missions[0].MissionObject));
  EXPECT_EQ(SettingsStore::GetInt("coins", 0), 0);  // failing costs nothing
  EXPECT_EQ(GameManager::missionsFailed(), 1);
}

TEST_F(MissionsTest, FormatTimeDropsHoursAndRoundsDown) {
  // Minutes wrap at 60 because hours are dropped: 3725 s is 1 h 2 min 5 s and reads 02:05.
  // Fractions are cut off, so 59.9 s stays at 00:59.
  const struct {
    float t;
    const char* text;
  } cases[] = {{0, "00:00"}, {0.99f, "00:00"}, {59.9f, "00:59"}, {60, "01:00"}, {90, "01:30"},
               {3599, "59:59"}, {3600, "00:00"}, {3725, "02:05"}};
  // The streamed time tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(GameManager::FormatTime(c.t), c.text) << c.t;
}

TEST_F(MissionsTest, CompletionPaysRewardAndBonusAndTheVideoPaysTwiceMoreWithXP) {
  Build();
  content::BuildRankUi();
  Ads();
  gm->StartMission();
  gm->MissionComplete(0);
  EXPECT_FALSE(Enabled(motrelControls));
  EXPECT_FALSE(gm->isMissionStarted);  // the world comes back at once
  // The payout and its panel are not there when MissionComplete() returns; they need these frames.
  Frame();
  Frame();
  ASSERT_TRUE(Shown(gm->LevelCompletePanel));
  // The bonus is random, so it is worked out from the total: a total of 560 would mean a bonus of
  // 360. The fixed 200 is the probe mission's reward.
  const int bonus = gm->TotalReward - 200;
  EXPECT_GE(bonus, 300);
  EXPECT_LE(bonus, 499);
  EXPECT_EQ(TextOf(gm->MissionRewardText), "200");
  EXPECT_EQ(TextOf(gm->BonusRewardText), std::to_string(bonus));
  EXPECT_EQ(TextOf(gm->TotalRewardText), std::to_string(gm->TotalReward));
  EXPECT_EQ(SettingsStore::GetInt("coins", 0), gm->TotalReward);
  EXPECT_EQ(SettingsStore::GetInt("PlayerXP", 0), 0);  // completion itself grants no XP

  gm->Mission2XReward();
  EXPECT_EQ(SettingsStore::GetInt("coins", 0), gm->TotalReward);  // only on the earned reward
  // Long enough for the video to end and pay. Twice the total comes on top of what was already
  // paid, so 560 coins become 1680.
  Seconds(6.0, 0.02f);
  EXPECT_EQ(SettingsStore::GetInt("coins", 0), 3 * gm->TotalReward);
  EXPECT_EQ(SettingsStore::GetInt("PlayerXP", 0), 200);
  EXPECT_TRUE(Shown(gm->VictoryAnimPanel));
  EXPECT_FALSE(Shown(gm->LevelCompletePanel));
  EXPECT_TRUE(Enabled(motrelControls));
  const auto events = DesignAnalytics::DesignEventIds();
  EXPECT_NE(std::find(events.begin(), events.end(), "RewardVid_Mission2XReward"), events.end());
}

TEST_F(MissionsTest, RewardButtonsNeedAConnectionAndPayOnlyOnAnEarnedReward) {
  Build();
  Ads();
  gm->LevelFailedPanel->SetActive(true);
  eng::Application::SetInternetReachability(eng::NetworkReachability::NotReachable);
  gm->SkipMissionReward();
  // Set by hand without a mission, so that a wrongly paid reward would show in the coins.
  gm->TotalReward = 500;
  gm->Mission2XReward();
  // The same wait as in the connected case below, so nothing happening here is not just a matter
  // of too little time.
  Seconds(6.0, 0.02f);
  EXPECT_TRUE(Shown(gm->LevelFailedPanel));
  EXPECT_FALSE(Shown(gm->SkipMissionText));
  EXPECT_EQ(SettingsStore::GetInt("coins", 0), 0);

  eng::Application::SetInternetReachability(eng::NetworkReachability::ReachableViaLocalAreaNetwork);
  gm->SkipMissionReward();
  Seconds(6.0, 0.02f);
  EXPECT_FALSE(Shown(gm->LevelFailedPanel));
  EXPECT_TRUE(Shown(gm->SkipMissionText));
  EXPECT_EQ(SettingsStore::GetInt("coins", 0), 0);  // a skip pays nothing
}

TEST_F(MissionsTest, RestoringTheWorldBringsHiddenObjectsBackAfterFifteenSeconds) {
  Build();
  gm->StartMission();
  // A start value of 5 tells adding 15 s, which gives 20, from setting the timer to 15.
  calls->timer = 5;
  // These three are opened by hand because the probe mission does not need them; ending any
  // mission has to close them.
  gm->ObjectivePopUp->SetActive(true);
  gm->GetBackTimer->SetActive(true);
  gm->ChaseCarHealthBar->SetActive(true);
  gm->MissionOverThings();

  EXPECT_FALSE(gm->isMissionStarted);
  EXPECT_TRUE(gm->CheckCivilianParent->activeSelf());
  EXPECT_TRUE(gm->MissionTriggersParent->activeSelf());
  EXPECT_FALSE(Shown(gm->ObjectivePopUp) || Shown(gm->GetBackTimer) || Shown(gm->ChaseCarHealthBar));
  EXPECT_FALSE(Shown(gm->Missions[0].MissionObject));
  EXPECT_FLOAT_EQ(calls->timer, 20);  // the next call 15 s later
  Seconds(14.9);
  EXPECT_FALSE(gm->HidenObject[0]->activeSelf());
  Seconds(0.2);
  EXPECT_TRUE(gm->HidenObject[0]->activeSelf());
}

TEST_F(MissionsTest, AMissionBegunWithinFifteenSecondsKeepsTheHiddenObjectsHidden) {
  Build();
  gm->StartMission();
  gm->MissionOverThings();
  Seconds(5);
  gm->StartMission();
  // This is 17 s after the first mission ended, past the 15 s at which the objects would have come
  // back, so the second start has to keep that from happening.
  Seconds(12);
  EXPECT_FALSE(gm->HidenObject[0]->activeSelf());
}

TEST_F(MissionsTest, ContinueZeroesBothPanelCountsAndGivesTheControlsBack) {
  Build();
  auto& autoAds = eng::GameObject::Create("AutoAdsManager").AddComponent<AutoAdsManager>();
  Frame();
  // Counts above 1 tell zeroing from merely closing one panel.
  calls->activePanelCount = 3;
  autoAds.activePanelCount = 2;
  gm->LevelFail();
  Seconds(3.1);
  // Any scale other than 1 will do; it makes the reset by MissionNextBtn() visible.
  eng::Time::SetTimeScale(0.3f);
  gm->MissionNextBtn();
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  EXPECT_EQ(calls->activePanelCount, 0);
  EXPECT_EQ(autoAds.activePanelCount, 0);
  EXPECT_FALSE(Shown(gm->LevelFailedPanel));
  // Enabled() and activeSelf() are separate states: the controls work again, but the car's stay
  // hidden as long as the player is on foot.
  EXPECT_TRUE(Enabled(motrelControls));
  EXPECT_TRUE(Enabled(playerControls));
  EXPECT_FALSE(motrelControls->activeSelf());  // each as it was: on foot
  EXPECT_TRUE(playerControls->activeSelf());
}

TEST_F(MissionsTest, OnlyTheFirstEndOfAMissionCounts) {
  Build();
  gm->StartMission();
  gm->StartTimer(90);
  // The first ending wins, so the order of these calls matters: the arrest comes first and the two
  // after it must have no effect.
  gm->EnemyCarAressted();
  EXPECT_FALSE(gm->isRunning);  // the arrest stops the countdown
  gm->LevelFail();              // e.g. a late timeout
  gm->MissionComplete(0);
  // Past both the 2 s of the arrest and the 3 s of a failure, so either outcome would be visible
  // by now.
  Seconds(5);
  EXPECT_TRUE(Shown(gm->LevelCompletePanel));
  EXPECT_FALSE(Shown(gm->LevelFailedPanel));
  EXPECT_FALSE(Shown(gm->LoseAnimPanel));
  EXPECT_EQ(SettingsStore::GetInt("coins", 0), gm->TotalReward);  // paid once
  EXPECT_EQ(GameManager::missionsCompleted(), 1);
  EXPECT_EQ(GameManager::missionsFailed(), 0);

  // The next mission may end again.
  gm->MissionNextBtn();
  // A new start has to lift the block on further endings, or no later mission could ever end.
  gm->StartMission();
  gm->LevelFail();
  Seconds(3.1);
  EXPECT_TRUE(Shown(gm->LevelFailedPanel));
}

TEST_F(MissionsTest, ArrestReplacesTheVehicleShowsTheAnimationAndCompletes) {
  Build();
  // Away from the origin, so that a vehicle put back at a default place would be noticed.
  PlayerVehicle& car = Drive({5, 0, 5});
  gm->StartMission();
  gm->EnemyCarAressted();
  EXPECT_TRUE(Shown(gm->ArrestAnimPanel));
  Seconds(1.9);
  EXPECT_FALSE(Shown(gm->LevelCompletePanel));
  Seconds(0.2);  // 2 s: completion begins, one frame to pay
  EXPECT_TRUE(Shown(gm->LevelCompletePanel));
  EXPECT_TRUE(Shown(gm->ArrestAnimPanel));
  Seconds(1.0);
  EXPECT_FALSE(Shown(gm->ArrestAnimPanel));
  EXPECT_FLOAT_EQ(car.transform().position().x, 5);  // re-placed where it stood
  EXPECT_FLOAT_EQ(car.transform().position().z, 5);
}

}  // namespace
}  // namespace missions_test
