#pragma once
// A sign or figure that turns about the vertical to face the player every few seconds, and
// holds still while the player stands inside its trigger.
#include "engine/core/component.h"
#include "engine/core/object.h"

class RotateItself : public eng::Component {
  ENG_COMPONENT(RotateItself)

  RotateItself() = default;
  RotateItself(const RotateItself&) = default;

  eng::Ref<eng::Transform> player;  // the current target
  float updateInterval = 2;
  bool player_Triggered = false;

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  // Picks the target (on-foot camera, else the driven car) and faces it.
  void UpdateRotation();
};
