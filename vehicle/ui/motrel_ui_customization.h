/*
 * Splits the controls by when they act. A choice button holds a small value, such as an index, an
 * enum or a material, and hands it over only when its click method runs. Controls that show stored
 * data reload it in OnEnable, so a reopened panel follows the current vehicle. The panel switcher,
 * colour sliders, text reader and highlighter also work each frame in Update. No control stores
 * the vehicle: they reach it through Motrel_PlayerCustomizer, except the station, which finds it
 * from the collider that enters.
 */
#pragma once
// The customisation controls: a panel switcher, buttons that choose paint, wheels, spoiler,
// light bar, decal, neon or a performance upgrade, set-up sliders, a delete button, colour
// sliders, small label helpers and the drive-in station. Each acts on the active player
// vehicle's customisation hub and does nothing without one.
#include "engine/anim/animator.h"
#include "engine/render/material.h"
#include "engine/ui/pointer.h"
#include "engine/ui/widgets.h"
#include "vehicle/core/motrel_component.h"

class Motrel_CarController;
class Motrel_Customizer;

// The active player vehicle's hub, or null.
Motrel_Customizer* Motrel_PlayerCustomizer();

// Panels and buttons are separate sets: the open and close methods touch only the panels, Update
// only the buttons. A panel stays open even if its button becomes unavailable.
class Motrel_UI_Customizer : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_Customizer)
 public:
  // Any of these may be left empty; empty ones are skipped.
  eng::Ref<eng::GameObject> paints, wheels, customization, upgrades, spoilers, sirens, decals, neons;
  eng::Ref<eng::ui::Button> paintsButton, wheelsButton, customizationButton, upgradesButton, spoilersButton,
      sirensButton, decalsButton, neonsButton;
  // Takes the panel object itself, so the caller decides which one opens; null leaves all eight
  // closed.
  void OpenCustomizationPanel(eng::GameObject* panel);
  void CloseCustomizationPanels();
  void Update() override;
};

class Motrel_UI_Color : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_Color)
 public:
  // A new colour also needs a case in ColorOf, or it would paint with transparent black.
  enum class PickedColor { Orange = 0, Red = 1, Green = 2, Blue = 3, Black = 4, White = 5, Cyan = 6, Magenta = 7, Pink = 8 };
  PickedColor _pickedColor = PickedColor::Orange;
  // Depends on nothing but its argument, so it can be used without a button or a vehicle.
  static eng::Color ColorOf(PickedColor c);
  void OnClick();
};

class Motrel_UI_Wheel : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_Wheel)
 public:
  // The number given to the wheel manager at each click.
  int wheelIndex = 0;
  void OnClick();
};

class Motrel_UI_Spoiler : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_Spoiler)
 public:
  int index = 0;
  void OnClick();
};

class Motrel_UI_Siren : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_Siren)
 public:
  int index = 0;
  void Upgrade();
};

class Motrel_UI_Decal : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_Decal)
 public:
  int location = 0;  // 0 front, 1 back, 2 left, 3 right
  eng::Ref<eng::Material> material;
  void Upgrade();
  // Called by Motrel_UI_DecalSetLocation, and replaces the side set in the scene. It applies
  // nothing to the vehicle.
  void SetLocation(int l) { location = l; }
};

// A side selector for every decal button in the scene.
class Motrel_UI_DecalSetLocation : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_DecalSetLocation)
 public:
  int location = 0;
  void Upgrade();
  // Changes only the selector's own side; the decal buttons learn of it when Upgrade runs.
  void SetLocation(int l) { location = l; }
};

class Motrel_UI_Neon : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_Neon)
 public:
  eng::Ref<eng::Material> material;
  void Upgrade();
};

class Motrel_UI_Upgrade : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_Upgrade)
 public:
  // Selects both the level that is shown and the upgrade that is made, through two separate
  // switches that must stay in step.
  enum class UpgradeClass { Engine = 0, Handling = 1, Brake = 2, Speed = 3 };
  UpgradeClass upgradeClass = UpgradeClass::Engine;
  // Optional: without it the button still upgrades and just shows no level.
  eng::Ref<eng::ui::Text> levelText;
  void OnEnable() override;
  void OnClick();

 private:
  void ShowLevel();
};

class Motrel_UI_DeleteCustomization : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_DeleteCustomization)
 public:
  void OnClick();
};

class Motrel_UI_CustomizationSlider : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_CustomizationSlider)
 public:
  // Front and rear come in pairs, the front even and the rear one higher: springs are 2 and 3,
  // dampers 6 and 7. Each value picks one field to load and one setter to call.
  enum class CustomizationClass {
    Cambers_Front = 0, Cambers_Rear = 1, SuspensionSprings_Front = 2, SuspensionSprings_Rear = 3,
    SuspensionDistances_Front = 4, SuspensionDistances_Rear = 5, SuspensionDampers_Front = 6,
    SuspensionDampers_Rear = 7, SuspensionTargets_Front = 8, SuspensionTargets_Rear = 9
  };
  CustomizationClass customizationClass = CustomizationClass::Cambers_Front;
  eng::Ref<eng::ui::Slider> slider;
  // Shows the slider value rounded to a whole number; the value sent to the vehicle keeps its
  // fraction.
  eng::Ref<eng::ui::Text> sliderValue;
  void Awake() override;
  void OnEnable() override;
  // Meant for movement by the player; the load in OnEnable avoids it by setting the slider without
  // notice.
  void OnSlider();
};

// Entering it with a customisable vehicle opens the HUD's customisation panel.
class Motrel_CustomizationStation : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_CustomizationStation)
 public:
  void OnTriggerEnter(eng::Collider& other) override;
};

class Motrel_ColorPickerBySliders : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_ColorPickerBySliders)
 public:
  // Any value but WheelSmoke is handled as headlights, both on loading and on sending.
  enum class ColorType { WheelSmoke = 0, Headlights = 1 };
  ColorType colorType = ColorType::WheelSmoke;
  // The colour the sliders give now and the one from the frame before; their difference decides
  // whether anything is sent.
  eng::Color color{1, 1, 1, 1}, oldColor{1, 1, 1, 1};
  eng::Ref<eng::ui::Slider> redSlider, greenSlider, blueSlider;
  void OnEnable() override;
  void Update() override;
};

class Motrel_UISliderTextReader : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UISliderTextReader)
 public:
  eng::Ref<eng::ui::Slider> slider;
  eng::Ref<eng::ui::Text> text;
  void Awake() override;
  void Update() override;
};

// The pointer events only flip hovering; the colour itself moves in Update. That lets a fade
// reverse at any point without extra state.
class Motrel_UI_ButtonTextHighlighter : public Motrel_UIComponent,
                                        public eng::ui::IPointerEnterHandler,
                                        public eng::ui::IPointerExitHandler {
  ENG_COMPONENT(Motrel_UI_ButtonTextHighlighter)
 public:
  eng::Ref<eng::ui::Text> text;
  eng::Ref<eng::Animator> animator;
  // Replaced in Awake by the label's own colour when a label is found.
  eng::Color defaultTextColor{1, 1, 1, 1};
  eng::Color targetTextColor{0, 0, 0, 1};
  bool hovering = false;
  // Share of the remaining gap closed per second: 10 at 60 frames per second closes about a sixth
  // of it each frame.
  float speed = 10;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnPointerEnter(eng::ui::PointerEventData& e) override;
  void OnPointerExit(eng::ui::PointerEventData& e) override;

 private:
  void Reset();
};
