/*
 * Advances a rotor angle each frame by speed times frame time and writes it to the chosen local
 * axis.
 */
#include "aircraft_traffic/helicopter/heli_rotor_controller.h"

#include <cmath>

#include "engine/core/time.h"

namespace Rotavel {

void HeliRotorController::SetRotarSpeed(float v) { rotarSpeed_ = eng::Clamp(v, 0.0f, 3000.0f); }

void HeliRotorController::Start() { restAngles_ = transform().localEulerAngles(); }

void HeliRotorController::Update() {
  const float speed = std::max(rotarSpeed_, minIdleSpeed);
  const float step = speed * eng::Time::deltaTime();
  // 350 plus a step of 20 wraps to 10; reversed rotors run through negative angles.
  rotateDegree = std::fmod(rotateDegree + (InverceRotate ? -step : step), 360.0f);
  eng::Vec3 angles = restAngles_;
  angles[static_cast<int>(RotateAxis)] = rotateDegree;
  transform().SetLocalEulerAngles(angles);
}

}  // namespace Rotavel
