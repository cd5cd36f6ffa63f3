// The car and character screens on their scenes as the game builds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "content/frontend/front_end_scenes.h"
#include "content/registry.h"
#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/device/application.h"
#include "engine/ui/widgets.h"
#include "frontend/garage/car_selection_manager.h"
#include "frontend/garage/character_selection_manager.h"
#include "gameplay/controller/game_constants.h"
#include "gameplay/controller/game_manager.h"
#include "sdk/analytics/design_analytics.h"
#include "services/check_internet_connection.h"
#include "tests/services/ads/ads_fixture.h"
#include "tests/support/temp_path.h"

namespace {

using eng::SettingsStore;
using sdk::analytics::DesignAnalytics;

// Gives each test a fresh settings file on top of the ad fixture, plus helpers that build a screen
// and read back what it showed, stored and reported.
class GarageTest : public adstest::AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    content::RegisterAll();
    // The file is named after the running test, so tests do not read each other's unlocks.
    const std::string path = patrol::test::TempPath(
        std::string("garage_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
    // Must come before Open: a file left by an earlier run would bring its coins and unlocks
    // along.
    std::remove(path.c_str());
    SettingsStore::Open(path);
  }
  void TearDown() override {
    AdsTest::TearDown();
    SettingsStore::Open("");
  }
  // Another visit on the same stored data.
  void Relaunch() {
    // The settings store is not reopened, so stored keys carry over while the engine starts
    // afresh. The clock source is set again after the reset so the new visit still reads the
    // fixture's time.
    eng::Engine::Reset();
    eng::Clock::SetSource([this] { return utcNow; });
  }
  // Sets up what rewarded videos need: warmed-up ads, the connection checker and a network state.
  // Tests that play a video call this before building the screen.
  void Services(bool online = true) {
    BuildAndWarmUp();
    eng::GameObject::Create("CheckInternetConnection").AddComponent<CheckInternetConnection>();
    eng::Application::SetInternetReachability(online ? eng::NetworkReachability::ReachableViaLocalAreaNetwork
                                                     : eng::NetworkReachability::NotReachable);
  }
  CarSelectionManager& Cars() {
    // The frame after building lets the screen do its first-frame work, such as marking car zero
    // as owned, before a test looks at it.
    auto& s = content::BuildCarSelectionScene();
    Frame();
    return s;
  }
  CharacterSelectionManager& Characters() {
    auto& s = content::BuildCharacterSelectionScene();
    Frame();
    return s;
  }
  // Reads the object's own active flag, not its parents', and an unset reference counts as off.
  static bool On(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }
  // A key that was never written reads as 0, the same as a stored 0.
  static int Int(const std::string& k) { return SettingsStore::GetInt(k, 0); }
  // Returns a count rather than a yes or no, so that an event sent twice fails the test.
  static int CountEvent(const std::string& id) {
    const auto ids = DesignAnalytics::DesignEventIds();
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
  }
};

// One row: the keys to store beforehand, the item to pick, and whether its screen should treat it
// as unlocked.
struct LockCase {
  const char* name;
  std::vector<std::pair<std::string, int>> keys;
  int index;
  bool car;          // car screen, else character screen
  bool unlocked;
};

class GarageLocks : public GarageTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(GarageLocks, TheMarkerOfItsOwnScreenUnlocks) {
  const LockCase& c = GetParam();
  // Stored before the screen is built, so that it finds the keys from its first frame on, as on a
  // later visit.
  for (auto& [k, v] : c.keys) SettingsStore::SetInt(k, v);
  if (c.car) {
    CarSelectionManager& s = Cars();
    s.CarBtn(c.index);
    EXPECT_EQ(s.IsUnlocked(c.index), c.unlocked);
    // The next button shows exactly when the item is unlocked; the buying and locked parts show
    // exactly when it is not.
    EXPECT_EQ(On(s.NextBtn), c.unlocked);
    EXPECT_EQ(On(s.BuyBtn), !c.unlocked);
    EXPECT_EQ(On(s.TestDriveBtn), !c.unlocked);
    EXPECT_EQ(On(s.Cars[c.index].LockedImage), !c.unlocked);
  } else {
    CharacterSelectionManager& s = Characters();
    s.SelectCharacterBtn(c.index);
    EXPECT_EQ(s.IsUnlocked(c.index), c.unlocked);
    EXPECT_EQ(On(s.NextSceneBtn), c.unlocked);
    EXPECT_EQ(On(s.BuyBtn), !c.unlocked);
    EXPECT_EQ(On(s.PriceObject), !c.unlocked);
  }
}

// The car screen accepts a marker of 1 and the character screen a marker of 5. The two mismatched
// rows store the other screen's number under the right key and must stay locked: testdrive3 = 5
// does not open car 3. Item zero is open on both screens, even with a stored 0 or no key.
INSTANTIATE_TEST_SUITE_P(
    Keys, GarageLocks,
    ::testing::Values(LockCase{"CarZeroAtFirstFrame", {{"unlockCar0", 0}}, 0, true, true},
                      LockCase{"CarBought", {{"unlockCar2", 1}}, 2, true, true},
                      LockCase{"CarTried", {{"testdrive3", 1}}, 3, true, true},
                      LockCase{"CarMarkedAsCharacter", {{"testdrive3", 5}, {"unlockCar3", 5}}, 3, true, false},
                      LockCase{"CarNothing", {}, 4, true, false},
                      LockCase{"CharacterZeroWithoutKey", {}, 0, false, true},
                      LockCase{"CharacterBought", {{"unlockCharacter2", 5}}, 2, false, true},
                      LockCase{"CharacterTried", {{"testCharacter1", 5}}, 1, false, true},
                      LockCase{"CharacterMarkedAsCar", {{"unlockCharacter2", 1}, {"testCharacter2", 1}}, 2, false, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(GarageTest, CarZeroIsWrittenOwnedAtTheFirstFrame) {
  CarSelectionManager& s = Cars();
  // Nothing was stored beforehand, so this 1 was written by the screen itself.
  EXPECT_EQ(Int("unlockCar0"), 1);
  EXPECT_TRUE(On(s.NextBtn));
  EXPECT_EQ(CountEvent("CarSelection_Open"), 1);
}

TEST_F(GarageTest, CarsWrapAtBothEndsAndTheStripFollows) {
  CarSelectionManager& s = Cars();
  const int last = static_cast<int>(s.Cars.size()) - 1;
  // Moving left from car 0 wraps to the last one, and the strip jumps to its far end with it.
  s.Left();
  EXPECT_EQ(s.CurrentCar, last);
  EXPECT_TRUE(On(s.Cars[last].CarModel));
  EXPECT_FALSE(On(s.Cars[0].CarModel));
  EXPECT_FLOAT_EQ(s.scrollRect->horizontalNormalizedPosition(), 1.0f);
  s.Right();
  EXPECT_EQ(s.CurrentCar, 0);
  EXPECT_FLOAT_EQ(s.scrollRect->horizontalNormalizedPosition(), 0.0f);
  s.Right();
  s.Right();
  // The strip position is the index divided by the last index, so car 2 sits at 2 / last.
  EXPECT_NEAR(s.scrollRect->horizontalNormalizedPosition(), 2.0f / last, 1e-4f);
}

TEST_F(GarageTest, CharactersStopAtBothEndsButStillRefreshAndClick) {
  CharacterSelectionManager& s = Characters();
  const int last = static_cast<int>(s.allCharacters.size()) - 1;
  EXPECT_FALSE(s.leftButton->interactable);
  EXPECT_TRUE(s.rightButton->interactable);
  // Called directly, past the disabled button, to show that the method itself also stops at the
  // end.
  s.LeftBtn();
  EXPECT_EQ(s.count, 0);
  // Two presses more than needed to reach the last character; the extra ones must not push the
  // count beyond it.
  for (int i = 0; i < last + 2; ++i) s.RightBtn();
  EXPECT_EQ(s.count, last);
  EXPECT_FALSE(s.rightButton->interactable);
  EXPECT_TRUE(s.leftButton->interactable);
  EXPECT_TRUE(On(s.allCharacters[last].SelectedImage));
  EXPECT_FALSE(On(s.allCharacters[0].SelectedImage));
  EXPECT_TRUE(On(s.allCharacters[0].CharacterModel));  // earlier models stay
}

TEST_F(GarageTest, ExactPriceLeavesZeroAndTooLittleStoresNothing) {
  // Exactly the price of car 1. The dearer car 2 is tried first, while the coins are untouched, so
  // the refusal and the exact purchase share one balance.
  SettingsStore::SetInt("coins", content::kCarPrices[1]);
  CarSelectionManager& s = Cars();
  s.CarBtn(2);
  s.BuyCarCash();
  EXPECT_TRUE(On(s.NotEnoughCoinsPanel));
  EXPECT_EQ(Int("unlockCar2"), 0);
  s.CarBtn(1);
  s.BuyCarCash();
  EXPECT_EQ(Int("coins"), 0);
  EXPECT_EQ(Int("unlockCar1"), 1);
  EXPECT_EQ(s.Coins->text, "0");
  EXPECT_TRUE(On(s.CongratulationPanel));
  // The congratulation panel closes by itself within this time, leaving the bought car ready to
  // use.
  Seconds(2.1);
  EXPECT_FALSE(On(s.CongratulationPanel));
  EXPECT_TRUE(On(s.NextBtn));
  EXPECT_FALSE(On(s.LockIcon));

  // The purchase emptied the balance, so it is refilled before the relaunch for the new visit to
  // find.
  SettingsStore::SetInt("coins", content::kCharacterPrices[3]);
  Relaunch();
  CharacterSelectionManager& c = Characters();
  c.SelectCharacterBtn(3);
  c.BuyCharacterWithCash();
  EXPECT_EQ(Int("coins"), 0);
  EXPECT_EQ(Int("unlockCharacter3"), 5);
  EXPECT_TRUE(On(c.NextSceneBtn));
  EXPECT_EQ(CountEvent("CharacterPurchased3"), 1);
  // With the balance back at zero, this purchase must be refused without writing a key.
  c.SelectCharacterBtn(2);
  c.BuyCharacterWithCash();
  EXPECT_TRUE(On(c.NotEnoughCoinsPanel));
  EXPECT_EQ(Int("unlockCharacter2"), 0);
}

TEST_F(GarageTest, LockIconComesAfter1500msOnlyOverACarStillLocked) {
  SettingsStore::SetInt("unlockCar2", 1);  // bought in an earlier visit
  CarSelectionManager& s = Cars();
  s.CarBtn(1);
  // The two waits fall on either side of the delay: 1.4 s is too early and 1.6 s is past it.
  Seconds(1.4);
  EXPECT_FALSE(On(s.LockIcon));
  Seconds(0.2);
  EXPECT_TRUE(On(s.LockIcon));

  s.CarBtn(3);
  Seconds(0.5);
  // The wait begun for car 3 falls due while car 2 is on show. The icon must depend on the car
  // shown then, not on the one that started the wait.
  s.CarBtn(2);  // owned, tapped within 1.5 s
  Seconds(2.0);
  EXPECT_FALSE(On(s.LockIcon));

  s.CarBtn(4);
  Seconds(0.5);
  SettingsStore::SetInt("coins", 50000);
  s.BuyCarCash();  // bought before the icon was due
  // 0.5 + 1.2 = 1.7 s, past the moment when the icon would have appeared had the car stayed
  // locked.
  Seconds(1.2);
  EXPECT_FALSE(On(s.LockIcon));
}

TEST_F(GarageTest, TestDriveByVideoUnlocksForOneGameplayVisit) {
  Services();
  CarSelectionManager& s = Cars();
  s.CarBtn(1);
  s.TestDrive();
  // Long enough for the video to play through and pay its reward, run in short steps so that the
  // callbacks along the way get their frames.
  Seconds(8.0, 0.02f);
  EXPECT_EQ(Int("testdrive1"), 1);
  EXPECT_TRUE(On(s.NextBtn));
  EXPECT_FALSE(On(s.LockIcon));
  EXPECT_TRUE(On(s.Cars[1].LockedImage) == false);
  EXPECT_EQ(CountEvent("RewardVid_TestDrive"), 1);
  // Leaving stores the chosen car for gameplay and the name of the next screen under "Loading".
  s.NextScene();
  EXPECT_EQ(*GameConstants::SelectedCar, 1);
  EXPECT_EQ(SettingsStore::GetString("Loading"), "CharacterSelection");
  EXPECT_EQ(Int("adShowMore"), 5);

  // One gameplay start with the car selected ends the trial.
  Frame();  // the hop's transit scene
  // Loaded directly, so the test goes straight to gameplay with car 1 selected and skips the
  // screens between.
  eng::SceneManager::LoadSceneNow("Gameplay");
  Frames(2);
  // The trial marker is reset by gameplay. No unlock key was ever written for the car, so nothing
  // else keeps it open.
  EXPECT_EQ(Int("testdrive1"), 0);
  eng::GameObject* spawned = nullptr;
  // rfind with position 0 matches only at the start of the name, so a suffix after the prefix is
  // accepted.
  for (eng::GameObject* g : eng::AllSceneObjects())
    if (g->name().rfind("ParkedPoliceCar1", 0) == 0) spawned = g;
  EXPECT_NE(spawned, nullptr);

  eng::SceneManager::LoadSceneNow("CarSelection");
  Frame();
  // The scene was loaded by name instead of through the builder, so the manager is fetched from
  // its static instance and checked before use.
  CarSelectionManager* again = CarSelectionManager::instance();
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->IsUnlocked(1));
  EXPECT_TRUE(On(again->Cars[1].LockedImage));
}

TEST_F(GarageTest, OfflineOrClosedVideosUnlockNothing) {
  Services(/*online=*/false);
  CarSelectionManager& s = Cars();
  s.CarBtn(1);
  s.TestDrive();
  Seconds(8.0, 0.02f);
  EXPECT_EQ(Int("testdrive1"), 0);
  EXPECT_FALSE(On(s.NextBtn));

  Relaunch();
  // Either network may serve the video, so both are told to end it early; otherwise one could
  // still pay the reward.
  adstest::MediationNetwork::script(adstest::AdKind::Rewarded).showOutcome = adstest::ShowOutcome::ClosedEarly;
  adstest::DirectNetwork::script(adstest::AdKind::Rewarded).showOutcome = adstest::ShowOutcome::ClosedEarly;
  Services();
  CharacterSelectionManager& c = Characters();
  c.SelectCharacterBtn(2);
  c.TestCharacter();
  Seconds(8.0, 0.02f);
  EXPECT_EQ(Int("testCharacter2"), 0);
}

TEST_F(GarageTest, CharacterTrialAndLeavingHandTheChoiceToGameplay) {
  Services();
  CharacterSelectionManager& c = Characters();
  c.SelectCharacterBtn(2);
  c.TestCharacter();
  Seconds(8.0, 0.02f);
  // Character trials store 5, where car trials store 1.
  EXPECT_EQ(Int("testCharacter2"), 5);
  EXPECT_TRUE(On(c.NextSceneBtn));
  EXPECT_TRUE(On(c.CongratsPanel));
  EXPECT_EQ(CountEvent("RewardVid_TestChar2"), 1);
  c.NextScene();
  EXPECT_EQ(*GameConstants::SelectedPlayer, 2);
  EXPECT_EQ(SettingsStore::GetString("Loading"), "ModeSelection");
  EXPECT_EQ(CountEvent("CharacterSelected2"), 1);
  // No frame has run since NextScene, so the same manager is still there and the later choice
  // simply replaces the stored destination.
  c.BackScene();
  EXPECT_EQ(SettingsStore::GetString("Loading"), "CarSelection");
}

TEST_F(GarageTest, ShownCharacterSalutes) {
  CharacterSelectionManager& c = Characters();
  auto* anim = c.allCharacters[0].CharacterModel->GetComponent<eng::Animator>();
  ASSERT_NE(anim, nullptr);
  // Gives the animator time to enter the salute state before it is read.
  Seconds(0.4);
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Salute"));
  EXPECT_TRUE(On(c.allCharacters[0].CharacterModel));
  EXPECT_FALSE(On(c.allCharacters[1].CharacterModel));
}

TEST_F(GarageTest, UnlockAllButtonsHideOnceOwned) {
  // The owned-everything keys are stored before each screen is built, so the offer is already
  // hidden after its first frame.
  SettingsStore::SetInt("GetAllCars", 1);
  CarSelectionManager& s = Cars();
  EXPECT_FALSE(On(s.InAppBtn));
  SettingsStore::SetInt("GetAllCharacters", 1);
  CharacterSelectionManager& c = Characters();
  EXPECT_FALSE(On(c.InAppBtn));
}

}  // namespace
