#pragma once
// The items a character can hold. The motor starts and stops them (equip, fire, reload,
// pump, tool use, grenade release); the shot, the strike and the tool's effect are theirs.
//
// Guns fire along the line from their muzzle (the gun object, or the ray a controller gives
// for the frame) to the motor's aim target, at most Rate shots a second, while loaded. A shot
// that meets an object hands the hit to its components by "OnHit" (a character's motor reacts,
// its health takes the damage). Shots and their impacts are heard by AI within AlertRange.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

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
  float Rate = 7;             // shots per second
  bool IsAutomatic = true;    // keeps firing while the trigger is held
  int MagazineSize = 15;
  int LoadedBulletsLeft = 15;
  int BulletInventory = 60;   // spare bullets; negative for an endless supply
  float Damage = 20;
  float Distance = 60;
  float Error = 0.5f;         // spread of a shot in degrees, before movement error
  bool HasScope = false;
  float ScopeZoom = 20;       // field of view through the scope, degrees
  // Loads a whole magazine at once (else bullet by bullet; pistols always by magazine).
  bool ReloadWithMagazines = true;
  bool PumpAfterFire = false;
  bool PumpAfterBulletLoad = false;
  bool PumpAfterFinalLoad = false;
  float PumpDelay = 0.2f;     // seconds from a shot to the pump that follows it
  float AlertRange = 30;      // how far a shot is heard
  float ImpactAlertRange = 8; // how far its impact is heard

  // Loaded bullets plus the bullet inventory; an endless inventory never runs out.
  int TotalBulletsLeft() const;

  eng::Transient<eng::Event<>> Fired;

  // --- what the motor asks ---
  // Whether a reload can start now: not full and bullets to load.
  virtual bool CanLoad() const;
  bool IsFullyLoaded() const { return LoadedBulletsLeft >= MagazineSize; }
  // Each of these also tells the gun listeners (IGunListener) on the gun's own object.
  virtual void OnMagazineLoadStart();
  virtual void OnBulletLoadStart();
  virtual void OnPumpStart();
  // Fills the magazine from the inventory; false when nothing was loaded.
  virtual bool LoadMagazine();
  // Loads one bullet from the inventory; false when none was loaded.
  virtual bool LoadBullet();
  virtual void OnPumpEnd();
  virtual void CancelFire();

  // The character holding the gun this frame.
  void SetCharacter(CharacterMotor* motor);
  CharacterMotor* Character() const;
  // Movement error for this frame only (degrees).
  void AddErrorThisFrame(float degrees) { addedError_ += degrees; }
  float ErrorMultiplier = 1;
  // A ray for the next shots of this frame (a camera aiming for the player).
  void SetupRaycastThisFrame(const eng::Vec3& origin, const eng::Vec3& direction);
  // With the trigger held this frame, fires when the rate and the magazine allow. A fire
  // condition withholds the shot while a character of that side is in the line of fire.
  // Answers whether a shot left the gun.
  bool TryFire(const eng::Vec3& target, bool hasCondition, int conditionSide);
  // Once per frame after the motor's fire step: advances the rate timer, forgets the frame's
  // error and ray.
  void ManualUpdate(float dt);
  int ShotsFired() const { return shotsFired_; }

 private:
  bool LineHasSide(const eng::Vec3& origin, const eng::Vec3& direction, int side) const;
  template <class F>
  void TellListeners(F&& call);
  void Shoot(const eng::Vec3& origin, const eng::Vec3& direction);

  eng::Transient<eng::Ref<CharacterMotor>> character_;
  float addedError_ = 0;
  float fireWait_ = 0;
  bool triggerHeld_ = false, shotThisPull_ = false;
  bool hasRay_ = false;
  eng::Vec3 rayOrigin_{0}, rayDirection_{0, 0, 1};
  int shotsFired_ = 0;
};

// A gun as placed in scene data.
class Gun final : public BaseGun {
  ENG_COMPONENT(Gun)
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

// A hand-held melee weapon (a fist, a baton, a machete): each attack's moment strikes the
// nearest other character within Radius of the point Reach ahead of the holder's chest, once.
class MeleeWeapon final : public BaseMelee {
  ENG_COMPONENT(MeleeWeapon)
  MeleeWeapon() = default;
  MeleeWeapon(const MeleeWeapon&) = default;

  float Damage = 25;
  float Reach = 1.1f;  // a strike lands at the distance the player keeps in melee (MinMeleeDistance)
  float Radius = 0.6f;
  float AlertRange = 6;  // how far a strike is heard

  bool Request() override { return true; }
  void Moment() override;
  int Strikes() const { return strikes_; }
  // What the last strike hit (none when it met nobody).
  eng::GameObject* LastTarget() const { return lastTarget_->get(); }

 private:
  int strikes_ = 0;
  eng::Transient<eng::Ref<eng::GameObject>> lastTarget_;
};

enum class ToolType { None = 0, Radio = 1, Phone = 2, Flashlight = 3 };

// A held item that is used rather than fired. A use starts when the character asks for it
// and ends in the first frame it is not asked for again.
class Tool : public BaseWeapon {
 public:
  virtual void OnUse(bool /*alternate*/) {}
  virtual void OnStopUse() {}
};
class Phone : public Tool {};
class Radio : public Tool {};
class Flashlight : public Tool {};

// A throwable grenade. In a hand it is an ordinary object; once released it flies on its own
// path (the one the thrower predicted: gravity, bounces off geometry), and explodes Timer
// seconds after it was activated, dealing Damage to characters within ExplosionRadius
// (falling off linearly with distance). Activated grenades are listed in GrenadeList.
class Grenade final : public eng::Component {
  ENG_COMPONENT(Grenade)
  Grenade() = default;
  Grenade(const Grenade& o)
      : eng::Component(o), Timer(o.Timer), ExplosionRadius(o.ExplosionRadius), Damage(o.Damage),
        Bounciness(o.Bounciness), AlertRange(o.AlertRange) {}

  float Timer = 3;
  float ExplosionRadius = 5;
  float Damage = 100;
  float Bounciness = 0.4f;
  float AlertRange = 40;  // how far the explosion is heard

  eng::Transient<eng::Event<const eng::Vec3&>> Exploded;

  void Activate(BaseActor* thrower);
  void Fly(const eng::Vec3& origin, const eng::Vec3& velocity, float gravity);
  bool IsActivated() const { return activated_; }
  // Seconds to the explosion: Timer at activation, counted down each frame.
  float SecondsLeft() const { return timeLeft_; }
  bool IsFlying() const { return flying_; }
  BaseActor* Thrower() const;
  eng::Vec3 Velocity() const { return velocity_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Explode();

  bool activated_ = false, flying_ = false, exploded_ = false;
  float timeLeft_ = 0, gravity_ = 0;
  eng::Vec3 velocity_{0};
  eng::Transient<eng::Ref<BaseActor>> thrower_;
};

}  // namespace Ostrim
