/*
 * Drives a character frame by frame: input calls store wishes, and LateUpdate turns them into
 * walking, rolls, jumps, strikes, cover and climbing, with the speed taken from the animator's
 * root motion. The order inside a frame matters: states and timers are prepared first, then
 * gravity, weapons and movement decide what happens, then the body is turned and moved, and last
 * come the capsule and the animator parameters. Wishes are cleared at the end of the frame, so a
 * caller repeats one for as long as it should hold, while rolls, jumps and attacks keep their own
 * state until they finish. Listeners, events and alerts carry the results to other components.
 */
#include "characters/motor/character_motor.h"

#include <cmath>
#include <unordered_map>

#include "characters/actors/actors.h"
#include "characters/actors/base_actor.h"
#include "characters/actors/characters.h"
#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "characters/motor/character_vertical.h"
#include "engine/anim/animator.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"

namespace Ostrim {

ENG_OP(CharacterMotor, InputEndJump);
ENG_OP(CharacterMotor, InputEndRoll);
ENG_OP(CharacterMotor, InputGetHit);
ENG_OP(CharacterMotor, CancelGetHit);
ENG_OP(CharacterMotor, OnCustomAction);
ENG_OP(CharacterMotor, OnFinishCustomAction);
ENG_OP_SIG(CharacterMotor, InputMeleeAttackStart, void (CharacterMotor::*)(int));
ENG_OP(CharacterMotor, InputMeleeComboStart);
ENG_OP(CharacterMotor, CancelAndPreventGetHit);
ENG_OP(CharacterMotor, InputProcessEnd);
// By name the scan and moment events carry id × 10 + hand in one integer.
static const bool kMeleeScanBeginOp =
    eng::Ops::Register<CharacterMotor>("InputBeginMeleeScan", &CharacterMotor::BeginMeleeScanByName);
static const bool kMeleeScanEndOp =
    eng::Ops::Register<CharacterMotor>("InputEndMeleeScan", &CharacterMotor::EndMeleeScanByName);
static const bool kMeleeMomentOp =
    eng::Ops::Register<CharacterMotor>("InputMeleeMoment", &CharacterMotor::MeleeMomentByName);
ENG_OP(CharacterMotor, InputMeleeComboCheck);
ENG_OP(CharacterMotor, InputMeleeAttackEnd);
ENG_OP(CharacterMotor, InputUnequip);
ENG_OP(CharacterMotor, InputGrabWeapon);
ENG_OP(CharacterMotor, InputFinishEquip);
ENG_OP(CharacterMotor, InputEndPump);
ENG_OP(CharacterMotor, InputThrow);
ENG_OP(CharacterMotor, InputEndMagazineLoad);
ENG_OP(CharacterMotor, InputEndBulletLoad);
ENG_OP(CharacterMotor, Resurrect);
ENG_OP(CharacterMotor, OnHit);

namespace {

// Lets Get find the motor that belongs to an animator. Awake adds the entry, OnDestroy removes it,
// and the static reset empties the map together with the engine.
struct MotorMap {
  std::unordered_map<const eng::Animator*, eng::Ref<CharacterMotor>> map;
  MotorMap() {
    eng::detail::RegisterStaticReset(this, [this] { map.clear(); });
  }
};
MotorMap& Motors() {
  static MotorMap m;
  return m;
}

float Yaw(const eng::Transform& t) { return Util::HorizontalAngle(t.forward()); }

// Number for the animator's MeleeType parameter, 0 when there is no melee weapon. The three long
// guns share 2. The numbers are written out, so reordering WeaponType does not change what the
// animator receives.
int MeleeTypeOf(const BaseMelee* m) {
  if (!m) return 0;
  switch (m->Type) {
    case WeaponType::Pistol: return 1;
    case WeaponType::Rifle:
    case WeaponType::Shotgun:
    case WeaponType::Sniper: return 2;
    case WeaponType::Fist: return 3;
    case WeaponType::Machete: return 4;
  }
  return 0;
}

}  // namespace

// Null for an animator that no motor registered in Awake.
CharacterMotor* CharacterMotor::Get(const eng::Animator* animator) {
  auto& m = Motors().map;
  auto it = m.find(animator);
  return it == m.end() ? nullptr : it->second.get();
}

eng::Animator* CharacterMotor::Anim() const { return animator_->get(); }

void CharacterMotor::Broadcast(AlertType type, float range, bool isHostile, BaseActor* cause) {
  // The alert names cause when one is given and this character otherwise. OnHit passes the
  // attacker's actor; if the attacker has none, cause is null and the alert falls back to this
  // character.
  BaseActor* own = actor_->get() ? actor_->get() : Actors::Get(&gameObject());
  Alerts::Broadcast(transform().position(), range, type, isHostile, &gameObject(), cause ? cause : own, true);
}
eng::Rigidbody* CharacterMotor::Body() const { return body_->get(); }

// ---------------------------------------------------------------- lifecycle

void CharacterMotor::Awake() {
  *capsule_ = GetComponent<eng::CapsuleCollider>();
  *body_ = GetComponent<eng::Rigidbody>();
  *animator_ = GetComponent<eng::Animator>();
  *actor_ = GetComponent<BaseActor>();
  if (eng::Animator* a = Anim()) {
    *leftFoot_ = a->GetBoneTransform(eng::HumanBodyBones::LeftFoot);
    *rightFoot_ = a->GetBoneTransform(eng::HumanBodyBones::RightFoot);
    Motors().map[a] = this;
  }
  if (eng::CapsuleCollider* c = capsule_->get()) {
    defaultHeight_ = c->height;
    defaultCenter_ = c->center.y;
  } else {
    // Without a capsule the character counts as 2 units tall with its centre halfway up, so the
    // height queries still have an answer.
    defaultHeight_ = 2.0f;
    defaultCenter_ = 1.0f;
  }
  previousHeight_ = defaultHeight_;
  // The standing height is announced here; later changes reach listeners as OnCurrentHeight from
  // UpdateCapsule.
  Notify<IHeightListener>([&](auto& l) { l.OnStandingHeight(defaultHeight_); });
  StandingHeightChanged->Invoke(defaultHeight_);

  if (IsEquipped && !Weapon.IsNull()) SetEquipped(Weapon);
  // Starts equal to IsAlive, so EndFrame does not raise Died or Resurrected for the state the
  // character began with.
  wasAlive_ = IsAlive;
  settledYaw_ = Yaw(transform());
}

void CharacterMotor::OnEnable() {
  if (IsAlive) {
    immediateIdle_ = true;
    Characters::Register(this);
  }
  moveDirection_ = transform().forward();
  // Until someone sets a target, the body looks at a point 1000 units ahead. hasBodyTarget_ stays
  // false, so the first real target is taken over at once instead of being approached from this
  // point.
  if (!hasBodyTarget_) {
    bodyTarget_ = transform().position() + transform().forward() * 1000.0f;
    currentBodyTarget_ = bodyTarget_;
    currentHeadTarget_ = bodyTarget_;
  }
}

void CharacterMotor::OnDisable() { Characters::Unregister(this); }

void CharacterMotor::OnDestroy() {
  auto& m = Motors().map;
  // Matches the motor, not the animator key, so the animator need not exist any more. Entries
  // whose motor is gone are removed in the same pass.
  for (auto it = m.begin(); it != m.end();) {
    if (it->second.get() == this || !it->second) it = m.erase(it);
    else ++it;
  }
}

// ---------------------------------------------------------------- requests

void CharacterMotor::InputMovement(const CharacterMovement& movement) {
  // A moving request with a minimum duration is not cut short by a request to stand still: with a
  // minimum of 0.5 s, a stop after 0.2 s is ignored. Another moving request replaces it
  // immediately.
  const bool holding = inputMovement_.IsMoving() && maxInputHold_ > 0 && inputHoldTimer_ < maxInputHold_;
  if (!movement.IsMoving() && holding) return;
  CharacterMovement m = movement;
  // The caps add up and the lowest wins. A magnitude of 2 becomes 1 without CanSprint, which
  // UpdateWalk reports as a run, and 0.5 with a heavy weapon or without CanRun, which it reports
  // as a walk.
  if (IsHeavyEquipped()) m.Magnitude = std::min(m.Magnitude, 0.5f);
  if (!CanSprint) m.Magnitude = std::min(m.Magnitude, 1.0f);
  if (!CanRun) m.Magnitude = std::min(m.Magnitude, 0.5f);
  inputMovement_ = m;
  wantsToSprint_ = m.IsSprinting();
  if (wantsToSprint_) {
    useSprintAnimation_ = true;
    // Prepare counts this down once sprinting is no longer asked for, so the sprint animation
    // survives gaps of up to 0.2 s between requests.
    sprintAnimationOffTimer_ = 0.2f;
  }
  isMoving_ = m.IsMoving();
}

void CharacterMotor::InputMoveForward() {
  // The four directions are relative to horizontalAngle_, the yaw the character wants, which can
  // differ from the yaw the body has reached so far.
  InputMovement(CharacterMovement(Util::HorizontalVector(horizontalAngle_), 1));
}
void CharacterMotor::InputMoveBack() {
  InputMovement(CharacterMovement(Util::HorizontalVector(horizontalAngle_ + 180), 1));
}
void CharacterMotor::InputMoveLeft() {
  InputMovement(CharacterMovement(Util::HorizontalVector(horizontalAngle_ - 90), 1));
}
void CharacterMotor::InputMoveRight() {
  InputMovement(CharacterMovement(Util::HorizontalVector(horizontalAngle_ + 90), 1));
}

void CharacterMotor::SetBodyTarget(const eng::Vec3& position, float turnSpeed) {
  bodyTarget_ = position;
  bodyTurnSpeed_ = turnSpeed;
  // The first target is taken over at once; later ones are approached smoothly in MoveAndRotate.
  if (!hasBodyTarget_) currentBodyTarget_ = position;
  hasBodyTarget_ = true;
  // The first body target doubles as the aim target if none was set. Later calls leave the aim
  // alone.
  if (!hasAimTarget_) {
    aimTarget_ = position;
    hasAimTarget_ = true;
  }
  // Refreshes the yaw now, so an InputMoveForward right after this call already uses the new
  // target.
  RecomputeAngles();
}

void CharacterMotor::SetAimTarget(const eng::Vec3& position) {
  aimTarget_ = position;
  hasAimTarget_ = true;
}

// Stores a wish for this frame. UpdateVertical turns it into an intent that outlasts the frame,
// the body then turns toward angle, and the jump starts once it is within 10 degrees.
void CharacterMotor::InputJump(float angle, float forwardMultiplier) {
  if (isIntendingToJump_ || isRolling_ || IsHeavyEquipped()) return;
  jumpAngle_ = angle;
  jumpForwardMultiplier_ = forwardMultiplier;
  wantsToJump_ = true;
}

// Stores an intent that outlasts the frame: the body turns toward angle, and UpdateRolling starts
// the roll once it is within 60 degrees. A roll cannot interrupt a strike, a custom action or a
// hit reaction.
void CharacterMotor::InputRoll(float angle) {
  if (isRolling_ || isIntendingToRoll_ || isPerformingCustomAction_ || isPerformingMelee_ || isGettingHit_ ||
      IsHeavyEquipped())
    return;
  isIntendingToRoll_ = true;
  rollAngle_ = angle;
  needToEnterCoverByWalking_ = true;
}

void CharacterMotor::InputEndRoll() {
  if (!isRolling_) return;
  isRolling_ = false;
  // Without a cover to roll into, a roll out of cover leaves it.
  if (cover_.In()) {
    wantsToTakeCover_ = false;
    cover_.Clear();
  }
}

void CharacterMotor::InputMelee() { InputMelee(transform().position() + transform().forward() * 1000.0f); }

void CharacterMotor::InputMelee(const eng::Vec3& target) {
  if (!ActiveWeapon().HasMelee()) return;
  meleeTarget_ = target;
  wantsToHit_ = true;
}

// Needs no weapon check, because UpdateMelee reads this wish only while an attack is running.
void CharacterMotor::InputCombo(const eng::Vec3& target) {
  meleeTarget_ = target;
  wantsToCombo_ = true;
}

void CharacterMotor::InputFire() {
  WeaponDescription& w = ActiveWeapon();
  if (w.IsNull()) return;
  // A gun gets the aim wish together with the fire wish, so a caller need not send both. A weapon
  // that is neither gun nor melee is used as a tool.
  if (w.Gun()) {
    wantsToFire_ = true;
    wantsToAim_ = true;
  } else if (w.HasMelee()) {
    InputMelee();
  } else {
    InputUseTool(false);
  }
}

void CharacterMotor::InputFireOnCondition(int side) {
  InputFire();
  if (ActiveWeapon().Gun()) {
    hasFireCondition_ = true;
    fireConditionSide_ = side;
  }
}

// Starts the animation and leaves IsAlive false; the character counts as dead until Resurrect is
// called.
void CharacterMotor::InputResurrect() {
  if (IsAlive || isResurrecting_) return;
  isResurrecting_ = true;
  SetTrigger("Resurrect");
}

void CharacterMotor::OnCustomAction(std::string name) {
  isPerformingCustomAction_ = true;
  SetTrigger(name.c_str());
}

// Opens an attack. The begin-scan and moment calls are refused until this has set
// isPerformingMelee_, and InputMeleeAttackEnd undoes it. The weapons of both hands are told,
// whichever one strikes.
void CharacterMotor::InputMeleeAttackStart(int id) {
  isPerformingMelee_ = true;
  hasMeleeRootMotion_ = true;
  isWaitingForComboHit_ = false;
  meleeId_ = id;
  WeaponDescription& w = ActiveWeapon();
  if (auto* m = w.RightMelee()) m->BeginAttack();
  if (auto* m = w.LeftMelee()) m->BeginAttack();
}

// Moves a running attack on to its next strike, if UpdateMelee has queued one. The attack stays
// open throughout, so the weapons get no second BeginAttack.
void CharacterMotor::InputMeleeComboStart(int id) {
  if (!isWaitingForComboHit_) return;
  isWaitingForComboHit_ = false;
  checkForCombo_ = false;
  meleeId_ = id;
}

namespace {
// Hand 0 is the right and 1 the left; the scan arrays use the same numbers.
BaseMelee* MeleeOfHand(WeaponDescription& w, int hand) { return hand == 1 ? w.LeftMelee() : w.RightMelee(); }
}  // namespace

void CharacterMotor::InputBeginMeleeScan(int id, int hand) {
  // An id opens one scan per hand, so a repeated event does nothing. Since 0 marks an unused slot,
  // an id of 0 is ignored as well after a reset.
  if (!isPerformingMelee_ || hand < 0 || hand > 1 || scanId_[hand] == id) return;
  scanId_[hand] = id;
  if (BaseMelee* m = MeleeOfHand(ActiveWeapon(), hand)) m->BeginScan();
}

void CharacterMotor::InputEndMeleeScan(int id, int hand) {
  // Closes a scan only if the same id opened it and has not closed it yet. A late event from an
  // attack that already ended finds the ids at 0 and is dropped.
  if (hand < 0 || hand > 1 || scanId_[hand] != id || scanEndId_[hand] == id) return;
  scanEndId_[hand] = id;
  if (BaseMelee* m = MeleeOfHand(ActiveWeapon(), hand)) m->EndScan();
}

void CharacterMotor::InputMeleeMoment(int id, int hand) {
  // Counted apart from the scans: the moment passes once per id and hand, whether or not a scan is
  // open.
  if (!isPerformingMelee_ || hand < 0 || hand > 1 || momentId_[hand] == id) return;
  momentId_[hand] = id;
  if (BaseMelee* m = MeleeOfHand(ActiveWeapon(), hand)) m->Moment();
}

// A code of 31 becomes id 3 and hand 1, the left. A last digit above 1 or a negative remainder is
// refused by the hand check.
void CharacterMotor::BeginMeleeScanByName(int code) { InputBeginMeleeScan(code / 10, code % 10); }
void CharacterMotor::EndMeleeScanByName(int code) { InputEndMeleeScan(code / 10, code % 10); }
void CharacterMotor::MeleeMomentByName(int code) { InputMeleeMoment(code / 10, code % 10); }

void CharacterMotor::InputMeleeAttackEnd() {
  isPerformingMelee_ = false;
  hasMeleeRootMotion_ = false;
  isWaitingForComboHit_ = false;
  checkForCombo_ = false;
  WeaponDescription& w = ActiveWeapon();
  for (int hand = 0; hand < 2; ++hand) {
    // A scan still open when the attack ends is closed now.
    if (scanId_[hand] != 0 && scanEndId_[hand] != scanId_[hand])
      if (BaseMelee* m = MeleeOfHand(w, hand)) m->EndScan();
    // Zeroed so that the next attack can use the same ids again; otherwise its events would look
    // like repeats.
    scanId_[hand] = scanEndId_[hand] = momentId_[hand] = 0;
  }
  // Sent after the open scans are closed, so a weapon sees EndScan before EndAttack.
  if (auto* m = w.RightMelee()) m->EndAttack();
  if (auto* m = w.LeftMelee()) m->EndAttack();
}

void CharacterMotor::CancelAndPreventGetHit() {
  isGettingHit_ = false;
  // While this runs, OnHit still sends its alert and OnTakenHit but starts no hit reaction. Taking
  // the larger value keeps a longer wait already under way.
  getHitWait_ = std::max(getHitWait_, HitResponseSettings.Wait);
  SetTrigger("CancelGetHit");
}

void CharacterMotor::InputProcess(const CharacterProcess& process) {
  process_ = process;
  isInProcess_ = true;
  if (!process.AnimationTrigger.empty()) SetTrigger(process.AnimationTrigger.c_str());
}

void CharacterMotor::InputProcessEnd() { isInProcess_ = false; }

void CharacterMotor::OnHit(const Hit& hit) {
  const eng::Vec3 forward = transform().forward();
  // Only a melee strike from the front half is blocked: the dot product with forward is positive
  // for an attacker ahead and zero or negative for one beside or behind.
  if (hit.IsMelee() && isBlocking_ && hit.Attacker &&
      glm::dot(hit.Attacker->transform().position() - transform().position(), forward) > 0) {
    WeaponDescription& w = ActiveWeapon();
    if (auto* m = w.RightMelee() ? w.RightMelee() : w.LeftMelee()) m->OnBlock();
    SetTrigger("SuccessfulBlock");
    SendMessage("OnBlock", hit);
    // The hit goes back unchanged, so it still names the striker as attacker. His distance to
    // himself is zero, the dot product above is not positive, and he cannot block it and send it
    // back again.
    hit.Attacker->SendMessage("OnHit", hit);
    return;
  }
  if (Grenade.DropOnHit) isGrenadeTakenOut_ = false;
  {
    BaseActor* attacker = hit.Attacker ? Actors::Get(hit.Attacker.get()) : nullptr;
    Broadcast(AlertType::Hit, AlertRanges.Hit, true, attacker);
  }
  // Sent before the wait test below, so a hit that gets no reaction still reaches the effects.
  SendMessage("OnTakenHit", hit);
  // Two separate waits: one set by CancelAndPreventGetHit, and one measured from the last hit that
  // got a reaction. Hits refused here do not extend the second.
  if (getHitWait_ > 0 || eng::Time::time() - lastHitTime_ < HitResponseSettings.Wait) return;
  if (isPerformingMelee_) {
    SetTrigger("EndMelee");
    // Ends the attack properly, so open scans are closed and the weapons hear EndAttack even if
    // the interrupted animation never reports its end.
    InputMeleeAttackEnd();
  }
  if (eng::Animator* a = Anim()) {
    // Direction of the hit relative to the body, wrapped around the circle: a body facing 350
    // degrees hit toward 20 gives 30.
    const float angle = eng::DeltaAngle(Yaw(transform()), Util::HorizontalAngle(hit.Direction));
    a->SetFloat("GetHitAngle", angle);
    a->SetInteger("GetHitType", hit.WeaponType);
    a->SetBool("GetHitMove", hit.IsMelee());
  }
  lastHitTime_ = eng::Time::time();
  // Clears a leftover cancel, which would otherwise be able to stop the reaction triggered next.
  ResetTrigger("CancelGetHit");
  SetTrigger("GetHit");
}

void CharacterMotor::Die() {
  if (!IsAlive) return;
  // Cleared before the listeners are called, so they already see a dead character and a second Die
  // from one of them does nothing. The Died event follows later, from EndFrame.
  IsAlive = false;
  Notify<IHealthListener>([&](auto& l) { l.OnDead(); });
  Broadcast(AlertType::Death, AlertRanges.Death, true);
}

void CharacterMotor::Resurrect() {
  // Health calls this directly when a heal lifts it above 0, without the animation InputResurrect
  // plays. With isResurrecting_ set, the call goes through even if IsAlive is already true.
  if (IsAlive && !isResurrecting_) return;
  isResurrecting_ = false;
  IsAlive = true;
  Notify<IHealthListener>([&](auto& l) { l.OnResurrect(); });
  Broadcast(AlertType::Death, AlertRanges.Resurrect, false);
}

void CharacterMotor::SetPlayerToIdle() {
  if (eng::Animator* a = Anim()) {
    // Skipped when an immediate aim is pending, because UpdateAnimator sends ImmediateAim right
    // after this and the two would compete.
    if (!immediateAim_) a->SetTrigger("ImmediateIdle");
    a->SetFloat("CrouchToStand", isCrouching_ ? 0.0f : 1.0f);
    a->SetFloat("MovementSpeed", 0);
    a->SetFloat("Rotation", 0);
  }
  TurnImmediately();
  currentStep_ = 0;
  stepCursor_ = 0;
  // Read after the turn, so the step logic in MoveAndRotate sees no angle left and plays no
  // turning steps.
  settledYaw_ = Yaw(transform());
}

// ---------------------------------------------------------------- queries

bool CharacterMotor::IsHeavyEquipped() const {
  // Covers any state but Unequipped, so a heavy weapon already slows the character while it is
  // being drawn or put away.
  return equipState_ != Ostrim::WeaponEquipState::Unequipped && equippedWeapon_->IsHeavy;
}

// Gives an empty description while unequipped, so callers test IsNull instead of a pointer. The
// empty one is renewed on each such call, which discards anything written into it before.
WeaponDescription& CharacterMotor::ActiveWeapon() const {
  if (equipState_ == Ostrim::WeaponEquipState::Unequipped) {
    *noWeapon_ = WeaponDescription{};
    return *noWeapon_;
  }
  return equippedWeapon_.value;
}

// The height comes from the shoulder settings and not from a bone, so the animation does not shake
// the angles computed from this point.
eng::Vec3 CharacterMotor::VirtualHead() const {
  const eng::Vec3 offset = IsLow() ? ShoulderSettings.Crouching : ShoulderSettings.Standing;
  return transform().position() + eng::vec3::up * offset.y;
}

eng::Vec3 CharacterMotor::HeadForward() const {
  const eng::Vec3 d = currentHeadTarget_ - VirtualHead();
  const eng::Vec3 n = eng::Normalized(d);
  // A direction has length 1, so 0.5 separates a usable one from the degenerate case of a target
  // at the head itself, where the body's forward is used instead.
  return eng::SqrMagnitude(n) > 0.5f ? n : transform().forward();
}

eng::Vec3 CharacterMotor::Top() const { return transform().position() + eng::vec3::up * CurrentHeight(); }

float CharacterMotor::CurrentHeight() const {
  if (eng::CapsuleCollider* c = capsule_->get()) return c->height;
  return defaultHeight_;
}

// The order is a priority: a climb in its first half wins over a jump, then roll, crouch and low
// cover. From the middle of a climb on, the later tests decide, so the capsule can grow back
// before the climb ends.
float CharacterMotor::TargetHeight() const {
  if (isClimbing_ && normalizedClimbTime_ < 0.5f)
    return isClimbingAVault_ ? VaultSettings.CapsuleHeight : ClimbSettings.CapsuleHeight;
  if (isJumping_ && jumpTimer_ < JumpSettings.HeightDuration) return JumpSettings.CapsuleHeight;
  if (isRolling_) return RollSettings.CapsuleHeight;
  if (isCrouching_) return CrouchHeight;
  if (IsInLowCover()) return wantsToAim_ ? CoverSettings.LowAimCapsuleHeight : CoverSettings.LowCapsuleHeight;
  return defaultHeight_;
}

float CharacterMotor::BodyAngle() const { return Yaw(transform()); }

// ---------------------------------------------------------------- frame

void CharacterMotor::FixedUpdate() { UpdateFeet(); }

void CharacterMotor::LateUpdate() {
  const float dt = eng::Time::deltaTime();
  // Root-motion speed divides by the frame time; a paused frame (time scale 0) moves nothing.
  // Its wishes still last only the frame they were given in, so none fires on resume.
  if (dt <= 0) {
    // The hold timer of InputMovement is not touched here, so a lasting movement continues after
    // the pause.
    ClearFrameWishes();
    return;
  }

  // Keeps the registry in step with IsAlive even if the flag was changed without Die or Resurrect.
  if (IsAlive && !Characters::Contains(this)) Characters::Register(this);
  else if (!IsAlive && Characters::Contains(this)) Characters::Unregister(this);

  if (!IsAlive) {
    isCrouching_ = false;
    isWeaponBlocked_ = false;
    if (eng::Rigidbody* b = Body(); b && !b->isKinematic()) b->SetVelocity(eng::vec3::zero);
    UpdateGround(dt);
    MoveAndRotate(dt);
  } else {
    // Has to come before the rest, which relies on the crouch state, angles and aim wish set here.
    Prepare(dt);
    UpdateGravity(dt);
    UpdateWeapons();
    UpdateWeaponBlock();
    UpdateGrenade();
    if (isInProcess_ && !process_.CanMove) potentialCover_->Reset();
    // A custom action takes over completely: no walking, climbing, jumping or firing until it
    // finishes.
    if (isPerformingCustomAction_) potentialCover_->Reset();
    else if (isClimbing_) UpdateClimb(dt);
    else UpdateCommon(dt);
    // Runs after the decisions above, because the roll, jump, climb and cover states choose both
    // the yaw and the way velocity is set.
    MoveAndRotate(dt);
    UpdateTimers(dt);
  }
  UpdateCapsule(dt);
  UpdateAnimator(dt);
  if (eng::CapsuleCollider* c = capsule_->get()) {
    // A scoping character leaves the camera's line of sight clear.
    const int layer = isScoped_ ? Layers::kScopeLayer : Layers::kCharacterLayer;
    if (c->gameObject().layer() != layer && &c->gameObject() == &gameObject()) gameObject().SetLayer(layer);
  }
  EndFrame(dt);
}

void CharacterMotor::Prepare(float dt) {
  weaponGrabTimer_ = std::max(0.0f, weaponGrabTimer_ - dt);
  if (willPerformPump_) {
    pumpTimer_ -= dt;
    if (pumpTimer_ <= 0) {
      willPerformPump_ = false;
      StartPump();
    }
  }
  // currentMovement_ still holds the previous frame's value here, since UpdateWalk refreshes it
  // later. A new request therefore counts as moving for the code in between one frame later.
  isMoving_ = currentMovement_.IsMoving();
  // Keeps the last direction when the character stops.
  if (eng::Magnitude(currentMovement_.Direction) > 0.5f) moveDirection_ = eng::Normalized(currentMovement_.Direction);
  getHitWait_ -= dt;
  postPumpDelay_ = std::max(0.0f, postPumpDelay_ - dt);
  if (equipState_ == Ostrim::WeaponEquipState::Equipped) {
    // Wishes are cleared each frame, so a weapon that always aims has to renew its wish here.
    if (equippedWeapon_->Aiming == WeaponAiming::Always) wantsToAim_ = true;
    if (equippedWeapon_->Aiming == WeaponAiming::AlwaysImmediateTurn) {
      wantsToAim_ = true;
      // Not in cover, where snapping to the target would skip the cover's slower turn.
      if (!cover_.In()) wouldTurnImmediately_ = true;
    }
  }
  coverTime_ = cover_.In() ? coverTime_ + dt : 0;
  if (hasCrouchCover_ && !cover_.In()) wantsToCrouch_ = true;
  // In low cover the crouch flag stays off, because TargetHeight has separate heights for that
  // case.
  isCrouching_ = wantsToCrouch_ && (!cover_.In() || cover_.IsTall());
  if (!wantsToSprint_) {
    sprintAnimationOffTimer_ -= dt;
    if (sprintAnimationOffTimer_ <= 0) useSprintAnimation_ = false;
  }
  RecomputeAngles();
}

void CharacterMotor::RecomputeAngles() {
  // Measured from the virtual head. A target 10 units away and 10 higher gives a vertical angle of
  // 45 degrees.
  const eng::Vec3 d = bodyTarget_ - VirtualHead();
  horizontalAngle_ = Util::HorizontalAngle(d);
  const float h = std::sqrt(d.x * d.x + d.z * d.z);
  verticalAngle_ = std::atan2(d.y, h) * eng::Rad2Deg;
}

void CharacterMotor::UpdateGravity(float dt) {
  eng::Rigidbody* b = Body();
  if (!b || b->isKinematic() || isClimbing_) return;
  eng::Vec3 v = b->velocity();
  const float t = noMovementTimer_;
  // Standing still on flat ground for 0.2 s needs no gravity. Standing still on a slope zeroes the
  // velocity, or the body would creep downhill. In the first 0.1 s of a jump, while flat ground is
  // still detected, gravity counts double. The other cases, including a roll in the air, get plain
  // gravity.
  if (!isGrounded_ && isRolling_) {
    v.y -= Gravity * dt;
  } else if (isGrounded_ && t >= 0.2f && !isOnSlope_ && groundTimer_ >= 0.2f) {
    return;
  } else if (t > 0 && isOnSlope_ && !isJumping_) {
    v = eng::vec3::zero;
  } else if (isGrounded_ && !isOnSlope_ && jumpTimer_ < 0.1f) {
    v.y -= 2 * Gravity * dt;
  } else {
    v.y -= Gravity * dt;
  }
  b->SetVelocity(v);
}

void CharacterMotor::UpdateCommon(float dt) {
  const eng::Vec3 here = transform().position();
  // Small shifts of up to 0.1 units while standing do not move the last known position.
  if (!hasLastKnownPosition_ || isMoving_ || isRolling_ || eng::Distance(here, lastKnownPosition_) > 0.1f) {
    lastKnownPosition_ = here;
    hasLastKnownPosition_ = true;
  }
  if (ActiveWeapon().PreventCovers || isPerformingMelee_) {
    cover_.Clear();
  } else {
    coverSearchTimer_ -= dt;
    // Searches at once when cover is asked for or the character moves along one; otherwise the
    // timer spaces the searches out.
    if (wantsImmediateCoverSearch_ || (wantsToTakeCover_ && potentialCover_->get()) ||
        (cover_.In() && isMoving_) || coverSearchTimer_ <= 0)
      UpdateCover(dt);
  }
  // A gun pushed against a wall cannot aim from the crouch; the character stands up to it.
  if (isWeaponBlocked_ && hasCrouchCover_ && wantsToAim_) hasCrouchCover_ = false;
  if (climbCover_->get()) {
    if (ActiveWeapon().PreventClimbing) {
      climbCover_->Reset();
    } else {
      Cover* c = climbCover_->get();
      // Cleared before the attempt, so one request gives one try. If the climb does not start, the
      // frame goes on as usual.
      climbCover_->Reset();
      const CoverClimb kind = c->GetClimbAt(transform().position(), CapsuleRadius(), kMaxClimbHeight,
                                            kMaxVaultHeight, CoverSettings.ClimbDistance + 2 * CapsuleRadius());
      if (kind != CoverClimb::No && StartClimb(c, kind == CoverClimb::Vault)) return;
    }
  }
  // Comes before tools, melee and fire, because a roll that starts in this frame must already
  // block them.
  UpdateRolling();
  if (!isRolling_) {
    if (isUsingWeapon_) {
      UpdateTool();
    } else {
      UpdateMelee();
      if (!isPerformingMelee_ && !isGettingHit_) UpdateFire(dt);
    }
  }
  if (isInProcess_ && !process_.CanMove) {
    // UpdateVertical is skipped on this path, so the ground state is refreshed here to stay
    // current.
    UpdateGround(dt);
    return;
  }
  UpdateWalk(dt);
  UpdateVertical(dt);
}

void CharacterMotor::UpdateRolling() {
  if (IsHeavyEquipped()) isIntendingToRoll_ = false;
  // Facing 0 with a roll toward 90, the body first turns past 30 degrees. Until then MoveAndRotate
  // keeps turning it toward rollAngle_.
  if (isIntendingToRoll_ && !isRolling_ && std::fabs(eng::DeltaAngle(Yaw(transform()), rollAngle_)) < 60) {
    isIntendingToRoll_ = false;
    isRolling_ = true;
    SetTrigger("Roll");
  }
  if (isRolling_ && cover_.In()) cover_.Clear();
}

void CharacterMotor::UpdateMelee() {
  if (isGrenadeTakenOut_ || isThrowingGrenade_ || isGettingHit_) return;
  WeaponDescription& w = ActiveWeapon();
  BaseMelee* melee = w.RightMelee() ? w.RightMelee() : w.LeftMelee();
  if (!isPerformingMelee_) {
    const bool ready = melee && equipState_ == Ostrim::WeaponEquipState::Equipped && !isLoadingMagazine_ &&
                       !isPumping_;
    if (!wantsToHit_ || !ready) {
      // Blocking is possible only between strikes and with an equipped, idle weapon.
      isBlocking_ = wantsToBlock_ && ready;
      return;
    }
    // The weapon may refuse the strike; then nothing changes and the wish ends with the frame.
    if (melee->Request()) {
      cover_.Clear();
      for (int hand = 0; hand < 2; ++hand) scanId_[hand] = scanEndId_[hand] = momentId_[hand] = 0;
      if (eng::Animator* a = Anim()) a->SetInteger("MeleeType", MeleeTypeOf(melee));
      // Hit and ComboHit are mutually exclusive. A leftover of the other one could start the wrong
      // strike later.
      ResetTrigger("ComboHit");
      SetTrigger("Hit");
      if (!Anim()) {
        // Nothing animates the strike: it starts, lands and ends at once.
        const int id = meleeId_ + 1;
        const int hand = w.RightMelee() ? 0 : 1;
        // The same calls in the same order as an animated strike: the scan and moment are accepted
        // only after the start, and the end clears the ids.
        InputMeleeAttackStart(id);
        InputBeginMeleeScan(id, hand);
        InputMeleeMoment(id, hand);
        InputEndMeleeScan(id, hand);
        InputMeleeAttackEnd();
      }
    }
  } else if (checkForCombo_ && (wantsToHit_ || wantsToCombo_) && !isWaitingForComboHit_) {
    hasMeleeRootMotion_ = true;
    // Stops further wishes from queueing the same combo again; InputMeleeComboStart clears it when
    // the next strike begins.
    isWaitingForComboHit_ = true;
    if (eng::Animator* a = Anim()) a->SetInteger("MeleeType", MeleeTypeOf(melee));
    ResetTrigger("Hit");
    SetTrigger("ComboHit");
  }
}

void CharacterMotor::SetWalkMode(WalkMode mode) {
  // Listeners hear about changes, not about each frame of walking.
  if (mode == lastWalkMode_) return;
  lastWalkMode_ = mode;
  Notify<IWalkListener>([&](IWalkListener& l) {
    switch (mode) {
      case WalkMode::None: l.OnStop(); break;
      case WalkMode::Walk: l.OnWalk(); break;
      case WalkMode::Run: l.OnRun(); break;
      case WalkMode::Sprint: l.OnSprint(); break;
    }
  });
}

void CharacterMotor::UpdateWalk(float dt) {
  directionChangeDelay_ -= dt;
  currentMovement_ = inputMovement_;
  // Repeated from InputMovement, because a lasting request may have been accepted before the heavy
  // weapon was drawn.
  if (IsHeavyEquipped()) currentMovement_.Magnitude = std::min(currentMovement_.Magnitude, 0.5f);

  eng::Vec3 localTarget{0};
  if (eng::SqrMagnitude(currentMovement_.Direction) <= 0.1f || !currentMovement_.IsMoving()) {
    SetWalkMode(WalkMode::None);
  } else {
    float factor = 1;
    float magnitude = currentMovement_.Magnitude;
    if (!cover_.In()) {
      SetWalkMode(magnitude < 0.75f ? WalkMode::Walk : magnitude < 1.5f ? WalkMode::Run : WalkMode::Sprint);
    } else {
      // In cover the asked speed is ignored and set to 1, and the walk listeners keep the last
      // mode they heard.
      magnitude = currentMovement_.Magnitude = 1;
      factor = 1;
    }
    const float angle = Util::HorizontalAngle(currentMovement_.Direction);
    // Turned into body space for the animator: moving toward 90 while facing 90 gives an angle of
    // 0, straight ahead.
    localTarget = Util::HorizontalVector(angle - Yaw(transform())) * magnitude * factor;
  }
  // The smoothed value feeds the animator's direction. movementInput_ uses the unsmoothed target,
  // so the body stops at once. It reaches 1 at a magnitude of 0.5, so a walk already counts as
  // full input.
  Util::Lerp(localMovement_, localTarget, 8);
  movementInput_ = std::min(2 * eng::Magnitude(localTarget), 1.0f);
}

bool CharacterMotor::GroundWithin(float distance) const {
  // Starts 0.2 above the feet, since a ray starting at or just below the surface could miss it.
  // The same 0.2 is added to the length.
  const eng::Vec3 origin = transform().position() + eng::vec3::up * 0.2f;
  auto hits = Util::Hits();
  const int n = eng::Physics::RaycastNonAlloc(origin, eng::vec3::down, hits, distance + 0.2f,
                                              Layers::Mask(Layers::Geometry), eng::QueryTriggerInteraction::Ignore);
  for (int i = 0; i < n; ++i) {
    const auto& h = hits[static_cast<size_t>(i)];
    if (h.collider && !h.collider->isTrigger && !h.collider->transform().IsChildOf(transform())) return true;
  }
  return false;
}

void CharacterMotor::UpdateGround(float dt) {
  // While falls are ignored the character counts as grounded without a probe, and the slope values
  // keep their last state.
  if (ignoreFallTimer_ > 0) {
    isGrounded_ = true;
    return;
  }
  // The probe component is looked up on first use and added if the object has none.
  if (!*vertical_) {
    *vertical_ = GetComponent<CharacterVertical>();
    if (!*vertical_) *vertical_ = &gameObject().AddComponent<CharacterVertical>();
  }
  CharacterVertical& probe = *vertical_->get();
  probe.Threshold = GroundThreshold;
  probe.Cast();
  const eng::RaycastHit* hit = probe.GroundHit();
  const bool wasAirborne = !isGrounded_;
  if (hit) {
    isGrounded_ = true;
    groundNormal_ = hit->normal;
    // Above a dot product of 0.99, tilts up to about 8 degrees, the ground counts as level.
    slope_ = glm::dot(hit->normal, eng::vec3::up) > 0.99f ? 0.0f : eng::Angle(hit->normal, eng::vec3::up);
    isOnSlope_ = slope_ > 20;
    // Pulls a walking character down onto the ground. During a jump or a fall the pull would fight
    // the motion.
    if (!wantsToJump_ && !isFalling_ && jumpTimer_ > 0.1f) {
      float d = hit->distance - probe.Offset;
      // A slope is allowed to look nearer than flat ground: at 40 degrees the gap shrinks by 0.1.
      if (isOnSlope_) d -= (slope_ - 20) / 200;
      if (d > 0) {
        // Limited to 0.5 units per second, so a gap closes smoothly instead of in one jump.
        const float pull = std::min(d, dt * 0.5f);
        transform().SetPosition(transform().position() - eng::vec3::up * pull);
      }
    }
  } else {
    isGrounded_ = false;
    isOnSlope_ = false;
    slope_ = 0;
    groundNormal_ = eng::vec3::up;
  }
  // A landing needs at least 0.3 s in the air, so small steps and edges make no landing sound or
  // alert. The next jump then waits 0.2 s on the ground.
  if (isGrounded_ && wasAirborne && noGroundTimer_ >= 0.3f && IsAlive) {
    Notify<IPhysicsListener>([&](auto& l) { l.OnLand(); });
    Broadcast(AlertType::Locomotion, AlertRanges.Land, false);
    nextJumpTimer_ = 0.2f;
    noGroundTimer_ = 0;
    Landed->Invoke();
  }
}

void CharacterMotor::UpdateVertical(float dt) {
  jumpTimer_ = std::min(jumpTimer_ + dt, 999.0f);
  ignoreFallTimer_ -= dt;
  ignoreJumpTimer_ -= dt;
  UpdateGround(dt);
  if (IsHeavyEquipped()) isIntendingToJump_ = false;

  eng::Rigidbody* b = Body();
  const float vy = b ? b->velocity().y : 0.0f;
  if (!isGrounded_) {
    // Falling faster than 5 ends the jump, so what follows can count as a fall.
    if (vy < -5) isJumping_ = false;
  } else {
    nextJumpTimer_ -= dt;
    // The wish lasts one frame, the intent until the character leaves the ground, which gives the
    // body time to turn toward jumpAngle_.
    if (!cover_.In() && !isJumping_ && nextJumpTimer_ <= 0 && wantsToJump_) isIntendingToJump_ = true;
  }

  if (isGrounded_ && ignoreJumpTimer_ <= 0 && isIntendingToJump_ &&
      std::fabs(eng::DeltaAngle(Yaw(transform()), jumpAngle_)) <= 10) {
    // The trigger, listeners and alert go out once. The velocity below is set again in each frame
    // until the ground is left, so that the ground contact cannot swallow the take-off.
    if (!isJumping_) {
      SetTrigger("Jump");
      jumpTimer_ = 0;
      isJumping_ = true;
      Notify<IPhysicsListener>([&](auto& l) { l.OnJump(); });
      Broadcast(AlertType::Locomotion, AlertRanges.Jump, false);
      Jumped->Invoke();
    }
    if (eng::Animator* a = Anim()) a->SetFloat("JumpSpeed", jumpForwardMultiplier_);
    if (b && !b->isKinematic()) {
      const eng::Vec3 h = Util::HorizontalVector(jumpAngle_) * jumpForwardMultiplier_ * JumpSettings.Speed;
      b->SetVelocity({h.x, JumpSettings.Strength, h.z});
    }
  }
  if (!isGrounded_ || ignoreJumpTimer_ > 0) isIntendingToJump_ = false;
  else if (!isIntendingToJump_ && jumpTimer_ > 0.1f) isJumping_ = false;

  if (ignoreFallTimer_ > 0) {
    isFalling_ = false;
  } else if (!isFalling_ && !isGrounded_ && vy < (isJumping_ ? -4.0f : -1.0f) && !GroundWithin(FallThreshold)) {
    // The limit is a falling speed of 1, but 4 during a jump, so the normal way down from a jump
    // does not play the fall. Ground within FallThreshold also prevents it.
    SetTrigger("Fall");
    isFalling_ = true;
  }
  if (isGrounded_) isFalling_ = false;
  if (isFalling_) UpdateVerticalSlide(dt);
}

void CharacterMotor::Turn(float speed) {
  // Covers a part of the remaining angle, so turns start fast and end softly. What is left stays
  // in horizontalAngleDiff_, so yaw plus rest is still the wanted yaw.
  const float amount = Util::Lerp(0.0f, horizontalAngleDiff_, speed * 0.3f);
  if (amount != 0) transform().SetRotation(eng::AngleAxis(Yaw(transform()) + amount, eng::vec3::up));
  horizontalAngleDiff_ -= amount;
}

void CharacterMotor::TurnImmediately() {
  if (horizontalAngleDiff_ != 0)
    transform().SetRotation(eng::AngleAxis(Yaw(transform()) + horizontalAngleDiff_, eng::vec3::up));
  horizontalAngleDiff_ = 0;
}

void CharacterMotor::ApplyVelocityToTheGround(eng::Vec3 velocity) {
  eng::Rigidbody* b = Body();
  if (!b || b->isKinematic()) return;
  if (isGrounded_ && isOnSlope_) {
    const eng::Vec3 horizontal{velocity.x, 0, velocity.z};
    const float speed = eng::Magnitude(horizontal);
    // A standing character on a slope gets no velocity at all, vertical included, or it would
    // slide.
    if (speed < 1e-6f) {
      b->SetVelocity(eng::vec3::zero);
      return;
    }
    // Turn the horizontal velocity into the ground plane, keeping its length.
    eng::Vec3 along = eng::Normalized(eng::ProjectOnPlane(horizontal, groundNormal_));
    // The steepness along the direction of travel, not of the slope itself: walking across a hill
    // gives about 0 and going down gives a negative value, so neither is slowed.
    const float climb = std::asin(eng::Clamp(along.y, -1.0f, 1.0f)) * eng::Rad2Deg;
    if (climb >= 26) {
      const eng::Vec3 flat = horizontal / speed;
      const float r = 26 * eng::Deg2Rad;
      along = flat * std::cos(r) + eng::vec3::up * std::sin(r);
      // Beyond 26 degrees the direction stays at 26 and the speed falls to 0 at MaxSlope. With a
      // MaxSlope of 46, a climb of 36 keeps half the speed. The lower bound avoids a division by
      // zero when MaxSlope is 26 or less.
      const float scale = 1 - eng::Clamp01((climb - 26) / std::max(MaxSlope - 26, 1e-3f));
      b->SetVelocity(along * speed * scale);
    } else {
      b->SetVelocity(along * speed);
    }
    return;
  }
  // On flat ground or in the air the vertical speed is kept, so gravity and jumps go on
  // undisturbed.
  b->SetVelocity({velocity.x, b->velocity().y, velocity.z});
}

void CharacterMotor::MoveAndRotate(float dt) {
  // The yaw set by RecomputeAngles is replaced by stronger demands. Later lines win: sprint, roll,
  // jump, cover, grenade throw, climb.
  if (IsAlive && useSprintAnimation_ && isMoving_) horizontalAngle_ = Util::HorizontalAngle(moveDirection_);
  if (IsAlive && (isIntendingToRoll_ || isRolling_)) horizontalAngle_ = rollAngle_;
  if (IsAlive && isIntendingToJump_ && !isJumping_) horizontalAngle_ = jumpAngle_;
  if (IsAlive && cover_.In() && !wantsToAim_ && !isThrowingGrenade_ && !isRolling_ && !isIntendingToRoll_)
    horizontalAngle_ = cover_.ForwardAngle();
  if (IsAlive && isThrowingGrenade_) horizontalAngle_ = throwBodyAngle_;
  if (IsAlive && isClimbing_) horizontalAngle_ = climbAngle_;
  horizontalAngleDiff_ = eng::DeltaAngle(Yaw(transform()), horizontalAngle_);
  Util::Lerp(currentBodyTarget_, bodyTarget_, 10);
  Util::Lerp(currentHeadTarget_, bodyTarget_, 10);
  if (IsAlive && cover_.In()) StickToCover(dt);
  else coverOffset_ = eng::vec3::zero;

  eng::Vec3 v{0};
  // Root motion of the frame as a speed. LateUpdate returns early for a frame time of 0, so the
  // division is valid.
  if (eng::Animator* a = Anim()) v = a->deltaPosition() / dt;
  eng::Rigidbody* b = Body();

  if (!IsAlive) {
    // Only the step bookkeeping below.
  } else if (isClimbing_) {
    TurnImmediately();
  } else if (isIntendingToRoll_ || isRolling_) {
    Turn(RollSettings.RotationSpeed);
    if (isRolling_ && isGrounded_) {
      const eng::Vec3 side = transform().right();
      // Takes the sideways part out of the animation, so a roll goes straight along the body.
      eng::Vec3 rolled = v - side * glm::dot(v, side);
      if (b) rolled.y = b->velocity().y - Gravity * dt;
      ApplyVelocityToTheGround(rolled);
    } else if (isRolling_ && b && !b->isKinematic()) {
      eng::Vec3 vel = b->velocity();
      eng::Vec3 h{vel.x, 0, vel.z};
      Util::Lerp(h, eng::vec3::zero, 1);
      b->SetVelocity({h.x, vel.y, h.z});
    }
  } else if (isJumping_ || isIntendingToJump_ || !isGrounded_) {
    // In the air the character only turns; its velocity is left to the jump and to gravity.
    Turn(JumpSettings.RotationSpeed);
  } else if (isGettingHit_) {
    // A hit reaction moves and turns the body exactly as its animation does, without regard to the
    // requested movement.
    if (b && !b->isKinematic()) b->SetVelocity(v);
    if (eng::Animator* a = Anim()) transform().SetRotation(a->deltaRotation() * transform().rotation());
  } else if (isPerformingMelee_ && hasMeleeRootMotion_) {
    Turn(TurnSettings.MeleeAttackRotationSpeed);
    ApplyVelocityToTheGround(v);
  } else {
    if (wouldTurnImmediately_ || isInProcess_) {
      TurnImmediately();
    } else {
      float speed;
      WeaponDescription& w = ActiveWeapon();
      if (isThrowingGrenade_) speed = TurnSettings.GrenadeRotationSpeed;
      else if (cover_.In()) speed = cover_.IsTall() ? CoverSettings.TallRotationSpeed : CoverSettings.LowRotationSpeed;
      else if (isMoving_ && useSprintAnimation_) speed = TurnSettings.SprintingRotationSpeed;
      else if (!w.IsNull() && !w.Gun() && w.HasMelee()) speed = TurnSettings.MeleeIdleRotationSpeed;
      else if (!w.IsNull() || movementInput_ > 0.5f) speed = TurnSettings.RunningRotationSpeed;
      else speed = TurnSettings.StandingRotationSpeed;
      Turn(speed);
    }
    const float rootSpeed = eng::Magnitude(eng::Vec3{v.x, 0, v.z});
    const eng::Vec3 moveDir = eng::Normalized(currentMovement_.Direction);
    const bool towardBack =
        cover_.In() && cover_.Main->IsBack(Util::HorizontalAngle(currentMovement_.Direction), 5);
    if (cover_.In() && movementInput_ > 0 && !towardBack) {
      // Along the front edge: the side the animation moves to, at the part of its speed that
      // goes the way the character is asked to move.
      const eng::Vec3 right = cover_.Main->Right();
      // Example: the animation moves 2 to the right and the request points 60 degrees off that;
      // the result is 2 times 0.5, so 1 times MoveMultiplier.
      const eng::Vec3 axis = glm::dot(v, right) >= glm::dot(v, -right) ? right : -right;
      const float speed = MoveMultiplier * glm::dot(v, axis) * glm::dot(eng::Normalized(v), moveDir);
      ApplyVelocityToTheGround(axis * speed);
    } else if (movementInput_ <= 0) {
      ApplyVelocityToTheGround(eng::vec3::zero);
    } else if (rootSpeed > 0) {
      const eng::Vec3 dir = eng::Normalized(currentMovement_.Direction);
      // The request gives the direction and the animation the speed, so the feet match the ground.
      // When the animation has no horizontal speed, the velocity stays as it is.
      ApplyVelocityToTheGround(dir * (movementInput_ * MoveMultiplier * rootSpeed));
    }
  }

  // Turning in place: the animation steps toward the desired yaw in 20..90 degree steps.
  const float yaw = Yaw(transform());
  const float desired = yaw + horizontalAngleDiff_;
  // A step takes 0.15 s to fill the cursor.
  stepCursor_ += dt / 0.15f;
  const float diff = eng::DeltaAngle(settledYaw_, desired);
  if (std::fabs(diff) >= 20) {
    const float step = eng::Clamp(diff, -90.0f, 90.0f);
    // Reversing the turn starts the step over. A growing step keeps its progress in degrees: 0.8
    // of a 45 degree step becomes 0.4 of a 90 degree one.
    if (currentStep_ != 0 && (step > 0) != (currentStep_ > 0)) stepCursor_ = 0;
    else if (currentStep_ != 0 && std::fabs(step) > std::fabs(currentStep_))
      stepCursor_ *= std::fabs(currentStep_) / std::fabs(step);
    currentStep_ = step;
  } else {
    currentStep_ = 0;
  }
  // Runs even when no step is active, so slow drift is absorbed into settledYaw_ before it adds up
  // to 20 degrees.
  if (stepCursor_ >= 1) {
    settledYaw_ = desired;
    stepCursor_ = 0;
  }
}

void CharacterMotor::UpdateTimers(float dt) {
  UpdateEquipmentAfterMove(dt);
  // UpdateGravity reads these timers in the next frame and compares with 0.2 s, and a landing
  // needs 0.3 s without ground; the cap of 1 lies above both.
  if (movementInput_ <= 0) noMovementTimer_ = std::min(noMovementTimer_ + dt, 1.0f);
  else noMovementTimer_ = 0;
  if (isGrounded_) {
    groundTimer_ = std::min(groundTimer_ + dt, 1.0f);
    noGroundTimer_ = 0;
  } else {
    noGroundTimer_ = std::min(noGroundTimer_ + dt, 1.0f);
    groundTimer_ = 0;
  }
  NotifyCover();
}

void CharacterMotor::NotifyCover() {
  // Compared once per frame, after the moves, so covers entered and left within a frame are not
  // reported. Changing straight from one cover to another reports the new one without a leave in
  // between.
  if (notifiedCover_.get() == cover_.Main.get()) return;
  notifiedCover_ = cover_.Main;
  if (Cover* c = cover_.Main.get()) {
    Notify<ICoverListener>([&](auto& l) { l.OnEnterCover(c); });
    EnteredCover->Invoke(c);
  } else {
    Notify<ICoverListener>([&](auto& l) { l.OnLeaveCover(); });
    ExitedCover->Invoke();
  }
}

void CharacterMotor::UpdateCapsule(float dt) {
  eng::CapsuleCollider* c = capsule_->get();
  if (!c) return;
  // A dead character no longer blocks others but can still be found by trigger queries.
  c->isTrigger = !IsAlive;
  const float target = TargetHeight();
  float h = c->height;
  h = Util::Lerp(h, target, 10);
  // Smoothing alone only creeps toward the target; snapping ends the stream of height
  // notifications.
  if (std::fabs(h - target) < 1e-4f) h = target;
  // A capsule cannot be shorter than its two end caps.
  h = std::max(h, c->radius * 2);
  // The centre below moves with the height so the feet stay put: for a default height of 2 and
  // centre of 1, a height of 1.2 puts the centre at 0.6.
  c->height = h;
  // A whole value: an assignment tells the physics world which collider changed.
  c->center = eng::Vec3(c->center.x, defaultCenter_ - (defaultHeight_ - h) / 2, c->center.z);
  // The middle of a climb passes through the obstacle's edge.
  const Ostrim::ClimbSettings& climb = isClimbingAVault_ ? VaultSettings : ClimbSettings;
  const bool collisionOff = isClimbing_ && normalizedClimbTime_ > climb.CollisionOff &&
                            normalizedClimbTime_ < climb.CollisionOn;
  if (c->enabled() == collisionOff) c->SetEnabled(!collisionOff);
  // Contact has to build up again after the climb: footsteps and the gravity-free rest both need
  // 0.2 s on the ground.
  if (collisionOff) groundTimer_ = 0;
  if (std::fabs(h - previousHeight_) > 1e-6f) {
    previousHeight_ = h;
    Notify<IHeightListener>([&](auto& l) { l.OnCurrentHeight(h); });
    CurrentHeightChanged->Invoke(h);
  }
  (void)dt;
}

void CharacterMotor::UpdateAnimator(float dt) {
  eng::Animator* a = Anim();
  if (!a) {
    // Without an animator the idle reset is still needed for its immediate turn and cleared step
    // state.
    if (immediateIdle_) {
      SetPlayerToIdle();
      immediateIdle_ = false;
    }
    return;
  }
  a->SetFloat("Speed", Speed);
  a->SetBool("IsDead", !IsAlive);
  // Once dead, the remaining parameters keep their last values.
  if (!IsAlive) {
    a->SetBool("IsUsingWeapon", false);
    return;
  }
  // Before the aim block, because SetPlayerToIdle looks at immediateAim_, which that block clears.
  if (immediateIdle_) {
    SetPlayerToIdle();
    immediateIdle_ = false;
  }
  if (immediateAim_) {
    a->SetTrigger("ImmediateAim");
    immediateAim_ = false;
  }
  a->SetBool("IsGrounded", isGrounded_);
  a->SetBool("IsFalling", isFalling_ && !isJumping_);
  a->SetBool("IsCrouching", isCrouching_);
  a->SetBool("IsMirrored", isMirrored_);

  // The turning step goes to one of two parameters while the other fades to 0.
  const bool smooth = wantsSmoothRotation_ && isGrounded_ && movementInput_ < 0.5f && !isFalling_;
  a->SetFloat("Rotation", smooth ? 0.0f : currentStep_, 0.05f, dt);
  a->SetFloat("SmoothRotation", smooth ? currentStep_ : 0.0f, 0.05f, dt);

  const float magnitude = currentMovement_.Magnitude;
  // 2 stands for sprinting and 0.5 for crouching or cover, whatever magnitude was asked for.
  const float s = useSprintAnimation_ ? 2.0f : (isCrouching_ || cover_.In()) ? 0.5f : std::min(magnitude, 1.0f);
  if (movementInput_ >= 0.5f) {
    a->SetFloat("MovementSpeed", s * movementInput_, AccelerationDamp * 0.1f, dt);
    // Divided by the magnitude, so the direction is independent of speed: walking ahead at 0.5
    // gives 1, the same as running.
    const eng::Vec3 local = magnitude > 1e-4f ? localMovement_ / magnitude : eng::vec3::zero;
    // Aiming from the other shoulder mirrors the animations, so sideways steps swap sides.
    a->SetFloat("MovementX", isMirrored_ ? -local.x : local.x, AccelerationDamp * 0.02f, dt);
    a->SetFloat("MovementZ", local.z, AccelerationDamp * 0.02f, dt);
  } else {
    a->SetFloat("MovementSpeed", 0, DeccelerationDamp * 0.1f, dt);
    a->SetFloat("MovementX", 0, DeccelerationDamp * 0.02f, dt);
    a->SetFloat("MovementZ", 0, DeccelerationDamp * 0.02f, dt);
  }
  a->SetFloat("ArmLift", wantsToLiftArms_ ? 1.0f : 0.0f, 0.14f, dt);

  WeaponDescription& w = ActiveWeapon();
  BaseGun* gun = w.Gun();
  BaseMelee* melee = w.RightMelee() ? w.RightMelee() : w.LeftMelee();
  // Shifted by one, because 0 means no gun.
  a->SetInteger("GunType", gun ? static_cast<int>(gun->Type) + 1 : 0);
  a->SetInteger("MeleeType", MeleeTypeOf(melee));
  a->SetInteger("Tool", static_cast<int>(w.ToolType()));
  a->SetBool("IsWeaponReady", IsWeaponReady());
  a->SetBool("IsUsingWeapon", !w.IsNull() && equipState_ == Ostrim::WeaponEquipState::Equipped);
  a->SetBool("IsAlternateUse", isUsingWeapon_ && isAlternateUse_);
  a->SetBool("IsBlocking", isBlocking_);
  a->SetBool("IsInCover", cover_.In());
  a->SetBool("IsInLowCover", IsInLowCover());
  a->SetBool("IsInTallCoverBack", false);
  a->SetBool("IsInTallLeftCover", IsInTallCover() && cover_.IsStandingLeft());
  a->SetFloat("CoverDirection", static_cast<float>(cover_.Direction));
  a->SetFloat("CoverHeight", cover_.In() ? cover_.Main->Top() - transform().position().y : 0.0f);
  a->SetFloat("ClimbHeight", climbHeight_);
  a->SetBool("IsVault", isClimbingAVault_);
  a->SetFloat("ThrowAngle", eng::DeltaAngle(Yaw(transform()), throwAngle_));
  a->SetBool("HasGrenade", HasGrenadeInHand());
}

void CharacterMotor::EndFrame(float dt) {
  if (inputMovement_.IsMoving()) {
    if (maxInputHold_ <= 0 && inputHoldTimer_ <= 0) inputHoldTimer_ = 0;
    inputHoldTimer_ += dt;
    maxInputHold_ = std::max(maxInputHold_, inputMovement_.MinDuration);
    lastMovingInput_ = inputMovement_;
    // A request without minimum duration has a limit of 0 and ends in the frame it was given. One
    // with 0.5 s stays until the timer gets there, and InputMovement refuses stops meanwhile.
    if (inputHoldTimer_ >= maxInputHold_) {
      inputMovement_ = CharacterMovement{};
      inputHoldTimer_ = 0;
      maxInputHold_ = 0;
    } else {
      // A request that must last keeps going until its minimum duration has passed.
      inputMovement_ = lastMovingInput_;
    }
  } else {
    inputMovement_ = CharacterMovement{};
    inputHoldTimer_ = 0;
    maxInputHold_ = 0;
  }

  ClearFrameWishes();

  // Events follow from comparing with the last frame, so dying and reviving within one frame
  // raises neither.
  if (IsAlive != wasAlive_) {
    wasAlive_ = IsAlive;
    if (IsAlive) Resurrected->Invoke();
    else Died->Invoke();
  }
}

void CharacterMotor::UpdateWeaponBlock() {
  isWeaponBlocked_ = false;
  if (equipState_ != Ostrim::WeaponEquipState::Equipped || !equippedWeapon_->Gun() || isClimbing_) return;
  // In a cover the character aims over or around it; the cover's own obstacle blocks nothing.
  if (cover_.In()) return;
  // The gun is blocked when the line from the shoulder toward the aim, as long as the arm and
  // barrel reach, runs into static geometry.
  const eng::Vec3 shoulder = transform().position() + transform().rotation() * (IsLow() ? ShoulderSettings.Crouching
                                                                                         : ShoulderSettings.Standing);
  eng::Vec3 toAim = (hasAimTarget_ ? aimTarget_ : shoulder + transform().forward()) - shoulder;
  // Flattened, so looking up or down does not change the test; a target straight above or below
  // leaves no direction and blocks nothing.
  toAim.y = 0;
  if (eng::SqrMagnitude(toAim) < 1e-6f) return;
  const eng::Vec3 direction = eng::Normalized(toAim);
  auto hits = Util::Hits();
  const int n = eng::Physics::RaycastNonAlloc(shoulder, direction, hits, kWeaponReach, Layers::Mask(Layers::Geometry),
                                              eng::QueryTriggerInteraction::Ignore);
  for (int i = 0; i < n; ++i) {
    const eng::RaycastHit& h = hits[static_cast<size_t>(i)];
    // The character's own colliders lie along this line and must not count as a wall.
    if (!h.collider || h.collider->isTrigger || h.collider->transform().IsChildOf(transform())) continue;
    isWeaponBlocked_ = true;
    return;
  }
}

void CharacterMotor::ClearFrameWishes() {
  wantsToAim_ = wantsToZoom_ = wantsToTakeCover_ = wouldTurnImmediately_ = wantsToJump_ = false;
  wantsToCrouch_ = wantsToSprint_ = wantsSmoothRotation_ = wantsToLiftArms_ = wantsImmediateCoverSearch_ = false;
  wantsToFire_ = hasFireCondition_ = wantsToHit_ = wantsToCombo_ = wantsToBlock_ = checkForCombo_ = false;
  wantsToScope_ = wantsBloom_ = wantsToMirror_ = wantsToCrouchNearCovers_ = wantsToFaceDirection_ = false;
  wantsToAimWhenLeavingCover_ = false;
  // A climb request lasts one frame like the other wishes.
  climbCover_->Reset();
}

void CharacterMotor::UpdateFeet() {
  eng::Transform* lf = leftFoot_->get();
  eng::Transform* rf = rightFoot_->get();
  // Resetting the feet here means a foot that was raised when a jump began cannot report a step
  // afterwards.
  if (!IsAlive || !isGrounded_ || isFalling_ || isJumping_ || !lf || !rf) {
    leftFootRaised_ = rightFootRaised_ = false;
    leftFootDir_ = rightFootDir_ = 0;
    leftFootHeight_ = rightFootHeight_ = 0;
    return;
  }
  const float s = transform().lossyScale().y;
  const float base = transform().position().y;
  const float level = 0.14f * s;
  // A foot counts as raised above 0.19 and as down again below 0.14, at scale 1. The gap keeps a
  // foot hovering near one height from giving several steps.
  auto foot = [&](eng::Transform& t, float& prevHeight, int& dir, bool& raised) {
    const float h = t.position().y - base;
    // Movements up to 0.005 per call keep the last direction, so jitter does not flip it.
    if (h > prevHeight + 0.005f * s) dir = 1;
    else if (h < prevHeight - 0.005f * s) dir = -1;
    if (h > level + 0.05f * s) {
      raised = true;
    } else if (raised && h < level) {
      raised = false;
      // Requires a descending foot and 0.2 s on the ground, so a landing does not also count as a
      // step.
      if (dir == -1 && groundTimer_ > 0.2f) {
        Notify<IPhysicsListener>([&](auto& l) { l.OnFootstep(t.position()); });
        Broadcast(AlertType::Locomotion, AlertRanges.Step, false);
        Stepped->Invoke();
      }
    }
    prevHeight = h;
  };
  foot(*lf, leftFootHeight_, leftFootDir_, leftFootRaised_);
  foot(*rf, rightFootHeight_, rightFootDir_, rightFootRaised_);
}

void CharacterMotor::SetTrigger(const char* name) {
  if (eng::Animator* a = Anim()) a->SetTrigger(name);
}
void CharacterMotor::ResetTrigger(const char* name) {
  if (eng::Animator* a = Anim()) a->ResetTrigger(name);
}

}  // namespace Ostrim
