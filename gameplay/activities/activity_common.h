#pragma once
// What the car activities share: the controller taken at start, and the driven-car test.
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "engine/physics/collider.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"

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

// The cash balance, for the payment lines.
inline int Cash() { return eng::SettingsStore::GetInt(GameManager::kCoinsKey, 0); }

}  // namespace activities
