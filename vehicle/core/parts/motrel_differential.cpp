/*
 * Splits the gearbox's torque between the two wheels of the connected axle according to their
 * speed difference. ReceiveOutput stores the torque, FixedUpdate computes the split, and Deliver
 * hands it to the axle, which applies it in its own step. Without an axle the step does nothing.
 */
#include "vehicle/core/parts/motrel_differential.h"

#include <cmath>

#include "engine/core/math.h"
#include "engine/core/ops.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

ENG_OP(Motrel_Differential, ReceiveOutput);

namespace {
// The sign is dropped, so wheels rolling backward compare the same way; a missing or disabled
// wheel counts as standing still.
float AbsRPM(Motrel_WheelCollider* w) {
  if (!w || !w->isActiveAndEnabled()) return 0;
  eng::WheelCollider* physics = w->WheelCollider();
  if (!physics || !physics->isActiveAndEnabled()) return 0;
  return std::fabs(physics->rpm());
}
}  // namespace

void Motrel_Differential::Reload() {
  receivedTorqueAsNM = producedTorqueAsNM = 0;
  leftWheelRPM = rightWheelRPM = 0;
  wheelSlipRatio = leftWheelSlipRatio = rightWheelSlipRatio = 0;
  outputLeft = outputRight = 0;
}

void Motrel_Differential::OverrideDifferential(float left, float right) {
  outputLeft = left;
  outputRight = right;
  producedTorqueAsNM = left + right;
  Deliver();
}

void Motrel_Differential::Deliver() {
  if (Motrel_Axle* axle = connectedAxle.get()) {
    // Receiving torque marks the axle as powered, since the axle ignores drive torque without this
    // flag.
    axle->isPower = true;
    axle->ReceiveOutput(outputLeft, outputRight);
  }
}

void Motrel_Differential::FixedUpdate() {
  if (overrideDifferential) return;
  Motrel_Axle* axle = connectedAxle.get();
  if (!axle) return;
  const float L = AbsRPM(axle->leftWheelCollider.get());
  const float R = AbsRPM(axle->rightWheelCollider.get());
  leftWheelRPM = L;
  rightWheelRPM = R;
  wheelSlipRatio = L + R > 0 ? eng::Clamp01(std::fabs(L - R) / (L + R)) : 0;

  float s = 0;
  switch (differentialType) {
    case DifferentialType::Open: s = wheelSlipRatio; break;
    case DifferentialType::Limited: s = wheelSlipRatio * (1 - eng::Clamp01(limitedSlipRatio / 100)); break;
    case DifferentialType::FullLocked:
    case DifferentialType::Direct: s = 0; break;
  }
  if (eng::Approximately(L, R)) s = 0;
  if (L > R) {
    leftWheelSlipRatio = s;
    rightWheelSlipRatio = -s;
  } else {
    leftWheelSlipRatio = -s;
    rightWheelSlipRatio = s;
  }
  const float P = producedTorqueAsNM = receivedTorqueAsNM * finalDriveRatio;
  // The two ratios are opposite, so the outputs still add up to P. With wheels at 300 and 100 rpm
  // the slip is 200 / 400 = 0.5; a Limited differential at 80 percent keeps 0.1 of it, and P =
  // 1000 splits into 400 left and 600 right.
  outputLeft = 0.5f * P - P * leftWheelSlipRatio;
  outputRight = 0.5f * P - P * rightWheelSlipRatio;
  Deliver();
}
