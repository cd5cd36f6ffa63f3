#include "gameplay/controller/game_manager.h"

#include <cstdint>
#include <limits>

#include "engine/core/settings_store.h"
#include "vehicle/core/motrel.h"

void GameManager::AddCoins(int amount) {
  const int64_t sum = int64_t{eng::SettingsStore::GetInt("coins", 0)} + amount;
  const int64_t lo = std::numeric_limits<int>::min();
  const int64_t hi = std::numeric_limits<int>::max();
  eng::SettingsStore::SetInt("coins", static_cast<int>(sum < lo ? lo : sum > hi ? hi : sum));
}

void GameManager::SetMobileController() {
  using Type = Motrel_Settings::MobileController;
  switch (eng::SettingsStore::GetInt("controls", 0)) {
    case 0: Motrel::SetMobileController(Type::TouchScreen); break;
    case 1: Motrel::SetMobileController(Type::SteeringWheel); break;
    case 2: Motrel::SetMobileController(Type::Gyro); break;
    default: break;  // an unknown scheme leaves the current controller alone
  }
}
