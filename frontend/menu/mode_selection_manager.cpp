/*
 * Handles the two exits of the mode screen: each plays the click sound, logs the move and hands a
 * scene name to LoadingScene::Hop.
 */
#include "frontend/menu/mode_selection_manager.h"

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "frontend/sound/sound_manager.h"
#include "frontend/startup/loading_scene.h"
#include "sdk/analytics/design_analytics.h"

ENG_OP(ModeSelectionManager, NextScene);
ENG_OP(ModeSelectionManager, BackScene);
ENG_OP(ModeSelectionManager, PlayClickSound);

void ModeSelectionManager::Start() { sdk::analytics::DesignAnalytics::NewDesignEvent("ModeSelection_Open"); }

void ModeSelectionManager::NextScene() {
  PlayClickSound();
  eng::Log::Info("[ModeSelection] next: hop to Gameplay");
  // The target is a plain string, so it must match the scene's name exactly; the compiler cannot
  // catch a misspelling.
  LoadingScene::Hop("Gameplay", /*askForAd=*/true);
}

void ModeSelectionManager::BackScene() {
  PlayClickSound();
  eng::Log::Info("[ModeSelection] back: hop to CharacterSelection");
  LoadingScene::Hop("CharacterSelection", /*askForAd=*/true);
}

void ModeSelectionManager::PlayClickSound() {
  if (SoundManager* sound = SoundManager::instance()) sound->PlayBtnSound();
}
