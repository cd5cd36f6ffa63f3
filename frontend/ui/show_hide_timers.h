#pragma once
// Show-and-hide timers for interface elements.
//
// OnEnable_Disable: Time seconds after being enabled it raises OnEnableEvent; when disabled
// it raises OnDisableEvent at once. enableFalse hides its object timeToDisable seconds (scaled)
// after being enabled; Enabler shows Data when enabled; AutoOff hides its object 1.5 s after
// being enabled. A call still pending from an earlier enabling is cancelled when the component
// is disabled, so an element hidden and shown again does not fire early.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/ui_event.h"

class OnEnable_Disable : public eng::Component {
  ENG_COMPONENT(OnEnable_Disable)

  eng::ui::UiAction OnEnableEvent;
  eng::ui::UiAction OnDisableEvent;
  float Time = 0;  // seconds

  void OnEnable() override;
  void OnDisable() override;
  void enableFunc();
};

class enableFalse : public eng::Component {
  ENG_COMPONENT(enableFalse)

  float timeToDisable = 2;

  void OnEnable() override;

 private:
  eng::Routine DisableAfter();
};

class Enabler : public eng::Component {
  ENG_COMPONENT(Enabler)

  eng::Ref<eng::GameObject> Data;

  void OnEnable() override;
};

class AutoOff : public eng::Component {
  ENG_COMPONENT(AutoOff)

  static constexpr float kDelay = 1.5f;

  void OnEnable() override;
  void OnDisable() override;
  void Off();
};
