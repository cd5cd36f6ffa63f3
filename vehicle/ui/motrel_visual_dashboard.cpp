/*
 * Poses the cockpit parts each frame from the car controller's current values. Awake stores the
 * resting rotations that Update turns from, so it must run first, while the parts are still at
 * rest.
 */
#include "vehicle/ui/motrel_visual_dashboard.h"

#include <fmt/format.h>

#include "engine/core/time.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_lights.h"

namespace {

eng::Vec3 Axis(Motrel_Visual_Dashboard::RotateAround a) {
  switch (a) {
    case Motrel_Visual_Dashboard::RotateAround::X: return {1, 0, 0};
    case Motrel_Visual_Dashboard::RotateAround::Y: return {0, 1, 0};
    default: return {0, 0, 1};
  }
}

}  // namespace

void Motrel_Visual_Dashboard::RPMDial::Init() {
  // The flag keeps a repeated Init from taking an already turned needle as the zero position.
  if (dial && !captured) {
    dialOrgRotation = dial->localRotation();
    captured = true;
  }
}

void Motrel_Visual_Dashboard::RPMDial::Update(float value) {
  // Turning from the stored rest pose keeps rotation from accumulating; with multiplier 0.05, a
  // value of 3000 gives angle -150.
  if (dial) dial->SetLocalRotation(dialOrgRotation * eng::AngleAxis(-multiplier * value, Axis(rotateAround)));
  if (text) text->SetText(fmt::format("{:.0f}", value));
}

void Motrel_Visual_Dashboard::InteriorLight::Update(bool on) {
  if (!lightSource) return;
  lightSource->intensity = on ? intensity : 0.0f;
  lightSource->renderMode = renderMode;
}

void Motrel_Visual_Dashboard::Awake() {
  Motrel_Component::Awake();
  if (steeringWheel) orgSteeringWheelRot = steeringWheel->localRotation();
  rPMDial.Init();
  speedDial.Init();
}

void Motrel_Visual_Dashboard::Update() {
  Motrel_CarController* car = CarController();
  if (!car) return;
  if (steeringWheel) {
    const eng::Quat target =
        orgSteeringWheelRot * eng::AngleAxis(car->steerAngle * steeringAngleMultiplier, Axis(steeringWheelRotateAround));
    // With smoother 5, a deltaTime of 0.02 covers 0.3 of the remaining turn; the clamp stops long
    // frames overshooting the target.
    const float t = eng::Clamp01(eng::Time::deltaTime() * steeringAngleSmoother * 3);
    steeringWheel->SetLocalRotation(glm::slerp(steeringWheel->localRotation(), target, t));
  }
  rPMDial.Update(car->engineRPM);
  speedDial.Update(car->absoluteSpeed());
  Motrel_Lights* lights = car->Lights();
  // Without a lights part this is false, so the interior lights drop to intensity 0.
  const bool on = lights && lights->lowBeamHeadlights;
  for (InteriorLight& l : interiorLights) l.Update(on);
}
