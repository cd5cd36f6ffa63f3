// The main menu, the mode screen and the name field, on the menu scene as the game builds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "content/frontend/front_end_scenes.h"
#include "content/registry.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/device/application.h"
#include "engine/ui/event_system.h"
#include "engine/ui/widgets.h"
#include "frontend/menu/menu_manager.h"
#include "frontend/menu/mode_selection_manager.h"
#include "frontend/menu/save_and_get_player_name.h"
#include "sdk/analytics/design_analytics.h"
#include "services/check_internet_connection.h"
#include "tests/frontend/menu/menu_fixture.h"

namespace {

using eng::SettingsStore;
using sdk::analytics::DesignAnalytics;

// Drives the menu through the methods and widgets its buttons use, then checks the settings store,
// the panels, the captured log lines and the analytics events. OpenMenu builds the scene and runs
// its first frame, so stored and remote values that the menu reads on opening must be set before
// it. A relaunch resets the engine but keeps the store, which is how one launch hands its state to
// the next; the menu is then opened again for a new reference. Passing false for services leaves
// out the ad, remote and session services, and the menu has to cope with that.
class MenuTest : public menutest::MenuSceneTest {
 protected:
  MenuManager& OpenMenu(bool services = true, bool online = true) { return *Open(services, online).menu; }
};

TEST_F(MenuTest, PrivacyPanelOnTheFirstLaunchOnly) {
  MenuManager& menu = OpenMenu(false);
  EXPECT_TRUE(On(menu.PrivacyPanel));
  EXPECT_FALSE(On(menu.DailyReward));
  // The first opening writes this flag itself. It outlives the relaunch below and makes the second
  // opening show the daily reward instead.
  EXPECT_EQ(SettingsStore::GetInt("PrivacyPanel"), 1);

  Relaunch();
  MenuManager& again = OpenMenu(false);
  EXPECT_FALSE(On(again.PrivacyPanel));
  EXPECT_TRUE(On(again.DailyReward));
}

TEST_F(MenuTest, StoredIconTwoOfThreeAndOutOfRangeIconsFallBackToTheFirst) {
  // Stored before the menu opens, since the opening applies the saved icon to all three lists.
  SettingsStore::SetInt("PlayerIcon", 2);
  MenuManager& menu = OpenMenu(false);
  for (auto* list : {&menu.MainIcons, &menu.MenuIcons, &menu.SelectedImage}) {
    ASSERT_EQ(list->size(), 3u);
    EXPECT_FALSE(On((*list)[0]));
    EXPECT_FALSE(On((*list)[1]));
    EXPECT_TRUE(On((*list)[2]));
  }
  // Three icons give the indexes 0 to 2, so 7 becomes 0, and 0 is also what gets stored.
  menu.SelectImage(7);
  EXPECT_TRUE(On(menu.MainIcons[0]));
  EXPECT_FALSE(On(menu.MainIcons[2]));
  EXPECT_EQ(SettingsStore::GetInt("PlayerIcon"), 0);
  // A shorter array is skipped, not read past.
  menu.SelectedImage.pop_back();
  // Index 2 still exists in MenuIcons, while SelectedImage now ends at index 1. One short list
  // must not stop the others from being updated.
  menu.SelectImage(2);
  EXPECT_TRUE(On(menu.MenuIcons[2]));
}

TEST_F(MenuTest, TypedNameIsStoredShownAsPlainTextAndAnEmptyEditKeepsIt) {
  MenuManager& menu = OpenMenu(false);
  // With an empty store this is a first launch, so the privacy panel is up and is closed before
  // the profile is clicked.
  menu.PrivacyPanel->SetActive(false);
  ASSERT_TRUE(eng::ui::Click("ProfileBtn"));
  auto* field = eng::ui::FindWidget("NameField")->GetComponent<eng::ui::InputField>();
  field->Type("<b>Sam</b>");
  field->EndEdit();
  EXPECT_EQ(SettingsStore::GetString("InputDataName"), "<b>Sam</b>");
  EXPECT_EQ(menu.PlayerName->text, "<b>Sam</b>");
  // With rich text off the tags are drawn as typed characters, so a player's name cannot style the
  // label.
  EXPECT_FALSE(menu.PlayerName->richText);
  EXPECT_EQ(menu.PlayerNamePanel->text, "<b>Sam</b>");

  field->SetText("");
  field->EndEdit();
  EXPECT_EQ(SettingsStore::GetString("InputDataName"), "<b>Sam</b>");
  // Shown again in the field when it is next enabled.
  field->gameObject().SetActive(false);
  // The field was emptied above, so a name found in it now can only have been filled in again on
  // enabling.
  field->gameObject().SetActive(true);
  EXPECT_EQ(field->text(), "<b>Sam</b>");
}

// One launch of the skip test. The launch number picks which of s1, s2 and s3 counts: 1 reads s1,
// 2 reads s2 and 4 reads s3. Target and adFlags are what Play must then store.
struct SkipCase {
  const char* name;
  int entryCount;
  bool s1, s2, s3;
  bool consecutive;  // police_showConsectiveAd of the same variant
  const char* target;
  int adFlags;  // "adShowMore" and "showConsectiveAd" afterwards
};

class MenuSkipAll : public MenuTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(MenuSkipAll, PlayHopsToTheVariantsTargetWithItsAdKeys) {
  const SkipCase& c = GetParam();
  // Stored one lower because the session tracker counts the launch that is about to start: 3
  // stored gives an entry count of 4.
  SettingsStore::SetInt("GAME_SESSION_COUNT", c.entryCount - 1);
  Build();
  remote->SetValue("police_skipAllScreens_S1", c.s1);
  remote->SetValue("police_skipAllScreens_S2", c.s2);
  remote->SetValue("police_skipAllScreens_S3", c.s3);
  // All three variants get the same value, so a case decides whether the consecutive ad is on, not
  // which variant it is read from.
  for (const char* v : {"_S1", "_S2", "_S3"})
    remote->SetValue(std::string("police_showConsectiveAd") + v, c.consecutive);
  MenuManager& menu = OpenMenu();
  // Stops here if the launch was miscounted, as the checks below would then be judging another
  // variant.
  ASSERT_EQ(SessionTracker::Instance()->EntryCount(), c.entryCount);
  menu.NextScene();
  EXPECT_EQ(SettingsStore::GetString("Loading"), c.target);
  EXPECT_EQ(SettingsStore::GetInt("adShowMore"), c.adFlags);
  EXPECT_EQ(SettingsStore::GetInt("showConsectiveAd"), c.adFlags);
  // Play only stores the target and asks for the loading scene; that scene is active a frame
  // later.
  Frame();
  EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "Loading");
}

// Launch2ReadsS2 starts from a stored count of 1, which becomes 2; S2 is on, so Play goes to
// Gameplay, and its consecutive ad sets both keys to 5. Launch4OffWithConsecutiveAd has S1 and S2
// on but S3 off, so it stops at CarSelection and still stores 5: the ad keys do not depend on the
// skip.
INSTANTIATE_TEST_SUITE_P(
    Variants, MenuSkipAll,
    ::testing::Values(SkipCase{"Launch1ReadsS1", 1, true, false, false, false, "Gameplay", 0},
                      SkipCase{"Launch1IgnoresS3", 1, false, false, true, false, "CarSelection", 0},
                      SkipCase{"Launch2ReadsS2", 2, false, true, false, true, "Gameplay", 5},
                      SkipCase{"Launch2IgnoresS1", 2, true, false, true, false, "CarSelection", 0},
                      SkipCase{"Launch4ReadsS3", 4, false, false, true, false, "Gameplay", 0},
                      SkipCase{"Launch4OffWithConsecutiveAd", 4, true, true, false, true, "CarSelection", 5}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(MenuTest, WithoutRemoteStoreOrSessionPlayGoesToTheGarage) {
  MenuManager& menu = OpenMenu(false);
  EXPECT_FALSE(MenuManager::SkipAllScreen());
  menu.NextScene();
  EXPECT_EQ(SettingsStore::GetString("Loading"), "CarSelection");
  EXPECT_EQ(SettingsStore::GetInt("adShowMore"), 0);
}

TEST_F(MenuTest, RewardedCoinsPayOncePerEarnedVideoAndShowContinueAfter2500ms) {
  MenuManager& menu = OpenMenu();
  menu.Reward500Coins();
  Seconds(8.0, 0.02f);
  EXPECT_EQ(SettingsStore::GetInt("coins"), 500);
  EXPECT_EQ(menu.CoinText[0]->text, "500");
  EXPECT_TRUE(On(menu.continuePanel));
  EXPECT_FALSE(On(menu.CongratsPanel));

  // Hidden by hand so that its return can be timed: still closed at 2.4 s, open at 2.6 s.
  menu.continuePanel->SetActive(false);
  menu.Reward();
  Seconds(2.4);
  EXPECT_TRUE(On(menu.CongratsPanel));
  EXPECT_FALSE(On(menu.continuePanel));
  Seconds(0.2);
  EXPECT_TRUE(On(menu.continuePanel));
  EXPECT_EQ(SettingsStore::GetInt("coins"), 1000);
  const auto ids = DesignAnalytics::DesignEventIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "Reward_Menu_500Coins"), 2);
}

TEST_F(MenuTest, ClosedOrOfflineVideosPayNothing) {
  {
    // Either network may serve the video, so both are told to close it early.
    adstest::MediationNetwork::script(adstest::AdKind::Rewarded).showOutcome = adstest::ShowOutcome::ClosedEarly;
    adstest::DirectNetwork::script(adstest::AdKind::Rewarded).showOutcome = adstest::ShowOutcome::ClosedEarly;
    MenuManager& menu = OpenMenu();
    menu.Reward500Coins();
    Seconds(8.0, 0.02f);
    EXPECT_EQ(SettingsStore::GetInt("coins"), 0);
  }
  Relaunch();
  MenuManager& menu = OpenMenu(true, /*online=*/false);
  menu.Reward500Coins();
  Seconds(8.0, 0.02f);
  EXPECT_EQ(SettingsStore::GetInt("coins"), 0);
  // Counts both networks, so an unpaid video shown by either one would also fail here.
  EXPECT_EQ(Impressions(adstest::AdKind::Rewarded) + DirectImpressions(adstest::AdKind::Rewarded), 0);
}

TEST_F(MenuTest, AVideoThatPaysAfterTheMenuIsGoneTouchesNothing) {
  MenuManager& menu = OpenMenu();
  menu.Reward500Coins();
  // The menu goes while its video is still under way, so the reward arrives for an object that no
  // longer exists.
  eng::Destroy(&menu.gameObject());
  Seconds(8.0, 0.02f);
  EXPECT_EQ(SettingsStore::GetInt("coins"), 0);
}

TEST_F(MenuTest, ListsTheRemoteValuesWithTheirExactLabels) {
  Build();
  // One switch, one fraction and one whole number, each under a different variant, to cover the
  // ways a value is printed. Values left unset are listed too, as 0 or False.
  remote->SetValue("police_skipAllScreens_S2", true);
  remote->SetValue("police_autoAdsInterval_S3", 45.5);
  remote->SetValue("police_carEnterAdTarget_S1", 3);
  OpenMenu();
  EXPECT_EQ(Count("<color=orange>---Firebase Configure---</color>"), 1);
  EXPECT_EQ(Count("<color=orange>_Skip All Screen_S2 :  True</color>"), 1);
  EXPECT_EQ(Count("<color=orange>_Skip All Screen_S1 :  False</color>"), 1);
  EXPECT_EQ(Count("<color=orange>_Auto Ad Interval S3 :  45.5</color>"), 1);
  EXPECT_EQ(Count("<color=orange>_Car Enter Ad Target_S1 :  3</color>"), 1);
  EXPECT_EQ(Count("<color=orange>_Version ID :  0</color>"), 1);
  EXPECT_EQ(Count("<color=orange>_Show Car & Char InApp :  False</color>"), 1);
  EXPECT_EQ(Count("<color=orange>_Show Consective Ad On S3 :  False</color>"), 1);
  int listed = 0;
  // The heading has dashes where the entries have an underscore, so it is not counted.
  for (const auto& l : lines) listed += l.rfind("<color=orange>_", 0) == 0;
  EXPECT_EQ(listed, 37);
}

TEST_F(MenuTest, ShopButtonsWithoutAShopOnlyClickAndGet500StillPays) {
  MenuManager& menu = OpenMenu(false);
  menu.GetAllCars();
  menu.GetEverything();
  EXPECT_EQ(SettingsStore::GetInt("GetAllCars"), 0);
  menu.Get500();
  EXPECT_EQ(SettingsStore::GetInt("coins"), 500);
  EXPECT_EQ(menu.CoinText[1]->text, "500");
  // Marks the bundle as owned; its button goes on the next check, while the one for removing ads
  // stays.
  SettingsStore::SetInt("GetEverything", 1);
  menu.CheckForInAppBtns();
  EXPECT_FALSE(On(menu.GetEverythingBtn));
  EXPECT_TRUE(On(menu.RemoveAdsBtn));
}

TEST_F(MenuTest, LinksOpenThroughTheSystem) {
  MenuManager& menu = OpenMenu(false);
  menu.PrivacyPolicy();
  menu.RateUs();
  const auto urls = eng::Application::openedUrls();
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0], MenuManager::kPrivacyPolicyUrl);
  EXPECT_EQ(urls[1], MenuManager::kRateUsUrl);
}

TEST_F(MenuTest, ModeScreenHopsWithAnAdRequestBothWays) {
  auto& mode = content::BuildModeSelectionScene();
  Frame();
  mode.NextScene();
  EXPECT_EQ(SettingsStore::GetString("Loading"), "Gameplay");
  EXPECT_EQ(SettingsStore::GetInt("adShowMore"), 5);
  // Overwrites the 5 left by NextScene, so the 5 found after BackScene must be newly written.
  SettingsStore::SetInt("adShowMore", 1);
  mode.BackScene();
  EXPECT_EQ(SettingsStore::GetString("Loading"), "CharacterSelection");
  EXPECT_EQ(SettingsStore::GetInt("adShowMore"), 5);
  const auto ids = DesignAnalytics::DesignEventIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), "ModeSelection_Open"), ids.end());
}

}  // namespace
