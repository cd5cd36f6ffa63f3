#pragma once
// A ground enemy, declared as far as the helicopter's weapons reach it so far: the damage
// entry point. The ground enemies complete this class; GetDamage is virtual so that the
// weapons' tests can stand their own targets in for enemies.
#include "engine/core/component.h"

namespace Rotavel {

class EnemyAI : public eng::Component {
 public:
  EnemyAI() = default;
  EnemyAI(const EnemyAI&) = default;

  virtual void GetDamage(int damage) = 0;
};

}  // namespace Rotavel
