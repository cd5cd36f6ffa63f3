#pragma once
// Spins one rotor about one of its local axes, never slower than its idle speed.
#include "engine/core/component.h"

namespace Rotavel {

enum class Axis { X = 0, Y = 1, Z = 2 };

class HeliRotorController : public eng::Component {
  ENG_COMPONENT(HeliRotorController)
 public:
  HeliRotorController() = default;
  HeliRotorController(const HeliRotorController&) = default;

  float minIdleSpeed = 50;  // degrees per second
  bool InverceRotate = false;
  Axis RotateAxis = Axis::Y;
  float rotateDegree = 0;  // current angle, -360..360

  // Degrees per second, kept within 0..3000.
  float RotarSpeed() const { return rotarSpeed_; }
  void SetRotarSpeed(float v);

  void Start() override;
  void Update() override;

 private:
  float rotarSpeed_ = 0;
  eng::Vec3 restAngles_{0};  // local Euler angles at the first frame
};

}  // namespace Rotavel
