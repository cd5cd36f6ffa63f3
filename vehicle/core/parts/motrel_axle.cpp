/*
 * Turns the car's inputs and the torque handed over by the differential into steering, drive and
 * brake commands for two wheels. Update copies the inputs from the car controller, and FixedUpdate
 * works from those copies, so a physics step uses the values of the latest frame. A missing wheel
 * is skipped and the other one still works, but the anti-roll bar needs both.
 */
#include "vehicle/core/parts/motrel_axle.h"

#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

namespace {
bool PhysicsOn(Motrel_WheelCollider* w) {
  if (!w) return false;
  eng::WheelCollider* p = w->WheelCollider();
  return p && p->isActiveAndEnabled();
}
}  // namespace

void Motrel_Axle::Reload() {
  steerAngle = 0;
  tractionHelpedSidewaysStiffness = 1;
  throttleInput = brakeInput = steerInput = handbrakeInput = 0;
  producedMotorTorqueNM_Left = producedMotorTorqueNM_Right = 0;
  producedBrakeTorqueNM = producedHandbrakeTorqueNM = 0;
}

void Motrel_Axle::Update() {
  Motrel_CarController* car = CarController();
  if (!car) return;
  throttleInput = car->throttleInput_P;
  steerInput = car->steerInput_P;
  brakeInput = car->brakeInput_P;
  handbrakeInput = car->handbrakeInput_P;
  Motrel_WheelCollider* l = leftWheelCollider.get();
  Motrel_WheelCollider* r = rightWheelCollider.get();
  // With either wheel missing the flag is not refreshed and keeps its last value.
  if (l && r)
    isGrounded = (PhysicsOn(l) && l->WheelCollider()->isGrounded()) || (PhysicsOn(r) && r->WheelCollider()->isGrounded());
}

bool Motrel_Axle::ParkHolds() {
  Motrel_CarController* car = CarController();
  Motrel_Gearbox* g = car ? car->Gearbox() : nullptr;
  return g && g->transmissionType == Motrel_Gearbox::TransmissionType::Automatic_DNRP &&
         g->automaticGearSelector == Motrel_Gearbox::SemiAutomaticDNRPGear::P;
}

void Motrel_Axle::AntiRoll() {
  Motrel_WheelCollider* l = leftWheelCollider.get();
  Motrel_WheelCollider* r = rightWheelCollider.get();
  if (!PhysicsOn(l) || !PhysicsOn(r)) return;
  eng::WheelCollider* pl = l->WheelCollider();
  eng::WheelCollider* pr = r->WheelCollider();
  eng::WheelHit hl, hr;
  bool gl = pl->GetGroundHit(hl), gr = pr->GetGroundHit(hr);
  // A hit without a collider, or at exactly the zero point, counts as no contact, and then neither
  // side gets a force.
  if (!hl.collider || !hr.collider || hl.point == eng::vec3::zero || hr.point == eng::vec3::zero) return;
  eng::Rigidbody* rb = l->AttachedRigidbody();
  if (!rb) return;
  // 0 = fully compressed, 1 = fully extended.
  auto travel = [](eng::WheelCollider* p, bool grounded, const eng::WheelHit& h) {
    if (!grounded || p->suspensionDistance <= 0) return 1.0f;
    float y = p->transform().InverseTransformPoint(h.point).y;
    // With radius 0.35, suspension distance 0.2 and the contact 0.45 below the wheel's origin,
    // this gives 0.1 / 0.2 = 0.5.
    return (-y - p->radius) / p->suspensionDistance;
  };
  float F = (travel(pl, gl, hl) - travel(pr, gr, hr)) * antirollForce;
  if (gl) rb->AddForceAtPosition(pl->transform().up() * -F, pl->transform().position());
  if (gr) rb->AddForceAtPosition(pr->transform().up() * F, pr->transform().position());
}

void Motrel_Axle::FixedUpdate() {
  Motrel_CarController* car = CarController();
  if (!car) return;
  Motrel_WheelCollider* l = leftWheelCollider.get();
  Motrel_WheelCollider* r = rightWheelCollider.get();
  // Handed over only when the wheel holds another axle: setting a handle to the one it holds
  // would still count a reference up and down on the shared token, every step.
  if (l && l->connectedAxle.get() != this) l->connectedAxle = this;
  if (r && r->connectedAxle.get() != this) r->connectedAxle = this;

  float brake = brakeInput * maxBrakeTorque;
  float handbrake = maxBrakeTorque * handbrakeInput;

  const float target = steerInput * maxSteerAngle;
  // At steerSpeed 1 and a 0.02 s step the angle moves at most 3 degrees, so full lock at 40
  // degrees takes 14 steps.
  steerAngle = eng::MoveTowards(steerAngle, target, eng::Time::fixedDeltaTime() * steerSpeed * 150.0f);

  if (l && r) AntiRoll();

  float motorL = producedMotorTorqueNM_Left * powerMultiplier;
  float motorR = producedMotorTorqueNM_Right * powerMultiplier;
  brake *= brakeMultiplier;
  handbrake *= handbrakeMultiplier;

  // The stored torque is not cleared here, so it is applied again each step until the differential
  // sends a new one or Reload zeroes it.
  if (isPower) {
    if (l) l->AddMotorTorque(motorL);
    if (r) r->AddMotorTorque(motorR);
  }
  if (isSteer) {
    if (l) l->ApplySteering(steerAngle * steerMultiplier);
    if (r) r->ApplySteering(steerAngle * steerMultiplier);
  }
  const bool park = ParkHolds();
  producedBrakeTorqueNM = 0;
  if (isBrake) {
    // Set after the multiplier, so brakeMultiplier does not scale the park torque: 5000 gives 2500
    // for each wheel.
    if (park) brake = maxBrakeTorque;
    producedBrakeTorqueNM = brake;
    if (l) l->AddBrakeTorque(brake * 0.5f);
    if (r) r->AddBrakeTorque(brake * 0.5f);
  }
  producedHandbrakeTorqueNM = 0;
  // Input below 0.2 gives no handbrake torque. At 0.2 with 5000 and multiplier 1 the axle gets
  // 1000, 500 a wheel. Park raises the torque to the maximum only once this threshold is met.
  if (isHandbrake && handbrakeInput >= 0.2f) {
    if (park) handbrake = maxBrakeTorque;
    producedHandbrakeTorqueNM = handbrake;
    if (l) l->AddHandbrakeTorque(handbrake * 0.5f);
    if (r) r->AddHandbrakeTorque(handbrake * 0.5f);
  }
}
