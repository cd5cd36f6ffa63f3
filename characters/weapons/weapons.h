#pragma once
// The items a character can hold, as the actor layer and the motor see them. Guns, melee
// weapons and tools derive from these bases; the shot, the strike and the tool's effect are
// theirs, the motor only starts and stops them.
#include "engine/core/component.h"

namespace Ostrim {

class BaseActor;
class CharacterMotor;

enum class WeaponType { Pistol = 0, Rifle = 1, Shotgun = 2, Sniper = 3, Fist = 4, Machete = 5 };

class BaseWeapon : public eng::Component {
 public:
  WeaponType Type = WeaponType::Pistol;
};

class BaseGun : public BaseWeapon {
 public:
  // Loads a whole magazine at once (else bullet by bullet, pistols always by magazine).
  bool ReloadWithMagazines = true;
  // Whether a reload can start now (not full, ammunition left).
  virtual bool CanLoad() const = 0;
  virtual void OnMagazineLoadStart() {}
  virtual void OnBulletLoadStart() {}
  virtual void CancelFire() {}
};

class BaseMelee : public BaseWeapon {
 public:
  BaseMelee() { Type = WeaponType::Fist; }
  // Whether an attack may start now.
  virtual bool Request() = 0;
  virtual void BeginAttack() {}
  virtual void EndAttack() {}
  virtual void BeginScan() {}
  virtual void EndScan() {}
  virtual void Moment() {}
  virtual void OnBlock() {}
};

enum class ToolType { None = 0, Radio = 1, Phone = 2, Flashlight = 3 };

class Tool : public BaseWeapon {};
class Phone : public Tool {};
class Radio : public Tool {};
class Flashlight : public Tool {};

// A throwable grenade. Enabled grenades are listed in GrenadeList.
class Grenade : public eng::Component {
  ENG_COMPONENT(Grenade)
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Ostrim
