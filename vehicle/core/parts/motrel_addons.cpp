/*
 * Runs three optional parts that act on the engine: a boost that multiplies it while a charge
 * lasts, a fuel tank that drains with load and can stop it, and a limiter that cuts its fuel above
 * the current gear's speed. Each looks up the controller and the other parts anew on every step,
 * and skips the step when the one it depends on is missing.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_engine.h"
#include "vehicle/core/parts/motrel_fuel_tank.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/core/parts/motrel_limiter.h"
#include "vehicle/core/parts/motrel_nos.h"

using eng::Clamp01;

// --- Motrel_Nos ---

void Motrel_Nos::Update() {
  Motrel_CarController* car = CarController();
  Motrel_Engine* engine = car ? car->Engine() : nullptr;
  if (!engine) return;
  const float dt = eng::Time::deltaTime();

  nosInUse = car->nosInput_P >= 0.5f && engine->engineRunning && car->throttleInput_V >= 0.5f;
  // An empty charge overrides the input, so the boost stays off until regeneration has put
  // something back.
  if (timer <= 0) {
    nosInUse = false;
  } else if (nosInUse) {
    // Each frame of use restarts the wait before the charge regenerates.
    regenerateTimer = 0;
    timer = std::max(0.0f, timer - dt);
    engine->Multiply(torqueMultiplier);
  }
  if (regenerateTimer < regenerateTime) regenerateTimer += dt;
  if (regenerateTimer >= regenerateTime) timer += dt * regenerateRate;
  // std::clamp needs its low bound not above its high one, hence the max for a negative
  // durationTime.
  timer = std::clamp(timer, 0.0f, std::max(durationTime, 0.0f));
  amount = durationTime > 0 ? timer / durationTime : 0;
}

// --- Motrel_FuelTank ---

void Motrel_FuelTank::Start() {
  Motrel_Component::Start();
  // The level at start becomes the ceiling for refills and the reference for the fill fraction.
  fuelTankCapacityDefault = fuelTankCapacity;
}

void Motrel_FuelTank::Refill() { fuelTankCapacity = fuelTankCapacityDefault; }

void Motrel_FuelTank::Refill(float rate) {
  fuelTankCapacity = std::min(fuelTankCapacity + eng::Time::deltaTime() * rate, fuelTankCapacityDefault);
}

void Motrel_FuelTank::Update() {
  // Taken before this frame's burn, so the fraction trails the tank by one frame; it is also
  // updated while the engine is off.
  fuelTankFillAmount = fuelTankCapacityDefault > 0 ? Clamp01(fuelTankCapacity / fuelTankCapacityDefault) : 0;
  Motrel_CarController* car = CarController();
  Motrel_Engine* engine = car ? car->Engine() : nullptr;
  if (!engine || !engine->engineRunning) return;

  float load = car->throttleInput_V;
  // A turning engine burns fuel even off the throttle, so the load gets a floor above 100 rpm.
  if (load < minimalIdleThrottle && engine->engineRPM > 100) load = minimalIdleThrottle;
  const float redLine = engine->maxEngineRPM > 1000 ? engine->maxEngineRPM : 6000;
  load *= Clamp01(engine->engineRPM / redLine);

  // With a base of 1 and a maximum of 41 litres per hour, half throttle at half the red line gives
  // a load of 0.25 and 1 + 40 × 0.25 = 11 litres per hour.
  currentLitersPerHour = baseLitersPerHour + (maxLitersPerHour - baseLitersPerHour) * Clamp01(load);
  fuelTankCapacity -= eng::Time::deltaTime() * currentLitersPerHour / 3600.0f;
  if (fuelTankCapacity <= 0) {
    fuelTankCapacity = 0;
    if (stopEngine) engine->engineRunning = false;
  }
}

// --- Motrel_Limiter ---

void Motrel_Limiter::Reset() {
  Motrel_CarController* car = CarController();
  Motrel_Gearbox* gearbox = car ? car->Gearbox() : nullptr;
  if (!gearbox) {
    eng::Log::Error("No Motrel_Gearbox found on this vehicle. Motrel_Limiter requires a gearbox to limit speed by gear.");
    return;
  }
  // -1 means no limit: FixedUpdate() treats a value of 0 or less that way.
  limitSpeedAtGear.assign(gearbox->gearRatios.size(), -1.0f);
}

void Motrel_Limiter::Reload() {
  limitingNow = false;
  if (Motrel_CarController* car = KnownCarController())
    if (Motrel_Engine* engine = car->Engine()) engine->SetSpeedLimiterCutFuel(false);
}

void Motrel_Limiter::FixedUpdate() {
  Motrel_CarController* car = CarController();
  Motrel_Gearbox* gearbox = car ? car->Gearbox() : nullptr;
  if (!gearbox) return;
  // Replaces the table on each step, so limits set by hand do not last while autoSet is on.
  if (autoSet) limitSpeedAtGear = gearbox->TargetSpeeds();
  Motrel_Engine* engine = car->Engine();
  auto cut = [&](bool on) {
    limitingNow = on;
    if (engine) engine->SetSpeedLimiterCutFuel(on);
  };
  if (limitSpeedAtGear.empty()) {
    // A table cleared mid-limit must not leave the engine cut.
    if (limitingNow) cut(false);
    return;
  }
  const int gear = gearbox->currentGear;
  if (gear < 0 || gear >= static_cast<int>(limitSpeedAtGear.size()) ||
      limitSpeedAtGear[static_cast<size_t>(gear)] <= 0) {
    cut(false);
    return;
  }
  const float limit = limitSpeedAtGear[static_cast<size_t>(gear)];
  if (car->absoluteSpeed() <= limit) {
    cut(false);
    return;
  }
  cut(true);
  eng::Rigidbody* rb = car->Rigid();
  if (!applyDownhillForce || !rb) return;
  const eng::Vec3 v = rb->velocity();
  // 0.277778 turns km/h into m/s: a limit of 90 is 25 m/s. The force scales with mass, so light
  // and heavy vehicles are slowed alike.
  if (eng::Magnitude(v) > limit * 0.277778f)
    rb->AddForce(-eng::Normalized(v) * downhillForceStrength * rb->mass());
}
