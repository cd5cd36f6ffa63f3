/*
 * Runs the health and fuel of the driven vehicle, whichever of the three controllers moves it,
 * along with its tyre smoke, boost view and sound. Awake registers the vehicle with the game
 * manager, which reaches it through CurrentPlayerVehicle from then on. Update burns fuel and
 * OnCollisionEnter turns crashes into damage; when either value runs out the body is made
 * kinematic and the manager's panel opens. The manager later calls ResetVehicleFuel or
 * ResetVehicleDamage to refill the value and free the body. While a mission is started, neither
 * value is used up.
 */
#include "gameplay/vehicles/player_vehicle.h"

#include <algorithm>
#include <cmath>

#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "engine/audio/audio.h"
#include "engine/core/layers.h"
#include "engine/core/time.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/bike/bike_control.h"
#include "vehicle/body/motrel_police_lights.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"
#include "vehicle/input/motrel_input.h"

// Registration happens here and not in Start because SpawnCar and EnterVehicleFunction read the
// driven vehicle right after creating it. The controllers are looked up on this same object, and
// the ones not found stay null, which is how later code tells the kinds apart.
void PlayerVehicle::Awake() {
  gameManager = GameManager::instance();
  if (GameManager* gm = gameManager.get()) gm->CurrentPlayerVehicle = this;
  vehicleRb = GetComponent<eng::Rigidbody>();
  carController = GetComponent<Motrel_CarController>();
  bikeController = GetComponent<BikeControl>();
  helicopterController = GetComponent<Rotavel::HelicopterController>();
}

void PlayerVehicle::Start() {
  UpdateFuelBar();
  UpdateHealthBar();
  GameManager* gm = gameManager.get();
  if (gm) Motrel_Cam = gm->motrelWaterEffect.camera();
  // The blend in Update starts from the camera's present view, so the first frame doesn't jump.
  if (eng::Camera* cam = Motrel_Cam.get()) currentFOV = cam->fieldOfView();
  if (Siren && gm) gm->SirenOn();
}

void PlayerVehicle::Update() {
  GameManager* gm = gameManager.get();
  const bool busy = gm && gm->isMissionStarted;
  if (eng::Rigidbody* body = vehicleRb.get()) {
    const float speed = glm::length(body->velocity());
    // A slow or standing vehicle burns nothing, and an empty tank is noticed only above this speed
    // too. With a rate of 0.5 and a frame of 0.02 seconds, 0.01 is used. The last step may go
    // slightly below 0, and the empty branch sets it back to 0.
    if (speed > kFuelUseSpeed) {
      if (currentFuel > 0) {
        if (!busy) {
          currentFuel -= fuelConsumptionRate * eng::Time::deltaTime();
          UpdateFuelBar();
        }
      } else if (!fuelReflling) {
        stopVehicle = true;
        body->SetIsKinematic(true);
        currentFuel = 0;
        UpdateFuelBar();
        if (gm) gm->ShowFuelPanel();
        // The mirror of the fuel top-up in ApplyDamage: a refuelled vehicle shouldn't be on the
        // edge of being wrecked. Damage of 0 takes nothing off; the call is there to clamp the new
        // health and refresh its gauge.
        if (currentHealth < kLowReserve) {
          currentHealth += kTopUp;
          ApplyDamage(0);
        }
        // Makes the empty tank open the panel once and not every frame; FuelComplete clears it.
        fuelReflling = true;
      }
    }
    if (stopVehicle && speed < kStoppedSpeed) stopVehicle = false;
  }

  // Tyre smoke while both rear wheels slide and the wheel is turned.
  if (Motrel_Input* input = steeringInput.get()) {
    Motrel_WheelCollider* l = RearLeftWheelCollider.get();
    Motrel_WheelCollider* r = RearRightWheelCollider.get();
    const bool sliding = l && r && l->totalSlip > kSmokeSlip && r->totalSlip > kSmokeSlip;
    const bool smoke = sliding && (input->steerInput > kSmokeSteer || input->steerInput < -kSmokeSteer);
    // Both particles are needed, or neither is touched. If a rear wheel is missing, sliding is
    // false and the smoke is switched off.
    if (tryeLeftParticle && tryeRightParticle) {
      tryeLeftParticle->SetActive(smoke);
      tryeRightParticle->SetActive(smoke);
    }
  }

  // NOS: the flame, the wind and a wider view while it burns.
  if (Motrel_CarController* car = carController.get(); car && nos) {
    const bool burning = car->nosInput_V > 0;
    nos->SetActive(burning);
    if (gm && gm->MotrelWindEffect) gm->MotrelWindEffect->SetActive(burning);
    const float target = burning ? nosFOV : normalFOV;
    // Moves a fraction of the remaining gap each frame. From 60 towards 80 with a frame of 0.02
    // and a speed of 5, the fraction is 0.1, giving 62 and then 63.8. The clamp keeps a long frame
    // from overshooting the target.
    currentFOV += (target - currentFOV) * std::clamp(eng::Time::deltaTime() * fovLerpSpeed, 0.0f, 1.0f);
    if (eng::Camera* cam = Motrel_Cam.get()) cam->SetFieldOfView(currentFOV);
  }
}

void PlayerVehicle::LateUpdate() {
  // The brake is held after the inputs of the frame were written, so the next physics step
  // brakes whatever the player's controls say.
  if (!stopVehicle || !vehicleRb) return;
  if (Motrel_CarController* car = carController.get()) {
    car->handbrakeInput_P = 1;
    if (Motrel_Input* in = car->GetComponentInChildren<Motrel_Input>()) in->handbrakeInput = 1;
  }
  if (BikeControl* b = bikeController.get()) b->brake = true;
}

// Impact speed only decides whether a hit counts; the damage grows with the number of contact
// points, so three points cost three times kDamagePerPoint. Hits on the Cull and Character layers
// cost nothing.
void PlayerVehicle::OnCollisionEnter(const eng::Collision& collision) {
  if (helicopterController) return;
  if (collision.contactCount() == 0 || glm::length(collision.relativeVelocity) < kCrashSpeed) return;
  if (collision.gameObject) {
    const int layer = collision.gameObject->layer();
    if (layer == eng::Layers::NameToLayer("Cull") || layer == eng::Layers::NameToLayer("Character")) return;
  }
  ApplyDamage(static_cast<float>(collision.contactCount()) * kDamagePerPoint);
}

// Loops so that a fuel top-up is followed by another check. With health 8 and damage 10, health
// becomes 0, the body freezes and the panel opens. If fuel is low it is topped up and the pass
// repeats with damage 0, opening the panel again, until fuel reaches kLowReserve.
void PlayerVehicle::ApplyDamage(float damage) {
  GameManager* gm = gameManager.get();
  for (;;) {
    if (!(gm && gm->isMissionStarted)) {
      currentHealth = std::clamp(currentHealth - damage, 0.0f, maxHealth);
      UpdateHealthBar();
    }
    if (currentHealth > 0) return;
    stopVehicle = true;
    if (eng::Rigidbody* body = vehicleRb.get()) body->SetIsKinematic(true);
    if (gm) gm->ShowRepairPanel();
    if (currentFuel >= kLowReserve) return;
    // A wreck keeps enough fuel to drive off once repaired.
    currentFuel += kTopUp;
    UpdateFuelBar();
    damage = 0;
  }
}

void PlayerVehicle::ResetVehicleDamage() {
  currentHealth = maxHealth;
  if (eng::Rigidbody* body = vehicleRb.get()) body->SetIsKinematic(false);
  UpdateHealthBar();
}

// Leaves fuelReflling alone; FuelComplete clears it just before calling this.
void PlayerVehicle::ResetVehicleFuel() {
  currentFuel = maxFuel;
  if (eng::Rigidbody* body = vehicleRb.get()) body->SetIsKinematic(false);
  UpdateFuelBar();
}

void PlayerVehicle::UpdateFuelBar() {
  GameManager* gm = gameManager.get();
  if (gm && gm->CarFuelBar) gm->CarFuelBar->SetFillAmount(currentFuel / maxFuel);
}

void PlayerVehicle::UpdateHealthBar() {
  GameManager* gm = gameManager.get();
  if (gm && gm->CarHealthBar) gm->CarHealthBar->SetFillAmount(currentHealth / maxHealth);
}

// One grounded controller is enough. GameManager::LateUpdate uses the answer to decide whether the
// player may get out.
bool PlayerVehicle::isGrounded() {
  if (Motrel_CarController* car = carController.get(); car && car->IsGrounded()) return true;
  if (BikeControl* b = bikeController.get(); b && b->grounded) return true;
  if (Rotavel::HelicopterController* h = helicopterController.get(); h && h->IsOnGround) return true;
  return false;
}

// For a vehicle with a car controller this lasts only until the next Update, which sets the flame
// from the boost input.
void PlayerVehicle::ShowNosParticle(bool isShow) {
  if (nos) nos->SetActive(isShow);
}

void PlayerVehicle::SoundOnOff(bool value) {
  if (Audio) Audio->SetActive(value);
  if (Rotavel::HelicopterController* h = helicopterController.get(); h && h->audioSource) h->audioSource->SetEnabled(value);
  // Turning sound back on must not start a silent siren, so its source is enabled only if the
  // siren is active.
  if (Motrel_PoliceLights* bar = Siren.get(); bar && bar->audioSource)
    bar->audioSource->SetEnabled(value && bar->isSirenActive);
}

eng::Rigidbody* PlayerVehicle::VehicleRigidBody() const { return vehicleRb.get(); }
// Null for any other kind of vehicle, and callers depend on that: TeleportVehicle takes its plain
// transform path when there is no car.
Motrel_CarController* PlayerVehicle::car() const { return carController.get(); }
BikeControl* PlayerVehicle::bike() const { return bikeController.get(); }
Rotavel::HelicopterController* PlayerVehicle::helicopter() const { return helicopterController.get(); }
