/*
 * Simulates engine speed and torque. Update settles the fuel demand; FixedUpdate then moves the
 * rpm, the turbo charge and the torque in that order, because each stage reads the result of the
 * one before. An overridden rpm skips the fuel and rpm stages, while turbo and torque still follow
 * the value set from outside. The speed of the driven wheels feeds back twice, pulling the rpm
 * when coupled and fading the torque when the wheels run ahead.
 */
#include "vehicle/core/parts/motrel_engine.h"

#include <algorithm>

#include "engine/core/time.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

using eng::Clamp01;
using eng::LerpUnclamped;

void Motrel_Engine::StartEngine() {
  if (engineRunning || engineStarting) return;
  *starting_ = StartRoutine(StartEngineDelayed());
}

eng::Routine Motrel_Engine::StartEngineDelayed() {
  engineRunning = false;
  engineStarting = true;
  co_await eng::Wait(1.0f);
  engineRunning = true;
  engineStarting = false;
}

void Motrel_Engine::Reload() {
  // A start under way is dropped with the rest of the run-time state, or an engine switched
  // off mid-start would switch itself on a second later.
  if (starting_->running()) StopRoutine(*starting_);
  fuelInput = idleInput = producedTorqueAsNM = 0;
  turboChargePsi = turboChargePsi_Old = 0;
  cutFuel = revLimiterCutFuel = speedLimiterCutFuel = false;
  engineStarting = false;
  turboBlowOut = false;
  engineRPM = wantedEngineRPMRaw = engineRunning ? minEngineRPM : 0;
  engineVelocity = 0;
  multiplier = 1;
}

void Motrel_Engine::Update() {
  if (overrideEngineRPM) return;
  Motrel_CarController* car = CarController();
  if (!car) return;
  // Idle demand fades out between 0.9 and 1.1 of the idle speed.
  const float lo = 0.9f * minEngineRPM, hi = 1.1f * minEngineRPM;
  if (engineRPM <= hi) {
    float span = hi - lo;
    // For an idle speed of 750 the band is 675 to 825, so a raw rpm of 750 gives an idle demand of
    // 0.5.
    float frac = span > 0 ? Clamp01((wantedEngineRPMRaw - lo) / span) : 0;
    idleInput = 1 - frac;
  } else {
    idleInput = 0;
  }
  cutFuel = revLimiterCutFuel || speedLimiterCutFuel;
  fuelInput = cutFuel ? 0 : Clamp01(car->throttleInput_P + idleInput);
  if (!engineRunning) idleInput = fuelInput = 0;
}

void Motrel_Engine::FixedUpdate() {
  Motrel_CarController* car = CarController();
  if (!car) return;
  const float dt = eng::Time::deltaTime();
  if (!overrideEngineRPM) StepRPM(dt);
  StepTurbo();
  StepTorque();
  output.NM = producedTorqueAsNM;
  outputEvent.Invoke(output);
}

void Motrel_Engine::StepRPM(float dt) {
  Motrel_CarController* car = CarController();
  const float c = car->clutchInput_V;
  const float g = car->gearInput_V;
  // 1 with the clutch pressed or the gear input at 0, and 0 with the clutch engaged and the gear
  // input at 1.
  const float open = Clamp01(c + 1 - g);
  float W = wantedEngineRPMRaw;

  // The smoothing time eases toward a quarter of engineInertia at full fuel and twice it at none,
  // so the rpm responds faster under throttle than when coasting.
  sensitiveEngineInertia = LerpUnclamped(
      sensitiveEngineInertia, LerpUnclamped(2 * engineInertia, 0.25f * engineInertia, Clamp01(fuelInput)),
      Clamp01(2 * dt));
  W += dt * engineAccelerationRate * fuelInput * maxEngineRPM * open;
  // Closes part of the gap to the wheel-derived rpm: fully coupled, at rate 1.5 and a 0.02 s step,
  // 6 percent of it per step. A pressed clutch or a zero gear input removes the pull.
  W += 2 * engineCouplingToWheelsRate * dt * (1 - c) * g * (car->tractionWheelRPM2EngineRPM - W);
  W -= dt * engineDecelerationRate * W * c;
  if (!engineRunning) W -= 5 * dt * W * engineDecelerationRate * open;

  // Over the red line with the drivetrain closed, the wheels are braked back toward it.
  if (W > maxEngineRPM) {
    // Grows over the first 400 rpm past the red line. At 200 over and fully coupled it is 2000;
    // two powered axles make the share 1000, and both wheels of an axle get that whole share.
    float brake = Clamp01((W - maxEngineRPM) / 400.0f) * 4000.0f * (1 - c) * g;
    if (brake > 0) {
      std::vector<Motrel_Axle*> powered = car->PoweredAxles();
      if (!powered.empty()) {
        float share = brake / static_cast<float>(powered.size());
        for (Motrel_Axle* axle : powered) {
          for (Motrel_WheelCollider* w : {axle->leftWheelCollider.get(), axle->rightWheelCollider.get()})
            if (w && w->isActiveAndEnabled()) w->AddBrakeTorque(share);
        }
      }
    }
  }
  W = std::clamp(W, 0.0f, maxEngineRPM + 100);
  wantedEngineRPMRaw = W;
  engineRPM = eng::SmoothDamp(engineRPM, W, engineVelocity, sensitiveEngineInertia, eng::Infinity, dt);

  // Rev limiter with a little hysteresis.
  if (!engineRevLimiter)
    revLimiterCutFuel = false;
  else if (engineRPM >= maxEngineRPM)
    revLimiterCutFuel = true;
  else if (engineRPM < 0.995f * maxEngineRPM)
    revLimiterCutFuel = false;
  // With a red line of 7000 the limiter cuts at 7000 and holds until the rpm drops below 6965. The
  // union is refreshed here so that the new flag shows at once.
  cutFuel = revLimiterCutFuel || speedLimiterCutFuel;
}

void Motrel_Engine::StepTurbo() {
  if (!engineRunning || !turboCharged) {
    turboBlowOut = false;
    turboChargePsi = 0;
    return;
  }
  float rpm01 = maxEngineRPM > 0 ? Clamp01(engineRPM / maxEngineRPM) : 0;
  // There is no charge up to half the red line. At 5250 of 7000 rpm with full fuel the factor is
  // 0.5, which gives 6 psi of 12.
  float p = maxTurboChargePsi * Clamp01(fuelInput * Clamp01(2 * rpm01 - 1));
  // Must be tested before the old charge is overwritten. With no fuel p is 0, so the flag lasts
  // one step and clears once the old charge is 0 as well.
  turboBlowOut = fuelInput == 0 && p < turboChargePsi_Old;
  turboChargePsi_Old = turboChargePsi = p;
}

void Motrel_Engine::StepTorque() {
  Motrel_CarController* car = CarController();
  producedTorqueAsNM = NMCurve.Evaluate(engineRPM) * maximumTorqueAsNM * fuelInput * multiplier;
  if (turboCharged) {
    float boost = maxTurboChargePsi > 0 ? Clamp01(turboChargePsi / maxTurboChargePsi) : 0;
    // Full boost multiplies the torque by the whole coefficient; at 1.75, half boost gives 1.375.
    producedTorqueAsNM *= 1 + (turboChargerCoEfficient - 1) * boost;
  }
  multiplier = 1;
  // The torque fades when the wheels turn faster than the engine, reaching 0 at half the red
  // line of difference.
  if (maxEngineRPM > 0)
    producedTorqueAsNM *= 1 - Clamp01((car->tractionWheelRPM2EngineRPM - engineRPM) / (0.5f * maxEngineRPM));
}
