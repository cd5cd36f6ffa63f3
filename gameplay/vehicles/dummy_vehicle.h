#pragma once
// A parked vehicle the on-foot player can board, declared as far as other packages read it:
// its drivable kind. The vehicle-switching work completes this class.
#include "engine/core/component.h"

class DummyVehicle : public eng::Component {
  ENG_COMPONENT(DummyVehicle)

  static constexpr int kCar = 0;
  static constexpr int kBike = 1;
  static constexpr int kHelicopter = 2;

  int vehicleType = kCar;  // 0 car, 1 bike, 2 helicopter
};
