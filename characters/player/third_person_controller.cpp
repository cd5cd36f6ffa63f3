/*
 * Turns the player's held inputs and one-shot wishes into requests to a CharacterMotor. The Input
 * calls only record wishes; ManualUpdate advances the timers, lets SelectMode choose one mode,
 * runs that mode's list of checks and finally clears the wishes. A wish must therefore be given
 * again before each update in which it should act, while fields such as MovementInput, FireInput
 * and ZoomInput keep their values. Timers carry state from one update to the next, chiefly to
 * steady aiming around shots, sprints and landings.
 */
#include "characters/player/third_person_controller.h"

#include <cmath>

#include "characters/actors/ai_util.h"
#include "characters/actors/base_actor.h"
#include "characters/actors/util.h"
#include "characters/actors/grenade_path.h"
#include "characters/motor/character_motor.h"
#include "characters/weapons/weapons.h"
#include "engine/core/time.h"

namespace Ostrim {

namespace {
constexpr float kTurnSpeed = 8;
}

void ThirdPersonController::Awake() {
  *motor_ = GetComponent<CharacterMotor>();
  *actor_ = GetComponent<BaseActor>();
}

BaseActor* ThirdPersonController::MeleeTarget() const { return meleeTarget_.get(); }
CharacterMotor* ThirdPersonController::Motor() const { return motor_->get(); }

// The angle is a world yaw, which CheckRoll turns into a direction with HorizontalVector. The last
// call before an update wins.
void ThirdPersonController::InputRoll(float angle) {
  wantsToRoll_ = true;
  rollAngle_ = angle;
}

void ThirdPersonController::InputJump() {
  wantsToJump_ = true;
  // Drops an angle recorded earlier for the same update, so the latest kind of jump wins.
  hasJumpAngle_ = false;
}

void ThirdPersonController::InputJump(float angle) {
  wantsToJump_ = true;
  hasJumpAngle_ = true;
  jumpAngle_ = angle;
}

// A null cover counts as no wish, since CheckClimb tests only the reference.
void ThirdPersonController::InputClimbOrVault(Cover* cover) { climbWish_ = cover; }

// ---------------------------------------------------------------- queries

bool ThirdPersonController::IsWeaponReady() const {
  CharacterMotor* m = Motor();
  if (!m || m->WeaponEquipState() != WeaponEquipState::Equipped) return false;
  // Loading or pumping makes the weapon unready, which holds back firing and scoping until it is
  // done.
  return !m->IsLoadingMagazine() && !m->IsLoadingBullet() && !m->IsPumping() && m->PostPumpDelay() <= 0;
}

bool ThirdPersonController::CouldScope() const {
  CharacterMotor* m = Motor();
  return m && ZoomInput && m->ActiveWeapon().Gun() && IsWeaponReady();
}

// isZoomed_ records that Aim mode took up the zoom. Testing CouldScope again ends the zoom as soon
// as the input is released or a reload starts, before the next update clears the flag.
bool ThirdPersonController::IsZooming() const { return isZoomed_ && CouldScope(); }

bool ThirdPersonController::HasGrenadeInHand() const {
  CharacterMotor* m = Motor();
  return m && (m->HasGrenadeOut() || m->IsThrowingGrenade());
}

bool ThirdPersonController::CheckSprinting() const {
  CharacterMotor* m = Motor();
  // The threshold separates running from sprinting: a magnitude of 1 fails and 2 passes.
  if (!MovementInput.IsMoving() || MovementInput.Magnitude <= 1.1f) return false;
  if (m->IsCrouching() || m->IsRolling() || !m->IsGrounded() || HasGrenadeInHand()) return false;
  // Firing or zooming with a usable weapon beats sprinting. During a reload neither input blocks
  // the sprint, because the weapon isn't ready.
  if (FireInput && IsWeaponReady()) return false;
  return !ZoomInput || !CouldScope();
}

bool ThirdPersonController::CheckAiming() {
  CharacterMotor* m = Motor();
  if (HasGrenadeInHand() || postLandWait_ > 0) return false;
  // An explicit aim wish needs only a ready weapon, so it is tested before the conditions on
  // ground and gun.
  if (wantsToAim_ && IsWeaponReady()) return true;
  if (!m->IsGrounded() || !m->ActiveWeapon().Gun()) return false;
  const bool sprinting = CheckSprinting();
  if (!m->IsInCover() && AlwaysAim && !sprinting && postSprintNoAutoAim_ <= 0) return true;
  // noAimSustain_ counts how long the character has been moving without a stop, so a brief step
  // doesn't raise the weapon.
  if (AimWhenWalking && MovementInput.IsMoving() && !sprinting && noAimSustain_ >= NoAimSustain) return true;
  if ((FireInput && IsWeaponReady()) || (ZoomInput && CouldScope())) {
    // Each update with fire or zoom held refills the sustain. After release UpdateAim counts it
    // down, and the last line keeps the aim up until it runs out, though only outside cover.
    aimSustain_ = AimSustain;
    return true;
  }
  return !m->IsInCover() && aimSustain_ > 0;
}

BaseActor* ThirdPersonController::FindMeleeTarget() const {
  CharacterMotor* m = Motor();
  WeaponDescription& w = m->ActiveWeapon();
  // Only a weapon with melee and no gun locks on to a target, so armed characters don't enter
  // Melee mode.
  if (w.IsNull() || w.Gun() || !w.HasMelee()) return nullptr;
  BaseActor* self = actor_->get();
  const eng::Vec3 p = transform().position();
  const int n = AIUtil::FindActors(p, MeleeRadius, self);
  BaseActor* best = nullptr;
  float bestDistance = 0;
  for (int i = 0; i < n; ++i) {
    // FindActors leaves its results in the shared AIUtil::Actors list, where only the first n
    // entries are read for this search.
    BaseActor* a = AIUtil::Actors()[static_cast<size_t>(i)];
    if (!a || a == self || !a->IsAlive()) continue;
    if (self && a->Side == self->Side) continue;
    const float d = eng::Distance(a->transform().position(), p);
    if (d > MeleeRadius) continue;
    if (!best || d < bestDistance) {
      best = a;
      bestDistance = d;
    }
  }
  return best;
}

// The order is the priority. CheckAiming can refill aimSustain_, so calling this has a side
// effect. The melee search comes after the first three modes, which leaves meleeTarget_ null in
// Grenade, Aim and Sprint.
ThirdPersonController::Mode ThirdPersonController::SelectMode() {
  if (HasGrenadeInHand()) return Mode::Grenade;
  if (CheckAiming()) return Mode::Aim;
  if (CheckSprinting()) return Mode::Sprint;
  meleeTarget_ = FindMeleeTarget();
  if (meleeTarget_) return Mode::Melee;
  if (Motor()->IsInCover()) return Mode::Cover;
  return Mode::Default;
}

// ---------------------------------------------------------------- update

void ThirdPersonController::LateUpdate() {
  if (!WaitForUpdateCall) ManualUpdate();
}

void ThirdPersonController::ManualUpdate() {
  CharacterMotor* m = Motor();
  if (!m || !m->isActiveAndEnabled()) {
    // Wishes are dropped here too; otherwise a jump asked for while the motor was disabled would
    // go off once it is enabled again.
    ClearWishes();
    return;
  }
  const float dt = eng::Time::deltaTime();

  // Held at the full delay in the air, so the countdown that blocks aiming starts on landing. This
  // must precede SelectMode, which reads it.
  if (!m->IsGrounded()) postLandWait_ = PostLandAimDelay;
  else postLandWait_ -= dt;
  postSprintNoAutoAim_ -= dt;
  if (MovementInput.IsMoving()) noAimSustain_ += dt;
  else noAimSustain_ = 0;
  if (cancelHurtTimer_ > 0) {
    cancelHurtTimer_ -= dt;
    m->CancelGetHit();
  }

  meleeTarget_ = nullptr;
  mode_ = SelectMode();
  if (mode_ != Mode::Grenade) DestroyPreviews();
  if (eng::ui::Image* scope = Scope.get()) scope->gameObject().SetActive(IsScoping());
  RunMode(mode_, dt);

  const bool sprinting = mode_ == Mode::Sprint;
  // Keeps AlwaysAim from raising the weapon for 0.3 seconds after a sprint.
  if (wasSprinting_ && !sprinting) postSprintNoAutoAim_ = 0.3f;
  wasSprinting_ = sprinting;
  ClearWishes();
}

// Only one-shot wishes are reset. Held inputs stay as their owner set them.
void ThirdPersonController::ClearWishes() {
  wantsToHit_ = wantsToRoll_ = wantsToJump_ = hasJumpAngle_ = false;
  wantsToCrouch_ = wantsToTakeCover_ = wantsToReload_ = wantsToUnequip_ = false;
  wantsToTakeGrenade_ = wantsToCancelGrenade_ = wantsToThrowGrenade_ = wantsToAim_ = false;
  equipWish_ = WeaponDescription{};
  climbWish_ = nullptr;
}

void ThirdPersonController::RunMode(Mode mode, float dt) {
  switch (mode) {
    case Mode::Default:
      CheckArmLift(dt);
      CheckReload();
      Unzoom();
      CheckEquipment();
      CheckJump();
      CheckRoll();
      CheckClimb();
      // The cap matters when a sprint was asked for but refused: a crouching character with
      // magnitude 2 moves at 1.
      CheckMovement(1);
      CheckCover();
      CheckGrenade();
      CheckCrouch();
      CheckMelee();
      break;
    case Mode::Cover:
      // Arm lifting builds up in Default mode only, so entering cover or a sprint starts its timer
      // over.
      ResetArmLift();
      CheckMelee();
      CheckReload();
      Unzoom();
      CheckEquipment();
      CheckJump();
      CheckRoll();
      CheckClimb();
      CheckMovement(1);
      CheckGrenade();
      CheckCrouch();
      break;
    case Mode::Sprint:
      ResetArmLift();
      CheckReload();
      Unzoom();
      CheckEquipment();
      CheckJump();
      CheckRoll();
      CheckClimb();
      CheckMovement(2);
      CheckCover();
      CheckGrenade();
      CheckCrouch();
      break;
    case Mode::Aim: UpdateAim(dt); break;
    case Mode::Grenade: UpdateGrenadeMode(); break;
    case Mode::Melee:
      Unzoom();
      CheckEquipment();
      CheckJump();
      CheckRoll();
      CheckClimb();
      CheckMovement(2);
      CheckGrenade();
      CheckCrouch();
      CheckMelee();
      // Runs last so that its facing, aim and step-back requests come after those CheckMovement
      // made from the player's input.
      UpdateMeleeMode();
      break;
  }
}

void ThirdPersonController::UpdateAim(float dt) {
  CharacterMotor* m = Motor();
  // Walking with AimWhenWalking keeps the sustain full. Otherwise it runs down, but CheckAiming
  // has already refilled it this update if fire or zoom is held.
  if (AimWhenWalking && MovementInput.IsMoving() && !CheckSprinting()) aimSustain_ = AimSustain;
  else aimSustain_ -= dt;
  isZoomed_ = ZoomInput;
  CheckEquipment();
  CheckJump();
  CheckRoll();
  CheckClimb();
  CheckMovement(1);
  CheckCover();
  CheckGrenade();
  CheckCrouch();
  CheckReload();
  CheckMelee();
  CancelHurtFor(0.3f);
  // CheckMovement sets these targets only for a moving character, so they are set again here for
  // one that aims while standing.
  m->SetBodyTarget(BodyTargetInput, kTurnSpeed);
  m->SetAimTarget(AimTargetInput);
  if (ImmediateTurns) m->InputPossibleImmediateTurn();
  m->InputAim();
  if (m->IsInCover()) m->InputAimWhenLeavingCover();
  BaseGun* gun = m->ActiveWeapon().Gun();
  if (IsWeaponReady() && FireInput) {
    // Pulling the trigger on an empty gun asks for a reload instead of a shot.
    if (gun && gun->LoadedBulletsLeft < 1) m->InputReload();
    else m->InputFire();
  }
  // A ready scope is used only when IsScoping agrees; otherwise the same input gives a plain zoom.
  // The second branch covers guns whose scope isn't ready.
  if (m->IsWeaponScopeReady() && ZoomInput) {
    if (IsScoping()) m->InputScope();
    else m->InputZoom();
  } else if (IsWeaponReady() && ZoomInput && gun) {
    m->InputZoom();
  }
}

void ThirdPersonController::UpdateMeleeMode() {
  CharacterMotor* m = Motor();
  BaseActor* target = meleeTarget_.get();
  if (!target) return;
  const eng::Vec3 tp = target->transform().position();
  m->SetBodyTarget(tp, kTurnSpeed);
  m->SetAimTarget(tp + eng::vec3::up * 1.5f);
  m->InputMeleeTarget(tp);

  // The player's own movement takes precedence over the automatic step back.
  if (MovementInput.IsMoving()) return;
  const eng::Vec3 p = transform().position();
  eng::Vec3 away{p.x - tp.x, 0, p.z - tp.z};
  const float distance = eng::Magnitude(away);
  auto* targetMotor = target->GetComponent<CharacterMotor>();
  // There is no backing off while the target is in the middle of its own attack.
  if (distance >= MinMeleeDistance || (targetMotor && targetMotor->IsPerformingMelee())) return;
  // Too close to swing: step back until there is room.
  if (distance < 1e-4f) away = -transform().forward();
  // With MinMeleeDistance at 1, a gap of 0.3 backs off at full magnitude and a gap of 0.5 at half.
  const float magnitude = distance < 0.35f * MinMeleeDistance ? 1.0f : 0.5f;
  m->InputMovement(CharacterMovement(eng::Normalized(away), magnitude, 0.2f));
}

// With an offset of 30, looking down by 20 throws at 10 and looking up by 20 throws at 50, as long
// as MaxThrowAngle allows it.
float ThirdPersonController::ThrowAngle() const {
  // The camera looks down at positive pitch; the throw leaves ThrowAngleOffset above the view.
  return eng::Clamp(ThrowAngleOffset - GrenadeVerticalAngleInput, -MaxThrowAngle, MaxThrowAngle);
}

// Runs on every update outside Grenade mode, so it must cope with previews that don't exist.
// Resetting the references lets the next grenade create new ones.
void ThirdPersonController::DestroyPreviews() {
  for (auto* r : {&explosionPreview_.value, &pathPreview_.value}) {
    if (eng::GameObject* o = r->get()) eng::Destroy(*o);
    r->Reset();
  }
  hasGrenadePath_ = false;
  grenadePathLength_ = 0;
}

void ThirdPersonController::UpdateGrenadeMode() {
  CharacterMotor* m = Motor();
  CheckMovement(1);
  const float yaw = GrenadeHorizontalAngleInput;
  const eng::Vec3 direction = Util::HorizontalVector(yaw);
  // Follows CheckMovement because that may have set the movement's body target; here the character
  // should face the throw.
  m->SetBodyTarget(transform().position() + direction * 100.0f, kTurnSpeed);

  Grenade* grenade = m->PotentialGrenade();
  hasGrenadePath_ = false;
  if (grenade && m->HasGrenadeOut()) {
    GrenadeDescription d;
    d.Gravity = m->Grenade.Gravity;
    d.Duration = grenade->Timer;
    d.Bounciness = grenade->Bounciness;
    const eng::Vec3 start = GrenadePath::Origin(*m, yaw, m->IsThrowingLeft());
    grenadePathLength_ = GrenadePath::Calculate(start, direction, ThrowAngle(), m->Grenade.MaxVelocity, d,
                                                *grenadePath_, m->Grenade.Step);
    // A path needs at least two points. With fewer, the throw below falls back to AimTargetInput.
    hasGrenadePath_ = grenadePathLength_ >= 2;
  }
  if (hasGrenadePath_) {
    const eng::Vec3 first = (*grenadePath_)[0];
    const eng::Vec3 last = (*grenadePath_)[static_cast<size_t>(grenadePathLength_ - 1)];
    // Each preview is created once, on the first usable path, and only moved afterwards.
    if (PathPreview && !pathPreview_->get()) *pathPreview_ = &eng::Instantiate(*PathPreview, first, eng::QuatIdentity());
    if (ExplosionPreview && !explosionPreview_->get())
      *explosionPreview_ = &eng::Instantiate(*ExplosionPreview, last, eng::QuatIdentity());
    if (eng::GameObject* p = pathPreview_->get()) p->transform().SetPosition(first);
    if (eng::GameObject* e = explosionPreview_->get()) {
      e->transform().SetPosition(last);
      // Scale is a diameter: a radius of 3 gives 6, which matches the blast if the prefab is one
      // unit across.
      e->transform().SetLocalScale(eng::Vec3(2 * grenade->ExplosionRadius));
    }
  }

  // Cancelling wins when both wishes arrive in the same update.
  if (wantsToCancelGrenade_) m->InputCancelGrenade();
  else if (wantsToThrowGrenade_ && m->HasGrenadeOut()) {
    // The span covers the whole buffer, so the length passed beside it tells the motor how many
    // points are valid.
    if (hasGrenadePath_)
      m->InputThrowGrenade(std::span<const eng::Vec3>(grenadePath_->data(), kGrenadePathSize), grenadePathLength_,
                           m->Grenade.Step);
    else
      m->InputThrowGrenade(AimTargetInput);
  }
}

// ---------------------------------------------------------------- checks

void ThirdPersonController::CancelHurtFor(float seconds) {
  if (!CancelHurt) return;
  // Taking the maximum keeps a short request from cutting a longer one: 0.3 from aiming survives
  // the 0.1 asked for by movement. ManualUpdate repeats the cancel until the timer runs out.
  cancelHurtTimer_ = std::max(cancelHurtTimer_, seconds);
  Motor()->CancelGetHit();
}

void ThirdPersonController::CheckMovement(float cap) {
  CharacterMotor* m = Motor();
  CharacterMovement mv = MovementInput;
  mv.Magnitude = std::min(mv.Magnitude, cap);
  // Passed on even when idle, so the motor hears that movement stopped. Body and aim targets
  // change only while moving, which lets a standing character keep its facing.
  m->InputMovement(mv);
  if (mv.IsMoving()) {
    CancelHurtFor(0.1f);
    m->SetBodyTarget(BodyTargetInput, kTurnSpeed);
    m->SetAimTarget(AimTargetInput);
  }
}

void ThirdPersonController::CheckEquipment() {
  CharacterMotor* m = Motor();
  // Equipping beats unequipping when both were asked for, and a null description means no equip
  // wish.
  if (!equipWish_.IsNull()) {
    CancelHurtFor(0.3f);
    m->IsEquipped = true;
    m->Weapon = equipWish_;
  } else if (wantsToUnequip_) {
    m->IsEquipped = false;
  }
}

void ThirdPersonController::CheckJump() {
  CharacterMotor* m = Motor();
  if (!wantsToJump_ || m->IsIntendingToJump() || m->IsRolling() || m->IsHeavyEquipped()) return;
  if (hasJumpAngle_) m->InputJump(jumpAngle_, 1);
  else m->InputJump(m->BodyAngle(), 0);
}

void ThirdPersonController::CheckRoll() {
  if (!wantsToRoll_) return;
  CharacterMotor* m = Motor();
  CancelHurtFor(0.3f);
  m->SetBodyTarget(transform().position() + Util::HorizontalVector(rollAngle_) * 100.0f, kTurnSpeed);
  m->InputRoll(rollAngle_);
}

void ThirdPersonController::CheckClimb() {
  // The motor decides between a climb and a vault by the obstacle's height.
  if (Cover* cover = climbWish_.get()) Motor()->InputClimbOrVault(cover);
}

void ThirdPersonController::CheckCrouch() {
  if (!wantsToCrouch_) return;
  CharacterMotor* m = Motor();
  // Only going into a crouch cancels the hurt reaction; holding the crouch doesn't renew it.
  if (!m->IsCrouching()) CancelHurtFor(0.3f);
  m->InputCrouch();
}

void ThirdPersonController::CheckCover() {
  CharacterMotor* m = Motor();
  const bool sprinting = CheckSprinting();
  if (AutoTakeCover) m->InputImmediateCoverSearch();
  // An explicit wish takes cover at once, without the delay below and even during a sprint.
  if (wantsToTakeCover_) m->InputTakeCover();
  if (AutoTakeCover && !m->IsInCover()) {
    // Walking up to a cover takes it once the cover has been in reach for a moment.
    if (m->PotentialCover()) coverDelay_ += eng::Time::deltaTime();
    else coverDelay_ = 0;
    // With CoverEnterDelay at 0.2 and updates of 0.05 seconds, cover is taken after about four
    // updates in reach. Losing the cover for one update starts the count again.
    if (coverDelay_ >= CoverEnterDelay && !sprinting) m->InputTakeCover();
  } else {
    coverDelay_ = 0;
  }
  // Cover mode doesn't run this check, so a sprint out of cover is handled when Sprint mode calls
  // it.
  if (sprinting && m->IsInCover()) m->InputLeaveCover();
  if (AutoTakeCover && CrouchNearCovers) m->InputCrouchNearCover();
}

void ThirdPersonController::CheckGrenade() {
  CharacterMotor* m = Motor();
  // This only asks the motor. Grenade mode begins in a later update, once HasGrenadeInHand reports
  // true.
  if (wantsToTakeGrenade_ && !HasGrenadeInHand()) m->InputTakeGrenade();
  if (wantsToThrowGrenade_ && m->HasGrenadeOut()) m->InputThrowGrenade(AimTargetInput);
}

void ThirdPersonController::CheckMelee() {
  CharacterMotor* m = Motor();
  WeaponDescription& w = m->ActiveWeapon();
  if (w.IsNull() || !w.HasMelee()) return;
  const bool meleeOnly = !w.Gun();
  // meleeTarget_ is set only in Melee mode; elsewhere the swing goes toward the aim point.
  const eng::Vec3 target = meleeTarget_ ? meleeTarget_->transform().position() : AimTargetInput;
  // With a gun in hand FireInput means shooting, so only the explicit wish swings it.
  if (wantsToHit_ || (FireInput && meleeOnly)) m->InputMelee(target);
  if (BlockInput && meleeOnly && !m->IsPerformingMelee()) m->InputBlock();
}

void ThirdPersonController::CheckReload() {
  if (wantsToReload_ && Motor()->ActiveWeapon().Gun()) Motor()->InputReload();
}

void ThirdPersonController::ResetArmLift() {
  armLiftTimer_ = 0;
  armLiftRetain_ = 0;
}

void ThirdPersonController::CheckArmLift(float dt) {
  CharacterMotor* m = Motor();
  if (!m->IsGrounded()) {
    ResetArmLift();
    return;
  }
  const bool running = MovementInput.IsMoving() &&
                       ((MovementInput.Magnitude > 0.6f && MovementInput.Magnitude < 1.1f) ||
                        MovementInput.IsSlowedDown);
  // The 0.1 second retain bridges short gaps in the input, so a moment's slack in the stick
  // doesn't lower the arms.
  if (running) armLiftRetain_ = 0.1f;
  else armLiftRetain_ -= dt;
  // The timer is capped at ArmLiftDelay, so once the retain has run out the first step down ends
  // the lift. Running again soon needs to make up only the time lost.
  if (running || armLiftRetain_ > 0) armLiftTimer_ = std::min(armLiftTimer_ + dt, ArmLiftDelay);
  else armLiftTimer_ = std::max(armLiftTimer_ - dt, 0.0f);
  if (armLiftTimer_ >= ArmLiftDelay) m->InputArmLift();
}

void ThirdPersonController::Unzoom() { isZoomed_ = false; }

}  // namespace Ostrim
