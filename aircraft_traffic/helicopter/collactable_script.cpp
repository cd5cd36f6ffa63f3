#include "aircraft_traffic/helicopter/collactable_script.h"

#include "aircraft_traffic/helicopter/gasoline.h"
#include "aircraft_traffic/helicopter/gun_controller.h"
#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"

namespace Rotavel {

namespace {
const char* Name(CollactableType t) {
  switch (t) {
    case CollactableType::Gasoline: return "fuel";
    case CollactableType::AmmoMachinegun: return "machine-gun rounds";
    case CollactableType::AmmoMissile: return "missiles";
  }
  return "?";
}
}  // namespace

void CollactableScript::OnTriggerEnter(eng::Collider& other) {
  // The destroy waits for the frame's end: the helicopter's other colliders must not pay twice.
  if (taken_ || !other.CompareTag("Helicopter")) return;
  // Fuel would bring a dead helicopter back to life (its death is an empty tank).
  if (HelicopterController* heli = HelicopterController::Instance(); heli && heli->Health <= 0) return;
  switch (collactableType) {
    case CollactableType::AmmoMissile: {
      GunController* guns = GunController::Instance();
      if (!guns) return;
      guns->Add_Ammo_Missile(Amount, audioClip.get());
      break;
    }
    case CollactableType::AmmoMachinegun: {
      GunController* guns = GunController::Instance();
      if (!guns) return;
      guns->Add_Ammo_MachineGun(Amount, audioClip.get());
      break;
    }
    case CollactableType::Gasoline: {
      Gasoline* tank = Gasoline::Instance();
      if (!tank) return;
      tank->Add_Gassoline(static_cast<float>(Amount), audioClip.get());
      break;
    }
  }
  taken_ = true;
  eng::Log::Infof("[Pickup] {} taken: {} {}", gameObject().name(), Amount, Name(collactableType));
  eng::Destroy(&gameObject());
}

}  // namespace Rotavel
