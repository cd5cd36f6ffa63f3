/*
 * Keeps an object turned toward the player's camera on foot, or toward the active car while one is
 * driven. Start schedules UpdateRotation to repeat at updateInterval instead of working every
 * frame, and the trigger callbacks set a flag that pauses the turning while the player is inside.
 */
#include "gameplay/world/rotate_itself.h"

#include "engine/core/ops.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"

ENG_OP(RotateItself, UpdateRotation);

void RotateItself::Start() { InvokeRepeating("UpdateRotation", 0, updateInterval); }

void RotateItself::OnTriggerEnter(eng::Collider& other) {
  if (other.CompareTag("Player")) player_Triggered = true;
}

void RotateItself::OnTriggerExit(eng::Collider& other) {
  if (other.CompareTag("Player")) player_Triggered = false;
}

void RotateItself::UpdateRotation() {
  // The target is looked up on every call because the player changes between walking and driving.
  // If nothing is found, player keeps its last value.
  if (GameManager* gm = GameManager::instance()) {
    if (!gm->CurrentPlayerVehicle) {
      if (gm->PlayerCamera) player = &gm->PlayerCamera->transform();
    } else if (auto* scene = eng::FindObjectOfType<Motrel_SceneManager>()) {
      if (Motrel_CarController* car = scene->activePlayerVehicle.get()) player = &car->transform();
    }
  }
  if (!player || player_Triggered) return;
  const eng::Vec3 own = transform().position();
  const eng::Vec3 target = player->position();
  // Dropping the height difference keeps the object upright: from the origin, a target at (3, 5,
  // 4) gives the direction (3, 0, 4).
  const eng::Vec3 flat(target.x - own.x, 0, target.z - own.z);
  if (flat.x == 0 && flat.z == 0) return;  // standing on it: no direction to face
  transform().SetRotation(eng::LookRotation(flat, eng::vec3::up));
}
