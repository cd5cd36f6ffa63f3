#pragma once
// The player's raw vehicle inputs for one frame. The input manager fills one shared record
// and every player-controlled vehicle reads that same object (held by shared_ptr), so a
// value written once is seen by all of them. Nothing here is clamped.
#include "engine/core/math.h"

struct Motrel_Inputs {
  float throttleInput = 0;
  float brakeInput = 0;
  float steerInput = 0;  // negative to the left
  float handbrakeInput = 0;
  float clutchInput = 0;
  float nosInput = 0;
  eng::Vec2 mouseInput{0};  // camera orbit axis

  Motrel_Inputs() = default;
  Motrel_Inputs(float throttle, float brake, float steer, float handbrake, float clutch, float nos, float orbitX,
                float orbitY)
      : throttleInput(throttle),
        brakeInput(brake),
        steerInput(steer),
        handbrakeInput(handbrake),
        clutchInput(clutch),
        nosInput(nos),
        mouseInput(orbitX, orbitY) {}

  void Clear() { *this = Motrel_Inputs(); }
};
