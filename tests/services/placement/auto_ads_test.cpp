// The automatic interstitial of the gameplay scene: interval by session variant, the hold
// while panels are open or a mission runs, the countdown panel, added time and start-up.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/ui/widgets.h"
#include "services/ads/auto_ads_manager.h"
#include "services/ads/gameplay_link.h"
#include "tests/services/ads/ads_fixture.h"

namespace adstest {
namespace {

constexpr const char* kShow = "[AutoAdsManager] SHOW INTERSTITIAL";

// Stands in for the gameplay controller that fills the link.
class FakeGameManager : public eng::Component {
  ENG_COMPONENT(FakeGameManager)
};

class AutoAdsTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    eng::SceneManager::Register("Gameplay", -1, [] {});
  }

  // The remote values as a fetch leaves them, for every variant.
  void Remote(bool enabled, double s1, double s2, double s3) {
    remote->SetValue("police_isAutoAdsEnabled", enabled);
    remote->SetValue("police_autoAdsInterval_S1", s1);
    remote->SetValue("police_autoAdsInterval_S2", s2);
    remote->SetValue("police_autoAdsInterval_S3", s3);
  }

  // The timer with its countdown panel; its first frame reads the configuration.
  AutoAdsManager& MakeTimer() {
    auto& root = eng::GameObject::Create("AutoAdsManager");
    auto& panel = eng::GameObject::Create("CountdownPanel");
    panel.transform().SetParent(&root.transform());
    auto& counter = panel.AddComponent<eng::ui::Text>();
    timer = &root.AddComponentWith<AutoAdsManager>([&](AutoAdsManager& a) {
      a.countdownPanel = &panel;
      a.Counter = &counter;
    });
    return *timer;
  }
  bool CountdownShown() const { return timer->countdownPanel->activeSelf(); }
  std::string CountdownText() const { return timer->Counter->text; }

  AutoAdsManager* timer = nullptr;
};

struct VariantCase {
  const char* name;
  int launchesBefore;
  float interval;
};

class AutoAdsVariantTest : public AutoAdsTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(AutoAdsVariantTest, ShowsAnInterstitialEveryIntervalOfTheSessionVariant) {
  const VariantCase& c = GetParam();
  eng::SettingsStore::SetInt("GAME_SESSION_COUNT", c.launchesBefore);
  Build();
  Remote(true, 30.0, 20.0, 12.0);
  MakeTimer();
  Frame(0.05f);
  EXPECT_FLOAT_EQ(timer->adInterval, c.interval);
  EXPECT_TRUE(eng::Log::Contains(fmt::format("[AutoAdsManager] MyFirebase \xE2\x86\x92 Enabled:True  Interval:{}s",
                                             c.interval)));

  // The next countdown starts the frame after each interstitial: a frame's worth of drift a round.
  for (int round = 1; round <= 3; ++round) {
    const double due = round * (c.interval + 0.05);
    Seconds(due - 0.3 - eng::Time::time(), 0.05f);
    EXPECT_EQ(eng::Log::Count(kShow), round - 1) << "round " << round;
    Seconds(0.6, 0.05f);
    EXPECT_EQ(eng::Log::Count(kShow), round) << "round " << round;
  }
  // Each one goes through the placement rules.
  EXPECT_EQ(eng::Log::Count("[Ads] ShowInterstitialWithMediation() called"), 3);
}

INSTANTIATE_TEST_SUITE_P(Variants, AutoAdsVariantTest,
                         ::testing::Values(VariantCase{"First", 0, 30.0f}, VariantCase{"Second", 1, 20.0f},
                                           VariantCase{"Third", 2, 12.0f}, VariantCase{"Later", 7, 12.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoAdsTest, AutomaticInterstitialInGameplayKeepsTheCooldown) {
  Build();
  Remote(true, 6.0, 6.0, 6.0);
  eng::SceneManager::LoadSceneNow("Gameplay");
  MakeTimer();
  Seconds(6.5, 0.05f);  // inside the first 10 s of game time: refused by the cooldown
  EXPECT_EQ(eng::Log::Count(kShow), 1);
  EXPECT_EQ(eng::Log::Count("Interstitial Cooldown Active"), 1);
  EXPECT_EQ(Impressions(AdKind::Interstitial), 0);
  Seconds(6.0, 0.05f);
  EXPECT_EQ(eng::Log::Count(kShow), 2);
  Seconds(2.0, 0.05f);
  EXPECT_EQ(Impressions(AdKind::Interstitial), 1);
}

TEST_F(AutoAdsTest, CountdownStandsStillWhilePanelsAreOpenOrAMissionRuns) {
  Build();
  Remote(true, 60.0, 60.0, 60.0);
  MakeTimer();
  Seconds(50.0, 0.05f);
  const float left = timer->remainingTime;
  EXPECT_NEAR(left, 10.0f, 0.1f);
  EXPECT_FALSE(CountdownShown());

  // Two panels open; closing one still holds.
  AutoAdsManager::Instance()->RegisterPanelOpen();
  AutoAdsManager::Instance()->RegisterPanelOpen();
  Seconds(30.0, 0.05f);
  AutoAdsManager::Instance()->RegisterPanelClose();
  EXPECT_TRUE(timer->AnyPanelActive());
  Seconds(30.0, 0.05f);
  EXPECT_FLOAT_EQ(timer->remainingTime, left);
  AutoAdsManager::Instance()->RegisterPanelClose();
  AutoAdsManager::Instance()->RegisterPanelClose();  // never below zero
  EXPECT_EQ(timer->activePanelCount, 0);

  // A mission running holds it too, and its countdown panel disappears meanwhile.
  Seconds(left - 4.2f, 0.05f);
  EXPECT_NEAR(timer->remainingTime, 4.2f, 0.06f);
  EXPECT_TRUE(CountdownShown());
  EXPECT_EQ(CountdownText(), "Ad Starting in 5s");
  auto& controller = eng::GameObject::Create("GameManager").AddComponent<FakeGameManager>();
  bool mission = true;
  GameplayLink::Set(controller, [&] { return mission; });
  Seconds(20.0, 0.05f);
  EXPECT_FALSE(CountdownShown());
  EXPECT_EQ(eng::Log::Count(kShow), 0);

  mission = false;
  Seconds(3.0, 0.05f);
  EXPECT_TRUE(CountdownShown());
  EXPECT_EQ(CountdownText(), "Ad Starting in 2s");
  // The controller going away counts as no mission.
  mission = true;
  eng::Destroy(controller.gameObject());
  Seconds(1.5, 0.05f);
  EXPECT_EQ(eng::Log::Count(kShow), 1);
  EXPECT_FALSE(CountdownShown());
  EXPECT_NEAR(timer->remainingTime, 60.0f, 1.0f);  // the next countdown is under way
}

TEST_F(AutoAdsTest, AllAdsClosedRemotelyHoldsTheCountdown) {
  Build();
  Remote(true, 10.0, 10.0, 10.0);
  remote->SetValue("closeAllAds", true);
  MakeTimer();
  Seconds(30.0, 0.05f);
  EXPECT_EQ(eng::Log::Count(kShow), 0);
  EXPECT_FLOAT_EQ(timer->remainingTime, 10.0f);
}

TEST_F(AutoAdsTest, ValuesThatArriveLaterWaitForTheNextAutomaticInterstitial) {
  Build();
  Remote(true, 10.0, 10.0, 10.0);
  MakeTimer();
  Seconds(2.0, 0.05f);
  remote->SetValue("police_autoAdsInterval_S1", 25.0);
  Seconds(8.2, 0.05f);
  EXPECT_EQ(eng::Log::Count(kShow), 1);
  EXPECT_FLOAT_EQ(timer->adInterval, 25.0f);
  Seconds(24.6, 0.05f);
  EXPECT_EQ(eng::Log::Count(kShow), 1);
  Seconds(0.6, 0.05f);
  EXPECT_EQ(eng::Log::Count(kShow), 2);

  // Switched off remotely: the current countdown was the last.
  remote->SetValue("police_isAutoAdsEnabled", false);
  Seconds(25.5, 0.05f);
  EXPECT_EQ(eng::Log::Count(kShow), 3);
  EXPECT_FALSE(timer->adsEnabled);
  EXPECT_FALSE(timer->timerRunning());
  Seconds(100.0, 0.1f);
  EXPECT_EQ(eng::Log::Count(kShow), 3);
}

TEST_F(AutoAdsTest, StoreWithoutValuesYetLeavesTheTimerOffForTheVisit) {
  Build();  // the store exists, nothing fetched
  MakeTimer();
  Frame();
  EXPECT_FALSE(timer->adsEnabled);
  EXPECT_FALSE(timer->timerRunning());
  Remote(true, 10.0, 10.0, 10.0);
  Seconds(120.0, 0.1f);
  EXPECT_EQ(eng::Log::Count(kShow), 0);
}

TEST_F(AutoAdsTest, WithoutARemoteStoreItRunsOnTheDefaults) {
  Build(/*withRemoteStore=*/false);
  MakeTimer();
  Frame();
  EXPECT_TRUE(eng::Log::Contains("[AutoAdsManager] MyFirebase not found! Using defaults."));
  EXPECT_TRUE(timer->adsEnabled);
  EXPECT_FLOAT_EQ(timer->adInterval, 45.0f);
  Seconds(44.8, 0.05f);
  EXPECT_EQ(eng::Log::Count(kShow), 0);
  Seconds(0.4, 0.05f);
  EXPECT_EQ(eng::Log::Count(kShow), 1);
}

TEST_F(AutoAdsTest, NonPositiveRemoteIntervalKeepsTheIntervalItHas) {
  Build();
  Remote(true, 0.0, 0.0, 0.0);
  MakeTimer().adInterval = 30.0f;
  Seconds(5.0, 0.05f);
  EXPECT_FLOAT_EQ(timer->adInterval, 30.0f);
  EXPECT_EQ(eng::Log::Count(kShow), 0);
}

TEST_F(AutoAdsTest, AddedAndMinimumTime) {
  Build();
  Remote(true, 60.0, 60.0, 60.0);
  MakeTimer();
  Seconds(50.0, 0.05f);
  ASSERT_NEAR(timer->remainingTime, 10.0f, 0.1f);
  timer->AddTime(200);
  EXPECT_FLOAT_EQ(timer->remainingTime, 180.0f);  // at most three intervals ahead
  timer->AddTime(0);
  timer->AddTime(-50);
  EXPECT_FLOAT_EQ(timer->remainingTime, 180.0f);
  timer->EnsureMinimumTime(20);
  EXPECT_FLOAT_EQ(timer->remainingTime, 180.0f);

  timer->remainingTime = 3.0f;
  timer->EnsureMinimumTime(20);
  EXPECT_FLOAT_EQ(timer->remainingTime, 20.0f);

  // Stopped, in its last seconds: the panel goes, nothing shows, and only a restart (which
  // added time brings about when no panel is open) starts it again from a full interval.
  Seconds(17.0, 0.05f);
  EXPECT_TRUE(CountdownShown());
  timer->StopTimer();
  EXPECT_FALSE(CountdownShown());
  Seconds(10.0, 0.05f);
  EXPECT_EQ(eng::Log::Count(kShow), 0);
  timer->RegisterPanelOpen();
  timer->AddTime(5);
  EXPECT_FALSE(timer->timerRunning());
  timer->RegisterPanelClose();
  timer->AddTime(5);
  EXPECT_TRUE(timer->timerRunning());
  EXPECT_FLOAT_EQ(timer->remainingTime, 60.0f);

  // Switched off: neither call changes anything.
  timer->adsEnabled = false;
  timer->AddTime(30);
  timer->EnsureMinimumTime(500);
  EXPECT_FLOAT_EQ(timer->remainingTime, 60.0f);
}

TEST_F(AutoAdsTest, RestartEntriesStartFromAFullInterval) {
  Build();
  Remote(true, 40.0, 40.0, 40.0);
  MakeTimer();
  for (const char* op : {"StartTimer", "ResumeTimer", "RestartTimer"}) {
    SCOPED_TRACE(op);
    Seconds(15.0, 0.05f);
    ASSERT_TRUE(eng::Ops::Call(*timer, op));
    EXPECT_FLOAT_EQ(timer->remainingTime, 40.0f);
    EXPECT_TRUE(timer->timerRunning());
  }
  timer->PauseTimer();
  EXPECT_FALSE(timer->timerRunning());
  timer->UseDefaultsAndStart();
  EXPECT_FLOAT_EQ(timer->remainingTime, 45.0f);
  EXPECT_TRUE(timer->timerRunning());
}

TEST_F(AutoAdsTest, OneTimerPerSceneAndTheInstanceGoesWithIt) {
  Build();
  AutoAdsManager& first = MakeTimer();
  auto& second = eng::GameObject::Create("Second").AddComponent<AutoAdsManager>();
  EXPECT_TRUE(second.gameObject().destroyRequested());
  EXPECT_EQ(AutoAdsManager::Instance(), &first);
  eng::Destroy(first.gameObject());
  Frame();
  EXPECT_EQ(AutoAdsManager::Instance(), nullptr);

  // One without its panel still counts down, and says what is missing.
  EXPECT_FALSE(eng::Log::Contains("countdownPanel is not assigned"));
  auto& bare = eng::GameObject::Create("Bare").AddComponent<AutoAdsManager>();
  EXPECT_EQ(AutoAdsManager::Instance(), &bare);
  EXPECT_TRUE(eng::Log::Contains("[AutoAdsManager] countdownPanel is not assigned! UI will not work."));
  Frame();  // its first frame finds no values yet and stays off
  bare.UseDefaultsAndStart();
  Seconds(46.0, 0.1f);
  EXPECT_EQ(eng::Log::Count(kShow), 1);
}

}  // namespace
}  // namespace adstest
