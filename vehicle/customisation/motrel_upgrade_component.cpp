/*
 * Gives the upgrade managers a common way to their vehicle's customisation hub, which is reached
 * through the car controller. A manager's choice travels in two steps: Refresh copies it into the
 * hub's loadout, then Save or SaveIfAuto writes that loadout out, so saving before Refresh would
 * store the earlier choice.
 */
#include "vehicle/customisation/motrel_upgrade_component.h"

#include "engine/core/log.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/customisation/motrel_customizer.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_appearance.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_customization_manager.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_performance.h"

Motrel_Customizer* Motrel_UpgradeComponent::Hub() {
  Motrel_CarController* car = CarController();
  return car ? car->Customizer() : nullptr;
}

bool Motrel_UpgradeComponent::HubOrLog() {
  if (Hub()) return true;
  Motrel_CarController* car = CarController();
  eng::Log::Error("Customizer component couldn't found on the " +
                  (car ? car->gameObject().name() : gameObject().name()) + "!");
  return false;
}

// Null without a hub, after logging it, so callers must test the result.
Motrel_CustomizationLoadout* Motrel_UpgradeComponent::Loadout() {
  if (!HubOrLog()) return nullptr;
  return &Hub()->GetLoadout();
}

void Motrel_UpgradeComponent::Save() {
  if (!HubOrLog()) return;
  Hub()->Save();
}

void Motrel_UpgradeComponent::Load() {
  if (!HubOrLog()) return;
  Hub()->Load();
}

// Asks Hub directly, so a vehicle without a hub is passed over with no error logged.
void Motrel_UpgradeComponent::SaveIfAuto() {
  if (Motrel_Customizer* hub = Hub(); hub && hub->autoSave) Save();
}

void Motrel_UpgradeComponent::Refresh(Motrel_UpgradeComponent* component) {
  if (!HubOrLog() || !component) return;
  Motrel_CustomizationLoadout& l = Hub()->GetLoadout();
  // The component's runtime type decides which loadout fields are written; a type not listed in
  // this chain changes nothing, so a new kind of manager needs its own branch.
  if (auto* m = dynamic_cast<Motrel_VehicleUpgrade_WheelManager*>(component)) {
    l.wheel = m->wheelIndex;
  } else if (auto* m = dynamic_cast<Motrel_VehicleUpgrade_UpgradeManager*>(component)) {
    l.engineLevel = m->EngineLevel();
    l.brakeLevel = m->BrakeLevel();
    l.handlingLevel = m->HandlingLevel();
    l.speedLevel = m->SpeedLevel();
  } else if (auto* m = dynamic_cast<Motrel_VehicleUpgrade_PaintManager*>(component)) {
    l.paint = m->color;
  } else if (auto* m = dynamic_cast<Motrel_VehicleUpgrade_SpoilerManager*>(component)) {
    l.spoiler = m->spoilerIndex;
  } else if (auto* m = dynamic_cast<Motrel_VehicleUpgrade_SirenManager*>(component)) {
    l.siren = m->sirenIndex;
  } else if (auto* m = dynamic_cast<Motrel_VehicleUpgrade_CustomizationManager*>(component)) {
    // Shares the manager's record instead of copying it, so its later edits to that record show in
    // the loadout without another Refresh.
    l.customizationData = m->customizationData;
  } else if (auto* m = dynamic_cast<Motrel_VehicleUpgrade_DecalManager*>(component)) {
    l.decalIndexFront = m->index_decalFront;
    l.decalIndexBack = m->index_decalBack;
    l.decalIndexLeft = m->index_decalLeft;
    l.decalIndexRight = m->index_decalRight;
  } else if (auto* m = dynamic_cast<Motrel_VehicleUpgrade_NeonManager*>(component)) {
    l.neonIndex = m->index;
  }
}
