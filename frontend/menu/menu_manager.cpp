/*
 * Runs the main menu: it fills labels and icons from the settings store at start-up and turns
 * button presses into scene hops, rewarded videos, shop calls and opened pages. The settings store
 * is the shared state: cash, name, icon and owned offers are read back from it, so code that
 * changes the cash must credit first and call UpdateCoinsText afterwards. The rewarded coins take
 * the path Reward500Coins, video, Reward, ShowContinue. The sound, ad, shop and remote config
 * services are looked up at the moment of use and checked for null, so a menu without one of them
 * only loses that service's part.
 */
#include "frontend/menu/menu_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/settings_store.h"
#include "engine/device/application.h"
#include "engine/ui/widgets.h"
#include "frontend/sound/sound_manager.h"
#include "frontend/startup/loading_scene.h"
#include "gameplay/controller/game_manager.h"
#include "sdk/analytics/design_analytics.h"
#include "services/ads/ads_calling.h"
#include "services/ads/ads_manager.h"
#include "services/check_internet_connection.h"
#include "services/remote_config/firebase_data.h"
#include "services/remote_config/session_tracker.h"
#include "services/shop/in_app_manager.h"

using eng::SettingsStore;

ENG_OP(MenuManager, NextScene);
ENG_OP(MenuManager, UpdateCoinsText);
ENG_OP(MenuManager, CheckForInAppBtns);
ENG_OP(MenuManager, UpdatePlayerName);
ENG_OP(MenuManager, SelectImage);
ENG_OP(MenuManager, EnableMenu);
ENG_OP(MenuManager, Reward500Coins);
ENG_OP(MenuManager, Reward);
ENG_OP(MenuManager, OnClickSpecial);
ENG_OP(MenuManager, OpenRemoveAds);
ENG_OP(MenuManager, PrivacyPolicy);
ENG_OP(MenuManager, MoreGames);
ENG_OP(MenuManager, RateUs);
ENG_OP(MenuManager, ShowInt);
ENG_OP(MenuManager, PlayClickSound);
ENG_OP(MenuManager, Get500);
ENG_OP(MenuManager, Get7000);
ENG_OP(MenuManager, Get9000);
ENG_OP(MenuManager, Get10000);
ENG_OP(MenuManager, Get13000);
ENG_OP(MenuManager, Get15000);
ENG_OP(MenuManager, GetUnlimited);
ENG_OP(MenuManager, GetRemoveAds);
ENG_OP(MenuManager, GetAllCars);
ENG_OP(MenuManager, GetAllCharacters);
ENG_OP(MenuManager, GetEverything);
ENG_OP(MenuManager, Quit);
ENG_OP(MenuManager, DebugFirebaseConfig);

namespace {

// Scene references may be left unset; the check here lets the methods below switch a panel or
// button without testing it first.
void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void DesignEvent(const char* id) { sdk::analytics::DesignAnalytics::NewDesignEvent(id); }

}  // namespace

void MenuManager::Awake() {
  // The first instance keeps the slot: one already in place, such as a test subclass, is not
  // replaced by a menu that wakes later.
  if (!instance()) *instance_ = this;
  if (AdsCalling* calling = AdsCalling::instance()) calling->ShowTopBannerWithMeditation();
}

void MenuManager::Start() {
  // The key reads 0 until this branch has run and 1 from then on, so the panel comes up once. The
  // music sits in the else branch, so the start that shows the privacy panel does not call
  // PlayMenuMusic.
  if (SettingsStore::GetInt(kPrivacyPanelKey, 0) == 0) {
    Show(PrivacyPanel, true);
    Show(DailyReward, false);
    SettingsStore::SetInt(kPrivacyPanelKey, 1);
    eng::Log::Info("[MainMenu] first launch: privacy panel shown, daily reward held back");
  } else if (SoundManager* sound = SoundManager::instance()) {
    sound->PlayMenuMusic();
  }
  CheckForInAppBtns();
  UpdateCoinsText();
  UpdatePlayerName();
  // SelectImage also writes its result back, so a stored index the icon list cannot hold is
  // corrected in the store as well as on screen.
  SelectImage(SettingsStore::GetInt(kPlayerIconKey, 0));
  DebugFirebaseConfig();
  DesignEvent("Menu_Open");
}

// Both services must exist before a flag is read. An entry count of 1 picks S1 and 2 picks S2;
// every other value picks S3, so a count of 7 does, and 0 would too.
bool MenuManager::SkipAllScreen() {
  const FirebaseData* data = FirebaseData::Instance();
  const SessionTracker* session = SessionTracker::Instance();
  if (!data || !session) return false;
  switch (session->EntryCount()) {
    case 1: return data->police_skipAllScreens_S1();
    case 2: return data->police_skipAllScreens_S2();
    default: return data->police_skipAllScreens_S3();
  }
}

void MenuManager::NextScene() {
  const char* target = SkipAllScreen() ? "Gameplay" : "CarSelection";
  // ShowConsectiveAd is asked only while an AdsCalling instance exists; otherwise the hop carries
  // no ad. The one answer feeds both flags of Hop, so the two cannot disagree.
  const bool consecutive = AdsCalling::instance() && AdsCalling::ShowConsectiveAd();
  eng::Log::Infof("[MainMenu] play: hop to {}{}", target, consecutive ? " with the consecutive interstitial" : "");
  LoadingScene::Hop(target, consecutive, consecutive);
}

void MenuManager::UpdateCoinsText() {
  // A missing key reads as 0. The amount comes from the store and not from a parameter, so a call
  // made before the credit would show the old cash.
  const std::string cash = std::to_string(SettingsStore::GetInt(kCoinsKey, 0));
  for (auto& t : CoinText)
    if (t) t->SetText(cash);
}

void MenuManager::CheckForInAppBtns() {
  // Buttons are only hidden here, never shown again, so repeated calls do no harm. For the second
  // offer any non-zero stored value counts as owned.
  if (AdsManager::Instance() && AdsManager::AreAdsRemoved()) Show(RemoveAdsBtn, false);
  if (SettingsStore::GetInt(kEverythingKey, 0) != 0) Show(GetEverythingBtn, false);
}

void MenuManager::UpdatePlayerName() {
  const std::string name = SettingsStore::GetString(kPlayerNameKey, "");
  // With no stored name both labels keep the text they already have.
  if (name.empty()) return;
  // A typed name is plain text: markup in it must not style the label.
  for (auto* t : {PlayerName.get(), PlayerNamePanel.get()}) {
    if (!t) continue;
    t->richText = false;
    t->SetText(name);
  }
}

void MenuManager::SelectImage(int value) {
  // MainIcons sets the range for all three lists. Everything below that count is switched off
  // first and the chosen entry switched on afterwards, so the result does not depend on which icon
  // was lit before. Entries of a longer list past the count are left as they are.
  const int count = static_cast<int>(MainIcons.size());
  for (int i = 0; i < count; ++i)
    for (auto* list : {&MainIcons, &MenuIcons, &SelectedImage})
      if (i < static_cast<int>(list->size())) Show((*list)[i], false);
  // Leaving before the write keeps the stored choice intact when the scene has no icons at all.
  if (count == 0) return;
  // With 6 icons the valid values are 0 to 5. A stored 8 or -1 becomes 0, and since the end of the
  // method saves that 0, the next start finds a valid index and does not warn again.
  if (value < 0 || value >= count) {
    eng::Log::Warningf("[MainMenu] no player icon {} of {}: showing icon 0", value, count);
    value = 0;
  }
  for (auto* list : {&MainIcons, &MenuIcons, &SelectedImage})
    if (value < static_cast<int>(list->size())) Show((*list)[value], true);
  SettingsStore::SetInt(kPlayerIconKey, value);
}

void MenuManager::EnableMenu() {
  if (!MenuPanel) return;
  // Going through inactive makes this a full off-and-on cycle even when the panel is already
  // showing; a lone SetActive(true) would leave it as it was.
  MenuPanel->SetActive(false);
  MenuPanel->SetActive(true);
}

void MenuManager::Reward500Coins() {
  // A null result means no video can be shown, and then nothing is paid: the coins depend on the
  // callback below.
  AdsManager* ads = CheckInternetConnection::AdsForRewardedVideo();
  if (!ads) {
    eng::Log::Info("[MainMenu] 500 coins: no video without an ad manager and a connection");
    return;
  }
  eng::Log::Info("[MainMenu] 500 coins: asking for a rewarded video");
  // The callback may run long after this method has returned, so it holds a Ref and tests it
  // rather than using a raw this. If the menu is gone by then, Reward is not called.
  ads->ShowRewardedWithMediation([self = eng::Ref<MenuManager>(this)] {
    if (MenuManager* m = self.get()) m->Reward();
  });
}

// The credit comes first because the log line and UpdateCoinsText both read the cash back from the
// store. The panel opened here is closed again by the ShowContinue routine.
void MenuManager::Reward() {
  GameManager::AddCoins(kRewardCoins);
  eng::Log::Infof("[MainMenu] rewarded video paid {} coins (cash {})", kRewardCoins,
                  SettingsStore::GetInt(kCoinsKey, 0));
  UpdateCoinsText();
  Show(CongratsPanel, true);
  StartRoutine(ShowContinue());
  DesignEvent("Reward_Menu_500Coins");
}

// Runs as a routine so the menu stays responsive during the wait: the congratulations panel stays
// up for kContinueDelay (2.5), then the continue panel takes its place.
eng::Routine MenuManager::ShowContinue() {
  co_await eng::Wait(kContinueDelay);
  Show(CongratsPanel, false);
  Show(continuePanel, true);
}

void MenuManager::OnClickSpecial() {
  if (InAppManager* shop = InAppManager::Instance()) shop->OpenEverythingPanel();
}

void MenuManager::OpenRemoveAds() {
  if (InAppManager* shop = InAppManager::Instance()) shop->OpenRemoveAdsPanel();
}

void MenuManager::PrivacyPolicy() { eng::Application::OpenURL(kPrivacyPolicyUrl); }
void MenuManager::MoreGames() { eng::Application::OpenURL(kMoreGamesUrl); }
void MenuManager::RateUs() { eng::Application::OpenURL(kRateUsUrl); }

void MenuManager::ShowInt() {
  if (AdsCalling* calling = AdsCalling::instance()) calling->ShowMaxInterstitial(false);
}

void MenuManager::PlayClickSound() {
  if (SoundManager* sound = SoundManager::instance()) sound->PlayBtnSound();
}

void MenuManager::Get500() {
  // The congratulations panel belongs to the shop; the cash is granted with or without it.
  if (InAppManager* shop = InAppManager::Instance()) shop->ShowCongratsPanel();
  // This offer credits the cash in the menu itself, unlike the other Get methods, which hand over
  // to the shop. That is why the coin texts are refreshed here.
  GameManager::AddCoins(kShopCoins);
  eng::Log::Infof("[MainMenu] 500 cash granted (cash {})", SettingsStore::GetInt(kCoinsKey, 0));
  UpdateCoinsText();
  DesignEvent("500Cash_Purchased");
}

namespace {
// Takes the shop operation as a member pointer so that all the offers share one click sound and
// one null check. The sound comes first and plays even when no shop exists.
void ShopCall(MenuManager& menu, void (InAppManager::*op)()) {
  menu.PlayClickSound();
  if (InAppManager* shop = InAppManager::Instance()) (shop->*op)();
}
}  // namespace

// Each of these only forwards to the shop operation for its offer. They neither credit cash nor
// refresh the coin texts, so a new offer handled this way must do that on the shop side.
void MenuManager::Get7000() { ShopCall(*this, &InAppManager::Get7000Cash); }
void MenuManager::Get9000() { ShopCall(*this, &InAppManager::Get9000Cash); }
void MenuManager::Get10000() { ShopCall(*this, &InAppManager::Get10000Cash); }
void MenuManager::Get13000() { ShopCall(*this, &InAppManager::Get13000Cash); }
void MenuManager::Get15000() { ShopCall(*this, &InAppManager::Get15000Cash); }
void MenuManager::GetUnlimited() { ShopCall(*this, &InAppManager::GetUnlimitedCash); }
void MenuManager::GetRemoveAds() { ShopCall(*this, &InAppManager::GetRemoveAds); }
void MenuManager::GetAllCars() { ShopCall(*this, &InAppManager::GetAllCars); }
void MenuManager::GetAllCharacters() { ShopCall(*this, &InAppManager::GetAllCharacters); }
void MenuManager::GetEverything() { ShopCall(*this, &InAppManager::GetEverything); }

void MenuManager::Quit() { eng::Application::Quit(); }

namespace {

// The overloads are chosen by the return type of the getter. The bool one is needed because a bool
// would otherwise promote to int and print as 1 or 0.
std::string Text(bool v) { return v ? "True" : "False"; }
std::string Text(int32_t v) { return std::to_string(v); }
std::string Text(double v) { return fmt::format("{}", v); }

// V is deduced from the getter, so one template serves flags and numbers alike. Without remote
// data it prints V{}, meaning False or zero, so such a line in the log does not prove that the
// remote value was really set that way.
template <class V>
void Line(const FirebaseData* data, const std::string& label, V (FirebaseData::*getter)() const) {
  const V value = data ? (data->*getter)() : V{};
  eng::Log::Info("<color=orange>_" + label + " :  " + Text(value) + "</color>");
}

}  // namespace

// Lists the S1, S2 and S3 variants side by side, whichever one the current session uses. The data
// pointer may be null here because Line handles that. A new remote value shows up in the log only
// once it gets a row here.
void MenuManager::DebugFirebaseConfig() {
  const FirebaseData* d = FirebaseData::Instance();
  using F = FirebaseData;
  eng::Log::Info("<color=orange>---Firebase Configure---</color>");
  Line(d, "Close All Ads", &F::closeAllAds);
  Line(d, "Close Interstitial for Organic User", &F::closeInterstitial_forOrganicUser);
  Line(d, "Is Max Banner Ad Piority", &F::IsMaxBannerPriorty);
  Line(d, "Close Satrt App Open", &F::closeStartAppOpen);
  Line(d, "Version Bool", &F::versionBool);
  Line(d, "Version ID", &F::versionId);
  Line(d, "AppOpenWithMaxInterstitial", &F::closeMaxInterstitialAppopen);
  Line(d, "Show Car & Char InApp", &F::police_show_InApps_UnlockCars_Characters);
  Line(d, "Skip All Screen_S1", &F::police_skipAllScreens_S1);
  Line(d, "Skip All Screen_S2", &F::police_skipAllScreens_S2);
  Line(d, "Skip All Screen_S3", &F::police_skipAllScreens_S3);
  Line(d, "Car Enter Ad Target_S1", &F::police_carEnterAdTarget_S1);
  Line(d, "Car Enter Ad Target_S2", &F::police_carEnterAdTarget_S2);
  Line(d, "Car Enter Ad Target_S3", &F::police_carEnterAdTarget_S3);
  Line(d, "Car Respwn Ad Target_S1", &F::police_carRespwnAdTarget_S1);
  Line(d, "Car Respwn Ad Target_S2", &F::police_carRespwnAdTarget_S2);
  Line(d, "Car Respwn Ad Target_S3", &F::police_carRespwnAdTarget_S3);
  Line(d, "Show Int On Rewarded Car NoThanks S1", &F::police_showIntAt_RewardedCar_NoThanks_S1);
  Line(d, "Show Int On Rewarded Car NoThanks S2", &F::police_showIntAt_RewardedCar_NoThanks_S2);
  Line(d, "Show Int On Rewarded Car NoThanks S3", &F::police_showIntAt_RewardedCar_NoThanks_S3);
  Line(d, "Auto Call with BB", &F::police_showAutoCallWithBB);
  Line(d, "Enable Auto Ad", &F::police_isAutoAdsEnabled);
  Line(d, "Auto Ad Interval S1", &F::police_autoAdsInterval_S1);
  Line(d, "Auto Ad Interval S2", &F::police_autoAdsInterval_S2);
  Line(d, "Auto Ad Interval S3", &F::police_autoAdsInterval_S3);
  Line(d, "AppOpenIntervalWithMax S1", &F::maxInterstitialAppopenInterval_S1);
  Line(d, "AppOpenIntervalWithMax S2", &F::maxInterstitialAppopenInterval_S2);
  Line(d, "AppOpenIntervalWithMax S3", &F::maxInterstitialAppopenInterval_S3);
  Line(d, "Show Ad On Swing Exit S1", &F::police_showAdOnSwingExit_S1);
  Line(d, "Show Ad On Swing Exit S2", &F::police_showAdOnSwingExit_S2);
  Line(d, "Show Ad On Swing Exit S3", &F::police_showAdOnSwingExit_S3);
  Line(d, "Show Ad On Mission Decline S1", &F::police_showAdOnBoothMissionDecline_S1);
  Line(d, "Show Ad On Mission Decline S2", &F::police_showAdOnBoothMissionDecline_S2);
  Line(d, "Show Ad On Mission Decline S3", &F::police_showAdOnBoothMissionDecline_S3);
  Line(d, "Show Consective Ad On S1", &F::police_showConsectiveAd_S1);
  Line(d, "Show Consective Ad On S2", &F::police_showConsectiveAd_S2);
  Line(d, "Show Consective Ad On S3", &F::police_showConsectiveAd_S3);
}
