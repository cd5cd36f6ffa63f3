#pragma once
// A floating pickup: the helicopter flying through it refills its tank, machine gun or missiles
// by Amount, and the pickup is gone. Only a collider tagged "Helicopter" takes it, once; a
// dead helicopter takes nothing.
#include "engine/audio/audio.h"
#include "engine/core/component.h"

namespace Rotavel {

enum class CollactableType { Gasoline = 0, AmmoMachinegun = 1, AmmoMissile = 2 };

class CollactableScript : public eng::Component {
  ENG_COMPONENT(CollactableScript)
 public:
  CollactableScript() = default;
  CollactableScript(const CollactableScript&) = default;

  CollactableType collactableType = CollactableType::Gasoline;
  int Amount = 0;
  eng::Ref<eng::AudioClip> audioClip;

  void OnTriggerEnter(eng::Collider& other) override;

 private:
  bool taken_ = false;
};

}  // namespace Rotavel
