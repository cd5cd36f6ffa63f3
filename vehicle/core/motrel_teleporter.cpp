/*
 * Moves a vehicle when one of its solid colliders enters; trigger colliders, such as the detector
 * sphere of Motrel_AI, do not set it off.
 */
#include "vehicle/core/motrel_teleporter.h"

#include "engine/physics/collider.h"
#include "vehicle/core/motrel.h"
#include "vehicle/core/motrel_car_controller.h"

void Motrel_Teleporter::OnTriggerEnter(eng::Collider& other) {
  if (other.isTrigger || !spawnPoint) return;
  auto* vehicle = other.GetComponentInParent<Motrel_CarController>();
  if (!vehicle) return;
  Motrel::Transport(vehicle, spawnPoint->position(), spawnPoint->rotation());
}
