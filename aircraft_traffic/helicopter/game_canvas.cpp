/*
 * Links the HUD widgets to the helicopter and its cameras. Throttle slider changes go straight to
 * HelicopterController, while the fire buttons only leave a state in isFiringUpdate, which
 * GunController polls in its physics step. HelicopterSystemManager supplies the settings read here
 * and in turn calls the Configure methods and PlaceCockpit at its own start. Widget references are
 * tested before use, so a scene may leave some unassigned.
 */
#include "aircraft_traffic/helicopter/game_canvas.h"

#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "aircraft_traffic/helicopter/helicopter_system_manager.h"
#include "engine/core/ops.h"
#include "engine/input/legacy.h"
#include "engine/ui/rect_transform.h"

namespace Rotavel {

ENG_OP(GameCanvas, UpdateMotorSlider);
ENG_OP(GameCanvas, Configure_For_Mobile);
ENG_OP(GameCanvas, Configure_For_PCConsole);
ENG_OP(GameCanvas, Click_Button_CameraSwitch);
ENG_OP(GameCanvas, Hide_GameUI);
ENG_OP(GameCanvas, Propeller_Height_Update);
ENG_OP(GameCanvas, Click_Button_MachineGun_Down);
ENG_OP(GameCanvas, Click_Button_Missle_Down);
ENG_OP(GameCanvas, Click_Button_Guns_Up);

namespace {
// Where the cockpit panel sits for each camera.
const eng::Vec2 kCockpitForChase{0, 150};
const eng::Vec2 kCockpitForCockpit{0, -50};
}  // namespace

void GameCanvas::Awake() { *instance_ = this; }

void GameCanvas::Start() {
  HelicopterSystemManager* m = HelicopterSystemManager::Instance();
  if (!m) return;
  if (CockpitUI) CockpitUI->SetActive(m->ShowCockpit);
  if (RadarUI) RadarUI->SetActive(m->ShowRadar);
}

void GameCanvas::Update() {
  HelicopterSystemManager* m = HelicopterSystemManager::Instance();
  // Reacts to the release of the key, so holding C gives one switch and not one per frame.
  if (m && m->controllerType == ControllerType::KeyboardMouse &&
      eng::input::Input::GetKeyUp(eng::input::KeyCode::C))
    Click_Button_CameraSwitch();
}

void GameCanvas::UpdateMotorSlider(float value) {
  if (slider_Propeller) slider_Propeller->SetValue(value);
}

void GameCanvas::Configure_For_Mobile() {
  if (joystick) joystick->SetActive(true);
}

void GameCanvas::Configure_For_PCConsole() {
  if (joystick) joystick->SetActive(false);
  if (button_CameraChange) {
    if (auto* label = button_CameraChange->GetComponentInChildren<eng::ui::Text>(true)) label->SetText("Camera (C)");
  }
}

void GameCanvas::PlaceCockpit(bool chaseCamera) {
  if (!CockpitUI) return;
  if (auto* r = eng::ui::RectOf(*CockpitUI)) r->SetAnchoredPosition(chaseCamera ? kCockpitForChase : kCockpitForCockpit);
}

// The cockpit camera's active state decides the direction; the manager's cameraType is neither
// read nor changed. Key C comes through here too, so disabling the button also blocks the key.
void GameCanvas::Click_Button_CameraSwitch() {
  if (!button_CameraChange || !button_CameraChange->IsInteractable()) return;
  HelicopterSystemManager* m = HelicopterSystemManager::Instance();
  if (!m) return;
  if (m->cameraFPS && m->cameraFPS->activeSelf()) {
    m->cameraFPS->SetActive(false);
    if (m->cameraTPS) m->cameraTPS->SetActive(true);
    PlaceCockpit(true);
  } else if (m->cameraTPS) {
    if (m->cameraFPS) m->cameraFPS->SetActive(true);
    m->cameraTPS->SetActive(false);
    PlaceCockpit(false);
  }
}

void GameCanvas::Hide_GameUI() {
  if (GameUI) GameUI->SetActive(false);
}

void GameCanvas::Propeller_Height_Update() {
  HelicopterController* heli = HelicopterController::Instance();
  // The single value drives two things: a slider at 80 gives an EffectiveHeight of 80 and an
  // engine force of 8.
  if (heli && slider_Propeller) heli->MotorUpdate(slider_Propeller->value());
}

}  // namespace Rotavel
