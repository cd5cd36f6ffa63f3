/*
 * Turns the first qualifying trigger entry into a timed sequence: OnTriggerEnter starts
 * WaterEffect, which flags the game manager, plays the splash, reacts to the current view, waits,
 * and then asks for the wasted panel. The active camera, not the collider that entered, decides
 * whether the character is frozen or a vehicle is braked.
 */
#include "gameplay/world/water_check.h"

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/controller/game_constants.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"

ENG_OP(WaterCheck, WaterEffect);

namespace {

bool IsActive(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }

void EnableFilters(const WaterEffects& water) {
  if (water.effect1) water.effect1->SetEnabled(true);
  if (water.effect2) water.effect2->SetEnabled(true);
}

// The driven vehicle wallows: its body drags.
void Brake(GameManager& gm) {
  if (PlayerVehicle* driven = gm.CurrentPlayerVehicle.get())
    if (eng::Rigidbody* body = driven->VehicleRigidBody()) body->SetDrag(WaterCheck::kVehicleDrag);
}

}  // namespace

void WaterCheck::Start() { waterSound = GetComponent<eng::AudioSource>(); }

void WaterCheck::OnTriggerEnter(eng::Collider& other) {
  if (once) return;
  if (!other.CompareTag("Player") && !other.CompareTag("Helicopter")) return;
  // Latched before the routine starts, so a second tagged collider cannot start another countdown.
  once = true;
  StartRoutine(WaterEffect());
}

eng::Routine WaterCheck::WaterEffect() {
  GameManager* gm = GameManager::instance();
  if (gm) gm->inWater = true;
  if (eng::AudioSource* splash = waterSound.get()) splash->Play();
  const char* view = "no view";
  if (gm) {
    // The first active camera wins. If none is active, nothing is frozen or braked, yet the wait
    // and the panel still follow.
    if (IsActive(gm->PlayerCamera)) {
      view = "on foot";
      const int i = *GameConstants::SelectedPlayer;
      // The index comes from outside this class, so it is checked at both ends before it is used
      // on playerThings.
      if (i >= 0 && i < static_cast<int>(gm->playerThings.size()) && gm->playerThings[i].Player)
        if (auto* body = gm->playerThings[i].Player->GetComponent<eng::Rigidbody>()) body->SetIsKinematic(true);
      EnableFilters(gm->playerWaterEffect);
    } else if (IsActive(gm->MotrelCamera)) {
      view = "by car";
      Brake(*gm);
      EnableFilters(gm->motrelWaterEffect);
    } else if (IsActive(gm->BikeCamera)) {
      view = "by bike";
      Brake(*gm);
      EnableFilters(gm->bikeWaterEffect);
    } else if (IsActive(gm->HelicopterCamera)) {
      view = "by helicopter";
      Brake(*gm);
      EnableFilters(gm->helicopterWaterEffect);
    }
  }
  eng::Log::Infof("[WaterCheck] the player fell into {} ({})", gameObject().name(), view);
  co_await eng::Wait(kWastedDelay);
  // Fetched again because the manager may have gone during the wait, which would leave the earlier
  // pointer dangling.
  gm = GameManager::instance();
  if (!gm) co_return;
  eng::Log::Info("[WaterCheck] wasted: the scene restarts in 2 s");
  gm->ShowWastedPanel();
}
