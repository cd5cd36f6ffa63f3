#pragma once
// The game's layer over whatever the player drives: health and fuel of the driven vehicle
// (0 to 100 each). Only the members the missions call are here so far; the driven-vehicle
// work completes the class in place.
#include "engine/core/component.h"

class PlayerVehicle : public eng::Component {
  ENG_COMPONENT(PlayerVehicle)

  PlayerVehicle() = default;
  PlayerVehicle(const PlayerVehicle&) = default;

  // Full health, body dynamic again, gauge refreshed.
  void ResetVehicleDamage();
  // Full tank, body dynamic again, gauge refreshed.
  void ResetVehicleFuel();
};
