#pragma once
// Base of the customisation managers under the customisation hub; the customisation Part
// gives them their protocol.
#include "vehicle/core/motrel_component.h"

class IMotrel_UpgradeComponent {
 public:
  virtual ~IMotrel_UpgradeComponent() = default;
};

class Motrel_UpgradeComponent : public Motrel_Component, public IMotrel_UpgradeComponent {};
