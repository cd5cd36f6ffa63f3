#pragma once
// The rebinding screen of the vehicle HUD.
//
//  - Motrel_UI_RebindInput: one row for one binding of one input action. It shows the action's
//    name and the binding's display text, resets the binding's override, and rebinds it
//    interactively (all parts in turn for a composite such as a two-key axis). The overrides
//    live in the action asset; the scene manager saves them under "rebinds".
//  - Motrel_UI_RebindInputReset: a button that resets a set of rows.
//  - Motrel_GamepadIcons: shows a gamepad button picture in place of a row's text where one is
//    known for the device family (PlayStation or generic gamepad); other devices keep the text.
//  - Motrel_UI_Informer: a HUD label that shows each informer text for `timer` seconds.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/input/actions.h"
#include "engine/ui/ui_event.h"
#include "vehicle/core/motrel_component.h"

namespace eng::ui {
class Text;
class Image;
class CanvasGroup;
}  // namespace eng::ui

class Motrel_UI_RebindInput : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_RebindInput)
 public:
  using RebindingOperation = eng::input::RebindingOperation;
  using UpdateBindingUIEvent =
      eng::ui::UiEvent<Motrel_UI_RebindInput*, const std::string&, const std::string&, const std::string&>;
  using InteractiveRebindEvent = eng::ui::UiEvent<Motrel_UI_RebindInput*, RebindingOperation*>;

  Motrel_UI_RebindInput() = default;
  Motrel_UI_RebindInput(const Motrel_UI_RebindInput& o)
      : Motrel_UIComponent(o),
        m_Action(o.m_Action),
        m_BindingId(o.m_BindingId),
        m_DisplayStringOptions(o.m_DisplayStringOptions),
        m_ActionLabel(o.m_ActionLabel),
        m_BindingText(o.m_BindingText),
        m_RebindOverlay(o.m_RebindOverlay),
        m_RebindText(o.m_RebindText),
        m_UpdateBindingUIEvent(o.m_UpdateBindingUIEvent),
        m_RebindStartEvent(o.m_RebindStartEvent),
        m_RebindStopEvent(o.m_RebindStopEvent) {}

  eng::input::InputActionReference m_Action;
  std::string m_BindingId;
  eng::input::DisplayStringOptions m_DisplayStringOptions = eng::input::DisplayStringOptions::None;
  eng::Ref<eng::ui::Text> m_ActionLabel;
  eng::Ref<eng::ui::Text> m_BindingText;
  eng::Ref<eng::GameObject> m_RebindOverlay;
  eng::Ref<eng::ui::Text> m_RebindText;
  UpdateBindingUIEvent m_UpdateBindingUIEvent;
  InteractiveRebindEvent m_RebindStartEvent, m_RebindStopEvent;
  eng::Transient<std::shared_ptr<RebindingOperation>> m_RebindOperation;

  // Every enabled row.
  static std::vector<Motrel_UI_RebindInput*>& s_RebindActionUIs();

  // Properties: the setters refresh what they affect.
  const eng::input::InputActionReference& actionReference() const { return m_Action; }
  void SetActionReference(eng::input::InputActionReference r);
  const std::string& bindingId() const { return m_BindingId; }
  void SetBindingId(std::string id);
  eng::input::DisplayStringOptions displayStringOptions() const { return m_DisplayStringOptions; }
  void SetDisplayStringOptions(eng::input::DisplayStringOptions o);
  eng::ui::Text* actionLabel() const { return m_ActionLabel.get(); }
  eng::ui::Text* bindingText() const { return m_BindingText.get(); }
  eng::ui::Text* rebindPrompt() const { return m_RebindText.get(); }
  eng::GameObject* rebindOverlay() const { return m_RebindOverlay.get(); }
  UpdateBindingUIEvent& updateBindingUIEvent() { return m_UpdateBindingUIEvent; }
  InteractiveRebindEvent& startRebindEvent() { return m_RebindStartEvent; }
  InteractiveRebindEvent& stopRebindEvent() { return m_RebindStopEvent; }
  RebindingOperation* ongoingRebind() const { return m_RebindOperation->get(); }

  // The action and the index of the binding with m_BindingId; false (with an error for an
  // unknown id) when nothing resolves.
  bool ResolveActionAndBinding(eng::input::InputAction*& action, int& bindingIndex) const;
  void UpdateBindingDisplay();
  void UpdateActionLabel();
  void ResetToDefault();
  void StartInteractiveRebind();
  void PerformInteractiveRebind(eng::input::InputAction& action, int bindingIndex, bool allCompositeParts = false);

  void OnEnable() override;
  void OnDisable() override;

 private:
  static void OnActionChange(eng::input::InputAction* action, eng::input::InputActionChange change);
};

class Motrel_UI_RebindInputReset : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_RebindInputReset)
 public:
  Motrel_UI_RebindInputReset() = default;
  Motrel_UI_RebindInputReset(const Motrel_UI_RebindInputReset&) = default;
  std::vector<eng::Ref<Motrel_UI_RebindInput>> rebindInputs;
  void OnClick();
};

class Motrel_GamepadIcons : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_GamepadIcons)
 public:
  // One device family's pictures (sprite names).
  struct GamepadIcons {
    std::string buttonSouth, buttonNorth, buttonEast, buttonWest, startButton, selectButton, leftTrigger,
        rightTrigger, leftShoulder, rightShoulder, dpad, dpadUp, dpadDown, dpadLeft, dpadRight, leftStick,
        rightStick, leftStickPress, rightStickPress;
    // The picture for a control path; empty when none is known.
    std::string GetSprite(const std::string& controlPath) const;
  };

  Motrel_GamepadIcons() = default;
  Motrel_GamepadIcons(const Motrel_GamepadIcons& o) : Motrel_GenericComponent(o), xbox(o.xbox), ps4(o.ps4) {}

  GamepadIcons xbox, ps4;

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdateBindingDisplay(Motrel_UI_RebindInput* component, const std::string& bindingDisplayString,
                              const std::string& deviceLayoutName, const std::string& controlPath);

 private:
  eng::Transient<std::vector<std::pair<eng::Ref<Motrel_UI_RebindInput>, uint64_t>>> listening_;
};

class Motrel_UI_Informer : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UI_Informer)
 public:
  Motrel_UI_Informer() = default;
  Motrel_UI_Informer(const Motrel_UI_Informer&) = default;

  eng::Ref<eng::ui::Text> informerText;
  eng::Ref<eng::ui::CanvasGroup> cGroup;
  float timer = 3;  // s shown
  float time = 0;   // s left

  static Motrel_UI_Informer* Instance();
  void Display(const std::string& textToDisplay);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
};
