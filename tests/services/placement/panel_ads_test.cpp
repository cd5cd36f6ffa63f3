// Ads tied to panels: the delayed rectangle, the instant rectangle and the interstitial that
// comes before a panel's buttons, all on real time.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "gameplay/controller/game_manager.h"
#include "services/ads/panel_ads.h"
#include "tests/services/ads/ads_fixture.h"

namespace adstest {
namespace {

// Opens and closes panels that carry ad components and checks when their ads are requested. Banner
// calls are counted by their log lines, interstitials by a controller that takes the GameManager
// instance and counts requests. Two tests set the time scale to 0, so the delays must run on
// unscaled time to elapse at all.
constexpr const char* kMedium = "[Ads] ShowMediumBanner() called";
// Logged when the rectangle is hidden and the top banner returns.
constexpr const char* kTop = "[Ads] ShowTopBannerWithMeditation() called";

// Stands in for the gameplay controller and counts its interstitial requests.
struct RecordingGameManager : GameManager {
  ENG_COMPONENT(RecordingGameManager)
  int interstitials = 0;
  // Replaces the base Awake, whose set-up therefore does not run, and claims the instance if it is
  // free.
  void Awake() override {
    if (!instance()) *instance_ = this;
  }
  void ShowInt() override { ++interstitials; }
};

TEST_F(AdsTest, DelayedRectangleComesHalfASecondAfterThePanelOpensEvenInAPause) {
  BuildAndWarmUp();
  eng::Time::SetTimeScale(0);
  auto& panel = eng::GameObject::Create("Panel");
  panel.AddComponent<ShowBBannerWithDelay>();
  // Drops the warm-up's lines so the counts below start at zero.
  eng::Log::ClearCapture();
  Seconds(0.4, 0.05f);
  EXPECT_EQ(eng::Log::Count(kMedium), 0);
  // 0.4 s plus 0.2 s crosses the half-second delay.
  Seconds(0.2, 0.05f);
  EXPECT_EQ(eng::Log::Count(kMedium), 1);
  EXPECT_TRUE(ads->ShowingMediumRectNow);

  panel.SetActive(false);
  EXPECT_EQ(eng::Log::Count(kTop), 1);
  EXPECT_FALSE(ads->ShowingMediumRectNow);

  // Closed before the half second: the rectangle never comes.
  panel.SetActive(true);
  Seconds(0.2, 0.05f);
  // Closing at 0.2 s cancels the pending rectangle but still asks for the top banner, hence the
  // second count.
  panel.SetActive(false);
  Seconds(1.0, 0.05f);
  EXPECT_EQ(eng::Log::Count(kMedium), 1);
  EXPECT_EQ(eng::Log::Count(kTop), 2);

  // The operation works by name even though the panel is inactive.
  ASSERT_TRUE(eng::Ops::Call(*panel.GetComponent<ShowBBannerWithDelay>(), "HideBigBanner"));
  EXPECT_EQ(eng::Log::Count(kTop), 3);
}

TEST_F(AdsTest, BigBannerPanelShowsTheRectangleAtOnce) {
  BuildAndWarmUp();
  eng::Log::ClearCapture();
  auto& big = eng::GameObject::Create("Panel").AddComponent<ShowBigBanner>();
  // No frame has passed; enabling the component makes the call.
  EXPECT_EQ(eng::Log::Count(kMedium), 1);
  big.HideBigBanner();
  EXPECT_EQ(eng::Log::Count(kTop), 1);
}

TEST_F(AdsTest, PanelButtonsAppearOnlyAfterTheInterstitialDuringAPause) {
  Build();
  auto& controller = eng::GameObject::Create("GameManager").AddComponent<RecordingGameManager>();
  const int& interstitials = controller.interstitials;

  eng::Time::SetTimeScale(0);
  auto& panel = eng::GameObject::Create("RepairPanel");
  auto& button = eng::GameObject::Create("NoThanks");
  button.transform().SetParent(&panel.transform());
  // The list is filled before the component starts, so the button is already hidden on the next
  // line.
  auto& activator = panel.AddComponentWith<PanelsButtonActivator>(
      [&](PanelsButtonActivator& a) { a.btnsToActivate = {eng::Ref<eng::GameObject>(&button)}; });
  EXPECT_FALSE(button.activeSelf());

  Seconds(0.9, 0.05f);
  EXPECT_EQ(interstitials, 0);
  Seconds(0.2, 0.05f);
  EXPECT_EQ(interstitials, 1);
  EXPECT_TRUE(activator.adShown);
  // The request comes at about 1 s and the buttons 3 s after it: still hidden at 3.9 s, shown at
  // 4.1 s.
  Seconds(2.8, 0.05f);
  EXPECT_FALSE(button.activeSelf());
  Seconds(0.2, 0.05f);
  EXPECT_TRUE(button.activeSelf());
  EXPECT_TRUE(activator.buttonsActivated);
  Seconds(5.0, 0.05f);
  EXPECT_EQ(interstitials, 1);

  // Opened again: the buttons hide and the sequence starts over.
  panel.SetActive(false);
  panel.SetActive(true);
  EXPECT_FALSE(button.activeSelf());
  Seconds(4.1, 0.05f);
  EXPECT_EQ(interstitials, 2);
  EXPECT_TRUE(button.activeSelf());
}

TEST_F(AdsTest, PanelButtonsStillAppearWithoutAGameplayController) {
  Build();
  auto& panel = eng::GameObject::Create("Panel");
  auto& button = eng::GameObject::Create("Close");
  panel.AddComponentWith<PanelsButtonActivator>([&](PanelsButtonActivator& a) {
    // The null entry must be skipped without stopping the sequence.
    a.btnsToActivate = {eng::Ref<eng::GameObject>(&button), nullptr};
    a.adDelay = 0.5f;
    a.btnsActivateDelay = 0.5f;
  });
  ASSERT_EQ(GameManager::instance(), nullptr);
  // Both delays add up to 1.0 s, so 1.1 s covers them.
  Seconds(1.1, 0.05f);
  EXPECT_TRUE(button.activeSelf());
}

}  // namespace
}  // namespace adstest
