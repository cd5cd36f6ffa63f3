#pragma once
// The helicopter's HUD canvas: throttle slider, fire and camera buttons, ammunition and fuel
// read-outs, the joystick and the cockpit, radar and fuel panels.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/ui/widgets.h"

namespace Rotavel {

class GameCanvas : public eng::Component {
  ENG_COMPONENT(GameCanvas)
 public:
  GameCanvas() = default;
  GameCanvas(const GameCanvas&) = default;

  static GameCanvas* Instance() { return instance_->get(); }

  eng::Ref<eng::ui::Button> button_Missile;
  eng::Ref<eng::ui::Button> button_Machinegun;
  eng::Ref<eng::ui::Button> button_CameraChange;
  eng::Ref<eng::GameObject> joystick;
  int isFiringUpdate = 0;  // 1 machine gun held, -1 missile held, 0 none
  eng::Ref<eng::ui::Slider> slider_Propeller;  // the throttle
  eng::Ref<eng::ui::Slider> Slider_CurrentFuel;  // 0..100
  eng::Ref<eng::ui::Text> Text_CurrentFuel;
  eng::Ref<eng::ui::Text> Text_Ammo_Machinegun;
  eng::Ref<eng::ui::Text> Text_Ammo_Missile;
  eng::Ref<eng::GameObject> GameUI;
  eng::Ref<eng::GameObject> CockpitUI;
  eng::Ref<eng::GameObject> RadarUI;
  eng::Ref<eng::GameObject> GasolineUI;

  void UpdateMotorSlider(float value);
  void Configure_For_Mobile();
  void Configure_For_PCConsole();
  // Switches between cockpit and chase camera (also key C in the keyboard scheme) while the
  // camera button is interactable.
  void Click_Button_CameraSwitch();
  void Hide_GameUI();
  // Bound to the throttle slider's change: hands its value to the helicopter.
  void Propeller_Height_Update();
  void Click_Button_MachineGun_Down() { isFiringUpdate = 1; }
  void Click_Button_Missle_Down() { isFiringUpdate = -1; }
  void Click_Button_Guns_Up() { isFiringUpdate = 0; }

  // Places the cockpit panel for the chase camera (true) or the cockpit camera.
  void PlaceCockpit(bool chaseCamera);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  static eng::Static<eng::Ref<GameCanvas>> instance_;  // resets with the engine
};

inline eng::Static<eng::Ref<GameCanvas>> GameCanvas::instance_;

}  // namespace Rotavel
