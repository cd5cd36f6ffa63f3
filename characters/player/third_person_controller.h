#pragma once
// Turns the player's per-frame inputs into requests on the character motor of the same
// object, through a small mode machine chosen afresh every frame: a grenade in hand, aiming,
// sprinting, a melee target in reach, a cover, or the default.
//
// The input component writes the per-frame inputs and one-frame wishes and then calls
// ManualUpdate (it sets WaitForUpdateCall so that LateUpdate does nothing). Without an input
// component the controller runs itself in LateUpdate, before the motor. While the motor is
// switched off (the player is parked or driving) nothing reaches it and the wishes are
// dropped, so a request held during a check does not fire when the motor comes back.
#include "characters/actors/character_movement.h"
#include "characters/actors/weapon_description.h"
#include "characters/player/player_input.h"
#include <array>
#include <span>

#include "engine/core/component.h"
#include "engine/ui/widgets.h"

namespace Ostrim {

class BaseActor;
class CharacterMotor;
class Cover;

class ThirdPersonController final : public eng::Component, public IPlayerInput {
  ENG_COMPONENT(ThirdPersonController)
  ThirdPersonController() = default;
  ThirdPersonController(const ThirdPersonController&) = default;

  enum class Mode { Default = 0, Cover = 1, Sprint = 2, Aim = 3, Grenade = 4, Melee = 5 };

  // --- settings ---
  bool AutoTakeCover = true;
  float CoverEnterDelay = 0.1f;
  bool AlwaysAim = false;
  bool AimWhenWalking = false;
  bool CrouchNearCovers = true;
  bool ImmediateTurns = true;
  bool CancelHurt = true;
  float MeleeRadius = 4.0f;
  float MinMeleeDistance = 1.5f;
  float AimSustain = 0.4f;
  float NoAimSustain = 0.14f;
  float ThrowAngleOffset = 30;
  float MaxThrowAngle = 45;
  float PostLandAimDelay = 0.4f;
  float ArmLiftDelay = 1.5f;
  // Shown while a grenade is in hand: a marker along the predicted flight (placed at its
  // start, the flight's points readable through GrenadePathPoints) and one where it lands.
  eng::Ref<eng::GameObject> ExplosionPreview;
  eng::Ref<eng::GameObject> PathPreview;
  // Shown while scoping.
  eng::Ref<eng::ui::Image> Scope;

  // --- per-frame inputs (written by the input component) ---
  bool FireInput = false;
  bool ZoomInput = false;
  bool ScopeInput = false;
  bool BlockInput = false;
  eng::Vec3 BodyTargetInput{0};
  eng::Vec3 AimTargetInput{0};
  float GrenadeHorizontalAngleInput = 0;
  float GrenadeVerticalAngleInput = 0;
  CharacterMovement MovementInput;
  bool WaitForUpdateCall = false;

  // --- one-frame wishes ---
  void InputMelee() { wantsToHit_ = true; }
  void InputRoll(float angle);
  void InputJump();
  void InputJump(float angle);
  void InputCrouch() { wantsToCrouch_ = true; }
  void InputTakeCover() { wantsToTakeCover_ = true; }
  void InputReload() { wantsToReload_ = true; }
  void InputEquip(const WeaponDescription& weapon) { equipWish_ = weapon; }
  void InputUnequip() { wantsToUnequip_ = true; }
  void InputTakeGrenade() { wantsToTakeGrenade_ = true; }
  void InputCancelGrenade() { wantsToCancelGrenade_ = true; }
  void InputThrowGrenade() { wantsToThrowGrenade_ = true; }
  void InputAim() { wantsToAim_ = true; }
  void InputClimbOrVault(Cover* cover);

  // --- queries ---
  Ostrim::ThirdPersonController::Mode CurrentMode() const { return mode_; }
  // Zoom held with a weapon that can aim down its sights now.
  bool IsZooming() const;
  bool IsScoping() const { return ScopeInput && CouldScope(); }
  bool IsMelee() const { return mode_ == Mode::Melee; }
  bool IsAiming() const { return mode_ == Mode::Aim; }
  // A gun in hand that is ready to aim, with zoom held.
  bool CouldScope() const;
  BaseActor* MeleeTarget() const;
  // The predicted flight of the grenade in hand (empty outside grenade mode).
  std::span<const eng::Vec3> GrenadePathPoints() const {
    return {grenadePath_->data(), static_cast<size_t>(hasGrenadePath_ ? grenadePathLength_ : 0)};
  }
  eng::GameObject* ExplosionPreviewInstance() const { return explosionPreview_->get(); }
  eng::GameObject* PathPreviewInstance() const { return pathPreview_->get(); }
  // Degrees above the horizontal of the throw the grenade angles ask for.
  float ThrowAngle() const;
  CharacterMotor* Motor() const;

  // Runs one controller update now (the input component calls it every frame).
  void ManualUpdate();

  void Awake() override;
  void LateUpdate() override;
  // Before the motor, so requests made in the late update still reach this frame's motor.
  int ExecutionOrder() const override { return -10; }

 private:
  Mode SelectMode();
  void RunMode(Mode mode, float dt);
  void ClearWishes();

  bool IsWeaponReady() const;
  bool HasGrenadeInHand() const;
  bool CheckSprinting() const;
  bool CheckAiming();
  BaseActor* FindMeleeTarget() const;
  void CancelHurtFor(float seconds);

  void CheckMovement(float cap);
  void CheckEquipment();
  void CheckJump();
  void CheckRoll();
  void CheckClimb();
  void CheckCrouch();
  void CheckCover();
  void CheckGrenade();
  void CheckMelee();
  void CheckReload();
  void CheckArmLift(float dt);
  void ResetArmLift();
  void Unzoom();
  void UpdateAim(float dt);
  void UpdateMeleeMode();
  void UpdateGrenadeMode();
  void DestroyPreviews();

  eng::Transient<eng::Ref<CharacterMotor>> motor_;
  eng::Transient<eng::Ref<BaseActor>> actor_;

  Mode mode_ = Mode::Default;

  // wishes
  bool wantsToHit_ = false, wantsToRoll_ = false, wantsToJump_ = false, hasJumpAngle_ = false;
  bool wantsToCrouch_ = false, wantsToTakeCover_ = false, wantsToReload_ = false, wantsToUnequip_ = false;
  bool wantsToTakeGrenade_ = false, wantsToCancelGrenade_ = false, wantsToThrowGrenade_ = false;
  bool wantsToAim_ = false;
  float rollAngle_ = 0, jumpAngle_ = 0;
  WeaponDescription equipWish_;
  eng::Ref<Cover> climbWish_;

  // timers
  float coverDelay_ = 0;
  float aimSustain_ = 0;
  float noAimSustain_ = 0;
  float postSprintNoAutoAim_ = 0;
  float armLiftTimer_ = 0, armLiftRetain_ = 0;
  float postLandWait_ = 0;
  float cancelHurtTimer_ = 0;
  bool wasSprinting_ = false;
  bool isZoomed_ = false;

  eng::Ref<BaseActor> meleeTarget_;

  static constexpr int kGrenadePathSize = 128;
  eng::Transient<std::array<eng::Vec3, kGrenadePathSize>> grenadePath_;
  int grenadePathLength_ = 0;
  bool hasGrenadePath_ = false;
  eng::Transient<eng::Ref<eng::GameObject>> explosionPreview_, pathPreview_;
};

}  // namespace Ostrim
