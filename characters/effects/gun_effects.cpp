#include "characters/effects/gun_effects.h"

namespace Ostrim {

void GunEffects::OnEject() { Instantiate(Eject, transform().position()); }

void GunEffects::OnRechamber() { Instantiate(Rechamber, transform().position()); }

void GunEffects::OnPump() { Instantiate(Pump, transform().position()); }

void GunEffects::OnFire(float delay) {
  if (!Aim) return;
  InstantiateLocallyIn(delay, Fire, &Aim->transform(), eng::Vec3(0), eng::Quat(1, 0, 0, 0));
  InstantiateIn(delay, Shell, transform().position());
}

void GunEffects::OnEmptyFire() {
  if (EmptyFire) Instantiate(EmptyFire, transform().position());
}

void GunEffects::OnDisable() {
  // Ejected casings still flying would outlive a gun that was put away.
  Disable(Eject);
  BaseEffects::OnDisable();
}

}  // namespace Ostrim
