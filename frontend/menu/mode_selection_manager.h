#pragma once
// The mode screen between the character screen and gameplay: on to "Gameplay" or back to
// "CharacterSelection", each hop asking the transit scene for an interstitial.
#include "engine/core/component.h"

class ModeSelectionManager : public eng::Component {
  ENG_COMPONENT(ModeSelectionManager)

  void Start() override;

  void NextScene();
  void BackScene();
  void PlayClickSound();
};
