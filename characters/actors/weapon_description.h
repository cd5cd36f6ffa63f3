#pragma once
// What a character holds or wants to hold: the items in each hand, their holsters and the
// rules the motor applies to them. Copied by value; the component cache follows the right item.
#include "characters/weapons/weapons.h"
#include "engine/core/component.h"

namespace Ostrim {

enum class WeaponAiming { Input = 0, Always = 1, AlwaysImmediateTurn = 2 };

struct WeaponDescription {
  eng::Ref<eng::GameObject> RightItem;
  eng::Ref<eng::GameObject> LeftItem;
  eng::Ref<eng::GameObject> RightHolster;
  eng::Ref<eng::GameObject> LeftHolster;
  eng::Ref<eng::GameObject> Shield;
  bool PreferSwapping = false;
  bool IsDualWielding = false;
  bool IsHeavy = false;
  bool PreventCovers = false;
  bool PreventClimbing = false;
  bool PreventArmLowering = false;
  WeaponAiming Aiming = WeaponAiming::Input;

  // The right-hand item is missing or destroyed.
  bool IsNull() const { return !RightItem; }
  // The same right item: both absent, the same object, or one absent and the other destroyed.
  bool IsTheSame(const WeaponDescription& other) const;

  // Rebuilds the component cache when the right item changed since it was built.
  void Cache();
  BaseGun* Gun();
  BaseMelee* RightMelee();
  BaseMelee* LeftMelee();
  BaseWeapon* Component();
  Ostrim::Tool* Tool();
  Ostrim::ToolType ToolType();
  bool HasMelee() { return RightMelee() || LeftMelee(); }

 private:
  struct CacheData {
    eng::Ref<BaseGun> gun;
    eng::Ref<BaseMelee> rightMelee, leftMelee;
    eng::Ref<BaseWeapon> component;
    eng::Ref<Phone> phone;
    eng::Ref<Radio> radio;
    eng::Ref<Flashlight> flashlight;
    eng::Ref<Ostrim::Tool> tool;
    Ostrim::ToolType toolType = Ostrim::ToolType::None;
    eng::Ref<eng::GameObject> builtFor;
    bool built = false;
  };
  CacheData cache_;
};

}  // namespace Ostrim
