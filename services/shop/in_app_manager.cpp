/*
 * Shows the shop's panels and turns a purchase press into stored ownership or coins. The openers
 * look up ownership and pass it with their panel to OpenOffer, which decides what is shown. The
 * grants show the congratulations panel, write settings keys or add coins, and report the
 * purchase; the non-cash ones also schedule ClosePanel. ClosePanel belongs after those writes,
 * since it makes the other screens check their shop buttons again. Screens, banners and sound are
 * reached through instances that may be null, in which case that step is skipped.
 */
#include "services/shop/in_app_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/settings_store.h"
#include "frontend/garage/car_selection_manager.h"
#include "frontend/garage/character_selection_manager.h"
#include "frontend/menu/menu_manager.h"
#include "frontend/sound/sound_manager.h"
#include "gameplay/controller/game_manager.h"
#include "sdk/analytics/design_analytics.h"
#include "services/ads/ads_calling.h"
#include "services/ads/ads_manager.h"

ENG_OP(InAppManager, OpenEverythingPanel);
ENG_OP(InAppManager, OpenUnlockAllCarsPanel);
ENG_OP(InAppManager, OpenUnlockAllCharacters);
ENG_OP(InAppManager, OpenRemoveAdsPanel);
ENG_OP(InAppManager, GetEverything);
ENG_OP(InAppManager, GetAllCars);
ENG_OP(InAppManager, GetAllCharacters);
ENG_OP(InAppManager, GetRemoveAds);
ENG_OP(InAppManager, Get7000Cash);
ENG_OP(InAppManager, Get9000Cash);
ENG_OP(InAppManager, Get10000Cash);
ENG_OP(InAppManager, Get13000Cash);
ENG_OP(InAppManager, Get15000Cash);
ENG_OP(InAppManager, GetUnlimitedCash);
ENG_OP(InAppManager, ShowCongratsPanel);
ENG_OP(InAppManager, UpdateCoinsText);
ENG_OP(InAppManager, ClosePanel);
ENG_OP(InAppManager, BtnSound);

namespace {

// A reference that is empty is skipped, so a panel left unset in the scene does not stop the rest
// of an open or close.
void Show(eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void Design(const char* event) {
  sdk::analytics::DesignAnalytics::NewDesignEvent(event);
  eng::Log::Info(std::string("[InAppManager] ") + event);
}

}  // namespace

void InAppManager::Awake() {
  if (!Instance()) *instance_ = this;
  eng::DontDestroyOnLoad(gameObject());
}

void InAppManager::OnDestroy() {
  // Only the copy that holds the slot clears it, so destroying a later copy leaves the first
  // reachable. Once cleared, the next Awake can fill the slot again.
  if (Instance() == this) *instance_ = nullptr;
}

void InAppManager::OpenOffer(bool owned, eng::Ref<eng::GameObject>& panel, const char* event) {
  if (!owned) {
    if (AdsCalling* placement = AdsCalling::instance()) placement->ShowMediumBanner();
    Show(Canvas, true);
    Show(panel, true);
    Design(event);
  }
  // Runs whether or not the offer is owned. A grant turns this panel on and ClosePanel's list does
  // not contain it, so the next opening is what switches it off.
  Show(CongratsPanel, false);
}

void InAppManager::OpenEverythingPanel() {
  OpenOffer(eng::SettingsStore::GetInt(kEverythingKey, 0) != 0, UnlockEverythingPanel, "OpenEverythingPanel");
}

void InAppManager::OpenUnlockAllCarsPanel() {
  OpenOffer(eng::SettingsStore::GetInt(kAllCarsKey, 0) != 0, UnlockAllCarsPanel, "OpenAllCarsPanel");
}

void InAppManager::OpenUnlockAllCharacters() {
  OpenOffer(eng::SettingsStore::GetInt(kAllCharactersKey, 0) != 0, UnlockAllCharactersPanel, "OpenAllCharactersPanel");
}

// Ownership is asked of AdsManager rather than read from a key of this class, so the offer opens
// again once the removal has run out.
void InAppManager::OpenRemoveAdsPanel() { OpenOffer(AdsManager::AreAdsRemoved(), RemoveAdsPanel, "OpenRemoveAds"); }

void InAppManager::UnlockAllCarKeys() {
  // Writes unlockCar0 to unlockCar9, replacing whatever value each key had.
  for (int i = 0; i < kCarCount; ++i) eng::SettingsStore::SetInt(kUnlockCarKey + std::to_string(i), kCarOwned);
}

void InAppManager::UnlockAllCharacterKeys() {
  for (int i = 0; i < kCharacterCount; ++i)
    eng::SettingsStore::SetInt(kUnlockCharacterKey + std::to_string(i), kCharacterOwned);
}

void InAppManager::RemoveAds() {
  // The removal is recorded by a static call and so takes place without an ad manager; only hiding
  // the banners needs the instance.
  AdsManager::BuyRemoveAds();
  if (AdsManager* ads = AdsManager::Instance()) ads->HideAllBanners();
}

void InAppManager::GetEverything() {
  ShowCongratsPanel();
  // The bundle also sets the keys of the two offers it contains, so their openers count them as
  // owned afterwards.
  eng::SettingsStore::SetInt(kEverythingKey, 1);
  eng::SettingsStore::SetInt(kAllCarsKey, 1);
  eng::SettingsStore::SetInt(kAllCharactersKey, 1);
  // Through the gameplay controller's adder, which stops at the ends of the stored int.
  GameManager::AddCoins(kEverythingCash);
  UnlockAllCarKeys();
  UnlockAllCharacterKeys();
  RemoveAds();
  // Comes after AddCoins so that the menu refreshes with the new amount.
  UpdateCoinsText();
  Invoke("ClosePanel", kCloseDelay);
  Design("Everything_Purchased");
}

void InAppManager::GetAllCars() {
  eng::SettingsStore::SetInt(kAllCarsKey, 1);
  ShowCongratsPanel();
  UnlockAllCarKeys();
  Invoke("ClosePanel", kCloseDelay);
  Design("AllCars_Purchased");
}

void InAppManager::GetAllCharacters() {
  eng::SettingsStore::SetInt(kAllCharactersKey, 1);
  ShowCongratsPanel();
  UnlockAllCharacterKeys();
  Invoke("ClosePanel", kCloseDelay);
  Design("AllCharacters_Purchased");
}

void InAppManager::GetRemoveAds() {
  ShowCongratsPanel();
  RemoveAds();
  Invoke("ClosePanel", kCloseDelay);
  Design("RemoveAds_Purchased");
}

// Cash has no ownership key, so packs can be bought repeatedly and add up: 7000 followed by 9000
// adds 16000 in two calls.
void InAppManager::GrantCash(int amount, const char* event) {
  ShowCongratsPanel();
  GameManager::AddCoins(amount);
  UpdateCoinsText();
  Design(event);
}

void InAppManager::Get7000Cash() { GrantCash(7000, "7000Cash_Purchased"); }
void InAppManager::Get9000Cash() { GrantCash(9000, "9000Cash_Purchased"); }
void InAppManager::Get10000Cash() { GrantCash(10000, "10000Cash_Purchased"); }
void InAppManager::Get13000Cash() { GrantCash(13000, "13000Cash_Purchased"); }
void InAppManager::Get15000Cash() { GrantCash(15000, "15000Cash_Purchased"); }
// A finite grant of 99999 coins through the same path as the other packs.
void InAppManager::GetUnlimitedCash() { GrantCash(kUnlimitedCash, "UnlimitedCash_Purchased"); }

void InAppManager::ShowCongratsPanel() { Show(CongratsPanel, true); }

void InAppManager::UpdateCoinsText() {
  if (MenuManager* menu = MenuManager::instance()) menu->UpdateCoinsText();
}

void InAppManager::ClosePanel() {
  if (AdsCalling* placement = AdsCalling::instance()) placement->ShowTopBannerWithMeditation();
  if (MenuManager* menu = MenuManager::instance()) menu->CheckForInAppBtns();
  if (CarSelectionManager* cars = CarSelectionManager::instance()) cars->CheckForInAppBtns();
  if (CharacterSelectionManager* characters = CharacterSelectionManager::instance()) characters->CheckForInAppBtns();
  BtnSound();
  // The list holds pointers because Show takes its reference by non-const lvalue; this way it
  // works on the members themselves.
  for (auto* go : {&Canvas, &UnlockEverythingPanel, &RemoveAdsPanel, &UnlockAllCarsPanel, &UnlockAllCharactersPanel})
    Show(*go, false);
  eng::Log::Info("[InAppManager] shop closed");
}

void InAppManager::BtnSound() {
  if (SoundManager* sound = SoundManager::instance()) sound->PlayBtnSound();
}
