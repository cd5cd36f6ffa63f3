#pragma once
// A ramp's goal: a driven car landing in it is frozen and, 1.5 s later, the controller's
// completion panel opens (time scale 0.01); the claim pays 100 (200 in all after a video) and
// the goal re-arms 15 s after it.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Rigidbody;
}
class GameManager;

class RampVictoryTrigger : public eng::Component {
  ENG_COMPONENT(RampVictoryTrigger)

  RampVictoryTrigger() = default;
  RampVictoryTrigger(const RampVictoryTrigger&) = default;

  eng::Ref<GameManager> gameManager;
  eng::Ref<eng::Rigidbody> carRb;      // the car that landed
  bool isTriggered = false;
  eng::Ref<eng::GameObject> winFX;     // success effect
  eng::Ref<eng::GameObject> particle;  // the goal's idle marker

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  // Armed again: the effect hidden, the marker shown.
  void ResetTrigger();
};
