#pragma once
// The shop panel: offers (everything bundle, all cars, all characters, 30-minute ad removal,
// cash packs) whose buttons grant their content at once; a press is the purchase. Ownership
// goes straight into the settings keys the garage reads, cash into "coins".
//
// Kept across scene loads. The first copy created is Instance; later copies are kept as well
// but never replace it (the bootstrap holds the one the game uses, so it is made once).
//
// Opening an offer already owned only hides the congratulations panel. Every grant but the
// cash packs closes the shop 2 s (scaled) later; closing shows the top banner again and lets
// the menu and garage screens hide the buttons of offers now owned.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

class InAppManager : public eng::Component {
  ENG_COMPONENT(InAppManager)

  static constexpr const char* kEverythingKey = "GetEverything";
  static constexpr const char* kAllCarsKey = "GetAllCars";
  static constexpr const char* kAllCharactersKey = "GetAllCharacters";
  static constexpr const char* kUnlockCarKey = "unlockCar";              // + index, 1 = owned
  static constexpr const char* kUnlockCharacterKey = "unlockCharacter";  // + index, 5 = owned
  static constexpr int kCarCount = 10;
  static constexpr int kCharacterCount = 10;
  static constexpr int kCarOwned = 1;
  static constexpr int kCharacterOwned = 5;
  static constexpr int kEverythingCash = 15000;
  static constexpr int kUnlimitedCash = 99999;
  static constexpr float kCloseDelay = 2.0f;

  static InAppManager* Instance() { return instance_->get(); }

  eng::Ref<eng::GameObject> Canvas;
  eng::Ref<eng::GameObject> UnlockEverythingPanel;
  eng::Ref<eng::GameObject> RemoveAdsPanel;
  eng::Ref<eng::GameObject> UnlockAllCarsPanel;
  eng::Ref<eng::GameObject> UnlockAllCharactersPanel;
  eng::Ref<eng::GameObject> CongratsPanel;

  void Awake() override;
  void OnDestroy() override;

  // --- offers ---
  void OpenEverythingPanel();
  void OpenUnlockAllCarsPanel();
  void OpenUnlockAllCharacters();
  void OpenRemoveAdsPanel();

  // --- grants ---
  void GetEverything();
  void GetAllCars();
  void GetAllCharacters();
  void GetRemoveAds();
  void Get7000Cash();
  void Get9000Cash();
  void Get10000Cash();
  void Get13000Cash();
  void Get15000Cash();
  void GetUnlimitedCash();

  void ShowCongratsPanel();
  // Refreshes the main menu's coin texts when a menu exists.
  void UpdateCoinsText();
  void ClosePanel();
  void BtnSound();

 private:
  void OpenOffer(bool owned, eng::Ref<eng::GameObject>& panel, const char* event);
  void GrantCash(int amount, const char* event);
  // Ad removal for 30 minutes, and every banner hidden when an ad manager exists.
  static void RemoveAds();
  static void UnlockAllCarKeys();
  static void UnlockAllCharacterKeys();

  static eng::Static<eng::Ref<InAppManager>> instance_;
};

inline eng::Static<eng::Ref<InAppManager>> InAppManager::instance_;
