/*
 * Finds the vehicle from the touching collider, then tests each wheel by its own position, so the
 * front tyres can go flat while the rear ones are still outside the strip.
 */
#include "vehicle/core/motrel_spike_strip.h"

#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_damage.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

void Motrel_SpikeStrip::Awake() { col = GetComponent<eng::Collider>(); }

void Motrel_SpikeStrip::OnTriggerStay(eng::Collider& other) {
  if (!enabled() || !col) return;
  Motrel_CarController* car = other.GetComponentInParent<Motrel_CarController>(true);
  if (!car) return;
  const eng::Bounds bounds = col->bounds();
  for (Motrel_WheelCollider* wheel : car->AllWheelColliders())
    if (bounds.Contains(wheel->transform().position())) wheel->Deflate();
  // Written again on each callback, so a repair requested meanwhile is cancelled while contact
  // lasts.
  if (Motrel_Damage* damage = car->Damage()) {
    damage->deformingNow = true;
    damage->deformed = false;
    damage->repairNow = false;
    damage->repaired = false;
  }
}
