/*
 * Copies the state of the active player vehicle into text labels once per frame. Update looks the
 * vehicle up anew each time, so a vehicle switch shows on the next frame, and stops early when
 * there is none, which leaves the last texts standing. Otherwise it fills the wheel rows first,
 * then the assists, then the values of the whole vehicle. The text goes out through Put, so a
 * panel may leave labels unassigned.
 */
#include "vehicle/ui/motrel_telemetry.h"

#include <fmt/format.h>

#include "engine/physics/collider.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/parts/motrel_stability.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

namespace {

void Put(const Motrel_Telemetry::Label& label, const std::string& text) {
  if (label) label->SetText(text);
}
// Rounds to a whole number: 812.6 after "RPM: " gives "RPM: 813". F2 below keeps two decimals for
// slips and inputs, which move in small fractions.
std::string F0(const char* head, float v) { return fmt::format("{}{:.0f}", head, v); }
std::string F2(const char* head, float v) { return fmt::format("{}{:.2f}", head, v); }
const char* Engaged(bool on) { return on ? "Engaged" : "Not Engaged"; }

}  // namespace

void Motrel_Telemetry::Update() {
  Motrel_SceneManager* manager = MotrelSceneManager();
  Motrel_CarController* car = manager ? manager->activePlayerVehicle.get() : nullptr;
  *carController = car;
  // carController is written before this test, so it is also cleared when the vehicle goes away.
  if (!car) return;

  const std::vector<Motrel_WheelCollider*> wheels = car->AllWheelColliders();
  // Both bounds matter: a six-wheel vehicle fills only the four rows, and a three-wheel one leaves
  // the fourth row untouched.
  for (size_t i = 0; i < wheels.size() && i < wheelInfos.size(); ++i) {
    const WheelInfo& row = wheelInfos[i];
    Motrel_WheelCollider* w = wheels[i];
    eng::WheelCollider* wc = w->WheelCollider();
    // A skipped wheel still uses up its row, so row i stays tied to wheel i.
    if (!wc) continue;
    Put(row.wheelName, "Name: " + wc->gameObject().name());
    Put(row.RPM_Wheel, F0("RPM: ", wc->rpm()));
    Put(row.Torque_Wheel, F0("Torque: ", wc->motorTorque));
    Put(row.Brake_Wheel, F0("Brake: ", wc->brakeTorque));
    Put(row.Force_Wheel, F0("Force: ", w->bumpForce));
    Put(row.Angle_Wheel, F0("Angle: ", wc->steerAngle));
    Put(row.Sideways_Wheel, F2("Slip_Sd: ", w->wheelSlipAmountSideways));
    Put(row.Forward_Wheel, F2("Slip_Fwd: ", w->wheelSlipAmountForward));
    eng::WheelHit hit;
    // Written only on ground contact; a wheel in the air keeps the name it last touched. A hit
    // without a collider shows "Hit: " alone.
    if (wc->GetGroundHit(hit))
      Put(row.GroundHit_Wheel, std::string("Hit: ") + (hit.collider ? hit.collider->gameObject().name() : ""));
  }

  // The stability part is optional. The flags read here say whether an assist is engaged, which
  // differs from a vehicle that has no such part.
  if (Motrel_Stability* st = car->Stability()) {
    Put(ABS, std::string("ABS: ") + Engaged(st->ABSEngaged));
    Put(ESP, std::string("ESP: ") + Engaged(st->ESPEngaged));
    Put(TCS, std::string("TCS: ") + Engaged(st->TCSEngaged));
  } else {
    Put(ABS, "ABS: Not Equipped");
    Put(ESP, "ESP: Not Equipped");
    Put(TCS, "TCS: Not Equipped");
  }
  Put(wheelSpeed, F0("Wheel Speed Average: ", car->wheelRPM2Speed));
  Put(physicalSpeed, F0("Speed: ", car->speed));
  Put(engineRPM, F0("Engine RPM: ", car->engineRPM));
  Put(finalTorque, F0("Final Torque: ", car->producedDifferentialTorque));
  // Direction is tested first, so anything but 1 reads R, even in neutral. Gears count from 0:
  // currentGear 0 reads "Gear: 1".
  Put(gear, car->direction == 1 ? (car->NGearNow ? std::string("Gear: N") : "Gear: " + std::to_string(car->currentGear + 1))
                                : std::string("Gear: R"));
  Put(controllable, std::string("Controllable: ") + (car->canControl ? "True" : "False"));
  Put(throttle_P, F2("Player Throttle: ", car->throttleInput_P));
  Put(steer_P, F2("Player Steer: ", car->steerInput_P));
  Put(brake_P, F2("Player Brake: ", car->brakeInput_P));
  Put(handbrake_P, F2("Player Handbrake: ", car->handbrakeInput_P));
  Put(clutch_P, F2("Player Clutch: ", car->clutchInput_P));
  Put(throttle_V, F2("Vehicle Throttle: ", car->throttleInput_V));
  Put(steer_V, F2("Vehicle Steer: ", car->steerInput_V));
  Put(brake_V, F2("Vehicle Brake: ", car->brakeInput_V));
  Put(handbrake_V, F2("Vehicle Handbrake: ", car->handbrakeInput_V));
  Put(clutch_V, F2("Vehicle Clutch: ", car->clutchInput_V));
}
