// Temporary definitions of the members the missions call on parts of the game that other work
// is building (the driven vehicle, the controller's teleport). Each follows the
// behaviour those parts are to have, so missions run and can be tested now; the file goes once
// those parts land with their own definitions.
#include "engine/physics/rigidbody.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "vehicle/core/motrel.h"
#include "vehicle/core/motrel_car_controller.h"

void PlayerVehicle::ResetVehicleDamage() {
  if (auto* body = GetComponent<eng::Rigidbody>()) body->SetIsKinematic(false);
}

void PlayerVehicle::ResetVehicleFuel() {
  if (auto* body = GetComponent<eng::Rigidbody>()) body->SetIsKinematic(false);
}

void GameManager::TeleportVehicle(const eng::Vec3& position, const eng::Quat& rotation) {
  PlayerVehicle* vehicle = CurrentPlayerVehicle.get();
  if (!vehicle) return;
  auto* car = vehicle->GetComponent<Motrel_CarController>();
  if (car && MotrelCamera && MotrelCamera->activeInHierarchy()) {
    Motrel::Transport(car, position, rotation, true);
    return;
  }
  auto* body = vehicle->GetComponent<eng::Rigidbody>();
  if (body) body->SetIsKinematic(true);
  vehicle->transform().SetPositionAndRotation(position, rotation);
  if (body) body->SetIsKinematic(false);
}
