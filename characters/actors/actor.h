#pragma once
// The actor an AI drives: one-frame inputs (move to, look, aim, fire, melee, crouch, roll,
// reload, equip, grenades, covers, custom actions) that become requests on the character's
// motor, and navigation along a path with local avoidance of other actors.
//
// Every input is a wish for the frame it is given in. InputMoveTo in particular must be
// repeated each frame: a target not renewed is dropped at the end of the frame.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "characters/actors/base_actor.h"
#include "characters/actors/character_movement.h"
#include "characters/actors/weapon_description.h"
#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_mesh.h"

namespace Ostrim {

class CharacterMotor;
class BaseBrain;
class DarkZone;
class LightZone;
class GrassZone;

class Actor final : public BaseActor, public ISuccessfulHitListener {
  ENG_COMPONENT(Actor)
  Actor() = default;

  static constexpr int kMaxCorners = 64;

  bool AvoidOtherActors = true;
  float ObstructionRadius = 1.5f;

  // --- inputs ---
  void InputMoveTo(const eng::Vec3& target, float speed);
  void InputMovement(const CharacterMovement& movement);
  void InputLook(const eng::Vec3& position);
  void InputAim(const eng::Vec3& position);
  void InputAim();
  void InputCrouch();
  void InputFire(const eng::Vec3& position);
  void InputFire();
  void InputFireAvoidFriendly(const eng::Vec3& position);
  void InputFireAvoidFriendly();
  void InputMelee(const eng::Vec3& target);
  void InputMelee();
  void InputBlock();
  void InputRoll(float angle);
  void InputReload();
  void InputEquip();
  void InputEquip(const WeaponDescription& weapon);
  void InputUnequip();
  void InputThrowGrenade(const eng::Vec3& target);
  void InputTakeCover();
  void InputLeaveCover();
  void InputCustomAction(const std::string& name);

  // --- queries ---
  bool IsArmed() const;
  bool IsThrowing() const;
  eng::Vec3 HeadDirection() const;
  bool IsPerformingCustomAction() const;
  BaseActor* Threat() const;
  CharacterMotor* Motor() const;
  WeaponDescription Weapon() const;
  bool IsEquipped() const;
  bool IsUnequipped() const;
  bool IsRolling() const;
  bool IsCrouching() const;
  bool IsInLowCover() const;
  bool IsReloading() const;
  eng::Vec3 BodyLookTarget() const;
  eng::Vec3 MoveDirection() const { return moveDirection_; }
  eng::Vec3 MoveTarget() const { return moveTarget_; }
  float MovePathLength() const { return movePathLength_; }
  float MoveSpeed() const { return moveSpeed_; }  // of the latest move-to input
  bool HasMoveTarget() const { return hasMoveTarget_; }
  bool IsAvoiding() const { return isAvoiding_; }
  eng::Vec3 AvoidDirection() const { return avoidDirection_; }
  bool CanMoveTo(const eng::Vec3& target);
  bool CanMoveToAvoiding(const eng::Vec3& target, const eng::Vec3& avoid, float distance);
  float GetViewDistance(float viewDistance, bool isAlerted) const;

  // --- reports ---
  // The actor's weapon hit a character; an actor of another side becomes the possible threat.
  void OnSuccessfulHit(const Hit& hit) override;
  void OnEnterDarkness(DarkZone* zone);
  void OnLeaveDarkness(DarkZone* zone);
  void OnEnterLight(LightZone* zone);
  void OnLeaveLight(LightZone* zone);
  void OnEnterGrass(GrassZone* zone);
  void OnLeaveGrass(GrassZone* zone);
  int planCount() const { return planCount_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void UpdatePath();
  void UpdatePathLength(const eng::Vec3& nextPoint, int fromCorner);
  bool CheckIncomingCollisions(const eng::Vec3& direction, float speed);
  void Move(const eng::Vec3& velocity, bool canSideStep);
  void AvoidAlong(const eng::Vec3& direction, float speed);
  bool CanMoveInDirection(const eng::Vec3& direction) const;
  WeaponDescription& WeaponInHand() const;

  eng::Transient<eng::Ref<CharacterMotor>> motor_;
  eng::Vec3 moveDirection_{0, 0, 1};
  eng::Transient<eng::Ref<BaseActor>> possibleThreat_;
  eng::Transient<std::vector<eng::Ref<DarkZone>>> darkZones_;
  eng::Transient<std::vector<eng::Ref<LightZone>>> lightZones_;
  eng::Transient<std::vector<eng::Ref<GrassZone>>> grassZones_;

  bool hasMoveTarget_ = false;
  bool keepMoving_ = false;
  eng::Vec3 moveTarget_{0};
  float moveSpeed_ = 1;
  float movePathLength_ = 0;

  eng::Transient<std::unique_ptr<eng::NavMeshPath>> path_;
  eng::Transient<std::unique_ptr<eng::NavMeshPath>> sparePath_;
  eng::Transient<std::array<eng::Vec3, kMaxCorners>> corners_;
  eng::Transient<std::array<eng::Vec3, kMaxCorners>> spareCorners_;
  int cornerCount_ = 0;
  int currentCorner_ = 0;
  bool isReachable_ = false;
  eng::Vec3 reachabilityTarget_{0};

  eng::Vec3 moveVelocity_{0};

  bool isAvoiding_ = false;
  float avoidTime_ = 0;
  eng::Vec3 avoidDirection_{0};
  float avoidSpeed_ = 0;

  eng::Transient<std::vector<eng::Ref<Actor>>> nearby_;
  int nearbyCount_ = 0;
  double lastScanTime_ = -1e9;
  float scanDelay_ = 0;

  float throwTimer_ = 0;
  eng::Vec3 throwTarget_{0};
  bool isThrowing_ = false;

  int planCount_ = 0;
  eng::Transient<eng::Event<const eng::SceneInfo&, eng::LoadSceneMode>::Id> sceneLoadedId_;
  eng::Transient<bool> subscribed_;
};

}  // namespace Ostrim
