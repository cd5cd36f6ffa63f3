#pragma once
// Settings records of the character motor (set in scene data).
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Ostrim {

struct JumpSettings {
  float Strength = 6;          // vertical launch speed
  float Speed = 5;             // horizontal launch speed at forward multiplier 1
  float CapsuleHeight = 1.0f;  // capsule height early in a jump
  float HeightDuration = 0.75f;
  float RotationSpeed = 50;
};

struct RollSettings {
  float CapsuleHeight = 1.0f;
  float RotationSpeed = 10;
};

struct AimSettings {
  float MaxAimAngle = 60;
  float WalkError = 2.5f;
  float RunError = 4;
  float SprintError = 6;
};

struct TurnSettings {
  float StandingRotationSpeed = 5;
  float RunningRotationSpeed = 5;
  float MeleeIdleRotationSpeed = 7;
  float MeleeAttackRotationSpeed = 10;
  float SprintingRotationSpeed = 20;
  float GrenadeRotationSpeed = 20;
};

struct ShoulderSettings {
  eng::Vec3 Standing{0, 1.4f, 0};
  eng::Vec3 Crouching{0, 0.9f, 0};
};

struct HitResponseSettings {
  float Wait = 0.5f;  // minimum time between hit reactions
  float Strength = 20;
};

// How often a motor looks for covers (seconds between searches), by whether it moves and
// whether it is in a cover.
struct CoverUpdateSettings {
  float IdleNonCover = 10;
  float IdleCover = 2;
  float MovingNonCover = 0.5f;
  float MovingCover = 0.1f;
};

struct CoverSettings {
  bool CanUseTallCorners = true;
  bool CanUseLowCorners = false;
  float ExitBack = 120;  // degrees off the cover's facing a move must point to leave backwards
  float LowCapsuleHeight = 0.75f;
  float LowAimCapsuleHeight = 1.25f;
  float LowRotationSpeed = 10;
  float TallRotationSpeed = 15;
  float EnterDistance = 0.15f;
  float LeaveDistance = 0.25f;
  float ClimbDistance = 0.5f;
  float MinCrouchDistance = 0.2f;
  float MaxCrouchDistance = 1.5f;
  float PivotSideMargin = 0.5f;
  float CornerAimTriggerDistance = 0.6f;
  float TallSideEnterRadius = 0.15f;
  float TallSideLeaveRadius = 0.05f;
  float LeftTallCornerOffset = 0.2f;
  float RightTallCornerOffset = 0.2f;
  float LowSideEnterRadius = 0.3f;
  float LowSideLeaveRadius = 0.2f;
  float LeftLowCornerOffset = 0.4f;
  float RightLowCornerOffset = 0.4f;
  float DirectionChangeDelay = 0.25f;
  eng::Vec3 CornerOffset{0.8f, 0, 0};
  CoverUpdateSettings Update;
};

// Grenades a character throws: the templates held in each hand and the throw itself.
struct GrenadeSettings {
  eng::Ref<eng::GameObject> Left;
  eng::Ref<eng::GameObject> Right;
  float MaxVelocity = 10;  // largest throw speed, and the push along the throw on release
  float Gravity = 12.5f;   // of the flying grenade and of the path prediction
  float Step = 0.05f;      // seconds between predicted path points
  eng::Vec3 StandingOrigin{0.33f, 1.88f, 0};
  eng::Vec3 CrouchOrigin{0.5f, 1.43f, 0};
  bool DropOnHit = true;
};

// A climb or a vault over a cover. The capsule shrinks to CapsuleHeight for the first half
// and is off between the CollisionOff and CollisionOn fractions of the climb. The first half
// lifts the body by VerticalScale times the obstacle's height; the second carries it forward
// by HorizontalScale times the way onto the top (a climb) or over the obstacle (a vault), with
// Push metres a second more between the PushOn and PushOff fractions.
struct ClimbSettings {
  float CapsuleHeight = 1.5f;
  float VerticalScale = 1.0f;
  float HorizontalScale = 1.05f;
  float Push = 0.5f;
  float PushOn = 0.6f;
  float PushOff = 0.9f;
  float CollisionOff = 0.3f;
  float CollisionOn = 0.7f;

  static ClimbSettings Vault() {
    ClimbSettings s;
    s.VerticalScale = 1.3f;
    s.HorizontalScale = 1.4f;
    s.Push = 0;
    s.PushOn = 0;
    s.PushOff = 1.0f;
    s.CollisionOff = 0.1f;
    s.CollisionOn = 0.7f;
    return s;
  }
};

// Arm and head aiming corrections applied by the animation rig; the motor only carries them.
struct IKSettings {
  bool Enabled = true;
  float HeadWeight = 1;     // how far the head turns toward the look target
  float ArmWeight = 1;      // how far the arms bend toward the aim target
  float MinAimDistance = 1; // closer aim targets do not bend the arms further
};

// A scripted stretch of animation (opening a door, sitting down) that the motor lets the
// animation drive; it starts with its trigger and ends with InputProcessEnd.
struct CharacterProcess {
  std::string AnimationTrigger;
  bool CanMove = false;  // the character still walks and turns during it
};

}  // namespace Ostrim
