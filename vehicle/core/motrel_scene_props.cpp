/*
 * Scene props adjust their collision layers and sleep until struck, while the character controller
 * turns its vehicle's motion into values for a driver animation. Update moves those values with
 * time and hands them to the animator last. Impacts reach the character through its own collision
 * callback or the vehicle collision event, and both end in OnCollisionEnter, which Update then
 * fades out.
 */
#include <algorithm>

#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_character_controller.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/motrel_prop.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_gearbox.h"

// --- Motrel_Prop ---

void Motrel_Prop::Awake() {
  Motrel_Settings* settings = MotrelSettings();
  const int wheelLayer =
      eng::Layers::NameToLayer(settings ? settings->MotrelWheelColliderLayer : std::string("Motrel_WheelCollider"));
  // A negative index means the layer does not exist, so there is no mask to build.
  if (wheelLayer < 0) return;
  for (eng::Collider* c : GetComponentsInChildren<eng::Collider>(true))
    c->excludeLayers = c->excludeLayers | eng::LayerMask::FromLayer(wheelLayer);
}

void Motrel_Prop::OnEnable() {
  Motrel_Settings* settings = MotrelSettings();
  if (settings && settings->setLayers && !settings->MotrelPropLayer.empty()) {
    const int layer = eng::Layers::NameToLayer(settings->MotrelPropLayer);
    if (layer >= 0) gameObject().SetLayer(layer);
  }
  if (eng::Rigidbody* rb = GetComponent<eng::Rigidbody>()) rb->Sleep();
}

void Motrel_Prop::OnCollisionEnter(const eng::Collision& collision) {
  if (eng::Magnitude(collision.impulse) < 100 || destroyAfterCollision <= 0) return;
  eng::Destroy(&gameObject(), destroyAfterCollision);
}

// --- Motrel_CharacterController ---

Motrel_CarController* Motrel_CharacterController::Car() {
  // Looked up again for as long as it is empty, so a character placed under a vehicle later still
  // finds it.
  if (!carController) carController = GetComponentInParent<Motrel_CarController>(true);
  return carController.get();
}

void Motrel_CharacterController::Start() {
  if (!animator) animator = GetComponentInChildren<eng::Animator>(true);
  Car();
}

void Motrel_CharacterController::OnEnable() {
  Motrel_Events::OnMotrelCollision.Add(this, &Motrel_CharacterController::OnVehicleCollision);
}

void Motrel_CharacterController::OnDisable() {
  Motrel_Events::OnMotrelCollision.Remove(this, &Motrel_CharacterController::OnVehicleCollision);
}

void Motrel_CharacterController::Update() {
  Motrel_CarController* car = Car();
  if (!car) return;
  const float dt = eng::Time::deltaTime();
  // Moves at most 5 units a second: 0.1 for a 0.02 s frame, and never more than 1 in a long one.
  steerInput = eng::MoveTowards(steerInput, car->steerInput_V, eng::Clamp01(5 * dt));
  if (eng::Rigidbody* rb = car->Rigid()) directionInput = car->transform().InverseTransformDirection(rb->velocity()).z;
  impactInput = eng::Clamp01(impactInput - 5 * dt);
  // The gap between -2 and -1 stops flicker: at -1.5 the flag keeps whatever it was.
  if (directionInput <= -2)
    reversing = true;
  else if (directionInput > -1)
    reversing = false;
  Motrel_Gearbox* gearbox = car->Gearbox();
  // Jumps to 1 during a shift, then fades, so the animator flag drops about 0.1 s after the shift
  // ends.
  gearInput = gearbox && gearbox->shiftingNow ? 1.0f : std::max(0.0f, gearInput - 5 * dt);

  if (!animator) return;
  if (!driverReversingParameter.empty()) animator->SetBool(driverReversingParameter, reversing);
  if (!driverDangerParameter.empty()) animator->SetBool(driverDangerParameter, impactInput > 0.5f);
  if (!driverShiftingGearParameter.empty()) animator->SetBool(driverShiftingGearParameter, gearInput > 0.5f);
  if (!driverSteeringParameter.empty()) animator->SetFloat(driverSteeringParameter, steerInput);
}

void Motrel_CharacterController::OnCollisionEnter(const eng::Collision& collision) {
  if (eng::Magnitude(collision.relativeVelocity) >= 2.5f) impactInput = 1;
}

void Motrel_CharacterController::OnVehicleCollision(Motrel_CarController* car, const eng::Collision& collision) {
  // The event reports collisions of other vehicles too, so only those of this character's own car
  // count.
  if (car && car == Car()) OnCollisionEnter(collision);
}
