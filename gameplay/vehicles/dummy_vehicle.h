#pragma once
// A parked vehicle: a light scene object that remembers the health, fuel and kind of the
// vehicle and offers the enter button while the officer on foot stands in its trigger.
// Entering replaces it by its drivable template (upright, same heading), handing health and
// fuel over.
#include "engine/core/component.h"
#include "engine/core/object.h"

enum class VehilceTypeController { Car = 0, Bike = 1, Helicopter = 2 };

class DummyVehicle : public eng::Component {
  ENG_COMPONENT(DummyVehicle)

  // The kinds as ints: the field is kept an int so any stored value can be read (an unknown
  // kind gets no view).
  static constexpr int kCar = static_cast<int>(VehilceTypeController::Car);
  static constexpr int kBike = static_cast<int>(VehilceTypeController::Bike);
  static constexpr int kHelicopter = static_cast<int>(VehilceTypeController::Helicopter);

  float Health = 100;
  float Fuel = 100;
  eng::Ref<eng::GameObject> Controller_Prefab;  // the drivable template
  int vehicleType = kCar;                       // a VehilceTypeController value
  bool ShowRewardedFirstTime = false;           // offered through the rewarded enter

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  // Destroys the parked object and makes the drivable one; returns it.
  eng::GameObject* SpawnCar();
};
