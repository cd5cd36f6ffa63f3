#pragma once
// The character motor: moves and animates a humanoid (the officer on foot and every actor).
//
// Controllers give it one-frame requests (Input... calls, SetBodyTarget); once per frame, in
// LateUpdate, it turns them into a body velocity, a body rotation, a capsule height and the
// animation parameters, and then clears the requests. Walking and running speeds come from
// the animation's root motion (the displacement the animator produced this frame), applied
// along the requested direction and projected onto the ground; gravity, ground, slopes,
// jumps, falls and landing are the motor's own. The rigid body should not use gravity.
//
// The animation parameters named here are the contract with the character's controller:
// "Speed", "IsDead", "IsGrounded", "IsFalling", "IsCrouching", "IsMirrored", "Rotation",
// "SmoothRotation", "MovementSpeed", "MovementX", "MovementZ", "ArmLift", "JumpSpeed",
// "CrouchToStand", "MeleeType", "GetHitAngle", "GetHitType", "GetHitMove" and the triggers
// "Jump", "Fall", "Roll", "ImmediateIdle", "ImmediateAim", "Resurrect", "Hit", "ComboHit",
// "EndMelee", "GetHit", "CancelGetHit", "SuccessfulBlock", "LoadMagazine", "TakeGrenade".
// Equipment, grenades, covers and climbing add "GunType", "MeleeType", "Tool",
// "IsWeaponReady", "IsUsingWeapon", "IsAlternateUse", "IsBlocking", "IsInCover",
// "IsInLowCover", "IsInTallCoverBack", "IsInTallLeftCover", "CoverDirection", "CoverHeight",
// "ClimbHeight", "IsVault", "ThrowAngle", "HasGrenade" and the triggers "Equip", "Unequip",
// "LoadBullet", "Pump", "ThrowGrenade", "Climb".
//
// Animation events reach the motor by name: InputEndJump, InputEndRoll, InputResurrect
// completion (OnResurrect), InputMeleeAttackStart/End, InputMeleeComboCheck, InputGetHit,
// CancelGetHit, OnFinishCustomAction, InputGrabWeapon, InputFinishEquip, InputUnequip,
// InputThrow, InputEndPump, InputEndBulletLoad, InputEndMagazineLoad. A motor without an
// animation controller completes each of these steps at once.
//
// The animation states tagged "Grenade" count as the grenade animation; a climb lasts as long
// as the controller's first state tagged "Climb" ("Vault" for vaults), one second without.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "characters/actors/alerts.h"
#include "characters/actors/character_movement.h"
#include "characters/actors/hit.h"
#include "characters/actors/weapon_description.h"
#include "characters/cover/cover.h"
#include "characters/motor/motor_listeners.h"
#include "characters/motor/motor_settings.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace eng {
class Animator;
class CapsuleCollider;
class Rigidbody;
}  // namespace eng

namespace Ostrim {

class BaseActor;
class CharacterVertical;
class Grenade;

enum class WeaponEquipState { Unequipped = 0, Equipping = 1, Equipped = 2, Unequipping = 3 };

class CharacterMotor final : public eng::Component {
  ENG_COMPONENT(CharacterMotor)
  CharacterMotor() = default;
  CharacterMotor(const CharacterMotor&) = default;

  enum class WalkMode { None = 0, Walk = 1, Run = 2, Sprint = 3 };

  // --- settings ---
  bool IsAlive = true;
  float Speed = 1.0f;
  float MoveMultiplier = 1.0f;
  bool CanRun = true;
  bool CanSprint = true;
  float GroundThreshold = 0.3f;
  float FallThreshold = 2.0f;
  float ObstacleDistance = 0.05f;
  float Gravity = 10.0f;
  float BloomMultiplier = 1.0f;
  bool IsFiringFromCamera = true;
  float ZoomErrorMultiplier = 0.75f;
  float CrouchHeight = 1.5f;
  float AccelerationDamp = 1.0f;
  float DeccelerationDamp = 3.0f;
  float MaxSlope = 60;
  float DamageMultiplier = 1.0f;
  bool FriendlyMeleeDamage = false;
  bool IsEquipped = true;
  WeaponDescription Weapon;
  std::vector<WeaponDescription> Weapons;
  Ostrim::JumpSettings JumpSettings;
  Ostrim::RollSettings RollSettings;
  Ostrim::AimSettings AimSettings;
  Ostrim::TurnSettings TurnSettings;
  Ostrim::ShoulderSettings ShoulderSettings;
  Ostrim::HitResponseSettings HitResponseSettings;
  Ostrim::CoverSettings CoverSettings;
  Ostrim::GrenadeSettings Grenade;
  Ostrim::ClimbSettings ClimbSettings;
  Ostrim::IKSettings IK;
  Ostrim::ClimbSettings VaultSettings = Ostrim::ClimbSettings::Vault();
  // How far the character's own noises carry for AI.
  CharacterAlertRanges AlertRanges;

  // Obstacles higher than these above the feet are not climbed (vaulted); a cover must rise
  // more than kMinClimbHeight above the feet to be climbed at all.
  static constexpr float kMaxClimbHeight = 2.0f;
  static constexpr float kMaxVaultHeight = Cover::TallThreshold;
  static constexpr float kMinClimbHeight = 0.75f;

  // --- events ---
  eng::Transient<eng::Event<float>> StandingHeightChanged;
  eng::Transient<eng::Event<float>> CurrentHeightChanged;
  eng::Transient<eng::Event<>> WeaponChangeStarted;
  eng::Transient<eng::Event<>> WeaponChanged;
  eng::Transient<eng::Event<>> FireStarted;
  eng::Transient<eng::Event<>> FireStopped;
  eng::Transient<eng::Event<>> ReloadStarted;
  eng::Transient<eng::Event<>> FullyLoaded;
  eng::Transient<eng::Event<>> BulletLoaded;
  eng::Transient<eng::Event<>> Pumped;
  eng::Transient<eng::Event<const Hit&>> SuccessfullyHit;
  eng::Transient<eng::Event<>> UsedTool;
  eng::Transient<eng::Event<>> UsedToolAlternate;
  eng::Transient<eng::Event<>> Zoomed;
  eng::Transient<eng::Event<>> Unzoomed;
  eng::Transient<eng::Event<>> Scoped;
  eng::Transient<eng::Event<>> Unscoped;
  eng::Transient<eng::Event<Cover*>> EnteredCover;
  eng::Transient<eng::Event<>> ExitedCover;
  eng::Transient<eng::Event<>> Resurrected;
  eng::Transient<eng::Event<>> Died;
  eng::Transient<eng::Event<>> Jumped;
  eng::Transient<eng::Event<>> Stepped;
  eng::Transient<eng::Event<>> Landed;

  // --- requests (one frame unless stated) ---
  void InputMovement(const CharacterMovement& movement);
  void InputMoveForward();
  void InputMoveBack();
  void InputMoveLeft();
  void InputMoveRight();
  void SetBodyTarget(const eng::Vec3& position, float turnSpeed = 1);
  void SetAimTarget(const eng::Vec3& position);
  void InputCrouch() { wantsToCrouch_ = true; }
  void InputJump(float angle, float forwardMultiplier);
  void InputEndJump() { isJumping_ = false; }
  void InputRoll(float angle);
  void InputEndRoll();
  void InputMelee();
  void InputMelee(const eng::Vec3& target);
  void InputMeleeTarget(const eng::Vec3& target) { meleeTarget_ = target; }
  void InputCombo(const eng::Vec3& target);
  void InputBlock() { wantsToBlock_ = true; }
  void InputAim() { wantsToAim_ = true; }
  void InputZoom() { wantsToZoom_ = wantsToAim_ = true; }
  void InputScope() { wantsToScope_ = wantsToZoom_ = wantsToAim_ = true; }
  void InputFire();
  void InputFireOnCondition(int side);
  void InputUseTool(bool alternate = false);
  void InputUseToolAlternate() { InputUseTool(true); }
  void InputReload();
  // Pumps at once (wait 0 or less) or after wait seconds.
  void InputPump(float wait);
  void InputBloom() { wantsBloom_ = true; }
  // Takes a grenade out: from the given object, else from the settings' templates.
  void InputTakeGrenade(eng::GameObject* grenade = nullptr);
  void InputCancelGrenade() { isGrenadeTakenOut_ = false; }
  // Throws at a world position along the predicted path.
  void InputThrowGrenade(const eng::Vec3& target, eng::GameObject* grenade = nullptr);
  void InputThrowGrenade(std::span<const eng::Vec3> path, int count, float step, eng::GameObject* grenade = nullptr);
  void InputThrowGrenade(const eng::Vec3& origin, const eng::Vec3& velocity, const eng::Vec3& target,
                         eng::GameObject* grenade);
  void InputTakeCover() { wantsToTakeCover_ = true; }
  void InputForceTakeCover() {
    wantsToTakeCover_ = true;
    needToEnterCoverByWalking_ = false;
  }
  void InputImmediateCoverSearch() { wantsImmediateCoverSearch_ = true; }
  void InputLeaveCover();
  void InputClimbOrVault(Cover* cover);
  void InputStandLeft();
  void InputStandRight();
  void InputAimWhenLeavingCover() { wantsToAimWhenLeavingCover_ = true; }
  void InputCrouchNearCover() { wantsToCrouchNearCovers_ = true; }
  void InputMirror() { wantsToMirror_ = true; }

  // Animation events of equipment and grenades.
  void InputGrabWeapon();
  void InputFinishEquip();
  void InputUnequip();
  void InputThrow();
  void InputEndPump();
  void InputEndBulletLoad();
  void InputEndMagazineLoad();
  void InputPossibleImmediateTurn(bool value = true) { wouldTurnImmediately_ = value; }
  void InputSmoothRotation() { wantsSmoothRotation_ = true; }
  void InputArmLift() { wantsToLiftArms_ = true; }
  void InputImmediateAim() { immediateAim_ = true; }
  void InputResurrect();
  void InputGetHit() { isGettingHit_ = true; }
  void CancelGetHit() { isGettingHit_ = false; }
  // Ends a hit reaction and keeps the next hit from starting one for HitResponseSettings.Wait.
  void CancelAndPreventGetHit();
  void InputProcess(const CharacterProcess& process);
  void InputProcessEnd();
  // The animation layer that custom actions play on.
  void InputLayer(int layer) { customActionLayer_ = layer; }
  int CustomActionLayer() const { return customActionLayer_; }
  void OnCustomAction(std::string name);
  void OnFinishCustomAction() { isPerformingCustomAction_ = false; }
  void OnHit(const Hit& hit);
  void Die();
  void Resurrect();
  void SetPlayerToIdle();

  // Animation events of melee attacks. Each attack (and each combo hit) carries an id; a hand
  // (0 right, 1 left) starts or stops scanning and strikes its moment once per id. By name the
  // events take one integer: the id for the attack and combo starts, id × 10 + hand for the
  // scan and moment events.
  void InputMeleeAttackStart(int id);
  void InputMeleeAttackStart() { InputMeleeAttackStart(meleeId_ + 1); }
  void InputMeleeComboStart(int id);
  void InputMeleeComboCheck() { checkForCombo_ = true; }
  void InputBeginMeleeScan(int id, int hand);
  void InputEndMeleeScan(int id, int hand);
  void InputMeleeMoment(int id, int hand);
  void InputMeleeAttackEnd();
  int MeleeId() const { return meleeId_; }
  void BeginMeleeScanByName(int code);
  void EndMeleeScanByName(int code);
  void MeleeMomentByName(int code);
  // The camera's pitch, which melee strikes follow up and down.
  void SetVerticalMeleeAngle(float degrees) { verticalMeleeAngle_ = degrees; }
  float VerticalMeleeAngle() const { return verticalMeleeAngle_; }

  // The animation asks the next update to go idle at once (set whenever the motor is enabled).
  bool needsImmediateIdle() const { return immediateIdle_; }

  // --- queries ---
  bool IsInCover() const { return cover_.In(); }
  bool IsInLowCover() const { return cover_.In() && !cover_.IsTall(); }
  bool IsInTallCover() const { return cover_.In() && cover_.IsTall(); }
  Cover* GetCover() const { return cover_.Main.get(); }
  const Ostrim::CoverState& CoverState() const { return cover_; }
  // The cover the motor would take if it wanted one.
  Cover* PotentialCover() const { return potentialCover_->get(); }
  // A climbable cover in reach that the direction points at.
  Cover* FindClimbCoverInDirection(const eng::Vec3& direction) const;
  bool HasCrouchCover() const { return hasCrouchCover_; }
  bool IsClimbingOrVaulting() const { return isClimbing_; }
  bool IsVaulting() const { return isClimbing_ && isClimbingAVault_; }
  float NormalizedClimbTime() const { return normalizedClimbTime_; }
  float ClimbHeight() const { return climbHeight_; }
  bool IsCrouching() const { return isCrouching_; }
  bool IsLow() const { return isCrouching_ || IsInLowCover(); }
  bool IsFalling() const { return isFalling_; }
  bool IsGrounded() const { return isGrounded_; }
  bool IsJumping() const { return isJumping_; }
  bool IsIntendingToJump() const { return isIntendingToJump_; }
  bool IsRolling() const { return isRolling_; }
  bool IsIntendingToRoll() const { return isIntendingToRoll_; }
  bool IsSprinting() const { return isMoving_ && useSprintAnimation_; }
  bool IsGoingToSprint() const { return wantsToSprint_; }
  bool IsMoving() const { return isMoving_; }
  bool IsPerformingMelee() const { return isPerformingMelee_; }
  bool IsBlocking() const { return isBlocking_; }
  bool IsGettingHit() const { return isGettingHit_; }
  bool IsPerformingCustomAction() const { return isPerformingCustomAction_; }
  bool IsResurrecting() const { return isResurrecting_; }
  bool IsInProcess() const { return isInProcess_; }
  bool CanMoveInProcess() const { return isInProcess_ && process_.CanMove; }
  // Where the character last was while moving (or 0.1 away from the previous one).
  eng::Vec3 LastKnownPosition() const { return lastKnownPosition_; }
  // Seconds in the current cover; 0 outside.
  float CoverTime() const { return coverTime_; }
  bool WantsToAim() const { return wantsToAim_; }
  bool WantsToZoom() const { return wantsToZoom_; }
  bool WantsToScope() const { return wantsToScope_; }
  bool IsZooming() const { return isZoomed_; }
  bool IsScoping() const { return isScoped_; }
  bool IsMirrored() const { return isMirrored_; }
  bool IsFiring() const { return isFiring_; }
  bool WantsToFire() const { return wantsToFire_; }
  bool WantsToCrouch() const { return wantsToCrouch_; }
  bool WantsToTakeCover() const { return wantsToTakeCover_; }
  bool WantsToHit() const { return wantsToHit_; }
  bool WantsToBlock() const { return wantsToBlock_; }
  bool HasFireCondition() const { return hasFireCondition_; }
  int FireConditionSide() const { return fireConditionSide_; }
  bool IsUsingTool() const { return isUsingWeapon_; }
  bool NeedsToEnterCoverByWalking() const { return needToEnterCoverByWalking_; }
  bool WantsImmediateCoverSearch() const { return wantsImmediateCoverSearch_; }
  const CharacterMovement& Movement() const { return currentMovement_; }
  const CharacterMovement& InputMovementValue() const { return inputMovement_; }
  eng::Vec3 MovementDirection() const { return moveDirection_; }
  eng::Vec3 BodyLookTarget() const { return bodyTarget_; }
  eng::Vec3 AimTarget() const { return aimTarget_; }
  eng::Vec3 MeleeTarget() const { return meleeTarget_; }
  eng::Vec3 HeadTarget() const { return currentHeadTarget_; }
  eng::Vec3 HeadForward() const;
  eng::Vec3 VirtualHead() const;
  eng::Vec3 Top() const;
  float StandingHeight() const { return defaultHeight_; }
  float CurrentHeight() const;
  float TargetHeight() const;
  float BodyAngle() const;
  float GroundTimer() const { return groundTimer_; }
  float MovementInputStrength() const { return movementInput_; }
  WalkMode LastWalkMode() const { return lastWalkMode_; }
  float HorizontalAngleDifference() const { return horizontalAngleDiff_; }
  float CurrentStep() const { return currentStep_; }

  // Weapons: the description in hand (empty when nothing is held), its equip state, and the
  // reload and grenade flags the actor layer reads.
  WeaponDescription& EquippedWeapon() const { return equippedWeapon_.value; }
  Ostrim::WeaponEquipState WeaponEquipState() const { return equipState_; }
  // The weapon in hand, or an empty description while unequipped.
  WeaponDescription& ActiveWeapon() const;
  bool IsPumping() const { return isPumping_; }
  float PostPumpDelay() const { return postPumpDelay_; }
  bool IsLoadingBullet() const { return isLoadingBullet_; }
  bool IsLoadingMagazine() const { return isLoadingMagazine_; }
  bool WillPerformPump() const { return willPerformPump_; }
  bool IsReloadingAfterPump() const { return willReloadAfterPump_; }
  bool IsThrowingGrenade() const { return isThrowingGrenade_; }
  bool HasThrown() const { return hasThrown_; }
  bool HasGrenadeOut() const { return isGrenadeTakenOut_; }
  bool HasGrenadeInHand() const { return isGrenadeTakenOut_ || isThrowingGrenade_; }
  bool IsInGrenadeAnimation() const;
  bool IsThrowingLeft() const { return isThrowingLeft_; }
  eng::Vec3 GrenadeTarget() const { return throwTarget_; }
  eng::Vec3 GrenadeOrigin() const { return throwOrigin_; }
  eng::Vec3 GrenadeVelocity() const { return throwVelocity_; }
  float GrenadeThrowBodyAngle() const { return throwBodyAngle_; }
  // The grenade the next throw uses: the one in the throwing hand, else that hand's template.
  Ostrim::Grenade* PotentialGrenade() const;
  eng::GameObject* GrenadeInHand(bool left) const;
  bool IsHeavyEquipped() const;
  // An equipped gun that may fire now: not changing weapons, reloading, pumping, climbing,
  // rolling or busy with a grenade or a melee attack.
  bool IsWeaponReady() const;
  // The same, for a gun with a scope.
  bool IsWeaponScopeReady() const;
  bool IsGoingToGrabWeapon() const { return isGoingToGrab_; }
  // The gun in hand points into a wall within kWeaponReach of the shoulder: it is lowered and
  // holds its fire.
  bool IsWeaponBlocked() const { return isWeaponBlocked_; }
  static constexpr float kWeaponReach = 0.8f;
  float WeaponGrabTimer() const { return weaponGrabTimer_; }

  // The gun in hand hit a character.
  void ReportSuccessfulHit(const Hit& hit, eng::GameObject& target);

  // --- engine callbacks ---
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  // The motor whose animation controller this is (animation events look it up).
  static CharacterMotor* Get(const eng::Animator* animator);

 private:
  // frame pipeline
  void Prepare(float dt);
  void UpdateGravity(float dt);
  void UpdateCommon(float dt);
  void UpdateWalk(float dt);
  void UpdateVertical(float dt);
  void UpdateRolling();
  void UpdateMelee();
  void UpdateWeapons();
  void UpdateFire(float dt);
  void UpdateTool();
  void UpdateGrenade();
  void UpdateCover(float dt);
  void StickToCover(float dt);
  bool StartClimb(Cover* cover, bool isVault);
  void UpdateClimb(float dt);
  void EndClimb();
  void UpdateVerticalSlide(float dt);
  void UpdateEquipmentAfterMove(float dt);
  void StartPump();
  void EndPump(bool continueLoading);
  void StartBulletLoad(BaseGun& gun);
  void SetEquipped(const WeaponDescription& weapon);
  void ShowGrenades();
  void RebuildHandGrenades(eng::GameObject* from);
  void DestroyHandGrenades();
  bool ThrowsLeft() const;
  void FaceCoverSide();
  float CapsuleRadius() const;
  void UpdateGround(float dt);
  void MoveAndRotate(float dt);
  void UpdateTimers(float dt);
  void UpdateCapsule(float dt);
  void UpdateAnimator(float dt);
  void EndFrame(float dt);
  void ClearFrameWishes();
  void UpdateWeaponBlock();
  void UpdateFeet();
  void Turn(float speed);
  void TurnImmediately();
  void ApplyVelocityToTheGround(eng::Vec3 velocity);
  void SetWalkMode(WalkMode mode);
  void RecomputeAngles();
  void NotifyCover();
  bool GroundWithin(float distance) const;
  void SetTrigger(const char* name);
  void ResetTrigger(const char* name);
  eng::Animator* Anim() const;
  eng::Rigidbody* Body() const;
  // Calls `call` on every component of this object implementing L that is not being
  // destroyed, found now, so listeners added after creation are told and destroyed ones not.
  template <class L, class F>
  void Notify(F&& call) const;
  void Broadcast(AlertType type, float range, bool isHostile, BaseActor* cause = nullptr);

  // components
  eng::Transient<eng::Ref<eng::CapsuleCollider>> capsule_;
  eng::Transient<eng::Ref<eng::Rigidbody>> body_;
  eng::Transient<eng::Ref<eng::Animator>> animator_;
  eng::Transient<eng::Ref<BaseActor>> actor_;
  eng::Transient<eng::Ref<CharacterVertical>> vertical_;
  eng::Transient<eng::Ref<eng::Transform>> leftFoot_, rightFoot_;

  float defaultHeight_ = 2.0f, defaultCenter_ = 1.0f, previousHeight_ = 2.0f;

  // movement
  CharacterMovement inputMovement_, lastMovingInput_, currentMovement_;
  float inputHoldTimer_ = 0, maxInputHold_ = 0;
  eng::Vec3 moveDirection_{0, 0, 1};
  eng::Vec3 localMovement_{0};
  float movementInput_ = 0;
  WalkMode lastWalkMode_ = WalkMode::None;
  bool wantsToSprint_ = false;
  bool useSprintAnimation_ = false;
  float sprintAnimationOffTimer_ = 0;
  bool isMoving_ = false;
  float directionChangeDelay_ = 0;

  // targets and angles
  eng::Vec3 bodyTarget_{0}, aimTarget_{0};
  bool hasBodyTarget_ = false, hasAimTarget_ = false;
  float bodyTurnSpeed_ = 10;
  eng::Vec3 currentBodyTarget_{0}, currentHeadTarget_{0};
  float horizontalAngle_ = 0, verticalAngle_ = 0, horizontalAngleDiff_ = 0;
  bool wouldTurnImmediately_ = false;
  float stepCursor_ = 0, currentStep_ = 0, settledYaw_ = 0;
  bool hasSettledYaw_ = false;

  // vertical
  bool isGrounded_ = true, wasGrounded_ = true, isFalling_ = false, isOnSlope_ = false;
  float slope_ = 0;
  eng::Vec3 groundNormal_{0, 1, 0};
  bool isJumping_ = false, isIntendingToJump_ = false, wantsToJump_ = false;
  float jumpAngle_ = 0, jumpForwardMultiplier_ = 0;
  float jumpTimer_ = 999, nextJumpTimer_ = 0, ignoreJumpTimer_ = 0, ignoreFallTimer_ = 0;
  float groundTimer_ = 0, noGroundTimer_ = 0, noMovementTimer_ = 0;

  // crouch, roll
  bool wantsToCrouch_ = false, isCrouching_ = false;
  bool isIntendingToRoll_ = false, isRolling_ = false;
  float rollAngle_ = 0;

  // melee and hits
  bool wantsToHit_ = false, wantsToCombo_ = false, wantsToBlock_ = false, isBlocking_ = false;
  bool isPerformingMelee_ = false, hasMeleeRootMotion_ = false, isWaitingForComboHit_ = false;
  bool checkForCombo_ = false;
  eng::Vec3 meleeTarget_{0};
  bool isGettingHit_ = false;
  float getHitWait_ = 0;
  double lastHitTime_ = -1e9;
  int meleeId_ = 0, scanId_[2] = {0, 0}, scanEndId_[2] = {0, 0}, momentId_[2] = {0, 0};
  float verticalMeleeAngle_ = 0;

  // processes and custom actions
  bool isInProcess_ = false;
  CharacterProcess process_;
  int customActionLayer_ = 0;
  eng::Vec3 lastKnownPosition_{0};
  bool hasLastKnownPosition_ = false;
  float coverTime_ = 0;

  // weapons
  mutable eng::Transient<WeaponDescription> equippedWeapon_;
  mutable eng::Transient<WeaponDescription> noWeapon_;
  Ostrim::WeaponEquipState equipState_ = Ostrim::WeaponEquipState::Unequipped;
  bool isUsingWeapon_ = false, isAlternateUse_ = false;
  bool isPumping_ = false, isLoadingBullet_ = false, isLoadingMagazine_ = false;
  bool willPerformPump_ = false, willReloadAfterPump_ = false;
  float postPumpDelay_ = 0;
  bool wantsToFire_ = false, hasFireCondition_ = false;
  int fireConditionSide_ = 0;
  bool isGrenadeTakenOut_ = false, isThrowingGrenade_ = false, hasThrown_ = false;
  eng::Vec3 throwTarget_{0};
  mutable eng::Transient<WeaponDescription> pendingWeapon_;
  bool isGoingToGrab_ = false, weaponWasUsed_ = false, keepUsingWeapon_ = false, unequippedThisFrame_ = false;
  float weaponGrabTimer_ = 0, pumpTimer_ = 0;
  bool isWeaponBlocked_ = false;
  bool isFiring_ = false, isZoomed_ = false, isScoped_ = false, wasZooming_ = false;
  bool wantsToScope_ = false, wantsBloom_ = false, wantsToMirror_ = false, isMirrored_ = false;
  bool isThrowingLeft_ = false, throwAnimationBegun_ = false, sawGrenadeAnimation_ = false;
  eng::Vec3 throwOrigin_{0}, throwVelocity_{0};
  float throwAngle_ = 0, throwBodyAngle_ = 0;
  eng::Transient<eng::Ref<eng::GameObject>> leftHandGrenade_, rightHandGrenade_;

  // cover
  Ostrim::CoverState cover_;
  eng::Ref<Cover> notifiedCover_;
  eng::Transient<CoverSearch> coverSearch_;
  eng::Transient<eng::Ref<Cover>> potentialCover_;
  bool wantsToTakeCover_ = false, wantsImmediateCoverSearch_ = false, needToEnterCoverByWalking_ = false;
  bool wantsToCrouchNearCovers_ = false, wantsToFaceDirection_ = false, wantsToAimWhenLeavingCover_ = false;
  bool hasCrouchCover_ = false;
  eng::Vec3 crouchCoverPosition_{0};
  float coverSearchTimer_ = 0;
  eng::Vec3 coverOffset_{0};

  // climbing
  eng::Transient<eng::Ref<Cover>> climbCover_;
  bool isClimbing_ = false, isClimbingAVault_ = false;
  float climbTime_ = 0, normalizedClimbTime_ = 0, climbDuration_ = 1, climbAngle_ = 0;
  eng::Vec3 climbDirection_{0, 0, 1}, climbOffset_{0};
  float vaultPosition_ = 0, climbHeight_ = 0, climbDepth_ = 0;

  // life and custom actions
  bool isResurrecting_ = false, wasAlive_ = true, isPerformingCustomAction_ = false;

  // one-frame wishes
  bool wantsToAim_ = false, wantsToZoom_ = false, wantsSmoothRotation_ = false, wantsToLiftArms_ = false;
  bool immediateAim_ = false, immediateIdle_ = false;

  // feet
  float leftFootHeight_ = 0, rightFootHeight_ = 0;
  int leftFootDir_ = 0, rightFootDir_ = 0;
  bool leftFootRaised_ = false, rightFootRaised_ = false;
};

template <class L, class F>
void CharacterMotor::Notify(F&& call) const {
  // Gathered first: a listener may add or destroy components while it is told.
  constexpr int kMax = 32;
  std::array<eng::Ref<eng::Component>, kMax> found;
  int n = 0;
  for (auto& c : gameObject().components())
    if (n < kMax && !c->destroyRequested() && dynamic_cast<L*>(c.get())) found[static_cast<size_t>(n++)] = c.get();
  for (int i = 0; i < n; ++i) {
    eng::Component* c = found[static_cast<size_t>(i)].get();
    if (!c || c->destroyRequested()) continue;
    if (auto* l = dynamic_cast<L*>(c)) call(*l);
  }
}

}  // namespace Ostrim
