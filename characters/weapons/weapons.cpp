/*
 * Carries out gun shots, melee strikes and grenade explosions, and passes their results on as hits
 * and alerts. A gun works frame by frame: the ray and the added error are set first, TryFire uses
 * them, and ManualUpdate then drops them and runs the rate timer down. Queries write into buffers
 * shared through Util, so what is needed after a hit or an alert is copied or held by eng::Ref
 * beforehand. A grenade has two independent parts, the countdown started by Activate and the
 * movement started by Fly.
 */
#include "characters/weapons/weapons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "characters/actors/actor.h"
#include "characters/actors/alerts.h"
#include "characters/actors/hit.h"
#include "characters/actors/actors.h"
#include "characters/actors/grenade_path.h"
#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "characters/effects/gun_effects.h"
#include "characters/health/character_health.h"
#include "characters/motor/character_motor.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"

namespace Ostrim {

namespace {

// The direction turned by up to `degrees` off itself, at random.
eng::Vec3 Spread(const eng::Vec3& direction, float degrees) {
  if (degrees <= 0) return direction;
  // The cross product with up shrinks to nothing for a nearly vertical direction, so a fixed side
  // axis stands in for it.
  const eng::Vec3 side = std::fabs(direction.y) < 0.99f ? eng::Normalized(glm::cross(direction, eng::vec3::up))
                                                       : eng::vec3::right;
  // The tilt sets how far the shot strays and the spin sets which way. The tilt must be applied
  // first: spinning the untilted direction about itself changes nothing, and the shots would then
  // stray in one plane only.
  const eng::Quat tilt = eng::AngleAxis(eng::Random::Range(0.0f, degrees), side);
  const eng::Quat spin = eng::AngleAxis(eng::Random::Range(0.0f, 360.0f), direction);
  return eng::Normalized(spin * (tilt * direction));
}

}  // namespace

// ---------------------------------------------------------------- guns

int BaseGun::TotalBulletsLeft() const {
  // Returned without adding the loaded bullets, which would overflow the maximum.
  if (BulletInventory < 0) return std::numeric_limits<int>::max();
  return LoadedBulletsLeft + BulletInventory;
}

// Works in two passes over at most 16 listeners. The second reads each reference again, so a
// listener that an earlier call destroyed is skipped.
template <class F>
void BaseGun::TellListeners(F&& call) {
  // Gathered first: a listener may change the object's components.
  std::array<eng::Ref<eng::Component>, 16> found;
  size_t n = 0;
  for (auto& c : gameObject().components())
    if (n < found.size() && !c->destroyRequested() && dynamic_cast<IGunListener*>(c.get())) found[n++] = c.get();
  for (size_t i = 0; i < n; ++i)
    if (auto* l = dynamic_cast<IGunListener*>(found[i].get())) call(*l);
}

void BaseGun::OnMagazineLoadStart() {
  TellListeners([](IGunListener& l) { l.OnMagazineLoadStart(); });
}
void BaseGun::OnBulletLoadStart() {
  TellListeners([](IGunListener& l) { l.OnBulletLoadStart(); });
}
void BaseGun::OnPumpStart() {
  TellListeners([](IGunListener& l) { l.OnPumpStart(); });
}
void BaseGun::OnPumpEnd() {
  // The pump throws out the spent shell.
  TellListeners([](IGunListener& l) {
    l.OnPump();
    l.OnEject();
  });
}

bool BaseGun::CanLoad() const { return LoadedBulletsLeft < MagazineSize && BulletInventory != 0; }

bool BaseGun::LoadMagazine() {
  const int wanted = MagazineSize - LoadedBulletsLeft;
  if (wanted <= 0 || BulletInventory == 0) return false;
  // With 4 of 15 loaded and 6 spare, 11 are wanted and 6 taken, leaving 10 loaded and none spare.
  // The minimum also keeps a finite inventory from dropping below zero, where it would count as
  // endless.
  const int taken = BulletInventory < 0 ? wanted : std::min(wanted, BulletInventory);
  LoadedBulletsLeft += taken;
  if (BulletInventory > 0) BulletInventory -= taken;
  TellListeners([](IGunListener& l) { l.OnFullyLoaded(); });
  return true;
}

bool BaseGun::LoadBullet() {
  if (LoadedBulletsLeft >= MagazineSize || BulletInventory == 0) return false;
  ++LoadedBulletsLeft;
  if (BulletInventory > 0) --BulletInventory;
  TellListeners([](IGunListener& l) { l.OnBulletLoad(); });
  if (IsFullyLoaded()) TellListeners([](IGunListener& l) { l.OnFullyLoaded(); });
  return true;
}

// Ends the pull at once, so the next TryFire counts as a new one. The wait between shots still
// runs.
void BaseGun::CancelFire() {
  triggerHeld_ = false;
  shotThisPull_ = false;
}

void BaseGun::SetCharacter(CharacterMotor* motor) { *character_ = motor; }
CharacterMotor* BaseGun::Character() const { return character_->get(); }
BaseActor* Grenade::Thrower() const { return thrower_->get(); }

// Until ManualUpdate clears it, this ray replaces both the muzzle position and the target given to
// TryFire.
void BaseGun::SetupRaycastThisFrame(const eng::Vec3& origin, const eng::Vec3& direction) {
  hasRay_ = true;
  rayOrigin_ = origin;
  rayDirection_ = eng::Normalized(direction);
}

bool BaseGun::TryFire(const eng::Vec3& target, bool hasCondition, int conditionSide) {
  // Set ahead of the checks, so a pull that yields no shot still counts as held when ManualUpdate
  // looks.
  triggerHeld_ = true;
  if (fireWait_ > 0) return false;
  if (!IsAutomatic && shotThisPull_) return false;  // one shot per pull
  if (LoadedBulletsLeft <= 0) {
    // The click of an empty gun, once per pull.
    if (!shotThisPull_) TellListeners([](IGunListener& l) { l.OnEmptyFire(); });
    shotThisPull_ = true;
    return false;
  }

  eng::Vec3 origin = transform().position();
  eng::Vec3 direction = eng::Normalized(target - origin);
  if (hasRay_) {
    origin = rayOrigin_;
    direction = rayDirection_;
  }
  // A normalized direction has length 1, so this catches only a target that lies on the muzzle and
  // gives no direction.
  if (eng::SqrMagnitude(direction) < 0.5f) direction = transform().forward();
  // Tested before anything is spent: a withheld shot costs no bullet and no wait, and does not use
  // up the pull, so a held trigger can fire once the line is free.
  if (hasCondition && LineHasSide(origin, direction, conditionSide)) return false;

  --LoadedBulletsLeft;
  ++shotsFired_;
  shotThisPull_ = true;
  // A Rate of 7 adds a wait of about 0.143 s. The lower bound keeps a Rate of zero from dividing
  // by zero.
  fireWait_ += 1.0f / std::max(Rate, 1e-3f);
  // Error 0.5 with 1.5 added for movement and a multiplier of 0.5 strays by up to 1 degree. The
  // bullet count is already lowered here, so listeners told below see the count after the shot.
  Shoot(origin, Spread(direction, (Error + addedError_) * ErrorMultiplier));
  BaseActor* shooter = Character() ? Actors::Get(&Character()->gameObject()) : nullptr;
  Alerts::Broadcast(origin, AlertRange, AlertType::GunFire, true, Character() ? &Character()->gameObject() : &gameObject(),
                    shooter, true);
  TellListeners([this](IGunListener& l) {
    l.OnFire(0);
    if (!PumpAfterFire) l.OnEject();  // a pump gun ejects when it is pumped
  });
  Fired->Invoke();
  return true;
}

// The first hit that is not part of the holder decides the answer. If that is a wall or an object
// without an actor, the result is false and later hits are not looked at.
bool BaseGun::LineHasSide(const eng::Vec3& origin, const eng::Vec3& direction, int side) const {
  auto hits = Util::Hits();
  const int n = eng::Physics::RaycastNonAlloc(origin, direction, hits, Distance,
                                              Layers::Mask(Layers::Geometry | Layers::Character),
                                              eng::QueryTriggerInteraction::Ignore);
  const eng::Transform* own = Character() ? &Character()->transform() : &transform();
  for (int i = 0; i < n; ++i) {
    const auto& h = hits[static_cast<size_t>(i)];
    if (!h.collider || h.collider->transform().IsChildOf(*own)) continue;
    BaseActor* a = Actors::Get(&h.collider->gameObject());
    return a && a->Side == side;
  }
  return false;
}

void BaseGun::Shoot(const eng::Vec3& origin, const eng::Vec3& direction) {
  auto hits = Util::Hits();
  const int n = eng::Physics::RaycastNonAlloc(origin, direction, hits, Distance,
                                              Layers::Mask(Layers::Geometry | Layers::Character),
                                              eng::QueryTriggerInteraction::Ignore);
  CharacterMotor* shooter = Character();
  const eng::Transform* own = shooter ? &shooter->transform() : &transform();
  for (int i = 0; i < n; ++i) {
    // A copy, because h.point is read again after DeliverHit, and code run by the hit may refill
    // the shared buffer.
    const eng::RaycastHit h = hits[static_cast<size_t>(i)];
    if (!h.collider || h.collider->transform().IsChildOf(*own)) continue;
    Hit hit;
    hit.Position = h.point;
    hit.Normal = h.normal;
    hit.Direction = direction;
    hit.Damage = Damage;
    hit.Attacker = shooter ? &shooter->gameObject() : &gameObject();
    hit.Type = HitType::Bullet;
    hit.WeaponType = static_cast<int>(Type);
    eng::GameObject& target = h.collider->gameObject();
    // The hit may destroy its target, so the later uses go through this reference. Whether it is a
    // character is asked before delivery for the same reason.
    eng::Ref<eng::GameObject> targetRef = &target;
    hit.Target = &target;
    const bool isCharacter = target.GetComponentInParent<CharacterMotor>() != nullptr;
    DeliverHit(target, hit);
    Alerts::Broadcast(h.point, ImpactAlertRange, AlertType::Hit, true, targetRef.get(),
                      shooter ? Actors::Get(&shooter->gameObject()) : nullptr, true);
    if (isCharacter && shooter && targetRef) shooter->ReportSuccessfulHit(hit, target);
    return;
  }
}

void BaseGun::ManualUpdate(float dt) {
  // Stops at zero, so time spent not firing cannot be saved up for a burst. At 60 frames a second
  // a wait of 0.143 s takes nine frames.
  fireWait_ = std::max(0.0f, fireWait_ - dt);
  // Must come before the flag is cleared below. A pull ends in the first frame without a TryFire;
  // in the other order it would end every frame, and a gun that is not automatic would keep firing
  // while held.
  if (!triggerHeld_) shotThisPull_ = false;
  triggerHeld_ = false;
  addedError_ = 0;
  hasRay_ = false;
}

// ---------------------------------------------------------------- melee

void MeleeWeapon::Moment() {
  *lastTarget_ = nullptr;
  CharacterMotor* holder = GetComponentInParent<CharacterMotor>(true);
  const eng::Transform& from = holder ? holder->transform() : transform();
  // The strike follows the holder's pitch (the camera's, for the player) up and down.
  const float pitch = holder ? eng::Clamp(holder->VerticalMeleeAngle(), -45.0f, 45.0f) : 0.0f;
  const eng::Vec3 forward = eng::AngleAxis(pitch, from.right()) * from.forward();
  const eng::Vec3 origin = from.position() + eng::vec3::up * 1.2f;
  // With Reach 1.1 and Radius 0.6 the sphere spans 0.5 to 1.7 ahead of the origin along the
  // strike.
  const eng::Vec3 point = origin + forward * Reach;
  BaseActor* self = holder ? Actors::Get(&holder->gameObject()) : nullptr;

  auto colliders = Util::Colliders();
  const int n = eng::Physics::OverlapSphereNonAlloc(point, Radius, colliders, Layers::Mask(Layers::Character),
                                                    eng::QueryTriggerInteraction::Ignore);
  CharacterMotor* best = nullptr;
  float bestDistance = 0;
  for (int i = 0; i < n; ++i) {
    // Several colliders of one character lead to the same motor, which does no harm since just one
    // nearest motor is kept.
    auto* motor = colliders[static_cast<size_t>(i)]->gameObject().GetComponentInParent<CharacterMotor>();
    if (!motor || motor == holder || !motor->IsAlive) continue;
    // Sides are compared only when both have an actor; a character without one can be struck
    // whatever this setting says.
    if (self && holder && !holder->FriendlyMeleeDamage)
      if (BaseActor* other = Actors::Get(&motor->gameObject()); other && other->Side == self->Side) continue;
    // Nearest is measured from the holder, or from the weapon when nobody holds it, not from the
    // centre of the sphere.
    const float d = eng::Distance(motor->transform().position(), from.position());
    if (!best || d < bestDistance) {
      best = motor;
      bestDistance = d;
    }
  }
  // Counted and heard even when the strike meets nobody.
  ++strikes_;
  Alerts::Broadcast(point, AlertRange, AlertType::Melee, true, holder ? &holder->gameObject() : &gameObject(), self,
                    true);
  if (!best) return;
  eng::GameObject& target = best->gameObject();
  Hit hit;
  hit.Position = target.transform().position() + eng::vec3::up * 1.2f;
  hit.Normal = -forward;
  hit.Direction = forward;
  hit.Damage = Damage;
  hit.Attacker = holder ? &holder->gameObject() : &gameObject();
  hit.Target = &target;
  hit.Type = HitType::Melee;
  hit.WeaponType = static_cast<int>(Type);
  *lastTarget_ = &target;
  // The hit may lead to the holder being destroyed, so it is looked up again before the report.
  eng::Ref<CharacterMotor> holderRef = holder;
  DeliverHit(target, hit);
  if (CharacterMotor* h = holderRef.get()) h->ReportSuccessfulHit(hit, target);
}

// ---------------------------------------------------------------- grenades

void Grenade::Activate(BaseActor* thrower) {
  *thrower_ = thrower;
  // A second call changes the thrower but does not restart the countdown.
  if (activated_) return;
  activated_ = true;
  timeLeft_ = Timer;
  // A grenade activated while disabled is listed later by OnEnable.
  if (isActiveAndEnabled()) GrenadeList::Add(this);
}

void Grenade::Fly(const eng::Vec3& origin, const eng::Vec3& velocity, float gravity) {
  flying_ = true;
  velocity_ = velocity;
  gravity_ = gravity;
  transform().SetPosition(origin);
  // The flight follows the thrower's predicted path; the body only rides along.
  if (auto* b = GetComponent<eng::Rigidbody>()) b->SetIsKinematic(true);
}

void Grenade::OnEnable() {
  if (activated_ && !exploded_) GrenadeList::Add(this);
}

void Grenade::OnDisable() { GrenadeList::Remove(this); }

void Grenade::Update() {
  const float dt = eng::Time::deltaTime();
  // Nothing moves or counts down while time stands still.
  if (dt <= 0) return;
  if (flying_) {
    eng::Vec3 p = transform().position();
    GrenadePath::Step(p, velocity_, dt, gravity_, Bounciness);
    transform().SetPosition(p);
    // Coming to rest ends only the flight; the countdown below goes on.
    if (eng::Magnitude(velocity_) <= 0.1f) {
      flying_ = false;
      velocity_ = eng::vec3::zero;
    }
  }
  // Runs after the movement, so the explosion is centred on this frame's position.
  if (activated_ && !exploded_) {
    timeLeft_ -= dt;
    if (timeLeft_ <= 0) Explode();
  }
}

void Grenade::Explode() {
  // Set first, so that Update and OnEnable can no longer explode or list this grenade while the
  // hits and events below run.
  exploded_ = true;
  flying_ = false;
  GrenadeList::Remove(this);
  const eng::Vec3 center = transform().position();
  auto colliders = Util::Colliders();
  const int n = eng::Physics::OverlapSphereNonAlloc(center, ExplosionRadius, colliders,
                                                    Layers::Mask(Layers::Character),
                                                    eng::QueryTriggerInteraction::Collide);
  // One hit per character, however many colliders it has. The characters are gathered first:
  // a hit raises alerts, which reuse the collider buffer.
  std::vector<eng::Ref<CharacterMotor>> done;
  for (int i = 0; i < n; ++i) {
    eng::GameObject& target = colliders[static_cast<size_t>(i)]->gameObject();
    auto* motor = target.GetComponentInParent<CharacterMotor>();
    if (!motor || std::find(done.begin(), done.end(), eng::Ref<CharacterMotor>(motor)) != done.end()) continue;
    done.push_back(motor);
  }
  for (const auto& ref : done) {
    CharacterMotor* motor = ref.get();
    // An earlier hit in this loop may have removed this character.
    if (!motor) continue;
    const eng::Vec3 at = motor->transform().position() + eng::vec3::up;
    const float distance = eng::Distance(at, center);
    Hit hit;
    hit.Position = at;
    hit.Direction = eng::Normalized(at - center);
    hit.Normal = -hit.Direction;
    // At distance 2 with radius 5, a Damage of 100 gives 60. The distance runs to a point one unit
    // above the character's position and can exceed the radius even though a collider was inside
    // it; the clamp then gives 0 instead of a negative value.
    hit.Damage = Damage * eng::Clamp01(1 - distance / std::max(ExplosionRadius, 1e-3f));
    hit.Type = HitType::Explosion;
    // The thrower may be gone by now; Attacker then keeps its default.
    if (BaseActor* t = Thrower()) hit.Attacker = &t->gameObject();
    DeliverHit(motor->gameObject(), hit);
  }
  Alerts::Broadcast(center, AlertRange, AlertType::Explosion, true, &gameObject(), Thrower(), true);
  Exploded->Invoke(center);
  // Comes last because the alert and the Exploded event still use this object.
  eng::Destroy(gameObject());
}

}  // namespace Ostrim
