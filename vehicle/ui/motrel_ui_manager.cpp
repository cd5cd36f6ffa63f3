/*
 * Fills the vehicle HUD by polling: late in each frame LateUpdate reads the scene manager's active
 * player vehicle and copies its state into whichever widgets are assigned. Panel visibility is
 * settled first, so the dashboard can be hidden even when there is no vehicle to read. Missing
 * vehicle parts are tolerated one by one, and each widget reference is tested before use. Outside
 * that loop, the component only announces itself on enable and disable and toggles the settings
 * panel on the options event.
 */
#include "vehicle/ui/motrel_ui_manager.h"

#include <fmt/format.h>

#include "vehicle/body/motrel_recorder.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_fuel_tank.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_nos.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_stability.h"
#include "vehicle/input/motrel_input_manager.h"

eng::Static<eng::Ref<Motrel_UIManager>> Motrel_UIManager::instance;

// While the stored reference is empty, each call searches the scene again, so the result can be
// null before a HUD exists.
Motrel_UIManager* Motrel_UIManager::Instance() {
  if (!*instance) *instance = eng::FindObjectOfType<Motrel_UIManager>();
  return instance->get();
}

void Motrel_UIManager::SpeedOMeter::Operate(float rpm) {
  input = rpm;
  const int axis = static_cast<int>(turnAxis);
  // -1 marks a rest angle not captured yet. It has to be read before the needle is first turned
  // below, or the turn would become part of the rest angle.
  if (defRotation == -1 && needle) defRotation = needle->localEulerAngles()[axis];
  if (eng::ui::Image* bar = fillBar.get()) {
    // The two divisions make 8500 rpm a full bar: 4250 rpm gives amount 5 and fill 0.5, which
    // takes the second colour.
    amount = input / 850.0f;
    const float fill = amount / 10.0f;
    bar->SetFillAmount(fill);
    // Between 0.85 and 0.95 the bar keeps the colour it had.
    if (fill <= 0.45f) bar->color = _colors[0];
    else if (fill <= 0.85f) bar->color = _colors[1];
    else if (fill > 0.95f && fill <= 1) bar->color = _colors[2];
  }
  if (eng::Transform* n = needle.get()) {
    // The angle is built from the rest angle, not the previous frame's, so it can't drift. With
    // the default multiplier, 4000 rpm turns the needle -98 degrees from rest.
    currentRotation = defRotation + input * multiplierRotation;
    eng::Vec3 e = n->localEulerAngles();
    e[axis] = currentRotation;
    n->SetLocalEulerAngles(e);
  }
}

void Motrel_UIManager::Awake() {
  // The prototype panel is switched on only as a replacement, when the ordinary spawn panel is
  // assigned.
  if (spawnVehicles) {
    spawnVehicles->SetActive(false);
    if (spawnPrototypeVehicles) spawnPrototypeVehicles->SetActive(true);
  }
}

void Motrel_UIManager::OnEnable() {
  Motrel_Events::OnMotrelUISpawned(this);
  Motrel_InputManager::OnOptions.Add(this, &Motrel_UIManager::OnOptions);
}

void Motrel_UIManager::OnDisable() {
  Motrel_InputManager::OnOptions.Remove(this, &Motrel_UIManager::OnOptions);
  Motrel_Events::OnMotrelUIDestroyed(this);
}

void Motrel_UIManager::OnOptions() {
  if (settings) settings->SetActive(!settings->activeSelf());
}

namespace {

// Off is a faint black rather than hidden, so the icon keeps its place on the dashboard.
void Indicator(eng::ui::Image* image, bool on) {
  if (image) image->color = on ? eng::Color{1, 1, 1, 1} : eng::Color{0, 0, 0, 0.2f};
}

// Comparing first means the calls made each frame reach SetActive only when the state differs.
void Show(eng::GameObject* go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

}  // namespace

void Motrel_UIManager::LateUpdate() {
  Motrel_SceneManager* manager = MotrelSceneManager();
  Motrel_Settings* s = MotrelSettings();
  Motrel_CarController* car = manager ? manager->activePlayerVehicle.get() : nullptr;
  *carController = car;

  if (manager && manager->disableUIWhenNoPlayerVehicle) {
    if (s && s->mobileControllerEnabled) Show(mobileControllers.get(), car != nullptr);
    Show(dashboard.get(), car != nullptr);
  }
  if (rebindInputsButton) rebindInputsButton->interactable = !(s && s->mobileControllerEnabled);
  // Without a vehicle the gauges and texts below keep their last values.
  if (!car) return;

  speedometer.Operate(car->engineRPM);

  if (Motrel_Stability* st = car->Stability()) {
    Indicator(ESP.get(), st->ESPEngaged);
    Indicator(ABS.get(), st->ABSEngaged);
    Indicator(TCS.get(), st->TCSEngaged);
  }
  if (Motrel_Lights* l = car->Lights()) {
    Indicator(headlights.get(), l->lowBeamHeadlights);
    Indicator(left.get(), l->indicatorsLeft);
    Indicator(right.get(), l->indicatorsRight);
  }

  Motrel_OtherAddons* hub = car->OtherAddonsManager();
  Motrel_Nos* nos = hub ? hub->Nos() : nullptr;
  Motrel_FuelTank* tank = hub ? hub->FuelTank() : nullptr;
  if (NOS) NOS->SetFillAmount(nos ? nos->amount : 0.0f);
  if (gas) gas->SetFillAmount(tank ? tank->fuelTankFillAmount : 0.0f);

  const bool mph = s && s->useMPH;
  // absoluteSpeed is in km/h; 100 becomes 62.137 and shows as "62".
  if (speedText) speedText->SetText(fmt::format("{:.0f}", car->absoluteSpeed() * (mph ? 0.62137f : 1.0f)));
  if (speedUnitText) speedUnitText->SetText(mph ? "MPH" : "KMH");
  if (RPMText) RPMText->SetText(fmt::format("{:.0f}", car->engineRPM));
  // currentGear counts from 0, so index 0 shows "1". A direction other than 1 shows "R" even when
  // NGearNow is set.
  if (gearText)
    gearText->SetText(car->direction == 1 ? (car->NGearNow ? std::string("N") : std::to_string(car->currentGear + 1))
                                          : std::string("R"));

  if (Motrel_Recorder* rec = hub ? hub->Recorder() : nullptr) {
    Show(recording.get(), rec->mode == Motrel_Recorder::RecorderMode::Record);
    Show(replaying.get(), rec->mode == Motrel_Recorder::RecorderMode::Play);
  }

  if (Motrel_Gearbox* g = car->Gearbox()) {
    const bool manual = g->transmissionType == Motrel_Gearbox::TransmissionType::Manual;
    Show(gearUp.get(), manual);
    Show(gearDown.get(), manual);
    Show(dnrp.get(), g->transmissionType == Motrel_Gearbox::TransmissionType::Automatic_DNRP);
  } else {
    Show(gearUp.get(), false);
    Show(gearDown.get(), false);
    Show(dnrp.get(), false);
  }
}
