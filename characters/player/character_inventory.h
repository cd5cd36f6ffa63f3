#pragma once
// The weapons a player character carries and can switch between (weapon keys, scroll wheel).
#include <vector>

#include "characters/actors/weapon_description.h"
#include "engine/core/component.h"

namespace Ostrim {

class CharacterInventory final : public eng::Component {
  ENG_COMPONENT(CharacterInventory)
  std::vector<WeaponDescription> Weapons;
};

}  // namespace Ostrim
