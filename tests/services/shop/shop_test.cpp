// The shop's offers and grants, and the rewarded-progress button.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "content/services/shop_review_content.h"
#include "engine/core/component.h"
#include "engine/core/settings_store.h"
#include "engine/device/application.h"
#include "engine/ui/event_system.h"
#include "engine/ui/widgets.h"
#include "frontend/garage/car_selection_manager.h"
#include "frontend/menu/menu_manager.h"
#include "gameplay/controller/game_manager.h"
#include "sdk/analytics/design_analytics.h"
#include "services/check_internet_connection.h"
#include "services/shop/in_app_manager.h"
#include "services/shop/video_reward_handler.h"
#include "tests/services/ads/ads_fixture.h"

namespace {

using eng::SettingsStore;
using sdk::analytics::DesignAnalytics;

// Screens that record the shop's calls.
class RecordingMenu : public MenuManager {
  // Awake stores this object as the shared instance without running the menu's own Awake, so calls
  // made through the singleton land on these counters.
  ENG_COMPONENT(RecordingMenu)
  void Awake() override { *instance_ = this; }
  void Start() override {}  // only the shop's calls are recorded, not the menu's own first frame
  void CheckForInAppBtns() override { ++checks; }
  void UpdateCoinsText() override { ++coinTexts; }
  int checks = 0;
  int coinTexts = 0;
};

class RecordingCars : public CarSelectionManager {
  ENG_COMPONENT(RecordingCars)
  void Awake() override { *instance_ = this; }
  void Start() override {}  // only the shop's calls are recorded, not the screen's own first frame
  // Hides the all-cars button once the offer is owned, as the car screen does.
  void CheckForInAppBtns() override {
    ++checks;
    // The key is read only when this check is called, so buying the offer does not hide the button
    // by itself. The all-cars test relies on that gap.
    if (button) button->SetActive(SettingsStore::GetInt("GetAllCars") == 0);
  }
  eng::Ref<eng::GameObject> button;
  int checks = 0;
};

class ShopTest : public adstest::AdsTest {
 protected:
  // Build, from the ads fixture, comes first and sets up the ad side. The test without an ad
  // manager skips this helper, and then menu stays null too.
  void BuildShop() {
    Build();
    shop = &content::BuildShop();
    menu = &eng::GameObject::Create("Menu").AddComponent<RecordingMenu>();
  }
  // Ids in the order they were sent, so back() is the latest one and size() shows whether a call
  // sent anything.
  std::vector<std::string> Events() { return DesignAnalytics::DesignEventIds(); }
  // An empty reference counts as inactive: EXPECT_TRUE then fails without a crash, but
  // EXPECT_FALSE would pass.
  bool Active(eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }

  InAppManager* shop = nullptr;
  RecordingMenu* menu = nullptr;
};

// One row per grant. Apart from the name and the method to call, the fields are the state expected
// afterwards, so a new grant needs only a new row.
struct GrantCase {
  const char* name;
  void (InAppManager::*grant)();
  std::vector<const char*> flags;  // keys that read 1 afterwards
  // Also an upper bound: keys with an index at or above this count must still read 0.
  int cars;                        // "unlockCar" keys at 1
  int characters;                  // "unlockCharacter" keys at 5
  int cash;
  bool removesAds;
  // True when the grant closes the shop about two seconds later; cash grants leave it open.
  bool closes;
  const char* event;
};

class ShopGrants : public ShopTest, public ::testing::WithParamInterface<GrantCase> {};

TEST_P(ShopGrants, WritesItsKeysAndCashSendsItsEventAndClosesWhenItShould) {
  const GrantCase& c = GetParam();
  BuildShop();
  BuildAndWarmUp();
  // A balance above zero shows that cash is added and not written over it: Cash7000 must end at
  // 7100, and a row without cash at 100.
  SettingsStore::SetInt("coins", 100);
  shop->OpenEverythingPanel();  // the shop is open when its button is pressed
  ASSERT_TRUE(Active(shop->Canvas));

  // Called through a local reference: GCC's vptr check misreads a member-function pointer
  // called through a fixture member ("member access within null pointer").
  InAppManager& offers = *shop;
  (offers.*c.grant)();
  EXPECT_TRUE(Active(shop->CongratsPanel));
  for (const char* k : c.flags) EXPECT_EQ(SettingsStore::GetInt(k), 1) << k;
  // Both directions are checked. AllCars has 10 and 0, so each car key reads 1 while each
  // character key must still read 0.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(SettingsStore::GetInt("unlockCar" + std::to_string(i)), i < c.cars ? 1 : 0);
    EXPECT_EQ(SettingsStore::GetInt("unlockCharacter" + std::to_string(i)), i < c.characters ? 5 : 0);
  }
  EXPECT_EQ(SettingsStore::GetInt("coins"), 100 + c.cash);
  // Compared for each row, so a grant that has nothing to do with ads must not remove them.
  EXPECT_EQ(AdsManager::AreAdsRemoved(), c.removesAds);
  // Opening the shop sends an event of its own, so the grant's event has to be the last one, not
  // the only one.
  EXPECT_EQ(Events().back(), c.event);
  EXPECT_EQ(menu->coinTexts, c.cash > 0 ? 1 : 0);

  // The two checks bracket the delayed closing: still open after 1.9 s, closed by 2.1 s. The tenth
  // of a second on either side absorbs frame rounding.
  Seconds(1.9, 0.02f);
  EXPECT_TRUE(Active(shop->Canvas));
  Seconds(0.2, 0.02f);
  EXPECT_EQ(Active(shop->Canvas), !c.closes);
  // The menu is asked to recheck its buttons once, on closing. A grant that leaves the shop open
  // must not trigger it.
  EXPECT_EQ(menu->checks, c.closes ? 1 : 0);
  EXPECT_TRUE(Active(shop->CongratsPanel));  // stays until the next offer opens
}

// The name of each row becomes the test's suffix, so gtest needs it to be unique and free of
// spaces and punctuation. RemoveAds lists no flags because its effect is checked through
// removesAds.
INSTANTIATE_TEST_SUITE_P(
    Shop, ShopGrants,
    ::testing::Values(
        GrantCase{"Everything", &InAppManager::GetEverything, {"GetEverything", "GetAllCars", "GetAllCharacters"},
                  10, 10, 15000, true, true, "Everything_Purchased"},
        GrantCase{"AllCars", &InAppManager::GetAllCars, {"GetAllCars"}, 10, 0, 0, false, true, "AllCars_Purchased"},
        GrantCase{"AllCharacters", &InAppManager::GetAllCharacters, {"GetAllCharacters"}, 0, 10, 0, false, true,
                  "AllCharacters_Purchased"},
        GrantCase{"RemoveAds", &InAppManager::GetRemoveAds, {}, 0, 0, 0, true, true, "RemoveAds_Purchased"},
        GrantCase{"Cash7000", &InAppManager::Get7000Cash, {}, 0, 0, 7000, false, false, "7000Cash_Purchased"},
        GrantCase{"Cash9000", &InAppManager::Get9000Cash, {}, 0, 0, 9000, false, false, "9000Cash_Purchased"},
        GrantCase{"Cash10000", &InAppManager::Get10000Cash, {}, 0, 0, 10000, false, false, "10000Cash_Purchased"},
        GrantCase{"Cash13000", &InAppManager::Get13000Cash, {}, 0, 0, 13000, false, false, "13000Cash_Purchased"},
        GrantCase{"Cash15000", &InAppManager::Get15000Cash, {}, 0, 0, 15000, false, false, "15000Cash_Purchased"},
        GrantCase{"Unlimited", &InAppManager::GetUnlimitedCash, {}, 0, 0, 99999, false, false,
                  "UnlimitedCash_Purchased"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopTest, OwnedOffersOnlyHideTheCongratulations) {
  BuildShop();
  // Pointers to members let one loop drive all four offers, first unowned and then owned.
  struct Offer {
    void (InAppManager::*open)();
    eng::Ref<eng::GameObject> InAppManager::*panel;
    const char* event;
  };
  const Offer offers[] = {
      {&InAppManager::OpenEverythingPanel, &InAppManager::UnlockEverythingPanel, "OpenEverythingPanel"},
      {&InAppManager::OpenUnlockAllCarsPanel, &InAppManager::UnlockAllCarsPanel, "OpenAllCarsPanel"},
      {&InAppManager::OpenUnlockAllCharacters, &InAppManager::UnlockAllCharactersPanel, "OpenAllCharactersPanel"},
      {&InAppManager::OpenRemoveAdsPanel, &InAppManager::RemoveAdsPanel, "OpenRemoveAds"},
  };
  InAppManager& s = *shop;  // not shop->*: see the grants above
  for (const Offer& o : offers) {
    // Each offer starts from a closed shop, so what is open afterwards comes from this call and
    // not from the offer before it.
    shop->ClosePanel();
    (s.*o.open)();
    EXPECT_TRUE(Active(s.*o.panel)) << o.event;
    EXPECT_EQ(Events().back(), o.event);
  }

  // The keys are written straight to the store instead of through the grants, so no delayed
  // closing is pending when the second pass starts.
  SettingsStore::SetInt("GetEverything", 1);
  SettingsStore::SetInt("GetAllCars", 1);
  SettingsStore::SetInt("GetAllCharacters", 1);
  AdsManager::BuyRemoveAds();
  // Counted after ownership is set up, so anything the setup itself sends is left out of the
  // comparison at the end.
  const size_t sent = Events().size();
  for (const Offer& o : offers) {
    shop->ClosePanel();
    // Switched on by hand so that the call has something to hide; otherwise the last check in this
    // loop could pass without any work being done.
    shop->CongratsPanel->SetActive(true);
    (s.*o.open)();
    EXPECT_FALSE(Active(shop->Canvas)) << o.event;
    EXPECT_FALSE(Active(s.*o.panel)) << o.event;
    EXPECT_FALSE(Active(shop->CongratsPanel)) << o.event;
  }
  EXPECT_EQ(Events().size(), sent);
}

TEST_F(ShopTest, AllCarsOverAnOwnedCarOwnsAllTenAndTheCarScreenHidesItsButtonOnClosing) {
  BuildShop();
  auto& button = eng::GameObject::Create("AllCarsButton");
  auto& cars = eng::GameObject::Create("CarScreen").AddComponentWith<RecordingCars>(
      [&](RecordingCars& c) { c.button = &button; });
  // One car is owned beforehand. Its key must still read 1 after the grant, like the other nine.
  SettingsStore::SetInt("unlockCar3", 1);

  shop->OpenUnlockAllCarsPanel();
  // Goes through the button in the panel, so its wiring to the grant is tested as well.
  ASSERT_TRUE(eng::ui::Click("UnlockAllCarsPanel/BuyButton"));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(SettingsStore::GetInt("unlockCar" + std::to_string(i)), 1);
  // The car keys are written at once, but the car screen has not been told yet. Its button goes
  // only when the shop closes and asks for a recheck.
  EXPECT_TRUE(button.activeSelf());
  Seconds(2.1, 0.02f);
  EXPECT_EQ(cars.checks, 1);
  EXPECT_FALSE(button.activeSelf());
}

TEST_F(ShopTest, CashGrantsStopAtTheEndOfTheStoredInt) {
  BuildShop();
  // Only 10 below the limit, so adding 99999 would overflow a signed int. The grant has to clamp
  // to the maximum instead of wrapping to a negative balance.
  SettingsStore::SetInt("coins", std::numeric_limits<int>::max() - 10);
  shop->GetUnlimitedCash();
  EXPECT_EQ(SettingsStore::GetInt("coins"), std::numeric_limits<int>::max());
}

TEST_F(ShopTest, WithoutAnAdManagerRemovalIsStillWritten) {
  // Calls the content builder directly, so the grant has to work with neither an ad manager nor
  // the recording menu.
  shop = &content::BuildShop();
  shop->OpenRemoveAdsPanel();
  shop->GetRemoveAds();
  // The removal is kept as an end time in the store, which is why the static query below can
  // answer without a manager object.
  EXPECT_TRUE(SettingsStore::HasKey("RemoveAdsEndTime"));
  EXPECT_TRUE(AdsManager::AreAdsRemoved());
}

TEST_F(ShopTest, TheGameplayControllerOpensTheRemoveAdsOffer) {
  BuildShop();
  // The controller is not handed the shop, so it has to reach the one built above by itself.
  auto& gm = eng::GameObject::Create("GameManager").AddComponent<GameManager>();
  gm.OpenRemoveAds();
  EXPECT_TRUE(Active(shop->RemoveAdsPanel));
  EXPECT_EQ(Events().back(), "OpenRemoveAds");
}

// --- rewarded progress ---

class RewardTest : public adstest::AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    eng::Application::SetInternetReachability(eng::NetworkReachability::ReachableViaLocalAreaNetwork);
  }
  // Builds a button with its text and its "Buyed" object. The fields are filled in the
  // initializer, so the key is in place when the handler first reads its stored progress. Calling
  // this twice with one key imitates a second launch.
  VideoRewardHandler& Handler(const char* key, bool cash, bool removeAds, int required = 2) {
    auto& root = eng::GameObject::Create("RewardButton");
    auto& button = root.AddComponent<eng::ui::Button>();
    auto& text = eng::GameObject::Create("Progress").AddComponent<eng::ui::Text>();
    auto& buyed = eng::GameObject::Create("Buyed");
    // Hidden first, so finding it active later proves that the handler showed it.
    buyed.SetActive(false);
    return root.AddComponentWith<VideoRewardHandler>([&](VideoRewardHandler& h) {
      h.rewardKey = key;
      h.isCashRewardKey = cash;
      h.isRemoveAdsKey = removeAds;
      h.requiredAds = required;
      h.rewardButton = &button;
      h.progressText = &text;
      h.Buyed = &buyed;
      h.onRewardComplete.AddListener([this] { ++granted; });
    });
  }
  // Needed only by tests that play videos; those that just load stored progress step a single
  // frame.
  void WarmUp() {
    eng::GameObject::Create("CheckInternetConnection").AddComponent<CheckInternetConnection>();
    BuildAndWarmUp();
  }
  // One press of the button and the video it pays.
  void Watch(VideoRewardHandler& h) {
    h.rewardButton->Press();
    Seconds(3.0, 0.02f);
  }
  // Counts completions over all handlers a test makes, since each one's listener adds to it.
  int granted = 0;
};

TEST_F(RewardTest, CashRewardGrantsOnTheSecondPaidVideoAndStartsOver) {
  auto& h = Handler("Cash500", true, false);
  WarmUp();
  EXPECT_EQ(h.progressText->text, " 0/2 ");
  Watch(h);
  EXPECT_EQ(h.progressText->text, " 1/2 ");
  EXPECT_EQ(SettingsStore::GetInt("Cash500_progress"), 1);
  Watch(h);
  // The second video reaches the target of 2: the listener runs once and the count returns to 0.
  // No claimed mark is stored, so the button stays usable and the third video counts as 1 of a new
  // round.
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(h.progressText->text, " 0/2 ");
  EXPECT_EQ(SettingsStore::GetInt("Cash500_progress"), 0);
  EXPECT_EQ(SettingsStore::GetInt("Cash500_claimed"), 0);
  EXPECT_TRUE(h.rewardButton->interactable);
  Watch(h);
  EXPECT_EQ(h.progressText->text, " 1/2 ");
}

TEST_F(RewardTest, ClaimedItemKeepsItsButtonOffAcrossLaunches) {
  auto& h = Handler("Bike", false, false);
  WarmUp();
  Watch(h);
  Watch(h);
  EXPECT_EQ(granted, 1);
  EXPECT_FALSE(h.rewardButton->interactable);
  EXPECT_TRUE(h.Buyed->activeSelf());

  // The next launch: the button gets no action, so a press asks for nothing.
  auto& again = Handler("Bike", false, false);
  Frame();
  EXPECT_TRUE(again.rewardClaimed);
  EXPECT_FALSE(again.rewardButton->interactable);
  // Forced on so that a disabled button is not what stops the press; only the absence of an action
  // may keep the video from showing.
  again.rewardButton->interactable = true;
  const int shown = Impressions(adstest::AdKind::Rewarded);
  Watch(again);
  EXPECT_EQ(Impressions(adstest::AdKind::Rewarded), shown);
}

TEST_F(RewardTest, StoredProgressAboveTheTargetStartsOverAndTheNextVideoCountsFromZero) {
  struct Case {
    int stored;
    int loaded;
    const char* text;
  };
  // With a target of 2, a stored 3 is above it and becomes 0, while 2 and 1 are kept as they are.
  for (const Case& c : {Case{3, 0, " 0/2 "}, Case{2, 2, " 2/2 "}, Case{1, 1, " 1/2 "}}) {
    SettingsStore::SetInt("Skin_progress", c.stored);
    auto& h = Handler("Skin", false, false);
    Frame();
    EXPECT_EQ(h.adsWatched, c.loaded) << c.stored;
    // The corrected count is also written back, so the next launch does not meet the bad value
    // again.
    EXPECT_EQ(SettingsStore::GetInt("Skin_progress"), c.loaded) << c.stored;
    EXPECT_EQ(h.progressText->text, c.text) << c.stored;
    // The old handler must be gone before the next case loads the same key.
    eng::Destroy(h.gameObject());
    Frame();
  }
  // Once more with a real video: 3 is reset to 0 and then counts to 1. Without the reset the count
  // would pass the target and grant the reward.
  SettingsStore::SetInt("Skin_progress", 3);
  auto& h = Handler("Skin", false, false);
  WarmUp();
  Watch(h);
  EXPECT_EQ(h.progressText->text, " 1/2 ");
  EXPECT_EQ(granted, 0);
}

TEST_F(RewardTest, ClaimedRemoveAdsRewardIsResetOnceTheRemovalRanOut) {
  // Claimed at 10:00 UTC: ads removed until 10:30.
  AdsManager::BuyRemoveAds();
  SettingsStore::SetInt("NoAds_progress", 2);
  SettingsStore::SetInt("NoAds_claimed", 1);
  {
    auto& h = Handler("NoAds", false, true);
    Frame();
    EXPECT_TRUE(h.rewardClaimed);  // 10:00: still removed
    eng::Destroy(h.gameObject());
    Frame();
  }
  // Moves the clock to 10:31, one minute past the end of the removal. The handler made next reads
  // the same two keys but must come to the opposite result.
  utcNow += std::chrono::minutes(31);
  auto& h = Handler("NoAds", false, true);
  Frame();
  EXPECT_FALSE(h.rewardClaimed);
  EXPECT_EQ(h.adsWatched, 0);
  // HasKey tells a deleted key from one set to 0, which GetInt would not.
  EXPECT_FALSE(SettingsStore::HasKey("NoAds_progress"));
  EXPECT_FALSE(SettingsStore::HasKey("NoAds_claimed"));
  EXPECT_TRUE(h.rewardButton->interactable);
  EXPECT_EQ(h.progressText->text, " 0/2 ");
}

TEST_F(RewardTest, OfflineOrUnpaidVideosLeaveTheProgressAlone) {
  auto& h = Handler("Cash500", true, false);
  WarmUp();
  eng::Application::SetInternetReachability(eng::NetworkReachability::NotReachable);
  Watch(h);
  EXPECT_EQ(h.adsWatched, 0);
  // Back online, so the second press can fail to count only because the video was closed early.
  eng::Application::SetInternetReachability(eng::NetworkReachability::ReachableViaLocalAreaNetwork);
  adstest::MediationNetwork::script(adstest::AdKind::Rewarded).showOutcome = sdk::ads::ShowOutcome::ClosedEarly;
  Watch(h);
  EXPECT_EQ(h.adsWatched, 0);
}

}  // namespace
