/*
 * Runs the character browsing screen around count, the index of the character on show. The arrow
 * and thumbnail handlers all go through Browse, which moves count, presents the character and has
 * CharacterLockCheck choose between the "next" and the "buy or try" buttons. Buying and the
 * rewarded trial each write a mark to SettingsStore and then run CharacterLockCheck again, so the
 * buttons change at once, with no delayed step as on the car screen. NextScene hands count on
 * through GameConstants::SelectedPlayer.
 */
#include "frontend/garage/character_selection_manager.h"

#include "engine/anim/animator.h"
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

ENG_OP(CharacterSelectionManager, UpdateCashText);
ENG_OP(CharacterSelectionManager, CheckForInAppBtns);
ENG_OP(CharacterSelectionManager, OpenAllCharactersPanel);
ENG_OP(CharacterSelectionManager, PlayClickSound);
ENG_OP(CharacterSelectionManager, CharacterLockCheck);
ENG_OP(CharacterSelectionManager, UpdateButtonStates);
ENG_OP(CharacterSelectionManager, SelectCharacterBtn);
ENG_OP(CharacterSelectionManager, RightBtn);
ENG_OP(CharacterSelectionManager, LeftBtn);
ENG_OP(CharacterSelectionManager, SetAllCharactersInactive);
ENG_OP(CharacterSelectionManager, BuyCharacterWithCash);
ENG_OP(CharacterSelectionManager, TestCharacter);
ENG_OP(CharacterSelectionManager, testCharacterDone);
ENG_OP(CharacterSelectionManager, UnlockCharacter);
ENG_OP(CharacterSelectionManager, UnlockTestCharacter);
ENG_OP(CharacterSelectionManager, NextScene);
ENG_OP(CharacterSelectionManager, BackScene);

namespace {

// An unset reference is skipped, so a scene may leave out optional panels and buttons.
void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

constexpr const char* kCoinsKey = "coins";

}  // namespace

// The first screen to register keeps the slot; a later one leaves it alone while it is held.
void CharacterSelectionManager::Awake() {
  if (!instance()) *instance_ = this;
}

// Present works on count as it already stands and clears no other highlight, so the scene should
// start with the other thumbnails unlit.
void CharacterSelectionManager::Start() {
  Present(count);
  CharacterLockCheck();
  UpdateCashText();
  UpdateButtonStates();
  if (FirebaseData* data = FirebaseData::Instance(); data && data->police_show_InApps_UnlockCars_Characters())
    OpenAllCharactersPanel();
  CheckForInAppBtns();
  DesignAnalytics::NewDesignEvent("CharacterSelection_Open");
}

// Character 0 is free by this test alone and needs no stored mark, whereas the car screen writes
// one for car 0. Either a purchase mark or a trial mark unlocks the others.
bool CharacterSelectionManager::IsUnlocked(int index) const {
  return index == 0 || SettingsStore::GetInt(Key(kUnlockKey, index), 0) == kMarker ||
         SettingsStore::GetInt(Key(kTestKey, index), 0) == kMarker;
}

// Adds the highlight and model of one character without clearing those of another; Browse clears
// the highlights beforehand. An index outside the list is logged and changes nothing, and a model
// without an Animator is shown without the salute.
void CharacterSelectionManager::Present(int i) {
  if (i < 0 || i >= static_cast<int>(allCharacters.size())) {
    eng::Log::Warningf("[CharacterSelection] no character {} of {}", i, allCharacters.size());
    return;
  }
  CharacterDetails& c = allCharacters[i];
  Show(c.CharacterModel, true);
  if (c.CharacterModel)
    if (auto* anim = c.CharacterModel->GetComponent<eng::Animator>()) anim->SetTrigger("Salute");
  Show(c.SelectedImage, true);
}

void CharacterSelectionManager::UpdateCashText() {
  if (CoinsText) CoinsText->SetText(std::to_string(SettingsStore::GetInt(kCoinsKey, 0)));
}

// Any nonzero value counts as owned. The button is only ever hidden here, so an absent value
// leaves the scene's setting in place.
void CharacterSelectionManager::CheckForInAppBtns() {
  if (SettingsStore::GetInt(kAllCharactersKey, 0) != 0) Show(InAppBtn, false);
}

void CharacterSelectionManager::OpenAllCharactersPanel() {
  if (InAppManager* shop = InAppManager::Instance()) shop->OpenUnlockAllCharacters();
}

void CharacterSelectionManager::PlayClickSound() {
  if (SoundManager* sound = SoundManager::instance()) sound->PlayBtnSound();
}

// Reads count and the stored marks, so both must be up to date before the call. It sets all four
// controls in either branch, which makes it fit to run after any change, whatever was shown
// before.
void CharacterSelectionManager::CharacterLockCheck() {
  if (!IsUnlocked(count)) {
    Show(NextSceneBtn, false);
    Show(BuyBtn, true);
    Show(TestCharacterBtn, true);
    Show(PriceObject, true);
    // Browse can store an index that has no character, so the list is read only within range and
    // the price falls back to 0.
    const int price = count >= 0 && count < static_cast<int>(allCharacters.size()) ? allCharacters[count].Price : 0;
    if (PriceText) PriceText->SetText(std::to_string(price));
    eng::Log::Infof("[CharacterSelection] character {}: locked, price {}", count, price);
  } else {
    Show(NextSceneBtn, true);
    Show(BuyBtn, false);
    Show(TestCharacterBtn, false);
    Show(PriceObject, false);
    eng::Log::Infof("[CharacterSelection] character {}: unlocked", count);
  }
}

// There is no wrapping here: with 5 characters the right arrow goes dead at 4 and the left one at
// 0. With an empty list last is -1, so both are off at count 0.
void CharacterSelectionManager::UpdateButtonStates() {
  const int last = static_cast<int>(allCharacters.size()) - 1;
  if (rightButton) rightButton->interactable = count < last;
  if (leftButton) leftButton->interactable = count > 0;
}

// When changed is false, the target index is ignored and only the arrows and the click sound are
// handled. Otherwise count must be set first, because CharacterLockCheck reads it, and the
// highlights must be cleared before Present lights the new one.
void CharacterSelectionManager::Browse(int to, bool changed) {
  if (changed) {
    count = to;
    SetAllCharactersInactive();
    Present(count);
    CharacterLockCheck();
  }
  UpdateButtonStates();
  PlayClickSound();
}

// Passes true without comparing, so picking the character already on show presents it again,
// salute included.
void CharacterSelectionManager::SelectCharacterBtn(int value) { Browse(value, true); }

// At the last character, say 4 of 0..4, the target would be 5, but 4 < 4 is false and Browse
// leaves count alone.
void CharacterSelectionManager::RightBtn() {
  const int last = static_cast<int>(allCharacters.size()) - 1;
  Browse(count + 1, count < last);
}

void CharacterSelectionManager::LeftBtn() { Browse(count - 1, count > 0); }

// Touches SelectedImage alone, so that the Present call after it in Browse leaves a single
// thumbnail lit.
void CharacterSelectionManager::SetAllCharactersInactive() {
  for (CharacterDetails& c : allCharacters) Show(c.SelectedImage, false);
}

// A balance equal to the price is enough. An index without a character ends here before its price
// is read, so UnlockCharacter writes no mark for it.
void CharacterSelectionManager::BuyCharacterWithCash() {
  PlayClickSound();
  if (count < 0 || count >= static_cast<int>(allCharacters.size())) return;
  const int price = allCharacters[count].Price;
  if (SettingsStore::GetInt(kCoinsKey, 0) >= price) {
    UnlockCharacter();
    GameManager::AddCoins(-price);
    // Reads the stored balance, so it has to come after the coins are taken.
    UpdateCashText();
    Show(CongratsPanel, true);
    eng::Log::Infof("[CharacterSelection] character {} bought for {} (cash {})", count, price,
                    SettingsStore::GetInt(kCoinsKey, 0));
    // The index is part of the event name, giving "CharacterPurchased2" for character 2, while the
    // car screen passes it as a separate argument.
    DesignAnalytics::NewDesignEvent("CharacterPurchased" + std::to_string(count));
  } else if (!(NotEnoughCoinsPanel && NotEnoughCoinsPanel->activeSelf())) {
    Show(NotEnoughCoinsPanel, true);
    eng::Log::Infof("[CharacterSelection] character {} costs {}: not enough cash", count, price);
  }
}

void CharacterSelectionManager::TestCharacter() {
  AdsManager* ads = CheckInternetConnection::AdsForRewardedVideo();
  if (!ads) {
    eng::Log::Info("[CharacterSelection] trial: no video without an ad manager and a connection");
    return;
  }
  eng::Log::Infof("[CharacterSelection] trial of character {}: asking for a rewarded video", count);
  // The callback can outlive the screen, so it holds a Ref and calls on only if the object is
  // still there.
  ads->ShowRewardedWithMediation([self = eng::Ref<CharacterSelectionManager>(this)] {
    if (CharacterSelectionManager* s = self.get()) s->testCharacterDone();
  });
}

// UnlockTestCharacter comes first and, through CharacterLockCheck, already brings up the next
// button behind the congratulation panel.
void CharacterSelectionManager::testCharacterDone() {
  UnlockTestCharacter();
  Show(BuyBtn, false);
  Show(TestCharacterBtn, false);
  Show(CongratsPanel, true);
  eng::Log::Infof("[CharacterSelection] trial of character {} granted", count);
  DesignAnalytics::NewDesignEvent("RewardVid_TestChar" + std::to_string(count));
}

// The mark has to be stored before CharacterLockCheck, which reads it back to decide on the
// buttons. The index is not checked here; BuyCharacterWithCash does that beforehand.
void CharacterSelectionManager::UnlockCharacter() {
  SettingsStore::SetInt(Key(kUnlockKey, count), kMarker);
  CharacterLockCheck();
}

// Stores the trial under its own key, so a tried character stays distinguishable from a bought one
// although IsUnlocked treats them alike.
void CharacterSelectionManager::UnlockTestCharacter() {
  SettingsStore::SetInt(Key(kTestKey, count), kMarker);
  CharacterLockCheck();
}

void CharacterSelectionManager::NextScene() {
  PlayClickSound();
  // Asked once and kept, so both arguments of Hop carry the same answer. Without an AdsCalling
  // instance the question is not put and the answer is false.
  const bool consecutive = AdsCalling::instance() && AdsCalling::ShowConsectiveAd();
  *GameConstants::SelectedPlayer = count;
  eng::Log::Infof("[CharacterSelection] character {} chosen: hop to ModeSelection", count);
  LoadingScene::Hop("ModeSelection", consecutive, consecutive);
  DesignAnalytics::NewDesignEvent("CharacterSelected" + std::to_string(count));
}

// Does not write GameConstants::SelectedPlayer, so going back keeps the choice made earlier.
void CharacterSelectionManager::BackScene() {
  PlayClickSound();
  eng::Log::Info("[CharacterSelection] back: hop to CarSelection");
  LoadingScene::Hop("CarSelection");
}
