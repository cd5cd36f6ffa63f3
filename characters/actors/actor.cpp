/*
 * Turns the wishes of a controller into motor input and walks a character along navigation paths
 * while it dodges others. Most Input methods pass straight to the motor, dropping non-finite
 * values, but InputMoveTo and InputThrowGrenade store state that Update carries out over later
 * frames. Update runs the throw countdown, then a dodge in progress, then cover upkeep, and
 * follows the path only if no dodge moved the actor. A move wish lasts one frame: Update clears
 * keepMoving_ at its end, so InputMoveTo must be repeated every frame or the target is dropped.
 */
#include "characters/actors/actor.h"

#include <algorithm>
#include <cmath>

#include "characters/actors/ai_util.h"
#include "characters/actors/util.h"
#include "characters/actors/zones.h"
#include "characters/brain/base_brain.h"
#include "characters/motor/character_motor.h"
#include "characters/search/global_search_cache.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"

namespace Ostrim {

namespace {
eng::Vec3 Flat(const eng::Vec3& v) { return {v.x, 0, v.z}; }
// Flattens before normalizing, so the result has full length on the ground: (3, 4, 0) gives (1, 0,
// 0), where the other order would give (0.6, 0, 0).
eng::Vec3 FlatUnit(const eng::Vec3& v) { return eng::Normalized(Flat(v)); }
// Handed out by reference when there is no motor; WeaponInHand() resets it each time, so a write
// by one caller does not reach the next.
WeaponDescription g_noWeapon;
// Graph computations may hand in not-a-number or infinite points (an average over nothing);
// such an input is dropped rather than steering the motor into them.
bool Finite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Null and duplicates are ignored, so entering the same zone twice needs only one leave.
template <class Z>
void AddZone(std::vector<eng::Ref<Z>>& list, Z* z) {
  if (!z) return;
  for (auto& r : list)
    if (r.get() == z) return;
  list.emplace_back(z);
}
template <class Z>
void RemoveZone(std::vector<eng::Ref<Z>>& list, Z* z) {
  // Also sweeps out references whose zone no longer exists, so dead entries go at the next leave.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const eng::Ref<Z>& r) { return !r || r.get() == z; }),
             list.end());
}
}  // namespace

// ---------------------------------------------------------------- lifecycle

void Actor::Awake() {
  BaseActor::Awake();
  *motor_ = GetComponent<CharacterMotor>();
}

void Actor::OnEnable() {
  // The flag keeps a repeated enable from adding a second handler.
  if (!*subscribed_) {
    *sceneLoadedId_ = eng::SceneManager::sceneLoaded().Add(
        [this](const eng::SceneInfo&, eng::LoadSceneMode) { GlobalSearchCache::Restart(); });
    *subscribed_ = true;
  }
  // Gives the smoothed direction a sensible start before the motor has reported any movement.
  moveDirection_ = transform().forward();
  BaseActor::OnEnable();
}

void Actor::OnDisable() {
  if (*subscribed_) {
    // The stored id removes exactly the handler added in OnEnable; it captures this, so it must
    // not outlive the actor.
    eng::SceneManager::sceneLoaded().Remove(*sceneLoadedId_);
    *subscribed_ = false;
  }
  BaseActor::OnDisable();
}

// ---------------------------------------------------------------- inputs

WeaponDescription& Actor::WeaponInHand() const {
  CharacterMotor* m = motor_->get();
  if (!m) {
    g_noWeapon = WeaponDescription{};
    return g_noWeapon;
  }
  return m->ActiveWeapon();
}

// Plans at once when the target is new, but the walking itself happens in Update.
void Actor::InputMoveTo(const eng::Vec3& target, float speed) {
  if (!Finite(target) || !std::isfinite(speed)) return;
  moveSpeed_ = speed;
  keepMoving_ = true;
  // A straight-line estimate; UpdatePath() replaces it with the length along the corners.
  movePathLength_ = eng::Distance(transform().position(), target);
  // Shifts under 0.3 keep the old target and path, which avoids replanning each frame. They are
  // measured from the stored target, so two shifts of 0.2 in one direction add up to 0.4 and do
  // replan. Once arrived, the same target counts as new only if the actor has since been moved 0.3
  // or more away from it.
  const bool sameTarget = eng::Distance(target, moveTarget_) < 0.3f &&
                          (hasMoveTarget_ || eng::Distance(transform().position(), moveTarget_) < 0.3f);
  if (sameTarget) return;
  moveTarget_ = target;
  hasMoveTarget_ = true;
  UpdatePath();
  UpdatePotentialFutureCover(target, false);
}

void Actor::InputMovement(const CharacterMovement& movement) {
  if (!Finite(movement.Direction) || !std::isfinite(movement.Magnitude)) return;
  if (auto* m = motor_->get()) m->InputMovement(movement);
}

void Actor::InputLook(const eng::Vec3& position) {
  if (!Finite(position)) return;
  if (auto* m = motor_->get()) m->SetBodyTarget(position, 1);
}

void Actor::InputAim(const eng::Vec3& position) {
  if (!Finite(position)) return;
  if (auto* m = motor_->get()) {
    // Body, weapon and melee all get the same point before the aim is requested.
    m->SetBodyTarget(position, 1);
    m->SetAimTarget(position);
    m->InputMeleeTarget(position);
    m->InputAim();
  }
}

void Actor::InputAim() {
  if (auto* m = motor_->get()) m->InputAim();
}

void Actor::InputCrouch() {
  if (auto* m = motor_->get()) m->InputCrouch();
}

void Actor::InputFire(const eng::Vec3& position) {
  if (!Finite(position)) return;
  if (auto* m = motor_->get()) {
    m->SetBodyTarget(position, 1);
    m->SetAimTarget(position);
  }
  // The targets are set first, so the shot requested here already uses the new point.
  InputFire();
}

void Actor::InputFire() {
  CharacterMotor* m = motor_->get();
  if (!m) return;
  WeaponDescription& w = WeaponInHand();
  if (w.IsNull()) return;
  // The order decides for weapons with several uses: a gun that also has melee fires, and only
  // something with neither is used as a tool.
  if (w.Gun()) m->InputFire();
  else if (w.HasMelee()) m->InputMelee();
  else m->InputUseTool(false);
}

void Actor::InputFireAvoidFriendly(const eng::Vec3& position) {
  if (!Finite(position)) return;
  if (auto* m = motor_->get()) {
    m->SetBodyTarget(position, 1);
    m->SetAimTarget(position);
  }
  InputFireAvoidFriendly();
}

void Actor::InputFireAvoidFriendly() {
  CharacterMotor* m = motor_->get();
  if (!m) return;
  WeaponDescription& w = WeaponInHand();
  if (w.IsNull()) return;
  // Only guns go through the check against the actor's own Side; melee and tools act as in
  // InputFire().
  if (w.Gun()) m->InputFireOnCondition(Side);
  else if (w.HasMelee()) m->InputMelee();
  else m->InputUseTool(false);
}

void Actor::InputMelee(const eng::Vec3& target) {
  if (!Finite(target)) return;
  if (auto* m = motor_->get()) m->InputMelee(target);
}

void Actor::InputMelee() {
  // Without a target the strike goes to a point 1000 units straight ahead of the motor.
  if (auto* m = motor_->get()) m->InputMelee(m->transform().position() + m->transform().forward() * 1000.0f);
}

void Actor::InputBlock() {
  if (auto* m = motor_->get()) m->InputBlock();
}

void Actor::InputRoll(float angle) {
  if (!std::isfinite(angle)) return;
  if (auto* m = motor_->get()) m->InputRoll(angle);
}

void Actor::InputReload() {
  if (auto* m = motor_->get()) m->InputReload();
}

void Actor::InputEquip() {
  if (auto* m = motor_->get()) m->IsEquipped = true;
}

void Actor::InputEquip(const WeaponDescription& weapon) {
  if (auto* m = motor_->get()) {
    // The weapon is chosen before the equip wish is raised, so the wish refers to the new one.
    m->Weapon = weapon;
    m->IsEquipped = true;
  }
}

void Actor::InputUnequip() {
  // The wish to hold nothing; the motor puts the weapon away through its unequip animation.
  if (auto* m = motor_->get()) m->IsEquipped = false;
}

void Actor::InputThrowGrenade(const eng::Vec3& target) {
  if (!Finite(target)) return;
  CharacterMotor* m = motor_->get();
  if (!m) return;
  // The half second starts only with the first call. Repeated calls move the target but do not
  // restart the countdown, so calling this every frame still ends in a throw.
  if (!isThrowing_) throwTimer_ = 0.5f;
  isThrowing_ = true;
  throwTarget_ = target;
  // Taking the grenade out is skipped when one is already out or in flight from the hand; Update
  // requests the throw itself.
  if (!m->IsThrowingGrenade() && !m->HasGrenadeOut()) m->InputTakeGrenade();
}

void Actor::InputTakeCover() {
  if (auto* m = motor_->get()) {
    m->InputImmediateCoverSearch();
    m->InputForceTakeCover();
  }
}

void Actor::InputLeaveCover() {
  if (auto* m = motor_->get()) m->InputLeaveCover();
}

void Actor::InputCustomAction(const std::string& name) {
  if (auto* m = motor_->get()) m->gameObject().SendMessage("OnCustomAction", name);
}

// ---------------------------------------------------------------- queries

CharacterMotor* Actor::Motor() const { return motor_->get(); }

bool Actor::IsArmed() const {
  CharacterMotor* m = motor_->get();
  // Asks about the weapon actually equipped, not the one wished for in Weapon.
  return m && m->EquippedWeapon().Gun() != nullptr;
}

bool Actor::IsThrowing() const {
  CharacterMotor* m = motor_->get();
  // The throw timer counts too: the motor only starts throwing once it runs out.
  return m && (isThrowing_ || m->IsThrowingGrenade() || m->HasThrown());
}

eng::Vec3 Actor::HeadDirection() const {
  if (CharacterMotor* m = motor_->get()) return m->HeadForward();
  return transform().forward();
}

bool Actor::IsPerformingCustomAction() const {
  CharacterMotor* m = motor_->get();
  return m && m->IsPerformingCustomAction();
}

BaseActor* Actor::Threat() const {
  // Looked up now: a brain may be added or removed after the actor woke.
  if (BaseBrain* b = GetComponent<BaseBrain>()) return b->Threat();
  return possibleThreat_->get();
}

WeaponDescription Actor::Weapon() const {
  CharacterMotor* m = motor_->get();
  if (!m) return {};
  // Refreshes the cached data first, so the returned copy carries it.
  m->Weapon.Cache();
  return m->Weapon;
}

bool Actor::IsEquipped() const {
  CharacterMotor* m = motor_->get();
  // Both parts are needed: during a change of weapon the old one may still be equipped while
  // Weapon already names the new one.
  return m && m->WeaponEquipState() == WeaponEquipState::Equipped && m->EquippedWeapon().IsTheSame(m->Weapon);
}

bool Actor::IsUnequipped() const {
  CharacterMotor* m = motor_->get();
  return m && m->WeaponEquipState() == WeaponEquipState::Unequipped;
}

bool Actor::IsRolling() const {
  CharacterMotor* m = motor_->get();
  // An intended roll counts too, so callers do not issue other orders between the request and its
  // start.
  return m && (m->IsRolling() || m->IsIntendingToRoll());
}

bool Actor::IsCrouching() const {
  CharacterMotor* m = motor_->get();
  return m && m->IsCrouching();
}

bool Actor::IsInLowCover() const {
  CharacterMotor* m = motor_->get();
  // Crouching behind tall cover counts as low; standing counts only if the cover itself is not
  // tall. GetCover() is read only after IsInCover() holds.
  return m && m->IsInCover() && (m->IsCrouching() || !m->GetCover()->IsTall());
}

bool Actor::IsReloading() const {
  CharacterMotor* m = motor_->get();
  return m && (m->IsPumping() || m->PostPumpDelay() > 0 || m->IsLoadingBullet() || m->IsLoadingMagazine());
}

eng::Vec3 Actor::BodyLookTarget() const {
  CharacterMotor* m = motor_->get();
  return m ? m->BodyLookTarget() : transform().position() + transform().forward();
}

bool Actor::CanMoveTo(const eng::Vec3& target) {
  // Uses the spare path so that a query leaves the path being walked untouched. A partial path
  // counts as unreachable.
  AIUtil::Path(*sparePath_, transform().position(), target);
  return (*sparePath_)->status() == eng::NavMeshPathStatus::PathComplete;
}

bool Actor::CanMoveToAvoiding(const eng::Vec3& target, const eng::Vec3& avoid, float distance) {
  if (!CanMoveTo(target)) return false;
  // Relies on CanMoveTo() having just filled sparePath_ for this same target.
  const int n = (*sparePath_)->GetCornersNonAlloc(spareCorners_->data(), kMaxCorners);
  for (int i = 1; i < n; ++i) {
    const auto& a = (*spareCorners_)[static_cast<size_t>(i - 1)];
    const auto& b = (*spareCorners_)[static_cast<size_t>(i)];
    // Checks whole segments, not just corners, so a long leg passing close to the point is caught;
    // a distance equal to the limit already fails.
    if (Util::DistanceToSegment(avoid, a, b) <= distance) return false;
  }
  return true;
}

float Actor::GetViewDistance(float viewDistance, bool isAlerted) const {
  CharacterMotor* m = motor_->get();
  static const std::vector<eng::Ref<GrassZone>> kNoGrass;
  // Grass hides only a crouching actor; otherwise an empty list is passed. Darkness and light
  // count in either stance.
  return Util::GetViewDistance(viewDistance, *darkZones_, *lightZones_,
                               m && m->IsCrouching() ? *grassZones_ : kNoGrass, isAlerted);
}

void Actor::OnSuccessfulHit(const Hit& hit) {
  eng::GameObject* target = hit.Target.get();
  if (!target) return;
  // The hit may name a body part: the threat is the character that owns it.
  if (auto* m = target->GetComponentInParent<CharacterMotor>()) target = &m->gameObject();
  // Hitting an actor of the same Side leaves the earlier threat in place.
  if (auto* a = target->GetComponent<BaseActor>(); a && a->Side != Side) *possibleThreat_ = a;
}

void Actor::OnEnterDarkness(DarkZone* z) { AddZone(*darkZones_, z); }
void Actor::OnLeaveDarkness(DarkZone* z) { RemoveZone(*darkZones_, z); }
void Actor::OnEnterLight(LightZone* z) { AddZone(*lightZones_, z); }
void Actor::OnLeaveLight(LightZone* z) { RemoveZone(*lightZones_, z); }
void Actor::OnEnterGrass(GrassZone* z) { AddZone(*grassZones_, z); }
void Actor::OnLeaveGrass(GrassZone* z) { RemoveZone(*grassZones_, z); }

// ---------------------------------------------------------------- navigation

void Actor::UpdatePath() {
  ++planCount_;
  // Replans from the current position, so corner 0 is where the actor stands and following
  // restarts there.
  AIUtil::Path(*path_, transform().position(), moveTarget_);
  cornerCount_ = (*path_)->GetCornersNonAlloc(corners_->data(), kMaxCorners);
  currentCorner_ = 0;
  isReachable_ = false;
  reachabilityTarget_ = moveTarget_;
  // Starts with the leg to corner 1 and adds the rest; with fewer than two corners this is the
  // straight distance to the target.
  UpdatePathLength(cornerCount_ > 1 ? (*corners_)[1] : moveTarget_, 1);
}

// Adds the legs after fromCorner to the distance to nextPoint: 3 to corner 1 and 4 from there to
// corner 2 give 7.
void Actor::UpdatePathLength(const eng::Vec3& nextPoint, int fromCorner) {
  float length = eng::Distance(transform().position(), nextPoint);
  for (int i = fromCorner + 1; i < cornerCount_; ++i)
    length += eng::Distance((*corners_)[static_cast<size_t>(i - 1)], (*corners_)[static_cast<size_t>(i)]);
  movePathLength_ = length;
}

bool Actor::CanMoveInDirection(const eng::Vec3& direction) const {
  eng::NavMeshHit hit;
  const eng::Vec3 p = transform().position();
  // Looks one unit ahead on the navigation mesh; a hit means its edge is in the way.
  return !eng::NavMesh::Raycast(p, p + eng::Normalized(direction), hit, eng::NavMesh::AllAreas);
}

void Actor::Move(const eng::Vec3& velocity, bool canSideStep) {
  // Speeding up is eased in, while slowing down takes effect at once so the actor does not
  // overshoot.
  if (eng::Magnitude(moveVelocity_) <= eng::Magnitude(velocity)) Util::Lerp(moveVelocity_, velocity, 3);
  else moveVelocity_ = velocity;
  const float speed = eng::Magnitude(moveVelocity_);
  // Too slow to be worth a step, and it also keeps the division below away from zero. The 0.5 used
  // for the final approach lies just above this limit.
  if (speed < 0.49f) return;
  eng::Vec3 dir = moveVelocity_ / speed;
  // Raised half a unit so the probe runs above the floor.
  const eng::Vec3 origin = transform().position() + eng::vec3::up * 0.5f;
  if (!Util::IsFree(&gameObject(), origin, dir, 0.5f)) {
    // With side steps allowed, a blocked actor turns to whichever side is free, or keeps its
    // direction if neither is. Without them it replans, and this frame's input still goes the old
    // way.
    if (canSideStep) {
      const eng::Vec3 side = FlatUnit(glm::cross(dir, eng::vec3::up));
      if (Util::IsFree(&gameObject(), origin, side, 0.5f)) dir = side;
      else if (Util::IsFree(&gameObject(), origin, -side, 0.5f)) dir = -side;
    } else {
      UpdatePath();
    }
  }
  if (auto* m = motor_->get()) m->InputMovement(CharacterMovement(dir, speed, 0, false));
}

// Commits to a dodge for 0.15 s: the first step is made here and Update continues it, so the actor
// does not change its mind each frame.
void Actor::AvoidAlong(const eng::Vec3& direction, float speed) {
  avoidTime_ = 0.15f;
  avoidDirection_ = eng::Normalized(direction);
  avoidSpeed_ = speed;
  isAvoiding_ = true;
  Move(avoidDirection_ * speed, true);
}

// Returns true when a dodge has taken over this frame's movement, and the caller must then not
// move. The length of direction tells walking (above 0.25) from standing; Update passes a flat
// unit vector or zero.
bool Actor::CheckIncomingCollisions(const eng::Vec3& direction, float speed) {
  if (!AvoidOtherActors) return false;
  const double now = eng::Time::realtimeSinceStartup();
  if (now - lastScanTime_ >= scanDelay_) {
    lastScanTime_ = now;
    // The next scan comes after 0.3 to 0.7 s; the random part keeps many actors from scanning in
    // the same frame. In between, the stored list is reused.
    scanDelay_ = 0.5f + eng::Random::Range(-0.2f, 0.2f);
    const int n = AIUtil::FindActors(transform().position(), ObstructionRadius, true, this);
    nearby_->clear();
    for (int i = 0; i < n; ++i)
      if (auto* a = dynamic_cast<Actor*>(AIUtil::Actors()[static_cast<size_t>(i)])) nearby_->emplace_back(a);
    nearbyCount_ = static_cast<int>(nearby_->size());
  }

  const float mySpeed = eng::Magnitude(direction);
  const eng::Vec3 myDir = mySpeed > 1e-6f ? direction / mySpeed : eng::vec3::zero;
  const eng::Vec3 me = transform().position();

  Actor* best = nullptr;
  eng::Vec3 bestHeading{0};
  bool bestMoving = false;
  float bestDot = -2;
  for (auto& ref : *nearby_) {
    Actor* other = ref.get();
    if (!other || !other->IsAlive()) continue;
    eng::Vec3 h{0};
    bool moving = true;
    CharacterMotor* om = other->Motor();
    // The heading comes from the best evidence of intent: a dodge under way, then the motor's
    // movement, then the body's velocity.
    if (other->isAvoiding_) {
      h = other->avoidDirection_;
    } else if (om && eng::Magnitude(om->Movement().Value()) >= 0.1f) {
      h = eng::Normalized(om->Movement().Value());
    } else if (other->Body() && eng::Magnitude(other->Body()->velocity()) >= 0.1f) {
      h = eng::Normalized(other->Body()->velocity());
    } else {
      moving = false;
      // A standing actor is treated as if it came head-on, so it passes the test below and a
      // walker steers around it. If both stand, there is nothing to avoid.
      h = -myDir;
      if (mySpeed <= 0.25f) continue;
    }
    // A walker reacts only to headings more than 120 degrees from its own. Someone crossing at a
    // right angle gives a dot of 0 and is skipped.
    if (mySpeed > 0.25f && glm::dot(h, myDir) >= -0.5f) continue;
    const eng::Vec3 toMe = FlatUnit(me - other->transform().position());
    const float dot = glm::dot(h, toMe);
    // The other must be heading at this actor within about 45 degrees, which rules out those
    // already past or going elsewhere.
    if (dot < 0.7f) continue;
    bool take = false;
    // A moving actor beats a standing one. Between equals, the one aimed more directly wins, or
    // one that is dodging over one that is not.
    if (!best) take = true;
    else if (moving && !bestMoving) take = true;
    else if (moving == bestMoving) take = dot > bestDot || (other->isAvoiding_ && !best->isAvoiding_);
    if (take) {
      best = other;
      bestHeading = h;
      bestMoving = moving;
      bestDot = dot;
    }
  }
  if (!best) return false;

  // A standing actor facing someone who is already dodging first tries to move along with that
  // dodge.
  if (mySpeed <= 0.25f && best->isAvoiding_ && CanMoveInDirection(bestHeading)) {
    AvoidAlong(bestHeading, speed);
    return true;
  }

  const eng::Vec3 from = best->transform().position();
  // The offset from the other's line of travel points the shortest way off it. With the other at
  // the origin heading along +x and this actor at (5, 0, 1), the closest point is (5, 0, 0) and
  // the step goes to +z.
  const eng::Vec3 closest = Util::FindClosestToPath(from, from + bestHeading * 100.0f, me);
  const eng::Vec3 offset = Flat(me - closest);
  eng::Vec3 first, second{0};
  bool hasSecond = false;
  // When walking past someone who stands, the sideways step is mixed with the own direction, so
  // progress continues.
  const bool blend = mySpeed > 0.25f && !bestMoving;
  if (eng::Magnitude(offset) >= 0.1f) {
    first = eng::Normalized(offset);
    if (blend) first = eng::Normalized(first + myDir);
  } else {
    // Almost exactly on the line, the offset gives no usable side, so both perpendiculars become
    // candidates.
    const eng::Vec3 p = FlatUnit(glm::cross(bestHeading, eng::vec3::up));
    if (blend) {
      first = eng::Normalized(p + myDir);
      second = eng::Normalized(myDir - p);
    } else {
      first = p;
      second = -p;
    }
    hasSecond = true;
  }
  if (CanMoveInDirection(first)) {
    AvoidAlong(first, speed);
    return true;
  }
  if (hasSecond && CanMoveInDirection(second)) {
    AvoidAlong(second, speed);
    return true;
  }
  // Last resort for a standing actor with its sides closed: retreat ahead of the one approaching.
  if (bestMoving && mySpeed <= 0.25f && CanMoveInDirection(bestHeading)) {
    AvoidAlong(bestHeading, speed);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- frame

void Actor::Update() {
  BaseActor::Update();
  GlobalSearchCache::Update();
  const float dt = eng::Time::deltaTime();
  CharacterMotor* motor = motor_->get();

  // The motor gets the throw only once the delay has run out, aimed at the latest target stored by
  // InputThrowGrenade().
  if (isThrowing_) {
    throwTimer_ -= dt;
    if (throwTimer_ <= 0) {
      isThrowing_ = false;
      if (motor) motor->InputThrowGrenade(throwTarget_);
    }
  } else {
    throwTimer_ = 0;
  }

  bool moved = false;
  if (isAvoiding_) {
    // Tested before the time is reduced: with frames of 0.02 s, the 0.15 s last 8 more moves. On
    // the frame that ends the dodge, moved stays false and path following resumes at once.
    if (avoidTime_ <= 0) {
      isAvoiding_ = false;
    } else {
      avoidTime_ -= dt;
      Move(avoidDirection_ * avoidSpeed_, false);
      moved = true;
    }
  }

  // Cover is considered around the destination while moving, otherwise around the actor itself.
  const eng::Vec3 coverAt = hasMoveTarget_ ? moveTarget_ : transform().position();
  UpdatePotentialFutureCover(coverAt, false);
  UpdateRegisteredCover(coverAt);

  if (!moved) {
    if (!hasMoveTarget_) {
      // An actor with nowhere to go still steps aside for others.
      CheckIncomingCollisions(eng::vec3::zero, 1);
    } else {
      const eng::Vec3 pos = transform().position();
      eng::Vec3 toSegment{0};
      if (currentCorner_ >= cornerCount_) {
        UpdatePath();
      } else {
        const eng::Vec3 a = (*corners_)[static_cast<size_t>(currentCorner_)];
        const eng::Vec3 b = currentCorner_ + 1 < cornerCount_ ? (*corners_)[static_cast<size_t>(currentCorner_ + 1)] : a;
        toSegment = Util::VectorToSegment(pos, a, b);
        // Pushed half a unit or more off the current leg, the old corners no longer fit, so the
        // path is planned again from here.
        if (eng::Magnitude(toSegment) >= 0.5f) UpdatePath();
      }

      const bool partial = (*path_) && (*path_)->status() == eng::NavMeshPathStatus::PathPartial;
      const float toTarget = Util::HorizontalDistance(pos, moveTarget_, 30);
      // Final approach: close to the target, or on the last leg of a partial path, which ends
      // short of it. With 4 corners a partial path gets here from corner 2 on, and the actor then
      // heads straight for the target.
      if ((currentCorner_ >= cornerCount_ - 2 && partial) || toTarget < 0.5f) {
        movePathLength_ = eng::Distance(pos, moveTarget_);
        // Within 0.03 the position snaps and the target is done. Up to 0.2 the actor glides there,
        // because walking would overshoot; beyond that it walks slowly, or at 1 in cover.
        if (toTarget <= 0.03f) {
          if (motor) motor->transform().SetPosition(moveTarget_);
          hasMoveTarget_ = false;
          UpdatePotentialFutureCover(transform().position(), true);
        } else {
          const eng::Vec3 dir = FlatUnit(moveTarget_ - pos);
          if (!CheckIncomingCollisions(dir, 1)) {
            if (toTarget < 0.2f) {
              eng::Vec3 p = pos;
              Util::Lerp(p, moveTarget_, 6);
              transform().SetPosition(p);
            } else {
              Move(dir * ((motor && motor->IsInCover()) ? 1.0f : 0.5f), true);
            }
          }
        }
      } else {
        const auto* path = path_->get();
        // A failed plan is retried each frame while the target stands.
        if (!path || path->status() == eng::NavMeshPathStatus::PathInvalid || cornerCount_ == 0) UpdatePath();
        if (cornerCount_ > 0) {
          const int last = cornerCount_ - 1;
          const int next = std::min(currentCorner_ + 1, last);
          // On the last corner the real target replaces it, so the walk does not end at a corner.
          eng::Vec3 nextPoint = currentCorner_ >= last ? moveTarget_ : (*corners_)[static_cast<size_t>(next)];
          UpdatePathLength(nextPoint, next);
          if (!AIUtil::IsPositionOnNavMesh(nextPoint)) UpdatePath();
          // Only intermediate points are shifted; one near the target must stay exact.
          if (Util::HorizontalDistance(nextPoint, moveTarget_, 30) > 0.5f) {
            // Keep the point off the mesh edges so the body does not scrape walls.
            const eng::Vec3 corner = (*corners_)[static_cast<size_t>(std::min(currentCorner_, last))];
            const eng::Vec3 d = FlatUnit(nextPoint - corner);
            const eng::Vec3 s = glm::cross(d, eng::vec3::up);
            eng::NavMeshHit hit;
            const bool leftBlocked = eng::NavMesh::Raycast(nextPoint, nextPoint - s, hit, eng::NavMesh::AllAreas);
            const bool rightBlocked = eng::NavMesh::Raycast(nextPoint, nextPoint + s, hit, eng::NavMesh::AllAreas);
            // With an edge on one side only, the point moves one unit to the other side. Edges on
            // both sides or neither leave it alone, as does a shifted point with nowhere to stand.
            if (leftBlocked != rightBlocked) {
              eng::Vec3 moved2 = nextPoint + (leftBlocked ? s : -s);
              if (AIUtil::GetClosestStandablePosition(moved2)) nextPoint = moved2;
            }
          }
          eng::Vec3 dir = FlatUnit(nextPoint - pos);
          if (!CheckIncomingCollisions(dir, moveSpeed_)) {
            const float distance = Util::HorizontalDistance(pos, nextPoint, 30);
            if (distance < 0.2f && currentCorner_ + 1 < cornerCount_) {
              bool hold = false;
              // Between 0.07 and 0.2 the corner is held while the one after it still lies ahead:
              // with the next at 0.15 and the following at 5 on the same line, the dot is 0.75 and
              // the actor walks on. On a sharp turn back the dot is negative and the corner
              // advances at once.
              if (distance > 0.07f && currentCorner_ + 2 < cornerCount_) {
                const eng::Vec3 twoAhead = (*corners_)[static_cast<size_t>(currentCorner_ + 2)];
                hold = glm::dot(twoAhead - pos, nextPoint - pos) > 0.1f;
              }
              if (!hold) ++currentCorner_;
            }
            // More than 0.12 off the leg, the direction is bent back towards it, well before the
            // 0.5 that forces a new plan.
            if (eng::Magnitude(toSegment) > 0.12f) dir = eng::Normalized(dir + Flat(toSegment));
            // No side steps here: an obstacle makes Move() replan instead.
            Move(dir * moveSpeed_, false);
          }
        }
      }
    }
  }

  // Nobody repeated the move wish since the last frame, so the actor stops and its cover is looked
  // for where it stands.
  if (!keepMoving_ && hasMoveTarget_) {
    hasMoveTarget_ = false;
    UpdatePotentialFutureCover(transform().position(), true);
  }
  keepMoving_ = false;

  if (motor) {
    const eng::Vec3 md = motor->MovementDirection();
    // Blends ordinary turns but snaps when the direction swings by more than about 139 degrees,
    // since a blend between near opposites would pass close to zero.
    if (glm::dot(moveDirection_, md) >= -0.75f) Util::Lerp(moveDirection_, md, 4);
    else moveDirection_ = md;
  }
}

}  // namespace Ostrim
