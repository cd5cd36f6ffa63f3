#pragma once
// The handling set-up manager: suspension per axle, camber per axle, headlight and tyre-smoke
// colours. The current record is the loadout's own (shared), the built values are captured once.
#include <memory>

#include "engine/core/routine.h"
#include "vehicle/customisation/motrel_upgrade_component.h"

class Motrel_VehicleUpgrade_CustomizationManager : public Motrel_UpgradeComponent {
  ENG_COMPONENT(Motrel_VehicleUpgrade_CustomizationManager)
 public:
  Motrel_VehicleUpgrade_CustomizationManager() = default;
  Motrel_VehicleUpgrade_CustomizationManager(const Motrel_VehicleUpgrade_CustomizationManager& o);

  std::shared_ptr<Motrel_CustomizationData> customizationData;
  std::shared_ptr<Motrel_CustomizationData> customizationDataDefault;

  void SetFrontCambers(float camber);
  void SetRearCambers(float camber);
  void SetFrontSuspensionsTargetPos(float t);
  void SetRearSuspensionsTargetPos(float t);
  void SetAllSuspensionsTargetPos(float t);
  void SetFrontSuspensionsDistances(float d);
  void SetRearSuspensionsDistances(float d);
  void SetFrontSuspensionsSpringForce(float f);
  void SetRearSuspensionsSpringForce(float f);
  void SetFrontSuspensionsSpringDamper(float d);
  void SetRearSuspensionsSpringDamper(float d);
  void SetHeadlightsColor(const eng::Color& color);
  void SetSmokeColor(const eng::Color& color);
  void Repair();

  using Motrel_UpgradeComponent::Initialize;
  // Starts the initialisation routine (runs at the end of the frame).
  void Initialize();
  void Restore();

 private:
  eng::Routine InitializeRoutine();
  void Capture(Motrel_CustomizationData& into);
  void Apply(const Motrel_CustomizationData& data);
  void Stored();  // refresh and, with autoSave, save
  // While restoring, the setters store nothing (the hub deletes the key afterwards).
  bool restoring_ = false;
};
