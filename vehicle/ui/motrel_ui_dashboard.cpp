/*
 * Turns dashboard presses into requests to the input manager and shows the resulting state on the
 * buttons. A click runs OnClicked, which sends the request for its button type and then calls
 * Check to read the state back from the active vehicle. Check also runs on enable and, while the
 * button is enabled, on each vehicle change, so the image follows a switch of vehicle. The trailer
 * button is the exception and acts on the attached trailer directly. The slider at the end chooses
 * a gear of the DNRP automatic by its whole-number position.
 */
#include "vehicle/ui/motrel_ui_dashboard.h"

#include <cmath>

#include "vehicle/body/motrel_trailer.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_stability.h"
#include "vehicle/input/motrel_input_manager.h"

namespace {

using Type = Motrel_UI_DashboardButton::ButtonType;
using Transmission = Motrel_Gearbox::TransmissionType;
using DNRP = Motrel_Gearbox::SemiAutomaticDNRPGear;

}  // namespace

void Motrel_UI_DashboardButton::OnPointerClick(eng::ui::PointerEventData&) { OnClicked(); }

// Separate from the pointer handler, so a press can also be made without pointer data.
void Motrel_UI_DashboardButton::OnClicked() {
  Motrel_InputManager* im = Motrel_InputManager::Instance();
  switch (buttonType) {
    case Type::StartEngine: im->StartEngine(); break;
    case Type::StopEngine: im->StopEngine(); break;
    case Type::ABS: im->ABS(); break;
    case Type::ESP: im->ESP(); break;
    case Type::TCS: im->TCS(); break;
    case Type::Headlights: im->LowBeamHeadlights(); break;
    case Type::LeftIndicator: im->IndicatorLeftlights(); break;
    case Type::RightIndicator: im->IndicatorRightlights(); break;
    case Type::HazardLights: im->Indicatorlights(); break;
    case Type::GearUp: im->GearShiftUp(); break;
    case Type::GearDown: im->GearShiftDown(); break;
    case Type::ChangeCamera: im->ChangeCamera(); break;
    case Type::SteeringHelper: im->SteeringHelper(); break;
    case Type::TractionHelper: im->TractionHelper(); break;
    case Type::AngularDragHelper: im->AngularDragHelper(); break;
    case Type::AutomaticGear_D: im->AutomaticGear(DNRP::D); break;
    case Type::AutomaticGear_N: im->AutomaticGear(DNRP::N); break;
    case Type::AutomaticGear_R: im->AutomaticGear(DNRP::R); break;
    case Type::AutomaticGear_P: im->AutomaticGear(DNRP::P); break;
    // Shares the automatic case, so GearToggle selects the automatic gearbox and does not step
    // through the types.
    case Type::GearToggle:
    case Type::GearToggleAutomatic: im->ToggleGear(Transmission::Automatic); break;
    case Type::GearToggleDNRP: im->ToggleGear(Transmission::Automatic_DNRP); break;
    case Type::GearToggleManual: im->ToggleGear(Transmission::Manual); break;
    case Type::Options: im->Options(); break;
    // Walks from the vehicle to its add-ons, the hitch and the trailer, and a missing link ends it
    // quietly. It only detaches; with no trailer attached the press does nothing.
    case Type::TrailAttachDetach: {
      Motrel_SceneManager* manager = MotrelSceneManager();
      Motrel_CarController* car = manager ? manager->activePlayerVehicle.get() : nullptr;
      Motrel_OtherAddons* hub = car ? car->OtherAddonsManager() : nullptr;
      Motrel_TrailerAttacher* hitch = hub ? hub->TrailAttacher() : nullptr;
      if (Motrel_TrailerController* trailer = hitch ? hitch->attachedTrailer.get() : nullptr) trailer->DetachTrailer();
      break;
    }
    // These types send no request from here, but still reach Check below.
    case Type::Low:
    case Type::Med:
    case Type::High:
    case Type::SH:
    case Type::TurnHelper: break;
  }
  // Comes after the request so that the image shows the new state. A change that takes effect
  // later appears only at the next Check.
  Check();
}

void Motrel_UI_DashboardButton::Check() {
  if (!imageOn) return;
  Motrel_SceneManager* manager = MotrelSceneManager();
  Motrel_CarController* car = manager ? manager->activePlayerVehicle.get() : nullptr;
  // With no vehicle the image keeps its last state and is not switched off.
  if (!car) return;
  Motrel_Stability* st = car->Stability();
  Motrel_Lights* lights = car->Lights();
  // Switches the image's whole game object, so anything placed under it goes on and off too.
  auto show = [&](bool on) { imageOn->gameObject().SetActive(on); };
  switch (buttonType) {
    // Shows whether the system is switched on, not whether it is working right now, which is
    // ABSEngaged. Without a stability part the image is left alone.
    case Type::ABS: if (st) show(st->ABS); break;
    case Type::ESP: if (st) show(st->ESP); break;
    case Type::TCS: if (st) show(st->TCS); break;
    case Type::SteeringHelper: if (st) show(st->steeringHelper); break;
    case Type::TractionHelper: if (st) show(st->tractionHelper); break;
    case Type::AngularDragHelper: if (st) show(st->angularDragHelper); break;
    case Type::Headlights: if (lights) show(lights->lowBeamHeadlights); break;
    default: break;
  }
}

void Motrel_UI_DashboardButton::OnEnable() {
  // Run once by hand, since the event reports only changes that come after the subscription.
  Check();
  Motrel_Events::OnVehicleChanged.Add(this, &Motrel_UI_DashboardButton::Check);
}

// Has to name the same object and method as the Add; otherwise the event would go on calling a
// disabled button.
void Motrel_UI_DashboardButton::OnDisable() { Motrel_Events::OnVehicleChanged.Remove(this, &Motrel_UI_DashboardButton::Check); }

void Motrel_UI_DashboardSlider::Awake() {
  if (!slider) slider = GetComponent<eng::ui::Slider>();
  // Both values start at the slider's position, so the first Update sends nothing: a slider
  // resting on 2 changes no gear until it is moved.
  if (slider) sliderValue = sliderValueOld = static_cast<int>(slider->value());
}

void Motrel_UI_DashboardSlider::Update() {
  if (!slider) return;
  // The cast cuts the fraction, so 1.9 still counts as 1.
  sliderValue = static_cast<int>(slider->value());
  // Gives one request per whole step, not one per frame, and leaves gears chosen elsewhere alone
  // while the slider rests.
  if (sliderValue == sliderValueOld) return;
  // Stored before the range test, so an outside value is noted once and ignored. Going from 3 to 4
  // sends nothing, and going back to 3 sends 3 again.
  sliderValueOld = sliderValue;
  if (sliderValue < 0 || sliderValue > 3) return;
  // The cast ties slider positions 0 to 3 to the numbering of the gear enum; reordering the enum
  // would change what each position selects.
  Motrel_InputManager::Instance()->AutomaticGear(static_cast<DNRP>(sliderValue));
}
