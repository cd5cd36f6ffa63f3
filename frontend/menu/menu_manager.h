#pragma once
// The main menu: the once-per-install privacy panel, the cash, name and icon of the player,
// 500 coins for a rewarded video, the shop's offers, the external links and play, which hops
// to the garage (or, when the app-session's variant says so, straight into gameplay) through
// the transit scene. At its first frame it lists the remote values it knows in the log.
//
// Cash goes through GameManager::AddCoins; every shop call is skipped while no shop exists.
// The typed player name is shown with rich text off, so a name cannot style the label.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng::ui {
class Text;
}

class MenuManager : public eng::Component {
  ENG_COMPONENT(MenuManager)

  static constexpr const char* kPrivacyPanelKey = "PrivacyPanel";
  static constexpr const char* kPlayerIconKey = "PlayerIcon";
  static constexpr const char* kPlayerNameKey = "InputDataName";
  static constexpr const char* kCoinsKey = "coins";
  static constexpr const char* kEverythingKey = "GetEverything";
  static constexpr int kRewardCoins = 500;
  static constexpr int kShopCoins = 500;
  static constexpr float kContinueDelay = 2.5f;
  // The external pages; configuration, the code only opens them.
  static constexpr const char* kPrivacyPolicyUrl = "https://patrol-games.example.com/privacy-policy";
  static constexpr const char* kMoreGamesUrl = "https://play.google.com/store/apps/dev?id=PatrolGamesStudio";
  static constexpr const char* kRateUsUrl = "https://play.google.com/store/apps/details?id=com.patrolgames.police";

  // The menu of the loaded main menu scene, or nullptr.
  // Tests stand a recording screen in through a subclass that takes the instance.
  static MenuManager* instance() { return instance_->get(); }

  // --- scene data ---
  eng::Ref<eng::GameObject> MenuPanel;
  std::vector<eng::Ref<eng::ui::Text>> CoinText;
  std::vector<eng::Ref<eng::GameObject>> MenuIcons;  // parallel to MainIcons
  std::vector<eng::Ref<eng::GameObject>> MainIcons;  // one per player icon: gives the count
  std::vector<eng::Ref<eng::GameObject>> SelectedImage;
  eng::Ref<eng::ui::Text> PlayerName;
  eng::Ref<eng::ui::Text> PlayerNamePanel;
  eng::Ref<eng::GameObject> PrivacyPanel;
  eng::Ref<eng::GameObject> DailyReward;
  eng::Ref<eng::GameObject> CongratsPanel;
  eng::Ref<eng::GameObject> continuePanel;
  eng::Ref<eng::GameObject> RemoveAdsBtn;
  eng::Ref<eng::GameObject> GetEverythingBtn;

  void Awake() override;
  void Start() override;

  // Play: the hop to the garage, or to gameplay when skip-all-screens is set.
  void NextScene();
  // The remote skip-all-screens flag of this app-session's variant; false without the
  // remote store or the session counter.
  static bool SkipAllScreen();
  // Every coin text shows the stored cash.
  virtual void UpdateCoinsText();
  // Hides the button of every shop offer already owned.
  virtual void CheckForInAppBtns();
  void UpdatePlayerName();
  // Shows icon value in all three arrays and stores it. An index outside MainIcons (a value
  // stored by a build with more icons) shows and stores icon 0; entries missing from the
  // shorter arrays are skipped.
  void SelectImage(int value);
  void EnableMenu();
  void Reward500Coins();
  void Reward();
  void OnClickSpecial();
  void OpenRemoveAds();
  void PrivacyPolicy();
  void MoreGames();
  void RateUs();
  void ShowInt();
  void PlayClickSound();
  void Get500();
  void Get7000();
  void Get9000();
  void Get10000();
  void Get13000();
  void Get15000();
  void GetUnlimited();
  void GetRemoveAds();
  void GetAllCars();
  void GetAllCharacters();
  void GetEverything();
  void Quit();
  void DebugFirebaseConfig();

 protected:
  static eng::Static<eng::Ref<MenuManager>> instance_;

 private:
  eng::Routine ShowContinue();
};

inline eng::Static<eng::Ref<MenuManager>> MenuManager::instance_;
