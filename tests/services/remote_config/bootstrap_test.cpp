/*
 * Loads the game's first scene with the network off and checks what a player without a connection
 * ends up with. The scene load creates the services, MyFirebase settles on NoInternet, and the
 * scene timer then moves on to build index 1. The later checks read the service instances from
 * that second scene, so they depend on the load and the waiting having happened in this order.
 */
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/ui/widgets.h"
#include "services/check_internet_connection.h"
#include "services/remote_config/firebase_data.h"
#include "services/remote_config/my_firebase.h"
#include "services/remote_config/session_tracker.h"
#include "services/remote_config/version_manager.h"
#include "tests/services/remote_config/remote_test_util.h"

namespace {

using BootstrapTest = remotetest::RemoteTest;

TEST_F(BootstrapTest, OfflineStartReachesTheNextSceneWithDefaultsAndTheServicesKept) {
  ASSERT_TRUE(eng::SceneManager::Exists("Bootstrap"));
  Online(false);
  eng::SceneManager::LoadSceneNow("Bootstrap");
  EXPECT_EQ(eng::SceneManager::GetActiveScene().buildIndex, 0);
  // The scene creates MyFirebase itself, so the wait first needs an instance and then an outcome
  // other than Running.
  ASSERT_TRUE(PumpUntil([] { return MyFirebase::Instance() && MyFirebase::Instance()->outcome() != MyFirebase::Outcome::Running; }));
  EXPECT_EQ(MyFirebase::Instance()->outcome(), MyFirebase::Outcome::NoInternet);

  // The scene change comes four seconds after the start; 4.1 s in 20 ms steps is about 205 frames,
  // enough to pass it whatever the wait above used up.
  Seconds(4.1, 0.02f);
  EXPECT_EQ(eng::SceneManager::GetActiveScene().buildIndex, 1);
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "Splash");

  // The services outlived the first scene, and the table's defaults are in the store.
  ASSERT_NE(FirebaseData::Instance(), nullptr);
  ASSERT_NE(SessionTracker::Instance(), nullptr);
  ASSERT_NE(CheckInternetConnection::Instance(), nullptr);
  ASSERT_NE(eng::FindObjectOfType<VersionManager>(), nullptr);
  EXPECT_EQ(SessionTracker::Instance()->EntryCount(), 1);
  EXPECT_EQ(eng::SettingsStore::GetInt("GAME_SESSION_COUNT", 0), 1);
  const FirebaseData& s = *FirebaseData::Instance();
  // One stored value for each of the 46 rows of the game's table, although nothing was fetched.
  EXPECT_EQ(s.remoteValues().size(), 46u);
  EXPECT_FALSE(s.closeAllAds());
  EXPECT_TRUE(s.IsMaxBannerPriorty());
  EXPECT_TRUE(s.police_isAutoAdsEnabled());
  EXPECT_EQ(s.police_autoAdsInterval_S1(), 90.0);
  EXPECT_EQ(s.police_carSirenAdTarget_S3(), 3);

  // The no-internet panel answers the first offline question.
  EXPECT_FALSE(CheckInternetConnection::Instance()->IsInternetAvailable());
  // The panel reference must still be set after the scene change, or the button lookup below has
  // nothing to search.
  ASSERT_TRUE(CheckInternetConnection::Instance()->CheckInternetPanel);
  eng::GameObject* panel = CheckInternetConnection::Instance()->CheckInternetPanel.get();
  EXPECT_TRUE(panel->activeSelf());
  // Its Wi-Fi button cannot reach the settings screen here: it says so and closes the panel.
  auto* wifi = panel->transform().Find("WiFiSettingsButton");
  ASSERT_NE(wifi, nullptr);
  ASSERT_TRUE(wifi->gameObject().GetComponent<eng::ui::Button>()->Press());
  EXPECT_TRUE(eng::Log::Contains("Failed to open Wi-Fi settings on Android: "));
  EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
