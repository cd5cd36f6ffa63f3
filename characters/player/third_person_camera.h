#pragma once
// The on-foot camera: follows the character motor it is given as Target from behind the
// shoulder, orbits by its Horizontal (yaw) and Vertical (pitch, positive looks down) angles,
// picks a placement from the character's situation (CameraStates), eases between them, and
// pulls in toward the character when geometry stands between them.
//
// It runs late in the frame after every motor (ExecutionOrder), so it sees the character's
// final pose of the frame. Place it on an object with an eng::Camera to drive its field of
// view as well.
#include <string>

#include "characters/player/camera_states.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Ostrim {

class CharacterMotor;
class ThirdPersonController;

class ThirdPersonCamera final : public eng::Component {
  ENG_COMPONENT(ThirdPersonCamera)
  ThirdPersonCamera() = default;
  ThirdPersonCamera(const ThirdPersonCamera&) = default;

  // The motor to follow; assign here (scene data) or through SetTarget.
  eng::Ref<CharacterMotor> Target;
  eng::Transient<eng::Event<>> TargetChanged;
  bool AvoidObstacles = true;
  bool IgnoreObstaclesWhenZooming = true;
  float Zoom = 10;
  bool ShakingAffectsAim = true;
  bool AskForSmoothRotations = true;
  CameraStates States;
  float Horizontal = 0;
  float Vertical = 0;

  void SetTarget(CharacterMotor* motor);

  // Places the camera now with the current angles and placement.
  void UpdatePosition();
  // The point the centre of the view rests on: the first character or geometry hit along
  // the view beyond the followed character, or a far point. With gun aiming the shake is
  // left out unless ShakingAffectsAim.
  eng::Vec3 CalculateAimTarget(bool isGun) const;
  // Shakes the view for duration seconds with the given strength.
  void Shake(float intensity, float duration);
  // Turns the view smoothly by the given angles over the next frames.
  void Turn(float horizontal, float vertical);

  // --- queries ---
  const std::string& State() const { return stateName_; }
  float StateFOV() const { return stateFov_; }
  float CrosshairAlpha() const { return crosshairAlpha_; }
  eng::Vec3 ShakeOffset() const { return shakeOffset_; }
  const CameraState& CurrentState() const;
  eng::Vec3 CurrentOffset() const { return currentOffset_; }
  eng::Vec3 CurrentPivot() const { return currentPivot_; }
  eng::Vec3 ObstacleFix() const { return obstacleFix_; }
  // Looking over the left shoulder (standing at a tall cover's left side).
  bool IsMirrored() const { return isMirrored_; }

  void LateUpdate() override;
  int ExecutionOrder() const override { return 100; }

 private:
  void ChooseState();
  void UpdateShake();
  enum class FixMode { Smooth, Keep, Snap };
  void Place(FixMode mode);
  eng::Vec3 PivotOf(const CameraState& s) const;
  eng::Vec3 OffsetOf(const CameraState& s) const;
  void UpdateMirroring();
  static bool IsBesideCorner(const CharacterMotor& m);
  eng::Vec3 ObstaclePush(const eng::Vec3& cameraPosition) const;
  ThirdPersonController* Controller() const;

  eng::Ref<CharacterMotor> lastTarget_;
  const CameraState* state_ = nullptr;
  std::string stateName_ = "Default";
  float stateFov_ = 60;
  eng::Vec3 currentPivot_{0}, currentOffset_{0};
  bool hasPlacement_ = false;
  eng::Vec3 obstacleFix_{0};
  float horizontalDifference_ = 0, verticalDifference_ = 0;
  float crosshairAlpha_ = 0;
  float shakeTime_ = 0, shakeDuration_ = 0, shakeIntensity_ = 0;
  eng::Vec3 shakeOffset_{0}, shakeTarget_{0};
  bool scoped_ = false;
  bool isMirrored_ = false;
};

}  // namespace Ostrim
