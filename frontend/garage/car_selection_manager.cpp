/*
 * Runs the car browsing screen: CurrentCar is the one piece of browsing state, and the buttons,
 * price, badges and showroom model are redrawn from it. Left, Right and CarBtn change CurrentCar
 * and hand it to ShowDetails, which decides between the "next" and the "buy or test drive" layout
 * through IsUnlocked. A purchase or a granted test drive changes the lock state, opens the
 * congratulation panel and schedules Delay, whose ShowDetails call brings the unlocked layout up.
 * Coins and lock marks live in SettingsStore, so they are read afresh at each check instead of
 * being cached here.
 */
#include "frontend/garage/car_selection_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/settings_store.h"
#include "engine/ui/widgets.h"
#include "frontend/sound/sound_manager.h"
#include "frontend/startup/loading_scene.h"
#include "gameplay/controller/game_constants.h"
#include "gameplay/controller/game_manager.h"
#include "sdk/analytics/design_analytics.h"
#include "services/ads/ads_calling.h"
#include "services/ads/ads_manager.h"
#include "services/check_internet_connection.h"
#include "services/remote_config/firebase_data.h"
#include "services/shop/in_app_manager.h"

using eng::SettingsStore;
using sdk::analytics::DesignAnalytics;

ENG_OP(CarSelectionManager, UpdateCashText);
ENG_OP(CarSelectionManager, CarLockCheck);
ENG_OP(CarSelectionManager, ShowDetails);
ENG_OP(CarSelectionManager, CarBtn);
ENG_OP(CarSelectionManager, Left);
ENG_OP(CarSelectionManager, Right);
ENG_OP(CarSelectionManager, UpdateScrollPosition);
ENG_OP(CarSelectionManager, BuyCarCash);
ENG_OP(CarSelectionManager, TestDrive);
ENG_OP(CarSelectionManager, testDriveDone);
ENG_OP(CarSelectionManager, ActiveLockImage);
ENG_OP(CarSelectionManager, Delay);
ENG_OP(CarSelectionManager, CheckForInAppBtns);
ENG_OP(CarSelectionManager, OpenAllCarsPanel);
ENG_OP(CarSelectionManager, ShowInt);
ENG_OP(CarSelectionManager, PlayBtnSound);
ENG_OP(CarSelectionManager, NextScene);
ENG_OP(CarSelectionManager, PreviusScene);

namespace {

// Scene references may be left unset; an empty one is skipped, so callers need no check of their
// own.
void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

constexpr const char* kCoinsKey = "coins";

}  // namespace

// Takes the slot only when it is empty, so a screen or subclass that registered earlier is not
// displaced.
void CarSelectionManager::Awake() {
  if (!instance()) *instance_ = this;
}

// The mark for car 0 must be written before CarLockCheck and ShowDetails, since both read it back
// through IsOwned. CarLockCheck also has to precede ShowDetails: it puts a badge on a car that was
// only tried, and ShowDetails then takes it off again if that car is the one on show.
void CarSelectionManager::Start() {
  SettingsStore::SetInt(Key(kUnlockKey, 0), kMarker);
  UpdateCashText();
  CarLockCheck();
  ShowDetails(CurrentCar);
  CheckForInAppBtns();
  if (FirebaseData* data = FirebaseData::Instance(); data && data->police_show_InApps_UnlockCars_Characters())
    OpenAllCarsPanel();
  DesignAnalytics::NewDesignEvent("CarSelection_Open");
}

// The pointer goes into Cars itself, so it must not be kept across a change of the vector's size.
// Null means the index is out of range, which callers test before use.
CarDetails* CarSelectionManager::Car(int index) {
  return index >= 0 && index < static_cast<int>(Cars.size()) ? &Cars[index] : nullptr;
}

// An index outside Cars skips the isUnLocked test but is still looked up in the store, so a true
// answer does not prove that the car exists.
bool CarSelectionManager::IsOwned(int index) const {
  if (index >= 0 && index < static_cast<int>(Cars.size()) && Cars[index].isUnLocked) return true;
  return SettingsStore::GetInt(Key(kUnlockKey, index), 0) == kMarker;
}

bool CarSelectionManager::IsUnlocked(int index) const {
  return IsOwned(index) || SettingsStore::GetInt(Key(kTestKey, index), 0) == kMarker;
}

void CarSelectionManager::UpdateCashText() {
  if (Coins) Coins->SetText(std::to_string(SettingsStore::GetInt(kCoinsKey, 0)));
}

// With only "testdrive2" set, car 2 keeps its badge here although ShowDetails offers NextBtn for
// it.
void CarSelectionManager::CarLockCheck() {
  for (int i = 0; i < static_cast<int>(Cars.size()); ++i) Show(Cars[i].LockedImage, !IsOwned(i));
}

// Clears the highlight and model of the whole list first, so the caller need not say which car was
// shown before. With a bad index nothing is selected afterwards, and the buttons and price stay as
// they were.
void CarSelectionManager::ShowDetails(int index) {
  for (CarDetails& c : Cars) {
    Show(c.SelectedImage, false);
    Show(c.CarModel, false);
  }
  Show(LockIcon, false);
  CarDetails* car = Car(index);
  if (!car) {
    eng::Log::Warningf("[CarSelection] no car {} of {}", index, Cars.size());
    return;
  }
  Show(car->CarModel, true);
  Show(car->SelectedImage, true);
  if (IsUnlocked(index)) {
    Show(NextBtn, true);
    for (auto* go : {&BuyBtn, &TestDriveBtn, &LockIcon, &priceTextObject, &car->LockedImage}) Show(*go, false);
    eng::Log::Infof("[CarSelection] car {}: unlocked", index);
  } else {
    Show(NextBtn, false);
    Show(BuyBtn, true);
    Show(TestDriveBtn, true);
    if (priceText) priceText->SetText(std::to_string(car->Price));
    Show(priceTextObject, true);
    Show(car->LockedImage, true);
    // Scheduled by name, so the string has to match the method; the same holds for "Delay" below.
    Invoke("ActiveLockImage", kLockIconDelay);
    eng::Log::Infof("[CarSelection] car {}: locked, price {}", index, car->Price);
  }
}

// The Car check matters because IsUnlocked can answer false for an index with no car, which would
// raise the icon over an empty showroom.
void CarSelectionManager::ActiveLockImage() {
  // Decided now, not when scheduled: the car on show may have been bought, tried or changed.
  if (Car(CurrentCar) && !IsUnlocked(CurrentCar)) Show(LockIcon, true);
}

// The value is stored without a range check; ShowDetails, BuyCarCash and testDriveDone each cope
// with an index that has no car. Unlike Left and Right, this leaves the scroll position alone.
void CarSelectionManager::CarBtn(int value) {
  if (SoundManager* sound = SoundManager::instance()) sound->PlayCarChangeSound();
  CurrentCar = value;
  ShowDetails(value);
}

void CarSelectionManager::Left() {
  if (SoundManager* sound = SoundManager::instance()) sound->PlayCarChangeSound();
  const int n = static_cast<int>(Cars.size());
  // With 5 cars, going left from 0 gives -1 and wraps to 4. With no cars n - 1 is -1, and max
  // keeps the index at 0.
  if (--CurrentCar < 0) CurrentCar = std::max(n - 1, 0);
  ShowDetails(CurrentCar);
  UpdateScrollPosition();
}

void CarSelectionManager::Right() {
  if (SoundManager* sound = SoundManager::instance()) sound->PlayCarChangeSound();
  const int n = static_cast<int>(Cars.size());
  if (++CurrentCar >= n) CurrentCar = 0;
  ShowDetails(CurrentCar);
  UpdateScrollPosition();
}

// Spreads the cars evenly over the scroll range: with 5 cars, car 1 gives 1 / 4 = 0.25 and car 4
// gives 1. Fewer than two cars are turned away first, as one car would divide by zero. The clamp
// covers a CurrentCar outside the list.
void CarSelectionManager::UpdateScrollPosition() {
  const int n = static_cast<int>(Cars.size());
  if (n < 2 || !scrollRect) return;
  scrollRect->SetHorizontalNormalizedPosition(std::clamp(static_cast<float>(CurrentCar) / (n - 1), 0.0f, 1.0f));
}

void CarSelectionManager::BuyCarCash() {
  PlayBtnSound();
  CarDetails* car = Car(CurrentCar);
  if (!car) return;
  // A balance equal to the price is enough: 300 coins buy a car priced 300.
  if (SettingsStore::GetInt(kCoinsKey, 0) < car->Price) {
    Show(NotEnoughCoinsPanel, true);
    eng::Log::Infof("[CarSelection] car {} costs {}: not enough cash ({})", CurrentCar, car->Price,
                    SettingsStore::GetInt(kCoinsKey, 0));
    return;
  }
  SettingsStore::SetInt(Key(kUnlockKey, CurrentCar), kMarker);
  GameManager::AddCoins(-car->Price);
  // Has to follow AddCoins, because the label is filled from the stored balance.
  UpdateCashText();
  Show(BuyBtn, false);
  Show(TestDriveBtn, false);
  Show(car->LockedImage, false);
  car->isUnLocked = true;
  Show(CongratulationPanel, true);
  if (SoundManager* sound = SoundManager::instance()) sound->PlayCarBuySound();
  eng::Log::Infof("[CarSelection] car {} bought for {} (cash {})", CurrentCar, car->Price,
                  SettingsStore::GetInt(kCoinsKey, 0));
  // NextBtn is still hidden at this point; the ShowDetails call in Delay shows it and hides the
  // price.
  Invoke("Delay", kCongratsDelay);
  DesignAnalytics::NewDesignEvent("CarPurchased", CurrentCar);
}

void CarSelectionManager::TestDrive() {
  AdsManager* ads = CheckInternetConnection::AdsForRewardedVideo();
  if (!ads) {
    eng::Log::Info("[CarSelection] test drive: no video without an ad manager and a connection");
    return;
  }
  eng::Log::Infof("[CarSelection] test drive of car {}: asking for a rewarded video", CurrentCar);
  // The video finishes later, when this screen may be gone. The callback therefore holds a Ref and
  // tests it before the call, where a bare this could dangle.
  ads->ShowRewardedWithMediation([self = eng::Ref<CarSelectionManager>(this)] {
    if (CarSelectionManager* s = self.get()) s->testDriveDone();
  });
}

void CarSelectionManager::testDriveDone() {
  if (SoundManager* sound = SoundManager::instance()) sound->PlayCarBuySound();
  CarDetails* car = Car(CurrentCar);
  if (!car) return;
  Show(BuyBtn, false);
  Show(TestDriveBtn, false);
  Show(car->LockedImage, false);
  // Must be set before CarLockCheck, which goes by IsOwned and would otherwise put this car's
  // badge back. The flag is only in memory; the mark stored under kTestKey is what IsUnlocked
  // finds after a reload.
  car->isUnLocked = true;
  Show(CongratulationPanel, true);
  CarLockCheck();
  Invoke("Delay", kCongratsDelay);
  SettingsStore::SetInt(Key(kTestKey, CurrentCar), kMarker);
  eng::Log::Infof("[CarSelection] test drive of car {} granted", CurrentCar);
  DesignAnalytics::NewDesignEvent("RewardVid_TestDrive", CurrentCar);
}

// Redraws whatever car is current when the delay ends, which need not be the one just unlocked.
void CarSelectionManager::Delay() {
  Show(CongratulationPanel, false);
  ShowDetails(CurrentCar);
}

// Only hides the button; a zero or absent value leaves it as the scene has it.
void CarSelectionManager::CheckForInAppBtns() {
  if (SettingsStore::GetInt(kAllCarsKey, 0) != 0) Show(InAppBtn, false);
}

void CarSelectionManager::OpenAllCarsPanel() {
  if (InAppManager* shop = InAppManager::Instance()) shop->OpenUnlockAllCarsPanel();
}

void CarSelectionManager::ShowInt() {
  if (AdsCalling* calling = AdsCalling::instance()) calling->ShowMaxInterstitial(false);
}

void CarSelectionManager::PlayBtnSound() {
  if (SoundManager* sound = SoundManager::instance()) sound->PlayBtnSound();
}

// The choice is written before the hop so that it is in place when the next scene loads.
void CarSelectionManager::NextScene() {
  PlayBtnSound();
  *GameConstants::SelectedCar = CurrentCar;
  eng::Log::Infof("[CarSelection] car {} chosen: hop to CharacterSelection", CurrentCar);
  LoadingScene::Hop("CharacterSelection", /*askForAd=*/true);
  DesignAnalytics::NewDesignEvent("CarSelected", CurrentCar);
}

// Leaves GameConstants::SelectedCar untouched, so browsing without going on does not alter the
// earlier choice.
void CarSelectionManager::PreviusScene() {
  eng::Log::Info("[CarSelection] back: hop to MainMenu");
  LoadingScene::Hop("MainMenu", /*askForAd=*/true);
}
