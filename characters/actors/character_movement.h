#pragma once
// One frame's movement request for a character motor.
#include "engine/core/math.h"

namespace Ostrim {

struct CharacterMovement {
  eng::Vec3 Direction{0};
  // 0.5 walks, 1 runs, above 1.1 sprints.
  float Magnitude = 0;
  // The motor keeps a one-frame request going for at least this long.
  float MinDuration = 0;
  bool IsSlowedDown = false;

  CharacterMovement() = default;
  CharacterMovement(const eng::Vec3& direction, float magnitude, float minDuration = 0,
                    bool isSlowedDown = false)
      : Direction(direction), Magnitude(magnitude), MinDuration(minDuration), IsSlowedDown(isSlowedDown) {}

  eng::Vec3 Value() const { return Direction * Magnitude; }
  bool IsMoving() const { return eng::SqrMagnitude(Value()) > 0.1f; }
  bool IsRunning() const { return IsMoving() && Magnitude > 0.6f && Magnitude <= 1.1f; }
  bool IsSprinting() const { return IsMoving() && Magnitude > 1.1f; }
};

}  // namespace Ostrim
