#pragma once
// The nitrous boost, as far as the car controller reads it; its own Part completes it.
#include "vehicle/core/motrel_component.h"

class Motrel_Nos : public Motrel_Component {
 public:
  bool nosInUse = false;  // boost active this frame
  float torqueMultiplier = 1.5f;
};
