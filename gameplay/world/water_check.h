#pragma once
// A water volume that wrecks the player: the first entry of the player (on foot or driving) or
// the helicopter splashes, turns the current view's water filters on, freezes the character or
// brakes the vehicle, and 2 s later shows the wasted panel, which restarts the scene.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {
class AudioSource;
}

class WaterCheck : public eng::Component {
  ENG_COMPONENT(WaterCheck)

  static constexpr float kWastedDelay = 2.0f;
  static constexpr float kVehicleDrag = 3.0f;

  WaterCheck() = default;
  WaterCheck(const WaterCheck&) = default;

  eng::Ref<eng::AudioSource> waterSound;
  bool once = false;  // the water has been entered

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  eng::Routine WaterEffect();
};
