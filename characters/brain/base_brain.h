#pragma once
// The decision-making component of an AI character. The behaviour-graph interpreter derives
// from it; the actor layer only asks it for the current threat.
#include "engine/core/component.h"

namespace Ostrim {

class BaseActor;

class BaseBrain : public eng::Component {
 public:
  // The enemy the brain is dealing with, or none.
  virtual BaseActor* Threat() const = 0;
};

}  // namespace Ostrim
