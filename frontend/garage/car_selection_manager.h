#pragma once
// The car screen of the garage. The player browses the cars (wrapping at both ends), buys one
// with cash or unlocks it for one play by a rewarded video (a test drive), and leaves with
// the choice in GameConstants::SelectedCar.
//
// A car is unlocked when it is free (isUnLocked), bought ("unlockCar" + N = 1) or tried
// ("testdrive" + N = 1); car 0 is marked bought at every visit. The thumbnails' lock badges
// follow the narrower rule (free or bought) when the whole strip is refreshed. The lock icon
// over the showroom car comes up 1.5 s after a locked car is shown, and only if the car shown
// then is still locked.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace eng::ui {
class ScrollRect;
class Text;
}  // namespace eng::ui

struct CarDetails {
  eng::Ref<eng::GameObject> SelectedImage;  // the thumbnail's highlight
  eng::Ref<eng::GameObject> LockedImage;    // the thumbnail's lock badge
  eng::Ref<eng::GameObject> CarModel;       // the showroom model
  bool isUnLocked = false;                  // free; also set for the visit by a purchase or test drive
  int Price = 0;
};

class CarSelectionManager : public eng::Component {
  ENG_COMPONENT(CarSelectionManager)

  static constexpr const char* kUnlockKey = "unlockCar";   // + N, 1 = bought
  static constexpr const char* kTestKey = "testdrive";     // + N, 1 = tried
  static constexpr const char* kAllCarsKey = "GetAllCars";
  static constexpr int kMarker = 1;
  static constexpr float kLockIconDelay = 1.5f;
  static constexpr float kCongratsDelay = 2.0f;

  // Tests stand a recording screen in through a subclass that takes the instance.
  static CarSelectionManager* instance() { return instance_->get(); }

  // --- scene data ---
  std::vector<CarDetails> Cars;
  int CurrentCar = 0;
  eng::Ref<eng::ui::Text> Coins;
  eng::Ref<eng::GameObject> NextBtn;
  eng::Ref<eng::GameObject> BuyBtn;
  eng::Ref<eng::GameObject> TestDriveBtn;
  eng::Ref<eng::GameObject> LockIcon;
  eng::Ref<eng::GameObject> priceTextObject;
  eng::Ref<eng::ui::Text> priceText;
  eng::Ref<eng::GameObject> CongratulationPanel;
  eng::Ref<eng::GameObject> NotEnoughCoinsPanel;
  eng::Ref<eng::ui::ScrollRect> scrollRect;
  eng::Ref<eng::GameObject> InAppBtn;

  void Awake() override;
  void Start() override;

  // The lock rule: free, bought or tried.
  bool IsUnlocked(int index) const;
  // The badge rule: free or bought.
  bool IsOwned(int index) const;

  void UpdateCashText();
  void CarLockCheck();
  void ShowDetails(int index);
  void CarBtn(int value);
  void Left();
  void Right();
  void UpdateScrollPosition();
  void BuyCarCash();
  void TestDrive();
  void testDriveDone();
  void ActiveLockImage();
  void Delay();
  // Hides the button of every shop offer already owned.
  virtual void CheckForInAppBtns();
  void OpenAllCarsPanel();
  void ShowInt();
  void PlayBtnSound();
  void NextScene();
  void PreviusScene();

 protected:
  static eng::Static<eng::Ref<CarSelectionManager>> instance_;

 private:
  CarDetails* Car(int index);
  std::string Key(const char* prefix, int index) const { return prefix + std::to_string(index); }
};

inline eng::Static<eng::Ref<CarSelectionManager>> CarSelectionManager::instance_;
