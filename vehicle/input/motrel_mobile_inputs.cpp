/*
 * Gathers the touch controls into five values per frame. Update hides the canvas and stops there
 * if the mobile setting is off, leaving the old values in place. Otherwise it shows the controls
 * of the chosen scheme, sums the raw values and clamps them last.
 */
#include "vehicle/input/motrel_mobile_inputs.h"

#include <algorithm>

#include "engine/core/event.h"
#include "engine/input/devices.h"
#include "engine/input/legacy.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/input/motrel_ui_controller.h"
#include "vehicle/input/motrel_ui_steering.h"

namespace {
eng::Static<eng::Ref<Motrel_MobileInputs>> sInstance;

void Show(eng::GameObject* go, bool shown) {
  if (go && go->activeSelf() != shown) go->SetActive(shown);
}
template <class T>
void Show(const eng::Ref<T>& part, bool shown) {
  if (part) Show(&part->gameObject(), shown);
}
}  // namespace

Motrel_MobileInputs* Motrel_MobileInputs::Instance() {
  // An instance already marked for destruction is not handed out; a new search replaces it, and
  // the result can be null.
  if (!*sInstance || sInstance->get()->destroyRequested()) *sInstance = eng::FindObjectOfType<Motrel_MobileInputs>();
  return sInstance->get();
}

void Motrel_MobileInputs::Awake() {
  Motrel_GenericComponent::Awake();
  if (!*sInstance) *sInstance = this;
}

void Motrel_MobileInputs::Update() {
  Motrel_Settings* settings = MotrelSettings();
  if (!settings || !settings->mobileControllerEnabled) {
    Show(mobileCanvas.get(), false);
    return;
  }
  Show(mobileCanvas.get(), true);

  if (Motrel_SceneManager* manager = Motrel_SceneManager::Instance()) {
    // With no active player vehicle the NOS button keeps whatever visibility it had.
    if (Motrel_CarController* car = manager->activePlayerVehicle.get()) {
      Motrel_OtherAddons* hub = car->OtherAddonsManager();
      Show(nos, hub && hub->Nos());
    }
  }

  using Scheme = Motrel_Settings::MobileController;
  const Scheme scheme = settings->mobileController;
  // Controls hidden here are still summed below. They add nothing because their OnDisable resets
  // their value to zero.
  Show(steeringWheel, scheme == Scheme::SteeringWheel);
  Show(joystick, scheme == Scheme::Joystick);
  Show(left, scheme == Scheme::TouchScreen);
  Show(right, scheme == Scheme::TouchScreen);
  eng::input::InputDevice* accelerometer = eng::input::InputSystem::GetDevice(eng::input::DeviceKind::Accelerometer);
  if (scheme == Scheme::Gyro && accelerometer && !accelerometer->enabled())
    eng::input::InputSystem::EnableDevice(*accelerometer);

  throttleInput = throttle ? throttle->input : 0;
  // Without both steering buttons nothing steers by button; the wheel and joystick add on top.
  steerInput = left && right ? right->input - left->input : 0;
  // The wheel computes its value in LateUpdate, so this is the one from the previous frame.
  if (steeringWheel) steerInput += steeringWheel->input;
  if (joystick) steerInput += joystick->inputHorizontal();
  brakeInput = brake ? brake->input : 0;
  ebrakeInput = ebrake ? ebrake->input : 0;
  if (nos) nosInput = nos->input;
  // Added before the clamp: throttle 0.6 with NOS 0.7 gives 1.3, which ends as 1.
  throttleInput += nosInput;

  // The enabled state is tested again here, so tilt counts only once the device is on. An x of 0.3
  // at sensitivity 2 adds 0.6.
  if (scheme == Scheme::Gyro && accelerometer && accelerometer->enabled())
    steerInput += eng::input::Input::acceleration().x * settings->gyroSensitivity;

  throttleInput = std::clamp(throttleInput, 0.0f, 1.0f);
  steerInput = std::clamp(steerInput, -1.0f, 1.0f);
  brakeInput = std::clamp(brakeInput, 0.0f, 1.0f);
  ebrakeInput = std::clamp(ebrakeInput, 0.0f, 1.0f);
  nosInput = std::clamp(nosInput, 0.0f, 1.0f);
}
