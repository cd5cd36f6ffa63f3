#pragma once
// Settings records of the character motor (set in scene data).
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

// The parts of the cover settings the motor's capsule and turning read.
struct CoverSettings {
  float LowCapsuleHeight = 0.75f;
  float LowAimCapsuleHeight = 1.25f;
  float LowRotationSpeed = 10;
  float TallRotationSpeed = 15;
  float EnterDistance = 0.15f;
  float LeaveDistance = 0.25f;
};

}  // namespace Ostrim
