#include "content/vehicle/vehicle_test_driver.h"

#include "content/vehicle/vehicle_input_actions.h"
#include "vehicle/input/motrel_inputs.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/parts/motrel_engine.h"

namespace content {

std::string VehicleTestDriver::Describe(Motrel_CarController& c) {
  std::string gear = c.reversingNow ? "R" : c.NGearNow ? "N" : std::to_string(c.currentGear + 1);
  // Rounded first, so that a car at rest reads 0.0 rather than -0.0.
  const float speed = std::round(c.speed * 10) / 10 + 0.0f;
  return fmt::format("{:.1f} km/h, {:.0f} rpm, gear {}", speed, c.engineRPM, gear);
}

Motrel_CarController* VehicleTestDriver::Car() {
  if (!car)
    if (Motrel_SceneManager* m = Motrel_SceneManager::Instance()) car = m->activePlayerVehicle.get();
  return car.get();
}

void VehicleTestDriver::Start() {
  Motrel_CarController* c = Car();
  if (!c) {
    eng::Log::Warning("[VehicleTestDriver] no vehicle to drive");
    return;
  }
  if (startEngine)
    if (Motrel_Engine* e = c->Engine()) {
      e->StopEngine();
      e->StartEngine();
    }
  started_ = true;
  phase_ = phases.empty() ? -1 : 0;
  if (phases.empty()) return;  // reporting only: the player drives
  Apply(*c, &phases[0]);
}

void VehicleTestDriver::Apply(Motrel_CarController& c, const Phase* p) {
  Motrel_Inputs* in = ExternalInputs(c);
  if (!in) {
    // A car without an input part takes the values straight.
    c.throttleInput_P = p ? p->throttle : 0;
    c.brakeInput_P = p ? p->brake : 0;
    c.steerInput_P = p ? p->steer : 0;
    c.handbrakeInput_P = p ? p->handbrake : 0;
    return;
  }
  in->throttleInput = p ? p->throttle : 0;
  in->brakeInput = p ? p->brake : 0;
  in->steerInput = p ? p->steer : 0;
  in->handbrakeInput = p ? p->handbrake : 0;
}

void VehicleTestDriver::Update() {
  Motrel_CarController* c = Car();
  if (!started_ || !c) return;
  elapsed_ += eng::Time::deltaTime();
  // Find the phase for the elapsed time.
  float t = 0;
  int index = -1;
  for (size_t i = 0; i < phases.size(); ++i) {
    t += phases[i].duration;
    if (elapsed_ < t) {
      index = static_cast<int>(i);
      break;
    }
  }
  if (!phases.empty()) {
    phase_ = index;
    // After the last phase the driver holds the brake. Applied every frame: the input part
    // starts a fresh record whenever control of the car changes hands.
    Phase hold{0, 0, 1, 0, 0};
    Apply(*c, index >= 0 ? &phases[static_cast<size_t>(index)] : &hold);
  }
  if (logInterval > 0 && elapsed_ >= nextLog_) {
    eng::Log::Infof("[VehicleTest] t={:.0f} s: {}", elapsed_, Describe(*c));
    while (nextLog_ <= elapsed_) nextLog_ += logInterval;
  }
}

}  // namespace content
