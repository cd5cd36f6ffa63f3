/*
 * Applies the driving aids to the vehicle's body and wheels in each physics step. Start copies the
 * axle lists from the car controller; FixedUpdate then updates groundedFactor, runs the
 * wheel-based aids (ESP, TCS, ABS) and after them the helpers that act on the rigid body or the
 * front grip. groundedFactor scales the steering, drift-angle and drift forces, so it must be
 * updated first. OnCollision works beside this path and damps the spin on landing, at most once
 * until the following physics step.
 */
#include "vehicle/core/parts/motrel_stability.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_aero_dynamics.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_axles.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

using eng::Clamp01;
using eng::Vec3;

namespace {

// A missing wheel adds nothing, so an axle with one wheel gives that wheel's slip alone.
float SlipSum(const Motrel_Axle& a, float Motrel_WheelCollider::*slip) {
  float s = 0;
  for (Motrel_WheelCollider* w : {a.leftWheelCollider.get(), a.rightWheelCollider.get()})
    if (w) s += w->*slip;
  return s;
}

float SlipMean(const Motrel_Axle& a, float Motrel_WheelCollider::*slip) {
  float s = 0;
  int n = 0;
  for (Motrel_WheelCollider* w : {a.leftWheelCollider.get(), a.rightWheelCollider.get()})
    if (w) s += w->*slip, ++n;
  return n ? s / static_cast<float>(n) : 0.0f;
}

void Fill(std::vector<eng::Ref<Motrel_Axle>>& out, const std::vector<Motrel_Axle*>& in) {
  // Cleared first, so taking the axles again does not duplicate them.
  out.clear();
  for (Motrel_Axle* a : in) out.emplace_back(a);
}

}  // namespace

void Motrel_Stability::Reload() {
  dampingAngularVelocity = false;
  TCSEngaged = false;
  ABSEngaged = false;
}

void Motrel_Stability::Start() {
  Motrel_Component::Start();
  TakeAxles();
}

// The lists are copies made at this moment; later changes in the controller's lists do not reach
// them by themselves.
void Motrel_Stability::TakeAxles() {
  Motrel_CarController* car = CarController();
  if (!car) return;
  AxleManager = car->AxleManager();
  frontAxle = car->FrontAxle();
  rearAxle = car->RearAxle();
  Fill(poweredAxles, car->PoweredAxles());
  Fill(steeringAxles, car->SteeredAxles());
  Fill(brakedAxles, car->BrakedAxles());
}

void Motrel_Stability::FixedUpdate() {
  Motrel_CarController* car = CarController();
  // The steps below use the controller without testing it, so they depend on this return.
  if (!car) return;
  const float dt = eng::Time::deltaTime();

  // Grows by 0.5 per second on the ground, so full effect returns 2 s after a landing, and drops
  // to 0 at once in the air. A handbrake above 0.5 pins it at 0.35 instead.
  groundedFactor = car->IsGrounded() ? groundedFactor + 0.5f * dt : 0.0f;
  groundedFactor = car->handbrakeInput_V > 0.5f ? 0.35f : Clamp01(groundedFactor);

  if (ESP) StepESP();
  if (TCS) StepTCS();
  if (ABS) StepABS();
  SteerHelper();
  TractionHelper();
  AngularDragHelper(dt);
  DriftAngleLimiter(dt);
  DriftForces();
}

void Motrel_Stability::StepESP() {
  ESPEngaged = false;
  if (!frontAxle || !rearAxle) return;
  const float F = SlipSum(*frontAxle, &Motrel_WheelCollider::wheelSlipAmountSideways);
  const float B = SlipSum(*rearAxle, &Motrel_WheelCollider::wheelSlipAmountSideways);
  const float T = engageESPThreshold;
  ESPEngaged = std::fabs(F) >= T || std::fabs(B) >= T;
  // The wheel on the inside of the slide is braked, turning the body back against the yaw.
  auto brake = [&](Motrel_Axle& a, float slip, float share) {
    // The sign of the slip picks the side: positive brakes the right wheel, negative the left.
    // With a slip of 0.6, an ESPIntensity of 0.5 and a maxBrakeTorque of 2000, the front share of
    // 0.1 gives 60 and the rear share of 0.2 gives 120.
    const float torque = ESPIntensity * share * a.maxBrakeTorque;
    if (a.leftWheelCollider) a.leftWheelCollider->AddBrakeTorque(std::max(-slip, 0.0f) * torque);
    if (a.rightWheelCollider) a.rightWheelCollider->AddBrakeTorque(std::max(slip, 0.0f) * torque);
  };
  // Each axle is judged by its own slip and must be a braked one, so ESPEngaged can be true while
  // no wheel is braked.
  if (std::fabs(F) >= T && frontAxle->isBrake) brake(*frontAxle, F, 0.1f);
  if (std::fabs(B) >= T && rearAxle->isBrake) brake(*rearAxle, B, 0.2f);
}

void Motrel_Stability::StepTCS() {
  TCSEngaged = false;
  const int direction = CarController()->direction;
  for (auto& axle : poweredAxles) {
    if (!axle) continue;
    for (Motrel_WheelCollider* w : {axle->leftWheelCollider.get(), axle->rightWheelCollider.get()}) {
      if (!w) continue;
      const float slip = w->wheelSlipAmountForward;
      const int sign = slip >= 0 ? 1 : -1;
      // Slip against the driving direction is not wheelspin from the engine, so it is left alone
      // however large it is.
      if (std::fabs(slip) >= engageTCSThreshold && sign == direction) {
        w->CutTractionTCS(TCSIntensity);
        TCSEngaged = true;
      }
    }
  }
}

void Motrel_Stability::StepABS() {
  ABSEngaged = false;
  if (!AxleManager) return;
  for (auto& axle : brakedAxles) {
    if (!axle) continue;
    for (Motrel_WheelCollider* w : {axle->leftWheelCollider.get(), axle->rightWheelCollider.get()}) {
      if (!w) continue;
      // Weighting by the brake input keeps slip without braking from counting. At a threshold of
      // 0.35, a slip of 0.5 cuts the brake at full input (0.5) but not at half input (0.25).
      if (std::fabs(w->wheelSlipAmountForward) * axle->brakeInput >= engageABSThreshold) {
        w->CutBrakeABS(ABSIntensity);
        ABSEngaged = true;
      }
    }
  }
}

void Motrel_Stability::SteerHelper() {
  Motrel_CarController* car = CarController();
  eng::Rigidbody* rb = car->Rigid();
  if (!steeringHelper || !rb || rb->isKinematic() || !car->IsGrounded()) return;
  const eng::Transform& t = transform();
  const float g = groundedFactor;
  const float h = steerHelperStrength * 0.25f * g;
  const float steer = car->steerAngle / 40.0f;
  const float speed = car->absoluteSpeed();

  const Vec3 v = t.InverseTransformDirection(rb->velocity());
  // Removes part of the sideways velocity, and the blend below weakens that again by g. With a
  // steerHelperStrength of 0.8 and g at 0.5, h is 0.1: 5 m/s sideways becomes 4.5, and the blend
  // sets 4.75.
  const float vx = (1 - h) * v.x;
  rb->SetVelocity(eng::Lerp(rb->velocity(), t.TransformDirection(Vec3(vx, v.y, v.z)), Clamp01(g)));
  const Vec3 right = t.right();
  rb->AddForce(-right * vx * h * 0.25f * g, eng::ForceMode::VelocityChange);
  // The sideways push from steering is 0 up to a speed of 10 and reaches its full size at 60.
  rb->AddForce(right * h * steer * Clamp01((speed - 10) / 50) * g, eng::ForceMode::VelocityChange);

  // Rolling backwards, the same steering angle must yaw the body the other way, hence the sign.
  const float s = v.z < 0 ? -1.0f : 1.0f;
  const Vec3 w = rb->angularVelocity();
  const float yaw = (1 - 0.1f * h) * w.y;
  rb->SetAngularVelocity(eng::Lerp(w, Vec3(w.x, yaw, w.z), Clamp01(g)));
  rb->AddRelativeTorque(eng::vec3::up * g * h * yaw * 0.125f * -s, eng::ForceMode::VelocityChange);
  rb->AddRelativeTorque(eng::vec3::up * g * h * steer * Clamp01(speed / 80) * 0.75f * s,
                        eng::ForceMode::VelocityChange);
}

void Motrel_Stability::TractionHelper() {
  if (!frontAxle) return;
  Motrel_CarController* car = CarController();
  eng::Rigidbody* rb = car->Rigid();
  if (!tractionHelper || !rb || rb->isKinematic() || !car->IsGrounded()) {
    // Switched off or airborne: the wheels get their full grip back.
    frontAxle->tractionHelpedSidewaysStiffness = 1;
    return;
  }
  const eng::Transform& t = transform();
  const Vec3 up = t.up();
  Vec3 v = rb->velocity();
  // Leaves the motion in the vehicle's own plane, so bouncing on the suspension does not affect
  // the angle.
  v -= up * glm::dot(v, up);
  // Below 0.01 m/s there is no usable direction; the stiffness keeps its last value.
  if (eng::SqrMagnitude(v) < 0.0001f) return;
  // Gives the signed angle from the nose to the direction of travel. Rounding can push the sine
  // slightly past 1, where asin would return NaN, so it is clamped.
  const float a = std::asin(std::clamp(glm::dot(up, glm::cross(t.forward(), eng::Normalized(v))), -1.0f, 1.0f));
  const float yawRate = std::fabs(glm::dot(rb->angularVelocity(), up));
  // Front grip is reduced when the wheels are steered toward the side the vehicle is sliding to. A
  // yaw rate of 5 with a strength of 0.1 gives 1 - 0.8 * 0.5 = 0.6; the floor is 0.2.
  frontAxle->tractionHelpedSidewaysStiffness =
      a * frontAxle->steerAngle > 0 ? 1 - 0.8f * Clamp01(yawRate * tractionHelperStrength) : 1.0f;
}

void Motrel_Stability::AngularDragHelper(float dt) {
  Motrel_CarController* car = CarController();
  eng::Rigidbody* rb = car->Rigid();
  if (!angularDragHelper || !rb || rb->isKinematic()) return;
  // Drag grows with speed and is four times as strong in the air. At a speed of 100 and a strength
  // of 1 the target is 1 on the ground and 4 airborne; it cannot exceed 10.
  const float d = Clamp01(car->absoluteSpeed() * angularDragHelperStrength / 1000.0f * (car->IsGrounded() ? 1.0f : 4.0f));
  float target = 10 * d;
  // While the steering filter holds back the driver's steering, less drag lets the car turn.
  const float c = (std::fabs(car->steerInput_V) - std::fabs(car->steerInput_P)) * 100;
  // The reduction begins at c = 0.1 and is complete at 1, an input difference of just 0.01, where
  // 40% of the target is left.
  if (c > 0.05f) target *= 1 - 0.6f * Clamp01((std::min(c, 1.0f) - 0.1f) / 0.9f);
  // Eases toward the target by 2 * dt of the gap, 4% in a step of 0.02 s, so landing or taking off
  // causes no jump in drag.
  rb->SetAngularDrag(eng::Lerp(rb->angularDrag(), target, Clamp01(2 * dt)));
}

void Motrel_Stability::DriftAngleLimiter(float dt) {
  if (!driftAngleLimiter) return;
  eng::Rigidbody* rb = CarController()->Rigid();
  if (!rb) return;
  Vec3 v = rb->velocity();
  v.y = 0;
  // No heading to compare with while the vehicle barely moves.
  if (eng::SqrMagnitude(v) < 0.25f) return;
  // Compares headings on the ground plane, with the vertical speed removed above. Past the limit
  // on either side the whole spin is eased toward zero, but not in the air, where groundedFactor
  // is normally 0.
  const float angle = eng::SignedAngle(transform().forward(), v, eng::vec3::up);
  if (std::fabs(angle) > maxDriftAngle)
    rb->SetAngularVelocity(eng::Lerp(rb->angularVelocity(), eng::vec3::zero,
                                     Clamp01(dt * driftAngleCorrectionFactor * groundedFactor)));
}

void Motrel_Stability::DriftForces() {
  Motrel_CarController* car = CarController();
  Motrel_Settings* settings = MotrelSettings();
  const Motrel_Settings::BehaviorType* preset = settings ? settings->SelectedBehaviorType() : nullptr;
  eng::Rigidbody* rb = car->Rigid();
  if (!preset || !preset->driftMode || !rb) return;
  // Means rather than sums, so an axle with one wheel is not treated as slipping half as much.
  const float f = rearAxle ? SlipMean(*rearAxle, &Motrel_WheelCollider::wheelSlipAmountForward) : 0.0f;
  const float s = rearAxle ? SlipMean(*rearAxle, &Motrel_WheelCollider::wheelSlipAmountSideways) : 0.0f;
  const float d = static_cast<float>(car->direction);
  const float g = groundedFactor;
  Motrel_AeroDynamics* aero = car->AeroDynamics();
  const Vec3 P = aero && aero->com ? aero->com->position() : transform().position();
  const eng::Transform& t = transform();

  rb->AddRelativeTorque(eng::vec3::up * g * car->steerInput_P * car->throttleInput_P * d,
                        eng::ForceMode::Acceleration);
  // Squaring s makes the push independent of the slide's side. The forward-slip factor is full
  // from |f| = 0.5 on: with s and f at 0.5 and g and d at 1, this is 2500 * 0.25 = 625.
  rb->AddForceAtPosition(t.forward() * 2500.0f * s * s * std::min(4 * f * f, 1.0f) * d * g, P);
  // s * |s| keeps the side of the slide, and a negative f clamps the whole force to 0.
  rb->AddForceAtPosition(t.right() * 1500.0f * (s * std::fabs(s)) * std::min(4 * Clamp01(f * std::fabs(f)), 1.0f) * d * g, P);
}

void Motrel_Stability::OnCollision(const eng::Collision& collision) {
  // One landing can report several collisions; the flag lets the first one damp the spin and
  // ignores the rest. Empty contact lists must leave here, before the division by their size.
  if (dampingAngularVelocity || collision.contacts.empty()) return;
  Motrel_CarController* car = CarController();
  eng::Rigidbody* rb = car ? car->Rigid() : nullptr;
  if (!rb) return;
  Vec3 n(0);
  for (const eng::ContactPoint& c : collision.contacts) n += c.normal;
  n /= static_cast<float>(collision.contacts.size());
  // The averaged normal must point mostly upward, so hitting a wall does not count as a landing.
  if (glm::dot(n, eng::vec3::up) <= 0.5f) return;
  dampingAngularVelocity = true;
  // Keeps 95% of the spin at standstill, 77.5% at a speed of 120 and 60% from 240 on.
  rb->SetAngularVelocity(rb->angularVelocity() * (0.95f - 0.35f * Clamp01(car->absoluteSpeed() / 240.0f)));
  StartRoutine(EndDampingAfterStep());
}

eng::Routine Motrel_Stability::EndDampingAfterStep() {
  co_await eng::NextPhysicsStep();
  dampingAngularVelocity = false;
}
