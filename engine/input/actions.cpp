/*
 * Turns device control readings into action values, phases and callbacks, and lets bindings be
 * replaced at run time. Evaluate takes the strongest binding from ComputeValue, which reads
 * devices through ReadPath, then steps a phase machine that depends on the action type. Enabled
 * actions and running rebinds are listed in the shared state behind S(), so disabling or
 * destroying them must take them out again. Override changes go through ChangedBindings, which
 * re-evaluates an enabled action and notifies listeners. Callbacks run in the middle of these
 * steps and may disable the action, so Evaluate rechecks enabled_ before it goes on.
 */
#include "engine/input/actions.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_state.h"

namespace eng::input {

namespace {

// The common measure of actuation for buttons, axes and sticks: an axis at -1 counts as 1, and a
// stick at (0.6, 0.8) also counts as 1.
float Mag(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

struct ParsedPath {
  std::string layout;   // "Keyboard"
  std::string control;  // "w", "leftStick/x"
};
// Splits at the first '>' and keeps later slashes in the control: "<Gamepad>/leftStick/x" gives
// "Gamepad" and "leftStick/x". Text without the brackets, the slash, a layout or a control answers
// false, and out may already be partly written by then.
bool ParsePath(std::string_view p, ParsedPath& out) {
  if (p.size() < 3 || p[0] != '<') return false;
  size_t close = p.find('>');
  // The length test comes before p[close + 1], so "<Keyboard>" with nothing after it is rejected
  // without reading past the end.
  if (close == std::string_view::npos || close + 1 >= p.size() || p[close + 1] != '/') return false;
  out.layout = std::string(p.substr(1, close - 1));
  out.control = std::string(p.substr(close + 2));
  return !out.layout.empty() && !out.control.empty();
}

// Largest actuation among the devices the path matches.
Vec3 ReadPath(std::string_view path, std::string* source) {
  ParsedPath pp;
  if (!ParsePath(path, pp)) return Vec3(0);
  Vec3 best(0);
  for (InputDevice* d : InputSystem::devices()) {
    if (!d->enabled() || !IsFirstLayoutBasedOnSecond(d->layout(), pp.layout)) continue;
    if (!d->HasControl(pp.control)) continue;
    Vec3 v = d->Read(pp.control);
    // An empty source lets the first matching control in even at magnitude 0, so the caller learns
    // a path while everything is at rest. After that only a strictly larger reading replaces it,
    // and on a tie the earlier device stays.
    if (Mag(v) > Mag(best) || (source && source->empty())) {
      if (Mag(v) >= Mag(best)) {
        best = v;
        if (source) *source = std::string(path);
      }
    }
  }
  return best;
}

// Reduces a concrete device to its family name, so a binding made on one gamepad model also
// matches the others.
std::string GenericLayout(const InputDevice& d) {
  switch (d.kind()) {
    case DeviceKind::Keyboard: return "Keyboard";
    case DeviceKind::Mouse: return "Mouse";
    case DeviceKind::Gamepad: return "Gamepad";
    case DeviceKind::Touchscreen: return "Touchscreen";
    case DeviceKind::Accelerometer: return "Accelerometer";
  }
  return d.layout();
}

// Says whether a control of type have may serve a binding that wants type want. An axis accepts a
// button, which then acts as an axis going from 0 to 1, but a button does not accept an axis;
// other types must be equal, and an empty want accepts everything.
bool TypeFits(const std::string& want, const std::string& have) {
  if (want.empty()) return true;
  if (want == "Button") return have == "Button";
  if (want == "Axis") return have == "Axis" || have == "Button";
  return want == have;
}

// --- display names ---

std::string KeyDisplay(std::string_view c) {
  static const std::pair<const char*, const char*> names[] = {
      {"space", "Space"}, {"enter", "Enter"}, {"escape", "Escape"}, {"tab", "Tab"},
      {"backspace", "Backspace"}, {"leftShift", "Left Shift"}, {"rightShift", "Right Shift"},
      {"leftCtrl", "Left Ctrl"}, {"rightCtrl", "Right Ctrl"}, {"leftAlt", "Left Alt"},
      {"rightAlt", "Right Alt"}, {"upArrow", "Up Arrow"}, {"downArrow", "Down Arrow"},
      {"leftArrow", "Left Arrow"}, {"rightArrow", "Right Arrow"}};
  for (auto& [k, v] : names)
    if (c == k) return v;
  // Five letters and one digit: "digit7" becomes "7".
  if (c.starts_with("digit") && c.size() == 6) return std::string(1, c[5]);
  std::string s(c);
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

std::string PadDisplay(const std::string& layout, std::string_view c, bool shortNames) {
  // Decided by the layout written in the path, not by a connected device: "<Gamepad>/buttonSouth"
  // gives the short name "A", and "Cross" needs a path whose layout is based on DualShockGamepad.
  bool ds = IsFirstLayoutBasedOnSecond(layout, "DualShockGamepad");
  struct Row {
    const char* control;
    const char* longName;
    const char* xbox;
    const char* dualshock;
  };
  static const Row rows[] = {
      {"buttonSouth", "Button South", "A", "Cross"},
      {"buttonEast", "Button East", "B", "Circle"},
      {"buttonWest", "Button West", "X", "Square"},
      {"buttonNorth", "Button North", "Y", "Triangle"},
      {"start", "Start", "Start", "Options"},
      {"select", "Select", "Select", "Share"},
      {"leftShoulder", "Left Shoulder", "LB", "L1"},
      {"rightShoulder", "Right Shoulder", "RB", "R1"},
      {"leftTrigger", "Left Trigger", "LT", "L2"},
      {"rightTrigger", "Right Trigger", "RT", "R2"},
      {"leftStickPress", "Left Stick Press", "LS", "L3"},
      {"rightStickPress", "Right Stick Press", "RS", "R3"},
      {"leftStick", "Left Stick", "Left Stick", "Left Stick"},
      {"rightStick", "Right Stick", "Right Stick", "Right Stick"},
      {"dpad", "D-Pad", "D-Pad", "D-Pad"},
      {"dpad/up", "D-Pad Up", "D-Pad Up", "D-Pad Up"},
      {"dpad/down", "D-Pad Down", "D-Pad Down", "D-Pad Down"},
      {"dpad/left", "D-Pad Left", "D-Pad Left", "D-Pad Left"},
      {"dpad/right", "D-Pad Right", "D-Pad Right", "D-Pad Right"},
  };
  for (auto& r : rows)
    if (c == r.control) return !shortNames ? r.longName : ds ? r.dualshock : r.xbox;
  // Stick parts: "leftStick/up" → "Left Stick Up".
  size_t slash = c.find('/');
  if (slash != std::string_view::npos) {
    // The recursion goes one level deep, because the text before the first slash holds no slash
    // itself. The long name is requested so that both halves read as words.
    std::string head = PadDisplay(layout, c.substr(0, slash), false);
    std::string part = KeyDisplay(c.substr(slash + 1));
    return head + " " + part;
  }
  return KeyDisplay(c);
}

std::string ControlDisplay(const std::string& layout, const std::string& control, bool shortNames) {
  if (layout == "Keyboard") return KeyDisplay(control);
  if (layout == "Mouse") {
    if (control == "leftButton") return shortNames ? "LMB" : "Left Button";
    if (control == "rightButton") return shortNames ? "RMB" : "Right Button";
    if (control == "middleButton") return shortNames ? "MMB" : "Middle Button";
    return KeyDisplay(control);
  }
  // Derived layouts count here, while the keyboard, mouse and touchscreen tests compare the exact
  // name. A layout that matches none of them gets its control name with a capital first letter.
  if (IsFirstLayoutBasedOnSecond(layout, "Gamepad")) return PadDisplay(layout, control, shortNames);
  if (layout == "Touchscreen") return control == "primaryTouch/position" ? "Touch Position" : KeyDisplay(control);
  return KeyDisplay(control);
}

}  // namespace

Event<InputAction*, InputActionChange>& OnActionChange() {
  // Built on first use, so code that subscribes during static initialisation still finds a
  // constructed event.
  static Event<InputAction*, InputActionChange> ev;
  return ev;
}

bool CallbackContext::ReadValueAsButton() const {
  // Uses the action's own threshold, with 0.5 for a context that has no action. The magnitude is
  // compared, so an axis at -1 also reads as pressed.
  float p = action ? action->pressPoint : 0.5f;
  return Mag(value) >= p;
}

// --- InputAction ---

InputAction::InputAction(std::string name, InputActionType type, std::string expected)
    : name_(std::move(name)), type_(type), expectedControlType_(std::move(expected)) {
  // Gives rebinding a type to filter by: without it, a button action declared with no expected
  // type would accept sticks and axes.
  if (expectedControlType_.empty() && type_ == InputActionType::Button) expectedControlType_ = "Button";
}

std::string InputAction::fullName() const { return map_ ? map_->name() + "/" + name_ : name_; }

// Copies the bindings with their ids and overrides. Callbacks, enabled state and phase are left
// out, so the copy starts idle.
void InputAction::CopyConfig(const InputAction& o) {
  bindings_ = o.bindings_;
  pressPoint = o.pressPoint;
}

InputAction& InputAction::AddBinding(std::string path, std::string groups, std::string id) {
  InputBinding b;
  b.path = std::move(path);
  b.groups = std::move(groups);
  // The index is the size before the push, so the first binding of "Driving/Throttle" gets
  // "Driving/Throttle/0". Saved overrides are matched by this id, so changing the order of
  // bindings without explicit ids makes old saves point at other bindings.
  b.id = id.empty() ? fmt::format("{}/{}", fullName(), bindings_.size()) : std::move(id);
  bindings_.push_back(std::move(b));
  return *this;
}

// Adds only the head entry; its parts must follow it directly in bindings_, because readers walk
// forward from the head and stop at the first entry that is not a part. Finish the With calls
// before adding another binding.
InputAction::CompositeSyntax InputAction::AddComposite(std::string kind) {
  InputBinding b;
  b.path = kind;
  b.name = std::move(kind);
  b.isComposite = true;
  b.id = fmt::format("{}/{}", fullName(), bindings_.size());
  bindings_.push_back(std::move(b));
  // Hands out the action rather than the new binding, since the next push may move the vector's
  // elements.
  return {this};
}

InputAction::CompositeSyntax& InputAction::CompositeSyntax::With(std::string part, std::string path,
                                                                 std::string groups) {
  InputBinding b;
  b.name = std::move(part);
  b.path = std::move(path);
  b.groups = std::move(groups);
  b.isPartOfComposite = true;
  b.id = fmt::format("{}/{}", action->fullName(), action->bindings_.size());
  action->bindings_.push_back(std::move(b));
  return *this;
}

int InputAction::FindBindingIndex(std::string_view id) const {
  for (size_t i = 0; i < bindings_.size(); ++i)
    if (bindings_[i].id == id) return static_cast<int>(i);
  return -1;
}

// Must run after each change to an override. Re-evaluating at once means that a held control which
// is no longer bound releases the action now, not at the next control change. Listeners are told
// last, when the new state is in place.
void InputAction::ChangedBindings() {
  Sync();
  if (enabled_) Evaluate(Time::frameCount());
  OnActionChange().Invoke(this, InputActionChange::BoundControlsChanged);
}

void InputAction::ApplyBindingOverride(int i, std::string path) {
  if (i < 0 || i >= static_cast<int>(bindings_.size())) return;
  // An empty path amounts to no override, because effectivePath then falls back to the original.
  bindings_[i].overridePath = std::move(path);
  ChangedBindings();
}
void InputAction::RemoveBindingOverride(int i) {
  if (i < 0 || i >= static_cast<int>(bindings_.size())) return;
  bindings_[i].overridePath.clear();
  ChangedBindings();
}
void InputAction::RemoveAllBindingOverrides() {
  for (auto& b : bindings_) b.overridePath.clear();
  // Called once however many overrides were cleared, and also when there were none.
  ChangedBindings();
}

Vec3 InputAction::ComputeValue(std::string* controlPath) const {
  Vec3 best(0);
  // Starts below zero so that the first binding is taken even at rest, which gives controlPath a
  // value on release too. Later bindings must be strictly stronger, so a tie goes to the one added
  // first.
  float bestMag = -1;
  for (size_t i = 0; i < bindings_.size(); ++i) {
    const InputBinding& b = bindings_[i];
    // Parts are read by their composite below; on their own, a "negative" part would count as a
    // positive value.
    if (b.isPartOfComposite) continue;
    Vec3 v(0);
    std::string src;
    if (b.isComposite) {
      float up = 0, down = 0, left = 0, right = 0, neg = 0, pos = 0;
      for (size_t j = i + 1; j < bindings_.size() && bindings_[j].isPartOfComposite; ++j) {
        const InputBinding& part = bindings_[j];
        std::string partSrc;
        float a = Mag(ReadPath(part.effectivePath(), &partSrc));
        // A composite reports the first actuated part as its source, and none when all its parts
        // are at rest.
        if (a > 0 && src.empty()) src = partSrc;
        // Several parts may share a name, such as W and the up arrow; the strongest counts, so
        // holding both does not double the value.
        if (part.name == "up") up = std::max(up, a);
        if (part.name == "down") down = std::max(down, a);
        if (part.name == "left") left = std::max(left, a);
        if (part.name == "right") right = std::max(right, a);
        if (part.name == "negative") neg = std::max(neg, a);
        if (part.name == "positive") pos = std::max(pos, a);
      }
      if (b.path == "2DVector" || b.path == "Dpad") {
        Vec2 v2(right - left, up - down);
        float l = glm::length(v2);
        // Keeps diagonals from being faster: up and right together give (1, 1), of length 1.41,
        // which becomes about (0.71, 0.71). Shorter vectors stay as they are, so a half-pushed
        // stick part keeps its strength.
        if (l > 1) v2 /= l;
        v = Vec3(v2, 0);
      } else if (b.path == "1DAxis") {
        // With negative at 1 and positive at 0.25 the result is -0.75; both fully pressed cancel
        // out to 0.
        v = Vec3(pos - neg, 0, 0);
      }
    } else {
      v = ReadPath(b.effectivePath(), &src);
    }
    float m = Mag(v);
    if (m > bestMag) {
      bestMag = m;
      best = v;
      if (controlPath) *controlPath = src;
    }
  }
  return best;
}

void InputAction::Fire(Event<const CallbackContext&>& ev, InputActionPhase ph, const std::string& control) {
  // The phase is stored before the callbacks run, so a handler that asks for phase() or calls
  // Disable sees the step in progress. Callers set value_ beforehand, because the context copies
  // it.
  phase_ = ph;
  CallbackContext ctx;
  ctx.action = this;
  ctx.phase = ph;
  ctx.controlPath = control;
  ctx.value = value_;
  ev.Invoke(ctx);
}

void InputAction::Evaluate(uint64_t frame) {
  if (!enabled_) return;
  std::string control;
  Vec3 v = ComputeValue(&control);
  float act = Mag(v);
  bool now = act >= pressPoint;
  // Compared before value_ is overwritten in the branches below.
  bool changed = v != value_;
  switch (type_) {
    case InputActionType::Button:
      // Stored below the press point as well: a trigger at 0.3 reads 0.3 while IsPressed stays
      // false.
      value_ = v;
      if (waitForRelease_) {
        // The release that ends the wait fires nothing, since pressed_ was never set; the next
        // press is the first to count.
        if (!now) waitForRelease_ = false;
        return;
      }
      if (now && !pressed_) {
        pressed_ = true;
        pressFrame_ = frame;
        Fire(started, InputActionPhase::Started, control);
        // A started handler may have disabled the action; going on would fire performed after its
        // canceled.
        if (!enabled_) return;
        performFrame_ = frame;
        Fire(performed, InputActionPhase::Performed, control);
      } else if (!now && pressed_) {
        pressed_ = false;
        releaseFrame_ = frame;
        Fire(canceled, InputActionPhase::Canceled, control);
        // Writing Waiting without the check would overwrite the Disabled phase set by a handler
        // that called Disable.
        if (enabled_) phase_ = InputActionPhase::Waiting;
      }
      return;
    case InputActionType::Value: {
      if (now && !pressed_) pressFrame_ = frame;
      if (!now && pressed_) releaseFrame_ = frame;
      pressed_ = now;
      // Any value above zero starts the action, while pressed_ follows pressPoint on its own. A
      // stick at 0.2 has therefore started and performed without being pressed.
      if (act > 0 && phase_ == InputActionPhase::Waiting) {
        value_ = v;
        Fire(started, InputActionPhase::Started, control);
        if (!enabled_) return;
        performFrame_ = frame;
        Fire(performed, InputActionPhase::Performed, control);
      } else if (act > 0 && changed) {
        // Reached only while in progress, so a stick moving from 0.2 to 0.4 performs again without
        // a second started; an unchanged value fires nothing.
        value_ = v;
        performFrame_ = frame;
        Fire(performed, InputActionPhase::Performed, control);
      } else if (act == 0 && phase_ != InputActionPhase::Waiting) {
        value_ = v;
        Fire(canceled, InputActionPhase::Canceled, control);
        if (enabled_) phase_ = InputActionPhase::Waiting;
      } else {
        value_ = v;
      }
      return;
    }
    case InputActionType::PassThrough:
      if (now && !pressed_) pressFrame_ = frame;
      if (!now && pressed_) releaseFrame_ = frame;
      pressed_ = now;
      // Compares with the last value alone, so the return to zero is also reported as performed.
      if (changed) {
        value_ = v;
        performFrame_ = frame;
        Fire(performed, InputActionPhase::Performed, control);
        // Resting in Waiting between events means there is nothing in progress to cancel later.
        if (enabled_) phase_ = InputActionPhase::Waiting;
      }
      return;
  }
}

void InputAction::Enable() {
  if (enabled_) return;
  Sync();
  auto& list = S().enabledActions;
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
  enabled_ = true;
  phase_ = InputActionPhase::Waiting;
  value_ = Vec3(0);
  pressed_ = false;
  waitForRelease_ = false;
  if (type_ == InputActionType::Button) {
    // A button already held when the action comes on waits for its release.
    waitForRelease_ = Mag(ComputeValue(nullptr)) >= pressPoint;
  }
  // Value actions pick a held control up at the next update.
  EnsureFrameSystem();
  OnActionChange().Invoke(this, InputActionChange::ActionEnabled);
}

void InputAction::Disable() {
  if (!enabled_) return;
  auto& list = S().enabledActions;
  // Taken off the list before canceled fires, so handlers already find the action gone from it.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  bool inProgress = phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
  // A pass-through action has no started or canceled, so disabling it must stay silent.
  if (type_ == InputActionType::PassThrough) inProgress = false;
  if (inProgress) {
    // Zeroed before firing so that canceled handlers read zero, as they do on a normal release.
    // The control path is empty because no control caused this.
    value_ = Vec3(0);
    Fire(canceled, InputActionPhase::Canceled, {});
  }
  enabled_ = false;
  phase_ = InputActionPhase::Disabled;
  value_ = Vec3(0);
  pressed_ = false;
  OnActionChange().Invoke(this, InputActionChange::ActionDisabled);
}

InputActionPhase InputAction::phase() const {
  Sync();
  return phase_;
}

template <> float InputAction::ReadValue<float>() const {
  Sync();
  // Only x is taken: for a "2DVector" composite this is the horizontal part.
  return enabled_ ? value_.x : 0.0f;
}
template <> Vec2 InputAction::ReadValue<Vec2>() const {
  Sync();
  return enabled_ ? Vec2(value_.x, value_.y) : Vec2(0);
}
template <> Vec3 InputAction::ReadValue<Vec3>() const {
  Sync();
  return enabled_ ? value_ : Vec3(0);
}

bool InputAction::WasPressedThisFrame() const {
  Sync();
  // Frame 0 stands for never pressed, so a fresh action does not report a press while the frame
  // count is still 0. The release and perform stamps work the same way.
  return pressFrame_ != 0 && pressFrame_ == Time::frameCount();
}
bool InputAction::WasReleasedThisFrame() const {
  Sync();
  return releaseFrame_ != 0 && releaseFrame_ == Time::frameCount();
}
bool InputAction::WasPerformedThisFrame() const {
  Sync();
  return performFrame_ != 0 && performFrame_ == Time::frameCount();
}
bool InputAction::IsPressed() const {
  Sync();
  return enabled_ && pressed_;
}

std::string InputAction::GetBindingDisplayString(int i, DisplayStringOptions o) const {
  std::string l, c;
  return GetBindingDisplayString(i, l, c, o);
}

std::string InputAction::GetBindingDisplayString(int i, std::string& layout, std::string& controlPath,
                                                 DisplayStringOptions o) const {
  // Cleared first, so an index out of range, a composite or an unparsable path leaves both outputs
  // empty instead of holding a previous result.
  layout.clear();
  controlPath.clear();
  if (i < 0 || i >= static_cast<int>(bindings_.size())) return {};
  const InputBinding& b = bindings_[i];
  if (b.isComposite) {
    std::string out;
    for (size_t j = i + 1; j < bindings_.size() && bindings_[j].isPartOfComposite; ++j) {
      if (!out.empty()) out += "/";
      // Goes through the overload without outputs, so the parts do not fill the caller's layout
      // and controlPath. Four parts on W, A, S and D give "W/A/S/D".
      out += GetBindingDisplayString(static_cast<int>(j), o);
    }
    return out;
  }
  const std::string& path = HasOption(o, DisplayStringOptions::IgnoreBindingOverrides) ? b.path : b.effectivePath();
  ParsedPath pp;
  // Text that is not a device path is shown as it stands.
  if (!ParsePath(path, pp)) return path;
  layout = pp.layout;
  controlPath = pp.control;
  std::string s = ControlDisplay(pp.layout, pp.control, !HasOption(o, DisplayStringOptions::DontUseShortDisplayNames));
  if (HasOption(o, DisplayStringOptions::DontOmitDevice)) s += " [" + pp.layout + "]";
  return s;
}

std::string InputAction::GetBindingDisplayString(DisplayStringOptions o) const {
  std::string out;
  for (size_t i = 0; i < bindings_.size(); ++i) {
    if (bindings_[i].isPartOfComposite) continue;
    if (!out.empty()) out += " | ";
    out += GetBindingDisplayString(static_cast<int>(i), o);
  }
  return out;
}

std::shared_ptr<RebindingOperation> InputAction::PerformInteractiveRebinding(int bindingIndex) {
  if (bindingIndex < 0) {
    // Only composite heads are skipped, so for an action that begins with a composite this picks
    // its first part, index 1. Without a usable binding the index stays negative, and the
    // operation cancels at the first fitting control.
    for (size_t i = 0; i < bindings_.size(); ++i)
      if (!bindings_[i].isComposite) {
        bindingIndex = static_cast<int>(i);
        break;
      }
  }
  // Made shared because the operation calls shared_from_this. It does not listen until Start is
  // called.
  return std::make_shared<RebindingOperation>(*this, bindingIndex);
}

// --- InputActionMap ---

InputAction& InputActionMap::AddAction(std::string name, InputActionType type, std::string expected) {
  auto a = std::make_unique<InputAction>(std::move(name), type, std::move(expected));
  // Set before the action is handed out, since the ids of its bindings are built from the map
  // name.
  a->map_ = this;
  InputAction& ref = *a;
  actions_.push_back(std::move(a));
  return ref;
}

InputAction* InputActionMap::FindAction(std::string_view name) const {
  for (auto& a : actions_)
    if (a->name() == name) return a.get();
  return nullptr;
}

void InputActionMap::Enable() {
  for (auto& a : actions_) a->Enable();
}
void InputActionMap::Disable() {
  for (auto& a : actions_) a->Disable();
}
bool InputActionMap::enabled() const {
  for (auto& a : actions_)
    if (!a->enabled()) return false;
  // An empty map counts as disabled, although no action in it is.
  return !actions_.empty();
}

// --- InputActionAsset ---

InputActionAsset::InputActionAsset(const InputActionAsset& o) : Asset(o) {
  for (auto& m : o.maps_) {
    InputActionMap& nm = AddMap(m->name());
    // Map and action names are carried over, so the copied binding ids still agree with them and
    // overrides saved from one asset load into the other.
    for (auto& a : m->actions()) nm.AddAction(a->name(), a->type(), a->expectedControlType()).CopyConfig(*a);
  }
}

InputActionAsset::~InputActionAsset() {
  auto& st = S();
  for (auto& m : maps_)
    for (auto& a : m->actions_) {
      // Erased directly rather than through Disable, so no callback or change event runs during
      // destruction.
      std::erase(st.enabledActions, a.get());
      // Walks a copy, because ActionGone erases from st.rebinds and would invalidate the loop; the
      // copy also keeps each operation alive meanwhile.
      for (auto& op : std::vector<std::shared_ptr<RebindingOperation>>(st.rebinds))
        if (op->action() == a.get()) op->ActionGone();
    }
}

InputActionMap& InputActionAsset::AddMap(std::string name) {
  auto m = std::make_unique<InputActionMap>(std::move(name));
  m->asset_ = this;
  InputActionMap& ref = *m;
  maps_.push_back(std::move(m));
  return ref;
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name) const {
  for (auto& m : maps_)
    if (m->name() == name) return m.get();
  return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view p) const {
  // Splits at the first slash only. A name without one goes to the first map that has it, so equal
  // action names in two maps need the full path.
  size_t slash = p.find('/');
  if (slash != std::string_view::npos) {
    InputActionMap* m = FindActionMap(p.substr(0, slash));
    return m ? m->FindAction(p.substr(slash + 1)) : nullptr;
  }
  for (auto& m : maps_)
    if (InputAction* a = m->FindAction(p)) return a;
  return nullptr;
}

void InputActionAsset::Enable() {
  for (auto& m : maps_) m->Enable();
}
void InputActionAsset::Disable() {
  for (auto& m : maps_) m->Disable();
}

void InputActionAsset::RemoveAllBindingOverrides() {
  for (auto& m : maps_)
    for (auto& a : m->actions()) a->RemoveAllBindingOverrides();
}

std::string InputActionAsset::SaveBindingOverridesAsJson() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (auto& m : maps_)
    for (auto& a : m->actions())
      for (auto& b : a->bindings())
        if (!b.overridePath.empty())
          list.push_back({{"action", a->fullName()},
                          {"id", b.id},
                          {"path", b.overridePath},
                          {"interactions", ""},
                          {"processors", ""}});
  nlohmann::ordered_json root;
  root["bindings"] = list;
  return root.dump();
}

bool InputActionAsset::LoadBindingOverridesFromJson(std::string_view text) {
  std::string why;
  if (LoadBindingOverridesFromJson(text, &why)) return true;
  Log::Errorf("Binding overrides refused ({}); the bindings are unchanged", why);
  return false;
}

bool InputActionAsset::LoadBindingOverridesFromJson(std::string_view text, std::string* whyRefused) {
  // The last argument turns exceptions off; bad text comes back as a discarded value.
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  auto refuse = [&](std::string_view why) {
    if (whyRefused) *whyRefused = why;
    return false;
  };
  if (root.is_discarded()) return refuse("not JSON");
  if (!root.is_object() || !root.contains("bindings") || !root["bindings"].is_array())
    return refuse("no \"bindings\" list");
  struct Entry {
    InputAction* action;
    int index;
    std::string path;
  };
  // Collected first and applied only after the loop, so an entry refused halfway leaves no binding
  // touched.
  std::vector<Entry> entries;
  std::vector<std::string> skipped;  // said once the whole text is known good
  for (auto& e : root["bindings"]) {
    if (!e.is_object()) return refuse("an entry is not an object");
    for (const char* k : {"action", "id", "path"})
      if (!e.contains(k) || !e[k].is_string()) return refuse(fmt::format("an entry lacks a text \"{}\"", k));
    std::string actionName = e["action"], id = e["id"], path = e["path"];
    InputAction* a = FindAction(actionName);
    int idx = a ? a->FindBindingIndex(id) : -1;
    if (idx < 0) {
      skipped.push_back(fmt::format("Binding override for {} ({}) skipped: no such binding", actionName, id));
      continue;
    }
    entries.push_back({a, idx, std::move(path)});
  }
  for (const std::string& line : skipped) Log::Warning(line);
  // Validated: now replace every override.
  for (auto& m : maps_)
    for (auto& a : m->actions_)
      for (auto& b : a->bindings_) b.overridePath.clear();
  // The indexes still hold, as nothing is added or removed in between. If two entries name the
  // same binding, the later one wins.
  for (auto& en : entries) en.action->bindings_[en.index].overridePath = en.path;
  for (auto& m : maps_)
    for (auto& a : m->actions_) a->ChangedBindings();
  return true;
}

InputActionReference InputActionReference::Create(InputAction& a) {
  InputActionReference r;
  if (a.actionMap()) r.asset = a.actionMap()->asset();
  // Stores the path, not a pointer, so action() looks the action up afresh each time.
  r.actionPath = a.fullName();
  return r;
}

// --- RebindingOperation ---

RebindingOperation::RebindingOperation(InputAction& a, int bindingIndex)
    : action_(&a), bindingIndex_(bindingIndex), expectedType_(a.expectedControlType()) {}

RebindingOperation& RebindingOperation::WithCancelingThrough(std::string path) {
  cancelPaths_.push_back(std::move(path));
  return *this;
}
RebindingOperation& RebindingOperation::WithControlsExcluding(std::string path) {
  excluded_.push_back(std::move(path));
  return *this;
}
RebindingOperation& RebindingOperation::WithExpectedControlType(std::string type) {
  expectedType_ = std::move(type);
  return *this;
}
RebindingOperation& RebindingOperation::OnComplete(std::function<void(RebindingOperation&)> fn) {
  onComplete_ = std::move(fn);
  return *this;
}
RebindingOperation& RebindingOperation::OnCancel(std::function<void(RebindingOperation&)> fn) {
  onCancel_ = std::move(fn);
  return *this;
}

RebindingOperation& RebindingOperation::Start() {
  // Starting twice would list the operation twice, and one whose action is gone has nothing to
  // bind.
  if (started_ || !action_) return *this;
  Sync();  // controls already held do not count: only what is actuated from now on
  started_ = true;
  completed_ = canceled_ = false;
  // The list holds a shared pointer, so a running operation survives even if the caller drops its
  // own.
  S().rebinds.push_back(shared_from_this());
  return *this;
}

// Stops listening without any callback and without touching the completed and canceled flags.
void RebindingOperation::Dispose() {
  auto self = shared_from_this();  // keep alive while removing
  std::erase(S().rebinds, self);
  started_ = false;
}

void RebindingOperation::Cancel() {
  if (!started_) return;
  auto self = shared_from_this();
  // Stopped before the callback runs, so the handler sees started() as false and may call Start
  // again.
  Dispose();
  canceled_ = true;
  if (onCancel_) onCancel_(*this);
}

// Called while the asset is being destroyed: it ends the operation without onCancel_ and drops the
// pointer before it dangles.
void RebindingOperation::ActionGone() {
  auto self = shared_from_this();
  std::erase(S().rebinds, self);
  started_ = false;
  canceled_ = true;
  action_ = nullptr;
}

void RebindingOperation::Candidate(const InputDevice& d, const std::string& control, const std::string& type) {
  if (!started_ || !action_) return;
  auto matches = [&](const std::string& path) {
    ParsedPath pp;
    // The layout may be a derived one, but the control must be equal: excluding
    // "<Gamepad>/leftStick" does not exclude "leftStick/up".
    return ParsePath(path, pp) && IsFirstLayoutBasedOnSecond(d.layout(), pp.layout) && pp.control == control;
  };
  // Tested before exclusions and types, so Escape can cancel even when a stick is expected, and a
  // path in both lists cancels.
  for (auto& p : cancelPaths_)
    if (matches(p)) return Cancel();
  for (auto& p : excluded_)
    if (matches(p)) return;
  if (!TypeFits(expectedType_, type)) return;
  // Checked on use, because the index is taken unverified when the operation is made.
  if (bindingIndex_ < 0 || bindingIndex_ >= static_cast<int>(action_->bindings().size())) return Cancel();
  auto self = shared_from_this();
  // A press on a DualShock pad's south button is stored as "<Gamepad>/buttonSouth".
  selected_ = "<" + GenericLayout(d) + ">/" + control;
  std::erase(S().rebinds, self);
  // The operation is finished before the override is applied, because that step can run action
  // callbacks and change listeners; they must not find it still listening.
  started_ = false;
  completed_ = true;
  action_->ApplyBindingOverride(bindingIndex_, selected_);
  if (onComplete_) onComplete_(*this);
}

}  // namespace eng::input
