#pragma once
// Option setters, each bound to a dropdown (its own object's unless set). Enabled, each shows
// the current choice without firing the dropdown; a change applies the choice.
//  - Motrel_UI_SetAudio: 1 pauses the audio listener, 0 resumes it.
//  - Motrel_UI_SetBehaviorType: the behaviour preset through the facade.
//  - Motrel_UI_SetGearbox: the active vehicle's transmission (0 Automatic, 1 Automatic_DNRP,
//    2 Manual); it follows a change of player vehicle without changing the new vehicle.
//  - Motrel_UI_SetMobileController: the mobile control scheme (0 to 3).
//  - Motrel_UI_SetQuality: the graphics quality level, with expensive changes.
// Also the small labels: Motrel_UI_3DText (faces the main camera) and Motrel_UI_CreditsText.
#include "engine/ui/widgets.h"
#include "vehicle/core/motrel_component.h"

class Motrel_CarController;

// Shared plumbing of the setters: the dropdown, its listener, and the two hooks.
class Motrel_UI_OptionSetter : public Motrel_UIComponent {
 public:
  Motrel_UI_OptionSetter() = default;
  Motrel_UI_OptionSetter(const Motrel_UI_OptionSetter& o) : Motrel_UIComponent(o), dropdown(o.dropdown) {}
  eng::Ref<eng::ui::Dropdown> dropdown;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  // Shows the current choice without firing the dropdown.
  void Show(int value);
  virtual int Current() = 0;
  virtual void OnChanged(int value) = 0;

 private:
  eng::Transient<uint64_t> listener_;
};

class Motrel_UI_SetAudio : public Motrel_UI_OptionSetter {
  ENG_COMPONENT(Motrel_UI_SetAudio)
 public:
  int Current() override;
  void OnChanged(int value) override;
};

class Motrel_UI_SetBehaviorType : public Motrel_UI_OptionSetter {
  ENG_COMPONENT(Motrel_UI_SetBehaviorType)
 public:
  int Current() override;
  void OnChanged(int value) override;
};

class Motrel_UI_SetGearbox : public Motrel_UI_OptionSetter {
  ENG_COMPONENT(Motrel_UI_SetGearbox)
 public:
  int Current() override;
  void OnChanged(int value) override { GetGearbox(value); }
  void GetGearbox(int index);
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnVehicleChanged(Motrel_CarController* vehicle);
};

class Motrel_UI_SetMobileController : public Motrel_UI_OptionSetter {
  ENG_COMPONENT(Motrel_UI_SetMobileController)
 public:
  int Current() override;
  void OnChanged(int value) override;
};

class Motrel_UI_SetQuality : public Motrel_UI_OptionSetter {
  ENG_COMPONENT(Motrel_UI_SetQuality)
 public:
  int Current() override;
  void OnChanged(int value) override;
};

class Motrel_UI_3DText : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_3DText)
 public:
  void Update() override;
};

class Motrel_UI_CreditsText : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_CreditsText)
 public:
  static constexpr const char* kCredits =
      "Vehicle physics, sound, lights and effects of the patrol car package.\n"
      "Built for this game by its developers.";
  eng::Ref<eng::ui::Text> text;  // this object's label when not set
  void OnEnable() override;
};
