#pragma once
// The animated driver in a vehicle. Each frame it eases its steering toward the vehicle's
// applied steering, tracks the forward speed (reversing below -2 m/s, released above -1), a
// short shifting pulse and an impact that fades over a fifth of a second, and hands them to
// its animator. The vehicle's contacts at 2.5 m/s or more relative speed count as an impact.
#include <string>

#include "engine/anim/animator.h"
#include "engine/physics/collision.h"
#include "vehicle/core/motrel_component.h"

class Motrel_CarController;

class Motrel_CharacterController : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_CharacterController)
 public:
  Motrel_CharacterController() = default;
  Motrel_CharacterController(const Motrel_CharacterController&) = default;

  eng::Ref<Motrel_CarController> carController;
  eng::Ref<eng::Animator> animator;
  std::string driverSteeringParameter, driverShiftingGearParameter, driverDangerParameter,
      driverReversingParameter;  // set in the template
  float steerInput = 0;
  float directionInput = 0;  // forward speed, m/s
  bool reversing = false;
  float impactInput = 0;
  float gearInput = 0;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnCollisionEnter(const eng::Collision& collision) override;

 private:
  void OnVehicleCollision(Motrel_CarController* car, const eng::Collision& collision);
  Motrel_CarController* Car();
};
