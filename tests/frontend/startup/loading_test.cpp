// The loading hop: the leaving scene's request, the bar, the ad at 75 % and the target.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/frontend/startup/startup_fixture.h"

namespace startuptest {
namespace {

constexpr const char* kPlacementInterstitial = "[Ads] ShowInterstitialWithMediation() called";
// Spelled as it is logged. A corrected spelling would match nothing, and the checks for a count of
// 0 would then hold whatever happens.
constexpr const char* kMediationOnly = "shpowing max interstitial";

class LoadingHopTest : public StartupTest {
 protected:
  // Ads warmed up in a scene of their own, then the hop from it.
  void HopWithAds(const char* target, bool askForAd, bool consecutive = false) {
    eng::SceneManager::LoadSceneNow("Holder");
    BuildAndWarmUp();
    Hop(target, askForAd, consecutive);
  }
  void Hop(const char* target, bool askForAd, bool consecutive = false) {
    // Stores the target and the ad request before it asks for the Loading scene, which later reads
    // them from the store.
    LoadingScene::Hop(target, askForAd, consecutive);
    Frame(0.25f);  // the load happens at the end of this frame
    ASSERT_EQ(Active(), "Loading");
    // Counts in the tests start with the Loading scene, free of what the warm-up and the hop have
    // logged.
    eng::Log::ClearCapture();
  }
  // Looked up on every call, so it must not be used once the target scene has replaced this one.
  LoadingScene& Scene() { return The<LoadingScene>(); }
};

TEST_F(LoadingHopTest, CarScreenToCharacterScreenAsksOnceForAnInterstitialAt75Percent) {
  HopWithAds("CharacterSelection", /*askForAd=*/true);
  EXPECT_EQ(eng::SettingsStore::GetString("Loading"), "CharacterSelection");
  EXPECT_EQ(Int("adShowMore"), 5);
  EXPECT_EQ(BarText(Scene().fillBarText), "0%");

  Frame(0.25f);  // first frame: the rectangle, the "ad is coming" label
  EXPECT_EQ(eng::Log::Count("[Ads] ShowMediumBanner() called"), 1);
  EXPECT_TRUE(Scene().adIsLoading->activeSelf());
  // The bar takes 2 s, so 0.25 s is 12.5 %, shown rounded as 13 %.
  EXPECT_EQ(BarText(Scene().fillBarText), "13%");

  // Five frames so far make 62.5 %, still short of the ad step, so the request must be untouched.
  Frames(4, 0.25f);  // 1.25 s
  EXPECT_EQ(eng::Log::Count(kPlacementInterstitial), 0);
  EXPECT_EQ(Int("adShowMore"), 5);
  Frame(0.25f);  // 1.5 s: 75 %
  EXPECT_FLOAT_EQ(Scene().fill(), 0.75f);
  EXPECT_EQ(eng::Log::Count(kPlacementInterstitial), 1);
  // The request goes from 5 to 1 when it is used, which keeps a later pass from asking again.
  EXPECT_EQ(Int("adShowMore"), 1);
  EXPECT_EQ(eng::Log::Count("[Ads] ShowTopBannerWithMeditation() called"), 1);
  EXPECT_FALSE(Scene().adIsLoading->activeSelf());

  Frames(2, 0.25f);  // 2 s: full, the target is asked for in the next frame
  EXPECT_EQ(BarText(Scene().fillBarText), "100%");
  EXPECT_EQ(Active(), "Loading");
  Frame(0.25f);
  EXPECT_EQ(Active(), "CharacterSelection");
  EXPECT_EQ(eng::Log::Count(kPlacementInterstitial), 1);
  // Time for the interstitial to be shown, and for a second one to turn up if the request had been
  // made twice.
  Seconds(2.0, 0.05f);
  EXPECT_EQ(Impressions(AdKind::Interstitial), 1);
  EXPECT_EQ(eng::SettingsStore::GetString("Loading"), "CharacterSelection");  // never cleared
}

TEST_F(LoadingHopTest, HopWithoutARequestShowsNoAdAndNoLabel) {
  eng::SettingsStore::SetInt("adShowMore", 1);  // consumed by an earlier hop
  HopWithAds("CarSelection", /*askForAd=*/false);
  Frame(0.25f);
  EXPECT_FALSE(Scene().adIsLoading->activeSelf());
  Seconds(2.5, 0.25f);
  EXPECT_EQ(Active(), "CarSelection");
  EXPECT_EQ(eng::Log::Count(kPlacementInterstitial), 0);
  EXPECT_EQ(eng::Log::Count(kMediationOnly), 0);
  EXPECT_EQ(eng::Log::Count("[Ads] ShowTopBannerWithMeditation() called"), 1);
  EXPECT_EQ(Int("adShowMore"), 1);
}

TEST_F(LoadingHopTest, ConsecutiveRequestAsksTheMediationNetworkDirectly) {
  HopWithAds("CarSelection", /*askForAd=*/true, /*consecutive=*/true);
  // Six frames of 0.25 s bring the bar to exactly 75 %, where the request is made.
  Seconds(1.5, 0.25f);
  EXPECT_EQ(eng::Log::Count(kMediationOnly), 1);
  EXPECT_EQ(eng::Log::Count(kPlacementInterstitial), 0);
  EXPECT_EQ(Int("adShowMore"), 1);
  EXPECT_EQ(Int("showConsectiveAd"), 1);
  Seconds(2.0, 0.05f);
  EXPECT_EQ(Active(), "CarSelection");
  EXPECT_EQ(Impressions(AdKind::Interstitial), 1);
}

TEST_F(LoadingHopTest, OneLongFrameRunsThe75PercentStepBeforeTheTargetIsAskedFor) {
  HopWithAds("ModeSelection", /*askForAd=*/true);
  Frame(0.25f);
  // From 12.5 %, another 3 s overshoots the end. Both marks are passed in one update, and the ad
  // step must still run while the target waits for the next frame.
  Frame(3.0f);  // 12.5 % to full in one frame
  EXPECT_EQ(eng::Log::Count(kPlacementInterstitial), 1);
  EXPECT_EQ(Int("adShowMore"), 1);
  EXPECT_EQ(Active(), "Loading");
  Frame(0.25f);
  EXPECT_EQ(Active(), "ModeSelection");
}

TEST_F(LoadingHopTest, RequestLeftByAnInterruptedHopIsHonouredByTheNextPass) {
  eng::SettingsStore::SetInt("adShowMore", 5);
  eng::SettingsStore::SetInt("showConsectiveAd", 5);
  // Passing false does not clear the two flags set above, so this pass still takes the direct
  // route and uses up both.
  HopWithAds("MainMenu", /*askForAd=*/false);
  Seconds(2.5, 0.25f);
  EXPECT_EQ(eng::Log::Count(kMediationOnly), 1);
  EXPECT_EQ(Int("adShowMore"), 1);
  EXPECT_EQ(Int("showConsectiveAd"), 1);
  EXPECT_EQ(Active(), "MainMenu");
}

TEST_F(LoadingHopTest, NoValidTargetEndsInTheMainMenu) {
  // An empty name, an unknown one, and the loading scene itself, which would only lead back to
  // where the hop already is.
  for (const char* target : {"", "NoSuchScene", "Loading"}) {
    SCOPED_TRACE(target);
    // Each target starts on a fresh engine, so the Holder scene has to be loaded again before the
    // hop.
    eng::Engine::Reset();
    eng::SceneManager::LoadSceneNow("Holder");
    Hop(target, false);
    Seconds(2.5, 0.25f);
    EXPECT_EQ(Active(), "MainMenu");
    EXPECT_TRUE(eng::Log::Contains(fmt::format("[Loading] no scene '{}' to load; going to MainMenu", target)));
  }
}

TEST_F(LoadingHopTest, WithoutAdObjectsTheFlagsAreStillConsumedAndTheHopCompletes) {
  for (bool consecutive : {false, true}) {
    SCOPED_TRACE(consecutive);
    eng::Engine::Reset();
    eng::SceneManager::LoadSceneNow("Holder");
    Hop("Gameplay", true, consecutive);
    Seconds(2.5, 0.25f);
    EXPECT_EQ(Active(), "Gameplay");
    EXPECT_EQ(Int("adShowMore"), 1);
    // Without a consecutive request the flag was never set and reads 0; with one it is set by the
    // hop and brought to 1 here.
    EXPECT_EQ(Int("showConsectiveAd"), consecutive ? 1 : 0);
  }
}

TEST_F(LoadingHopTest, StoppedTimeStopsTheBar) {
  HopWithAds("CarSelection", false);
  // The bar counts scaled time: frames go on running, but each adds nothing, so the fill stays at
  // exactly 0.
  eng::Time::SetTimeScale(0);
  Seconds(5.0, 0.25f);
  EXPECT_EQ(Scene().fill(), 0.0f);
  EXPECT_EQ(Active(), "Loading");
  eng::Time::SetTimeScale(1);
  // The bar needs 2 s from empty and one more frame to leave; 2.5 s covers both.
  Seconds(2.5, 0.25f);
  EXPECT_EQ(Active(), "CarSelection");
}

}  // namespace
}  // namespace startuptest
