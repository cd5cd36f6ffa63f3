#pragma once
// Surface properties of colliders.
//
// PhysicMaterial is an asset: colliders refer to one by handle (Collider::sharedMaterial), and
// game code compares materials by identity (the same asset object), never by value. A collider
// without a material behaves as the default material (friction 0.6/0.6, bounciness 0, Average).
//
// How the simulation uses it (differences from what a game developer may expect):
//  - one friction coefficient per contact: the combined dynamicFriction. staticFriction is kept
//    and readable but the solver (Bullet) has no separate static coefficient;
//  - combine modes are resolved per contact as Average < Minimum < Multiply < Maximum: when the
//    two colliders ask for different modes the later one in that list wins.
#include "engine/core/engine.h"

namespace eng {

enum class PhysicMaterialCombine { Average = 0, Minimum = 2, Multiply = 1, Maximum = 3 };

class PhysicMaterial : public Asset {
  ENG_ASSET(PhysicMaterial)
  PhysicMaterial() = default;
  explicit PhysicMaterial(std::string n) { SetName(std::move(n)); }

  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  // Combines two values by the stronger of the two modes (see above).
  static float Combine(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb);
};

}  // namespace eng
