#pragma once
// Base of every customisation manager under the hub: reaches the hub's loadout, stores it and
// copies a manager's state into it.
#include "vehicle/core/motrel_component.h"
#include "vehicle/customisation/motrel_customization_loadout.h"

class Motrel_Customizer;

class IMotrel_UpgradeComponent {
 public:
  virtual ~IMotrel_UpgradeComponent() = default;
};

class Motrel_UpgradeComponent : public Motrel_Component, public IMotrel_UpgradeComponent {
 public:
  // The framework's Initialize(controller) stays reachable beside the managers' Initialize().
  using Motrel_Component::Initialize;

  // The hub of this vehicle, or null.
  Motrel_Customizer* Hub();
  // The hub's loadout (a fresh one is created when it has none); null without a hub (logged).
  Motrel_CustomizationLoadout* Loadout();
  void Save();
  void Load();
  // Copies the given manager's current choice into the hub's loadout.
  void Refresh(Motrel_UpgradeComponent* component);

 protected:
  // Saves when the hub's autoSave is on (nothing without a hub).
  void SaveIfAuto();
  bool HubOrLog();
};
