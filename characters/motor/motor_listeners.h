#pragma once
// Interfaces through which a character motor tells the other components of its object what
// happens. The motor collects them once, at creation, in component order.
#include "engine/core/math.h"

namespace Ostrim {

class Cover;
struct Hit;

class IPhysicsListener {
 public:
  virtual ~IPhysicsListener() = default;
  virtual void OnLand() {}
  virtual void OnFootstep(const eng::Vec3& /*position*/) {}
  virtual void OnJump() {}
};

class IWeaponListener {
 public:
  virtual ~IWeaponListener() = default;
  virtual void OnWeaponChangeStart() {}
  virtual void OnWeaponChange() {}
};

class IZoomListener {
 public:
  virtual ~IZoomListener() = default;
  virtual void OnZoom() {}
  virtual void OnUnzoom() {}
  virtual void OnScope() {}
  virtual void OnUnscope() {}
};

// What the gun in the character's hands does, told to the character's components.
class ICharacterGunListener {
 public:
  virtual ~ICharacterGunListener() = default;
  virtual void OnStartGunFire() {}
  virtual void OnStopGunFire() {}
  virtual void OnReloadStart() {}
  virtual void OnBulletLoaded() {}
  virtual void OnFullyLoaded() {}
  virtual void OnPumped() {}
};

class IToolListener {
 public:
  virtual ~IToolListener() = default;
  virtual void OnToolUsed(bool /*alternate*/) {}
};

// The character's weapon hit another character.
class ISuccessfulHitListener {
 public:
  virtual ~ISuccessfulHitListener() = default;
  virtual void OnSuccessfulHit(const Hit& hit) = 0;
};

class IWalkListener {
 public:
  virtual ~IWalkListener() = default;
  virtual void OnStop() {}
  virtual void OnWalk() {}
  virtual void OnRun() {}
  virtual void OnSprint() {}
};

class IHeightListener {
 public:
  virtual ~IHeightListener() = default;
  virtual void OnStandingHeight(float height) = 0;
  virtual void OnCurrentHeight(float height) = 0;
};

class ICoverListener {
 public:
  virtual ~ICoverListener() = default;
  virtual void OnEnterCover(Cover* cover) = 0;
  virtual void OnLeaveCover() = 0;
};

class IHealthListener {
 public:
  virtual ~IHealthListener() = default;
  virtual void OnDead() = 0;
  virtual void OnResurrect() = 0;
};

}  // namespace Ostrim
