/*
 * Chooses a target pedal position each physics step, smooths clutchInput toward it and sends the
 * remaining share of the stored torque to the listeners. ReceiveOutput only stores the torque;
 * FixedUpdate passes it on.
 */
#include "vehicle/core/parts/motrel_clutch.h"

#include "engine/core/math.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "vehicle/core/motrel_car_controller.h"

ENG_OP(Motrel_Clutch, ReceiveOutput);

void Motrel_Clutch::Reload() {
  receivedTorqueAsNM = producedTorqueAsNM = 0;
  clutchInput = clutchInputRaw = 1;
  velocity = 0;
}

void Motrel_Clutch::FixedUpdate() {
  Motrel_CarController* car = CarController();
  if (!car) return;
  const float dt = eng::Time::deltaTime();
  // Under override the stored torque is frozen too, but it is still scaled and sent below.
  if (!overrideClutch) {
    float v;
    if (!automaticClutch) {
      v = car->clutchInput_P;
    } else if (car->engineRPM <= engageRPM) {
      v = 1;
    } else {
      v = (car->throttleInput_V < 0.1f && car->absoluteSpeed() <= 10) ? 1.0f : 0.0f;
    }
    clutchInputRaw = eng::Clamp01(v);
    if (pressClutchWhileShiftingGears && car->shiftingNow) clutchInputRaw = 1;
    if (pressClutchWhileHandbraking && car->handbrakeInput_V >= 0.75f) clutchInputRaw = 1;

    float s = eng::SmoothDamp(clutchInput, clutchInputRaw, velocity, 0.5f * clutchInertia, eng::Infinity, dt);
    // Smoothing only creeps toward its target, so the ends are snapped to let the clutch open or
    // close completely.
    if (s > 0.95f && clutchInputRaw > 0.95f) s = 1;
    if (s < 0.05f && clutchInputRaw < 0.05f) s = 0;
    clutchInput = forceToPressClutch ? 1.0f : eng::Clamp01(s);
  }
  producedTorqueAsNM = receivedTorqueAsNM * (1 - clutchInput);
  output.NM = producedTorqueAsNM;
  outputEvent.Invoke(output);
}
