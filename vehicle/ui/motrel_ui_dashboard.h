#pragma once
// Dashboard widgets that send commands to the vehicle input manager.
//
//  - Motrel_UI_DashboardButton: a click runs the input-manager operation of its buttonType;
//    after a click, when enabled and when the player vehicle changes, imageOn shows exactly
//    while the matching assist or the low beams are on.
//  - Motrel_UI_DashboardSlider: a D/N/R/P slider; each frame a changed whole value selects
//    that automatic gear.
#include "engine/ui/pointer.h"
#include "engine/ui/widgets.h"
#include "vehicle/core/motrel_component.h"

class Motrel_UI_DashboardButton : public Motrel_UIComponent, public eng::ui::IPointerClickHandler {
  ENG_COMPONENT(Motrel_UI_DashboardButton)
 public:
  enum class ButtonType {
    StartEngine = 0, StopEngine = 1, ABS = 2, ESP = 3, TCS = 4, Headlights = 5, LeftIndicator = 6,
    RightIndicator = 7, Low = 8, Med = 9, High = 10, SH = 11, GearUp = 12, GearDown = 13, HazardLights = 14,
    ChangeCamera = 15, SteeringHelper = 16, TractionHelper = 17, AngularDragHelper = 18, TurnHelper = 19,
    TrailAttachDetach = 20, GearToggle = 21, AutomaticGear_D = 22, AutomaticGear_N = 23, AutomaticGear_R = 24,
    AutomaticGear_P = 25, GearToggleAutomatic = 26, GearToggleDNRP = 27, GearToggleManual = 28, Options = 29,
  };

  Motrel_UI_DashboardButton() = default;
  Motrel_UI_DashboardButton(const Motrel_UI_DashboardButton&) = default;

  ButtonType buttonType = ButtonType::StartEngine;
  eng::Ref<eng::ui::Image> imageOn;

  void OnClicked();
  void OnPointerClick(eng::ui::PointerEventData& e) override;
  // Shows imageOn while the button's function is on.
  void Check();

  void OnEnable() override;
  void OnDisable() override;
};

class Motrel_UI_DashboardSlider : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_DashboardSlider)
 public:
  enum class ButtonType { D = 0, N = 1, R = 2, P = 3 };

  Motrel_UI_DashboardSlider() = default;
  Motrel_UI_DashboardSlider(const Motrel_UI_DashboardSlider&) = default;

  ButtonType buttonType = ButtonType::D;
  eng::Ref<eng::ui::Slider> slider;  // this object's slider when not set
  int sliderValue = 0;
  int sliderValueOld = 0;

  void Awake() override;
  void Update() override;
};
