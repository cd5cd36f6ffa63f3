/*
 * Lets a player rebind input actions row by row and keeps the displayed bindings current. A row
 * resolves its action and binding id to an index, runs a rebinding operation on it, and publishes
 * the resulting text, layout and path through its update event. The gamepad icon component listens
 * to that event and swaps the text for a picture. Enabled rows share one static list and one
 * action-change subscription, so a change to an action also refreshes related rows. The informer
 * is separate: it shows event-driven messages for a limited time.
 */
#include "vehicle/ui/motrel_ui_rebind.h"

#include <algorithm>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/devices.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "vehicle/core/motrel_events.h"

using eng::input::InputAction;
using eng::input::InputActionChange;

namespace {
// One subscription serves all rows; the first row enabled creates it and the last one disabled
// removes it.
eng::Static<uint64_t> sActionChangeSubscription;
}

// --- rebind row ---

std::vector<Motrel_UI_RebindInput*>& Motrel_UI_RebindInput::s_RebindActionUIs() {
  static eng::Static<std::vector<Motrel_UI_RebindInput*>> list;
  return *list;
}

void Motrel_UI_RebindInput::SetActionReference(eng::input::InputActionReference r) {
  m_Action = std::move(r);
  UpdateActionLabel();
  UpdateBindingDisplay();
}

void Motrel_UI_RebindInput::SetBindingId(std::string id) {
  m_BindingId = std::move(id);
  UpdateBindingDisplay();
}

void Motrel_UI_RebindInput::SetDisplayStringOptions(eng::input::DisplayStringOptions o) {
  m_DisplayStringOptions = o;
  UpdateBindingDisplay();
}

// On failure bindingIndex is -1, but action may still be set, so callers must go by the return
// value.
bool Motrel_UI_RebindInput::ResolveActionAndBinding(InputAction*& action, int& bindingIndex) const {
  bindingIndex = -1;
  action = m_Action.action();
  if (!action || m_BindingId.empty()) return false;
  bindingIndex = action->FindBindingIndex(m_BindingId);
  if (bindingIndex == -1) {
    eng::Log::Errorf("Cannot find binding with ID '{}' on '{}'", m_BindingId, action->name());
    return false;
  }
  return true;
}

// Looks the binding up itself instead of calling ResolveActionAndBinding, so an unknown id gives a
// blank text without logging an error at each refresh. The event fires even then, with empty
// strings.
void Motrel_UI_RebindInput::UpdateBindingDisplay() {
  std::string text, layout, path;
  InputAction* action = m_Action.action();
  if (action) {
    const int index = m_BindingId.empty() ? -1 : action->FindBindingIndex(m_BindingId);
    if (index != -1) text = action->GetBindingDisplayString(index, layout, path, m_DisplayStringOptions);
  }
  if (m_BindingText) m_BindingText->SetText(text);
  m_UpdateBindingUIEvent.Invoke(this, text, layout, path);
}

void Motrel_UI_RebindInput::UpdateActionLabel() {
  if (!m_ActionLabel) return;
  InputAction* action = m_Action.action();
  m_ActionLabel->SetText(action ? action->name() : std::string());
}

// For a composite at index 0 with parts at 1 and 2, the overrides at 1 and 2 are removed and the
// loop stops at the first entry that is not a part.
void Motrel_UI_RebindInput::ResetToDefault() {
  InputAction* action = nullptr;
  int index = -1;
  if (!ResolveActionAndBinding(action, index)) return;
  const auto& bindings = action->bindings();
  if (bindings[index].isComposite) {
    // The parts carry the keys; the composite entry itself is left alone.
    for (int i = index + 1; i < static_cast<int>(bindings.size()) && bindings[i].isPartOfComposite; ++i)
      action->RemoveBindingOverride(i);
  } else {
    action->RemoveBindingOverride(index);
  }
  UpdateBindingDisplay();
}

void Motrel_UI_RebindInput::StartInteractiveRebind() {
  InputAction* action = nullptr;
  int index = -1;
  if (!ResolveActionAndBinding(action, index)) return;
  const auto& bindings = action->bindings();
  if (bindings[index].isComposite) {
    // Only the first part is started here; each completed part then starts the next one.
    const int first = index + 1;
    if (first < static_cast<int>(bindings.size()) && bindings[first].isPartOfComposite)
      PerformInteractiveRebind(*action, first, true);
  } else {
    PerformInteractiveRebind(*action, index);
  }
}

void Motrel_UI_RebindInput::PerformInteractiveRebind(InputAction& action, int bindingIndex, bool allCompositeParts) {
  // Cancelling comes before Disable because the cancel handler enables its action again. The
  // action stays disabled while the new operation listens, and both handlers below enable it.
  if (*m_RebindOperation) (*m_RebindOperation)->Cancel();
  action.Disable();

  // The handlers can run after the row is gone; this reference lets them notice and stop after
  // enabling the action.
  eng::Ref<Motrel_UI_RebindInput> self(this);
  // Releases the operation, so the handlers call it only after the stop event, whose listeners
  // still receive that operation.
  auto cleanUp = [self] {
    if (!self) return;
    if (*self->m_RebindOperation) (*self->m_RebindOperation)->Dispose();
    self->m_RebindOperation->reset();
  };
  InputAction* act = &action;
  auto op = action.PerformInteractiveRebinding(bindingIndex);
  op->OnCancel([self, act, cleanUp](eng::input::RebindingOperation& o) {
    act->Enable();
    if (!self) return;
    self->m_RebindStopEvent.Invoke(self.get(), &o);
    if (self->m_RebindOverlay) self->m_RebindOverlay->SetActive(false);
    self->UpdateBindingDisplay();
    cleanUp();
  });
  op->OnComplete([self, act, cleanUp, bindingIndex, allCompositeParts](eng::input::RebindingOperation& o) {
    act->Enable();
    if (!self) return;
    if (self->m_RebindOverlay) self->m_RebindOverlay->SetActive(false);
    self->m_RebindStopEvent.Invoke(self.get(), &o);
    self->UpdateBindingDisplay();
    cleanUp();
    // Composite parts chain from completion only, so cancelling one part ends the sequence and
    // leaves the parts already rebound as they are. With parts at 1 and 2, finishing 1 starts 2,
    // and finishing 2 finds no further part and stops.
    if (allCompositeParts) {
      const int next = bindingIndex + 1;
      const auto& bindings = act->bindings();
      if (next < static_cast<int>(bindings.size()) && bindings[next].isPartOfComposite)
        self->PerformInteractiveRebind(*act, next, true);
    }
  });
  *m_RebindOperation = op;

  const auto& binding = action.bindings()[bindingIndex];
  const std::string prefix = binding.isPartOfComposite ? "Binding '" + binding.name + "'. " : std::string();
  if (m_RebindOverlay) m_RebindOverlay->SetActive(true);
  if (m_RebindText) {
    const std::string& expected = op->expectedControlType();
    m_RebindText->SetText(!expected.empty() ? prefix + "Waiting for " + expected + " input..."
                                            : prefix + "Waiting for input...");
  }
  // Last resort for feedback: the row's own binding label shows the wait only when there is no
  // overlay, no prompt and nobody listening for the start event. The display refresh in either
  // handler replaces it.
  if (!m_RebindOverlay && !m_RebindText && m_RebindStartEvent.listenerCount() == 0 &&
      m_RebindStartEvent.persistentCallCount() == 0 && m_BindingText)
    m_BindingText->SetText("<Waiting...>");

  // Raised before Start, so listeners receive the operation before it begins waiting for input.
  m_RebindStartEvent.Invoke(this, op.get());
  op->Start();
}

void Motrel_UI_RebindInput::OnEnable() {
  Motrel_UIComponent::OnEnable();
  auto& list = s_RebindActionUIs();
  list.push_back(this);
  // The size is tested after the push, so exactly the step from no rows to one subscribes; a
  // second subscription would overwrite the stored id and the first could not be removed.
  if (list.size() == 1) *sActionChangeSubscription = eng::input::OnActionChange().Add(&Motrel_UI_RebindInput::OnActionChange);
}

void Motrel_UI_RebindInput::OnDisable() {
  Motrel_UIComponent::OnDisable();
  if (*m_RebindOperation) {
    (*m_RebindOperation)->Dispose();
    m_RebindOperation->reset();
  }
  auto& list = s_RebindActionUIs();
  // The row must leave the list before the emptiness test, or the last one would never end the
  // subscription.
  std::erase(list, this);
  if (list.empty()) eng::input::OnActionChange().Remove(*sActionChangeSubscription);
}

void Motrel_UI_RebindInput::OnActionChange(InputAction* action, InputActionChange change) {
  if (change != InputActionChange::BoundControlsChanged || !action) return;
  // Copy: a refresh may enable or disable rows.
  const std::vector<Motrel_UI_RebindInput*> rows = s_RebindActionUIs();
  for (Motrel_UI_RebindInput* row : rows) {
    InputAction* mine = row->m_Action.action();
    if (!mine) continue;
    // The null test matters: without it, two actions that belong to no map would compare equal and
    // count as related.
    const bool sameMap = mine->actionMap() && mine->actionMap() == action->actionMap();
    // Finding an action of the same full name is not enough; the lookup must return this very
    // action, which rules out a namesake in another asset.
    const bool sameAsset = row->m_Action.asset && action->actionMap() &&
                           row->m_Action.asset->FindAction(action->fullName()) == action;
    if (mine == action || sameMap || sameAsset) row->UpdateBindingDisplay();
  }
}

void Motrel_UI_RebindInputReset::OnClick() {
  // Empty references in the list are skipped, so the remaining rows still reset.
  for (const eng::Ref<Motrel_UI_RebindInput>& row : rebindInputs)
    if (row) row->ResetToDefault();
}

// --- gamepad icons ---

std::string Motrel_GamepadIcons::GamepadIcons::GetSprite(const std::string& p) const {
  if (p == "buttonSouth") return buttonSouth;
  if (p == "buttonNorth") return buttonNorth;
  if (p == "buttonEast") return buttonEast;
  if (p == "buttonWest") return buttonWest;
  if (p == "start") return startButton;
  if (p == "select") return selectButton;
  if (p == "leftTrigger" || p == "leftTriggerButton") return leftTrigger;
  if (p == "rightTrigger" || p == "rightTriggerButton") return rightTrigger;
  if (p == "leftShoulder") return leftShoulder;
  if (p == "rightShoulder") return rightShoulder;
  if (p == "dpad") return dpad;
  if (p == "dpad/up") return dpadUp;
  if (p == "dpad/down") return dpadDown;
  if (p == "dpad/left") return dpadLeft;
  if (p == "dpad/right") return dpadRight;
  if (p == "leftStick") return leftStick;
  if (p == "rightStick") return rightStick;
  if (p == "leftStickPress") return leftStickPress;
  if (p == "rightStickPress") return rightStickPress;
  return {};
}

void Motrel_GamepadIcons::OnEnable() {
  Motrel_GenericComponent::OnEnable();
  eng::Ref<Motrel_GamepadIcons> self(this);
  // Each row is refreshed right after its listener is added, so pictures appear at once instead of
  // at the next binding change.
  for (Motrel_UI_RebindInput* row : GetComponentsInChildren<Motrel_UI_RebindInput>()) {
    const uint64_t id = row->updateBindingUIEvent().AddListener(
        [self](Motrel_UI_RebindInput* c, const std::string& text, const std::string& layout, const std::string& path) {
          if (self) self->OnUpdateBindingDisplay(c, text, layout, path);
        });
    listening_->emplace_back(row, id);
    row->UpdateBindingDisplay();
  }
}

void Motrel_GamepadIcons::OnDisable() {
  Motrel_GenericComponent::OnDisable();
  // A row destroyed in the meantime has an empty reference and needs no removal.
  for (auto& [row, id] : *listening_)
    if (row) row->updateBindingUIEvent().RemoveListener(id);
  listening_->clear();
}

void Motrel_GamepadIcons::OnUpdateBindingDisplay(Motrel_UI_RebindInput* component, const std::string&,
                                                 const std::string& deviceLayoutName, const std::string& controlPath) {
  if (!component || deviceLayoutName.empty() || controlPath.empty()) return;
  std::string sprite;
  // The narrower layout is tested first, because a DualSense layout also counts as a "Gamepad" and
  // would otherwise get the xbox pictures. Other devices leave the name empty and keep their text.
  if (eng::input::IsFirstLayoutBasedOnSecond(deviceLayoutName, "DualSenseGamepadHID"))
    sprite = ps4.GetSprite(controlPath);
  else if (eng::input::IsFirstLayoutBasedOnSecond(deviceLayoutName, "Gamepad"))
    sprite = xbox.GetSprite(controlPath);

  eng::ui::Text* text = component->bindingText();
  if (!text) return;
  // The icon is looked up by name under the text's own parent, so the two must be siblings in the
  // row.
  eng::Transform* parent = text->transform().parent();
  eng::Transform* iconObject = parent ? parent->Find("ActionBindingIcon") : nullptr;
  eng::ui::Image* icon = iconObject ? iconObject->gameObject().GetComponent<eng::ui::Image>() : nullptr;
  // Without an icon image the text stays, so the row is never blank.
  if (!sprite.empty() && icon) {
    text->gameObject().SetActive(false);
    icon->SetSprite(nullptr, sprite);
    icon->gameObject().SetActive(true);
  } else {
    text->gameObject().SetActive(true);
    if (icon) icon->gameObject().SetActive(false);
  }
}

// --- informer ---

namespace {
eng::Static<eng::Ref<Motrel_UI_Informer>> sInformer;
}

Motrel_UI_Informer* Motrel_UI_Informer::Instance() {
  // An informer already marked for destruction is replaced by a new search, even though the
  // reference to it still holds.
  if (!*sInformer || sInformer->get()->destroyRequested()) *sInformer = eng::FindObjectOfType<Motrel_UI_Informer>();
  return sInformer->get();
}

void Motrel_UI_Informer::Awake() {
  Motrel_UIComponent::Awake();
  // The first informer to wake is kept; later ones don't displace it.
  if (!*sInformer) *sInformer = this;
}

void Motrel_UI_Informer::OnEnable() {
  Motrel_UIComponent::OnEnable();
  Motrel_Events::OnMotrelUIInformer.Add(this, &Motrel_UI_Informer::Display);
}

void Motrel_UI_Informer::OnDisable() {
  Motrel_UIComponent::OnDisable();
  Motrel_Events::OnMotrelUIInformer.Remove(this, &Motrel_UI_Informer::Display);
}

// A new message replaces the current one and restarts the full time; messages are not queued. If
// the label or group is missing, the countdown is left alone too.
void Motrel_UI_Informer::Display(const std::string& textToDisplay) {
  if (!informerText || !cGroup) return;
  time = timer;
  if (!cGroup->gameObject().activeSelf()) cGroup->gameObject().SetActive(true);
  informerText->SetText(textToDisplay);
}

void Motrel_UI_Informer::Update() {
  // With the default timer of 3 and frames of 0.02 s, the group hides after about 150 frames. As
  // time starts at 0, the first update also hides a group left active in the scene, unless a
  // message came before it.
  time -= eng::Time::deltaTime();
  if (time <= 0) {
    time = 0;
    if (cGroup && cGroup->gameObject().activeSelf()) cGroup->gameObject().SetActive(false);
  }
}
