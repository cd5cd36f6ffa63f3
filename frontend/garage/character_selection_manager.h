#pragma once
// The character screen of the garage. The player browses the officers (no wrap-around), buys
// one with cash or unlocks it for one play by a rewarded video (a trial), and leaves with the
// choice in GameConstants::SelectedPlayer.
//
// A character is unlocked when its index is 0, or it was bought ("unlockCharacter" + N = 5)
// or tried ("testCharacter" + N = 5). Models shown earlier stay shown; the scene places them
// so that this is not seen.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace eng::ui {
class Button;
class Text;
}  // namespace eng::ui

struct CharacterDetails {
  eng::Ref<eng::GameObject> SelectedImage;
  eng::Ref<eng::GameObject> CharacterModel;  // carries an animator with the trigger "Salute"
  int Price = 0;
};

class CharacterSelectionManager : public eng::Component {
  ENG_COMPONENT(CharacterSelectionManager)

  static constexpr const char* kUnlockKey = "unlockCharacter";  // + N, 5 = bought
  static constexpr const char* kTestKey = "testCharacter";      // + N, 5 = tried
  static constexpr const char* kAllCharactersKey = "GetAllCharacters";
  static constexpr int kMarker = 5;

  // Tests stand a recording screen in through a subclass that takes the instance.
  static CharacterSelectionManager* instance() { return instance_->get(); }

  // --- scene data ---
  eng::Ref<eng::ui::Button> rightButton;
  eng::Ref<eng::ui::Button> leftButton;
  eng::Ref<eng::ui::Text> CoinsText;
  std::vector<CharacterDetails> allCharacters;
  eng::Ref<eng::GameObject> NextSceneBtn;
  eng::Ref<eng::GameObject> BuyBtn;
  eng::Ref<eng::GameObject> TestCharacterBtn;
  eng::Ref<eng::GameObject> PriceObject;
  eng::Ref<eng::ui::Text> PriceText;
  eng::Ref<eng::GameObject> CongratsPanel;
  eng::Ref<eng::GameObject> NotEnoughCoinsPanel;
  int count = 0;
  eng::Ref<eng::GameObject> InAppBtn;

  void Awake() override;
  void Start() override;

  bool IsUnlocked(int index) const;

  void UpdateCashText();
  // Hides the button of every shop offer already owned.
  virtual void CheckForInAppBtns();
  void OpenAllCharactersPanel();
  void PlayClickSound();
  void CharacterLockCheck();
  void UpdateButtonStates();
  void SelectCharacterBtn(int value);
  void RightBtn();
  void LeftBtn();
  void SetAllCharactersInactive();
  void BuyCharacterWithCash();
  void TestCharacter();
  void testCharacterDone();
  void UnlockCharacter();
  void UnlockTestCharacter();
  void NextScene();
  void BackScene();

 protected:
  static eng::Static<eng::Ref<CharacterSelectionManager>> instance_;

 private:
  // Shows character i's model and highlight and has it salute.
  void Present(int i);
  void Browse(int to, bool changed);
  std::string Key(const char* prefix, int index) const { return prefix + std::to_string(index); }
};

inline eng::Static<eng::Ref<CharacterSelectionManager>> CharacterSelectionManager::instance_;
