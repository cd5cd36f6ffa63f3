#pragma once
// Effects of a gun: ejection, rechambering, pumping, the muzzle flash with its shell, and
// the click of an empty gun, spawned from the pool when the gun reports them.
#include "characters/effects/base_effects.h"

namespace Ostrim {

// What a gun reports about its mechanism to the components of its object.
class IGunListener {
 public:
  virtual ~IGunListener() = default;
  virtual void OnEject() {}
  virtual void OnRechamber() {}
  virtual void OnPump() {}
  // A shot leaves the muzzle after delay seconds.
  virtual void OnFire(float /*delay*/) {}
  virtual void OnEmptyFire() {}
  virtual void OnFullyLoaded() {}
  virtual void OnBulletLoad() {}
  virtual void OnPumpStart() {}
  virtual void OnMagazineLoadStart() {}
  virtual void OnBulletLoadStart() {}
};

class GunEffects final : public BaseEffects, public IGunListener {
  ENG_COMPONENT(GunEffects)
  GunEffects() = default;
  GunEffects(const GunEffects&) = default;

  // Effect templates; any may be empty.
  eng::Ref<eng::GameObject> Eject, Rechamber, Fire, Pump, EmptyFire, Shell;
  // The gun's aim object (its muzzle), which the muzzle flash is attached to. Without one a
  // shot shows neither flash nor shell.
  eng::Ref<eng::GameObject> Aim;

  void OnEject() override;
  void OnRechamber() override;
  void OnPump() override;
  void OnFire(float delay) override;
  void OnEmptyFire() override;

  void OnDisable() override;
};

}  // namespace Ostrim
