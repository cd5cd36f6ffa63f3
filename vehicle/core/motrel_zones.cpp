/*
 * Trigger callbacks of two zones that act on a vehicle while it stays inside: one refills its fuel
 * tank, the other sets its drag from its speed. Both find the vehicle through the touching
 * collider and do nothing when the part they need is missing.
 */
#include <algorithm>

#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_gas_station.h"
#include "vehicle/core/motrel_speed_limiter.h"
#include "vehicle/core/parts/motrel_aero_dynamics.h"
#include "vehicle/core/parts/motrel_fuel_tank.h"
#include "vehicle/core/parts/motrel_other_addons.h"

namespace {
Motrel_CarController* VehicleOf(eng::Collider& c) { return c.GetComponentInParent<Motrel_CarController>(true); }
}  // namespace

void Motrel_GasStation::OnTriggerStay(eng::Collider& other) {
  Motrel_CarController* car = VehicleOf(other);
  Motrel_OtherAddons* hub = car ? car->OtherAddonsManager() : nullptr;
  Motrel_FuelTank* tank = hub ? hub->FuelTank() : nullptr;
  if (!tank) return;
  tank->fuelTankCapacity =
      std::min(tank->fuelTankCapacity + eng::Time::deltaTime() * refillSpeed, tank->fuelTankCapacityDefault);
}

void Motrel_SpeedLimiter::OnTriggerStay(eng::Collider& other) {
  Motrel_CarController* car = VehicleOf(other);
  eng::Rigidbody* rb = car ? car->Rigid() : nullptr;
  if (!rb) return;
  // 50 km/h gives a drag of 1, 100 km/h a drag of 2.
  const float drag = car->absoluteSpeed() * 0.02f;
  if (Motrel_AeroDynamics* aero = car->AeroDynamics(); aero && aero->isActiveAndEnabled()) {
    aero->SetZoneDrag(drag);
    return;
  }
  // Saved before the first overwrite and not again, or the zone's own drag would be kept as the
  // default.
  if (defaultDrag == -1) defaultDrag = rb->drag();
  rb->SetDrag(drag);
}

void Motrel_SpeedLimiter::OnTriggerExit(eng::Collider& other) {
  Motrel_CarController* car = VehicleOf(other);
  eng::Rigidbody* rb = car ? car->Rigid() : nullptr;
  if (!rb) return;
  // A negative value ends the override, so the part's next step goes back to its own drag rule.
  if (Motrel_AeroDynamics* aero = car->AeroDynamics()) aero->SetZoneDrag(-1);
  if (defaultDrag != -1) rb->SetDrag(defaultDrag);
}
