/*
 * Looks up the weapon and tool components of the held items once and keeps them until the right
 * item changes. The accessors call Cache before they read, so callers need not prepare anything.
 */
#include "characters/actors/weapon_description.h"

namespace Ostrim {

bool WeaponDescription::IsTheSame(const WeaponDescription& other) const {
  // A destroyed item reads as absent through its handle, which covers the mixed case.
  return RightItem.get() == other.RightItem.get();
}

void WeaponDescription::Cache() {
  // The built flag is needed because an empty RightItem equals the empty builtFor of a fresh
  // cache, which would then pass as current before LeftItem was looked up.
  if (cache_.built && cache_.builtFor.get() == RightItem.get()) return;
  cache_ = CacheData{};
  cache_.built = true;
  cache_.builtFor = RightItem;
  if (eng::GameObject* right = RightItem.get()) {
    cache_.gun = right->GetComponent<BaseGun>();
    cache_.rightMelee = right->GetComponent<BaseMelee>();
    cache_.component = right->GetComponent<BaseWeapon>();
    cache_.phone = right->GetComponent<Phone>();
    cache_.radio = right->GetComponent<Radio>();
    cache_.flashlight = right->GetComponent<Flashlight>();
    cache_.tool = right->GetComponent<Ostrim::Tool>();
    // An item with several of these components takes the first match: radio, then phone, then
    // flashlight.
    if (cache_.radio) cache_.toolType = Ostrim::ToolType::Radio;
    else if (cache_.phone) cache_.toolType = Ostrim::ToolType::Phone;
    else if (cache_.flashlight) cache_.toolType = Ostrim::ToolType::Flashlight;
  }
  if (eng::GameObject* left = LeftItem.get()) cache_.leftMelee = left->GetComponent<BaseMelee>();
}

BaseGun* WeaponDescription::Gun() { return Cache(), cache_.gun.get(); }
BaseMelee* WeaponDescription::RightMelee() { return Cache(), cache_.rightMelee.get(); }
BaseMelee* WeaponDescription::LeftMelee() { return Cache(), cache_.leftMelee.get(); }
BaseWeapon* WeaponDescription::Component() { return Cache(), cache_.component.get(); }
Ostrim::Tool* WeaponDescription::Tool() { return Cache(), cache_.tool.get(); }
Ostrim::ToolType WeaponDescription::ToolType() { return Cache(), cache_.toolType; }

}  // namespace Ostrim
