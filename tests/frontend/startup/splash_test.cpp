// The first scene's timers, the splash screen's bar and app-open ad, and the whole way from
// the first scene to the menu.
#include <gtest/gtest.h>

#include "content/startup_scenes.h"
#include "engine/core/log.h"
#include "engine/device/application.h"
#include "frontend/startup/bootstrap_timers.h"
#include "tests/frontend/startup/startup_fixture.h"

namespace startuptest {
namespace {

constexpr const char* kAppOpenAsked = "[Splash] asking for the start-up app-open ad";

class SplashTest : public StartupTest {
 protected:
  // The ad objects, warmed up in a scene of their own, then the splash screen.
  void SplashWithAds() {
    eng::SceneManager::LoadSceneNow("Holder");
    BuildAndWarmUp();
    Seconds(4.0, 0.05f);  // the app-open gate that the first loads closed is open again
    eng::Log::ClearCapture();
    // Loaded at once and without a frame, so a test sees the bar at 0 % and steps its time from
    // there.
    eng::SceneManager::LoadSceneNow("Splash");
  }
  SplashScene& Scene() { return The<SplashScene>(); }
};

TEST_F(SplashTest, BarFillsOver15SecondsAndAsksForTheAppOpenAdOnceJustAfter20Percent) {
  SplashWithAds();
  EXPECT_EQ(eng::SceneManager::GetActiveScene().buildIndex, content::kSplashBuildIndex);
  EXPECT_EQ(BarText(Scene().fillBarText), "0%");
  Frame(0.25f);
  EXPECT_EQ(eng::Log::Count("[Ads] ShowTopBannerWithMeditation() called"), 1);
  EXPECT_EQ(eng::Log::Count("[Ads] ShowMediumBanner() called"), 1);

  // Twelve frames of 0.25 s make 3 s, and 3 / 15 is 0.2. The ad waits until the bar is past that
  // mark, so it is not asked for yet; the next frame, at about 21.7 %, does it.
  Frames(11, 0.25f);  // 3.0 s: exactly 20 %, not past it
  EXPECT_FLOAT_EQ(Scene().fill(), 0.2f);
  EXPECT_EQ(BarText(Scene().fillBarText), "20%");
  EXPECT_EQ(eng::Log::Count(kAppOpenAsked), 0);
  EXPECT_FALSE(ads->ShowedAppOpenAtStart);
  Frame(0.25f);
  EXPECT_EQ(eng::Log::Count(kAppOpenAsked), 1);
  EXPECT_TRUE(ads->ShowedAppOpenAtStart);
  EXPECT_TRUE(Scene().oneTime);

  // 13 frames have run, and 47 more make 60, which is 15 s.
  Frames(47, 0.25f);  // 15 s: full
  EXPECT_EQ(BarText(Scene().fillBarText), "100%");
  EXPECT_EQ(Active(), "Splash");
  // A full bar is shown for one frame before the scene changes.
  Frame(0.25f);
  EXPECT_EQ(Active(), "MainMenu");
  EXPECT_EQ(eng::Log::Count(kAppOpenAsked), 1);
  EXPECT_EQ(DirectImpressions(AdKind::AppOpen), 1);
}

TEST_F(SplashTest, SplashWithoutAdsStillLeavesAfterItsDuration) {
  eng::SceneManager::Register("QuietSplash", -1, [] {
    SplashScene& s = content::BuildSplashScene();
    // With dataFetching on, the splash asks for neither banners nor the app-open ad. It is set
    // inside the scene's builder, so it holds before the first frame.
    s.dataFetching = true;
    s.loadingDuration = 5.0f;
    s.NextScene = "CarSelection";
  });
  eng::SceneManager::LoadSceneNow("Holder");
  // The ad objects exist and are ready, so the zero counts below come from the splash's setting
  // and not from a lack of ads.
  BuildAndWarmUp();
  Seconds(4.0, 0.05f);
  eng::Log::ClearCapture();
  eng::SceneManager::LoadSceneNow("QuietSplash");
  // Twenty frames fill the five-second bar; the scene is left in the one after.
  Seconds(5.0, 0.25f);
  EXPECT_EQ(Active(), "QuietSplash");
  Frame(0.25f);
  EXPECT_EQ(Active(), "CarSelection");
  EXPECT_EQ(eng::Log::Count("[Ads] ShowTopBannerWithMeditation() called"), 0);
  EXPECT_EQ(eng::Log::Count("[Ads] ShowMediumBanner() called"), 0);
  EXPECT_EQ(eng::Log::Count(kAppOpenAsked), 0);
  EXPECT_FALSE(ads->ShowedAppOpenAtStart);
}

TEST_F(SplashTest, SplashWithoutAdObjectsStillLeaves) {
  eng::SceneManager::LoadSceneNow("Splash");
  // Fifteen seconds for the bar, plus two frames of margin for the change of scene.
  Seconds(15.5, 0.25f);
  EXPECT_EQ(Active(), "MainMenu");
  EXPECT_EQ(eng::Log::Count("[Splash] no ad manager: no app-open ad"), 1);
}

TEST_F(SplashTest, BootstrapTimersLeaveTheirSceneOnTheirOwnClocks) {
  eng::SceneManager::Register("InitializerFirst", -1, [] {
    eng::GameObject::Create("GameInitializer").AddComponentWith<GameInitializer>([](GameInitializer& g) {
      g.NextSceneIndex = content::kLoadingBuildIndex;
    });
  });
  eng::SceneManager::Register("FetchingFirst", -1,
                              [] { eng::GameObject::Create("DataFetching").AddComponent<DataFetching>(); });

  eng::SceneManager::LoadSceneNow("InitializerFirst");
  // Just short of the initializer's delay, so the scene must still be there. The second that
  // follows covers both the end of the delay and the load.
  Seconds(9.9, 0.1f);
  EXPECT_EQ(Active(), "InitializerFirst");
  Seconds(1.0, 0.1f);  // a background load takes a few frames
  EXPECT_EQ(Active(), "Loading");

  // The second timer is measured on a fresh engine, with nothing left of the first one's scene or
  // elapsed time. It must fire between 7.9 and 8.2 s.
  eng::Engine::Reset();
  eng::SceneManager::LoadSceneNow("FetchingFirst");
  Seconds(7.9, 0.1f);
  EXPECT_EQ(Active(), "FetchingFirst");
  Seconds(0.3, 0.1f);
  EXPECT_EQ(Active(), "Splash");
}

TEST_F(SplashTest, FirstSceneLeadsThroughTheSplashToTheMenuAndOnThroughTheLoadingHop) {
  // The device is offline for the whole walk, and neither timers nor scene changes may wait for a
  // connection.
  eng::Application::SetInternetReachability(eng::NetworkReachability::NotReachable);
  eng::SceneManager::LoadSceneNow("Bootstrap");
  Seconds(4.1, 0.05f);
  EXPECT_EQ(Active(), "Splash");
  // Nothing was warmed up by the fixture here: the ad objects were built in the Bootstrap scene
  // and have to outlive the change to the splash.
  ASSERT_NE(AdsManager::Instance(), nullptr);
  ASSERT_NE(AdsCalling::instance(), nullptr);
  Seconds(15.2, 0.05f);
  EXPECT_EQ(Active(), "MainMenu");
  EXPECT_EQ(eng::SceneManager::GetActiveScene().buildIndex, content::kMainMenuBuildIndex);
  EXPECT_EQ(eng::Log::Count(kAppOpenAsked), 1);
  // The start-up ad counts as asked for even though the device is offline.
  EXPECT_TRUE(AdsManager::Instance()->ShowedAppOpenAtStart);

  LoadingScene::Hop("Gameplay", /*askForAd=*/true);
  Frame();
  EXPECT_EQ(Active(), "Loading");
  EXPECT_EQ(eng::SceneManager::GetActiveScene().buildIndex, content::kLoadingBuildIndex);
  // The loading bar's 2 s, plus two frames of 0.05 s for the change of scene.
  Seconds(2.1, 0.05f);
  EXPECT_EQ(Active(), "Gameplay");
  EXPECT_EQ(eng::Log::Count("[Ads] ShowInterstitialWithMediation() called"), 1);
  EXPECT_EQ(eng::SettingsStore::GetInt("adShowMore"), 1);
}

TEST_F(SplashTest, ASplashNamingNoSceneGoesToTheMenu) {
  for (const char* next : {"", "NoSuchScene"}) {
    // The builder runs later, inside LoadSceneNow, so it captures the name by value. The same
    // scene name is registered again on each pass with the new target.
    eng::SceneManager::Register("BadSplash", -1, [next] {
      SplashScene& s = content::BuildSplashScene();
      s.dataFetching = true;
      s.loadingDuration = 1.0f;
      s.NextScene = next;
    });
    eng::SceneManager::LoadSceneNow("BadSplash");
    // Half a second more than the one-second bar, enough for the fallback load to finish.
    Seconds(1.5, 0.1f);
    EXPECT_EQ(Active(), "MainMenu") << "'" << next << "'";
  }
}

}  // namespace
}  // namespace startuptest
