#pragma once
// What the car activities share: the controller taken at start, the driven-car test and the
// look-up of the car that entered.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "vehicle/core/motrel_car_controller.h"

namespace activities {

// Takes the gameplay controller into out; without one, logs the error and disables c.
inline bool FindGameManager(eng::Component& c, eng::Ref<GameManager>& out) {
  out = GameManager::instance();
  if (out) return true;
  eng::Log::Error("GameManager instance not found!");
  c.SetEnabled(false);
  return false;
}

// A collider tagged "Player" while the player has a current vehicle.
inline bool DrivenCar(const GameManager& gm, const eng::Collider& other) {
  return other.CompareTag("Player") && static_cast<bool>(gm.CurrentPlayerVehicle);
}

// The car controller on other or its parents, with that car's rigid body in body; nullptr
// after a warning when there is no car (noCar: a bike or a helicopter) or no body.
inline Motrel_CarController* FindCar(const eng::Collider& other, std::string_view noCar, eng::Rigidbody*& body) {
  body = nullptr;
  auto* car = other.GetComponentInParent<Motrel_CarController>();
  if (!car) {
    eng::Log::Warning(noCar);
    return nullptr;
  }
  body = car->GetComponent<eng::Rigidbody>();
  if (!body) {
    eng::Log::Warning("<color=yellow>[ParkingTrigger] Rigidbody not found on car!</color>");
    return nullptr;
  }
  return car;
}

// The cash balance, for the payment lines.
inline int Cash() { return eng::SettingsStore::GetInt(GameManager::kCoinsKey, 0); }

}  // namespace activities
