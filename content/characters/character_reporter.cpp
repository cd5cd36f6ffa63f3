/*
 * Watches a character's motor, weapons and health and logs what changed. LateUpdate compares the
 * current state with the values remembered from earlier frames, prints one line per difference,
 * and adds a full state line at each interval. OnHit reports damage on its own, apart from that
 * comparison. Every line goes out through Event, which puts the object's name and the time in
 * front.
 */
#include "content/characters/character_reporter.h"

#include <fmt/format.h>

#include "characters/health/character_health.h"
#include "characters/motor/character_motor.h"
#include "characters/weapons/weapons.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"

namespace content {

ENG_OP(CharacterReporter, OnHit);

namespace {

const char* WeaponName(Ostrim::WeaponType t) {
  switch (t) {
    case Ostrim::WeaponType::Pistol: return "pistol";
    case Ostrim::WeaponType::Rifle: return "rifle";
    case Ostrim::WeaponType::Shotgun: return "shotgun";
    case Ostrim::WeaponType::Sniper: return "sniper";
    case Ostrim::WeaponType::Fist: return "fist";
    case Ostrim::WeaponType::Machete: return "machete";
  }
  return "?";
}

// The order of the tests decides what is shown when several states hold at once: a dead character
// is only ever dead, and a crouching one reads crouch even while it walks.
const char* Gait(const Ostrim::CharacterMotor& m) {
  if (!m.IsAlive) return "dead";
  if (m.IsClimbingOrVaulting()) return m.IsVaulting() ? "vault" : "climb";
  if (m.IsRolling()) return "roll";
  if (m.IsFalling()) return "fall";
  if (m.IsCrouching()) return "crouch";
  switch (m.LastWalkMode()) {
    case Ostrim::CharacterMotor::WalkMode::Walk: return "walk";
    case Ostrim::CharacterMotor::WalkMode::Run: return "run";
    case Ostrim::CharacterMotor::WalkMode::Sprint: return "sprint";
    default: return "idle";
  }
}

// An object without a health component also reads as 0, so a strike on a plain object prints
// health 0.
float HealthOf(const eng::GameObject& g) {
  const auto* h = g.GetComponent<Ostrim::CharacterHealth>();
  return h ? h->Health : 0;
}

}  // namespace

void CharacterReporter::Event(const std::string& text) const {
  eng::Log::Infof("[{}] {:.2f} {}", gameObject().name(), eng::Time::time(), text);
}

// Ammunition appears as loaded rounds, then spare ones, and stays "-" when the active weapon is
// not a gun.
std::string CharacterReporter::StateLine() const {
  auto* m = GetComponent<Ostrim::CharacterMotor>();
  if (!m) return "no motor";
  const eng::Vec3 p = transform().position();
  Ostrim::WeaponDescription& w = m->ActiveWeapon();
  std::string weapon = "none", ammo = "-";
  if (Ostrim::BaseWeapon* c = w.Component()) weapon = WeaponName(c->Type);
  if (Ostrim::BaseGun* g = w.Gun()) ammo = fmt::format("{}/{}", g->LoadedBulletsLeft, g->BulletInventory);
  const char* cover = !m->IsInCover() ? "none" : m->IsInLowCover() ? "low" : "tall";
  return fmt::format("at ({:.2f}, {:.2f}, {:.2f}) gait {} cover {} weapon {} ammo {} health {:.0f}", p.x, p.y, p.z,
                     Gait(*m), cover, weapon, ammo, HealthOf(gameObject()));
}

void CharacterReporter::OnHit(const Ostrim::Hit& hit) {
  // Any type other than melee or explosion is worded as a shot.
  const char* kind = hit.Type == Ostrim::HitType::Melee       ? "struck"
                     : hit.Type == Ostrim::HitType::Explosion ? "caught by a blast"
                                                              : "shot";
  const std::string by = hit.Attacker ? hit.Attacker->name() : "nobody";
  // Health takes the hit in its own handler; the figure shown is after this hit's damage.
  Event(fmt::format("{} by {} for {:.0f} (health {:.0f})", kind, by, hit.Damage, HealthOf(gameObject())));
}

void CharacterReporter::LateUpdate() {
  auto* m = GetComponent<Ostrim::CharacterMotor>();
  if (!m) return;
  Ostrim::WeaponDescription& w = m->ActiveWeapon();
  Ostrim::BaseGun* gun = w.Gun();
  // The cast gives null when the right-hand item is missing or is not a MeleeWeapon, and the melee
  // checks below are then skipped.
  auto* melee = dynamic_cast<Ostrim::MeleeWeapon*>(w.RightMelee());
  // A newly drawn gun starts from its own shot count. Without this, switching from a gun with 5
  // shots fired to one with 0 would be logged as a shot. Putting a gun away and drawing the same
  // one again keeps the remembered count.
  if (gun && &gun->gameObject() != gunObject_.get()) {
    gunObject_ = &gun->gameObject();
    shots_ = gun->ShotsFired();
  }
  if (melee && &melee->gameObject() != meleeObject_.get()) {
    meleeObject_ = &melee->gameObject();
    strikes_ = melee->Strikes();
  }
  // The first frame takes cover and life as they are, so a character that starts in cover or dead
  // does not log an event for it.
  if (!seen_) {
    seen_ = true;
    inCover_ = m->IsInCover();
    alive_ = m->IsAlive;
  }

  if (m->IsInCover() != inCover_) {
    inCover_ = m->IsInCover();
    if (inCover_)
      Event(fmt::format("takes {} cover behind '{}'", m->IsInLowCover() ? "low" : "tall",
                        m->GetCover() ? m->GetCover()->gameObject().name() : "?"));
    else
      Event("leaves cover");
  }
  // Compares counts, so several shots within one frame give a single line.
  if (gun && gun->ShotsFired() != shots_) {
    shots_ = gun->ShotsFired();
    Event(fmt::format("fires, ammo {}/{}", gun->LoadedBulletsLeft, gun->BulletInventory));
  }
  // Loading a magazine and loading single bullets count as one reload, so passing straight from
  // one to the other prints nothing.
  const bool reloading = m->IsLoadingMagazine() || m->IsLoadingBullet();
  if (reloading != reloading_) {
    reloading_ = reloading;
    if (reloading) Event("reloads");
    else if (gun) Event(fmt::format("reloaded, ammo {}/{}", gun->LoadedBulletsLeft, gun->BulletInventory));
  }
  // Only the start of a throw is logged here; the release has its own flag and line below.
  if (m->IsThrowingGrenade() != throwing_) {
    throwing_ = m->IsThrowingGrenade();
    if (throwing_) {
      const eng::Vec3 t = m->GrenadeTarget();
      Event(fmt::format("throws a grenade toward ({:.1f}, {:.1f}, {:.1f})", t.x, t.y, t.z));
    }
  }
  if (m->HasThrown() != thrown_) {
    thrown_ = m->HasThrown();
    if (thrown_) Event("grenade released");
  }
  if (m->IsClimbingOrVaulting() != climbing_) {
    climbing_ = m->IsClimbingOrVaulting();
    if (climbing_) Event(fmt::format("{} an obstacle {:.2f} high", m->IsVaulting() ? "vaults" : "climbs", m->ClimbHeight()));
    else Event("lands after the climb");
  }
  if (m->IsPerformingMelee() != meleeing_) {
    meleeing_ = m->IsPerformingMelee();
    if (meleeing_) Event(fmt::format("punches (strike {})", m->MeleeId()));
  }
  // The strike count goes up whether or not something was hit, and a null last target marks a
  // miss.
  if (melee && melee->Strikes() != strikes_) {
    strikes_ = melee->Strikes();
    if (eng::GameObject* t = melee->LastTarget())
      Event(fmt::format("strike lands on '{}', its health {:.0f}", t->name(), HealthOf(*t)));
    else
      Event("strike misses");
  }
  if (m->IsAlive != alive_) {
    alive_ = m->IsAlive;
    Event(alive_ ? "is back on its feet" : "dies");
  }

  timer_ += eng::Time::deltaTime();
  if (timer_ >= Interval) {
    // Subtracting keeps the overshoot, so the lines do not drift: with an interval of 1, a timer
    // of 1.02 carries 0.02 over. After a 2.5 s frame 1.5 is left, and the next line follows one
    // frame later.
    timer_ -= Interval;
    Event(StateLine());
  }
}

}  // namespace content
