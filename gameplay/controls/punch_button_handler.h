#pragma once
// Puts the on-foot officer's weapon away 2 s after the punch key (the touch kit's key for the
// digit 7) is released; releases in between are ignored.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Ostrim {
class ThirdPersonInput;
}

class PunchButtonHandler : public eng::Component {
  ENG_COMPONENT(PunchButtonHandler)

  static constexpr float kFindInputDelay = 0.1f;
  static constexpr float kResetDelay = 2.0f;

  eng::Ref<Ostrim::ThirdPersonInput> thirdPersonInput;
  bool Once = false;

  void Start() override;
  void Update() override;
  void Btn();
  void ResetMyWeapon();
  void GetPlayerInput();
};
