/*
 * Turns queued input writes into per-frame device state that readers can poll. The write side
 * stamps a pending record for the next frame, and Tick applies due records in order to device
 * controls, touches and virtual axes, evaluating the enabled actions as it goes. State lives in
 * the one InputState returned by S(). Polling reads such as Read and WasPressedThisFrame call Sync
 * first, so the first caller in a frame pays for the tick and later callers see the same settled
 * values. Press and release edges are stored as frame numbers, with 0 meaning that none has
 * happened.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_state.h"

namespace eng::input {

namespace {

struct KeyName {
  KeyCode key;
  const char* control;
};
// Drives both lookups below and the control list of a new keyboard. A key absent here has no
// control name, so a queued press for it matches nothing in ApplyControl and is dropped.
constexpr KeyName kKeyNames[] = {
    {KeyCode::A, "a"}, {KeyCode::B, "b"}, {KeyCode::C, "c"}, {KeyCode::D, "d"}, {KeyCode::E, "e"},
    {KeyCode::F, "f"}, {KeyCode::G, "g"}, {KeyCode::H, "h"}, {KeyCode::I, "i"}, {KeyCode::J, "j"},
    {KeyCode::K, "k"}, {KeyCode::L, "l"}, {KeyCode::M, "m"}, {KeyCode::N, "n"}, {KeyCode::O, "o"},
    {KeyCode::P, "p"}, {KeyCode::Q, "q"}, {KeyCode::R, "r"}, {KeyCode::S, "s"}, {KeyCode::T, "t"},
    {KeyCode::U, "u"}, {KeyCode::V, "v"}, {KeyCode::W, "w"}, {KeyCode::X, "x"}, {KeyCode::Y, "y"},
    {KeyCode::Z, "z"},
    {KeyCode::Alpha0, "digit0"}, {KeyCode::Alpha1, "digit1"}, {KeyCode::Alpha2, "digit2"},
    {KeyCode::Alpha3, "digit3"}, {KeyCode::Alpha4, "digit4"}, {KeyCode::Alpha5, "digit5"},
    {KeyCode::Alpha6, "digit6"}, {KeyCode::Alpha7, "digit7"}, {KeyCode::Alpha8, "digit8"},
    {KeyCode::Alpha9, "digit9"},
    {KeyCode::Space, "space"}, {KeyCode::Return, "enter"}, {KeyCode::Escape, "escape"},
    {KeyCode::Tab, "tab"}, {KeyCode::Backspace, "backspace"},
    {KeyCode::LeftShift, "leftShift"}, {KeyCode::RightShift, "rightShift"},
    {KeyCode::LeftControl, "leftCtrl"}, {KeyCode::RightControl, "rightCtrl"},
    {KeyCode::LeftAlt, "leftAlt"}, {KeyCode::RightAlt, "rightAlt"},
    {KeyCode::UpArrow, "upArrow"}, {KeyCode::DownArrow, "downArrow"},
    {KeyCode::LeftArrow, "leftArrow"}, {KeyCode::RightArrow, "rightArrow"},
    {KeyCode::PageUp, "pageUp"}, {KeyCode::PageDown, "pageDown"},
    {KeyCode::F1, "f1"}, {KeyCode::F2, "f2"}, {KeyCode::F3, "f3"}, {KeyCode::F4, "f4"},
    {KeyCode::F5, "f5"}, {KeyCode::F6, "f6"}, {KeyCode::F7, "f7"}, {KeyCode::F8, "f8"},
    {KeyCode::F9, "f9"}, {KeyCode::F10, "f10"}, {KeyCode::F11, "f11"}, {KeyCode::F12, "f12"},
};

// The index is the button number taken by PressMouseButton and ReleaseMouseButton, whose range
// checks of 0 to 2 must stay in step with this array.
const char* kMouseButtons[] = {"leftButton", "rightButton", "middleButton"};

// Gives buttons, axes and sticks one measure for the 0.5 press threshold. A held key (1, 0, 0)
// measures 1, and a stick at (0.3, 0.5) measures about 0.58, so both count as pressed.
float Magnitude3(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The frame system: keeps the state stepping every frame even when nothing reads it.
class InputFrameSystem final : public EngineSystem {
 public:
  // Either callback may come first in a frame. The second finds that frame already ticked and
  // returns at once.
  void PhysicsStep(float) override { Sync(); }
  void FrameUpdate(float) override { Sync(); }
};


// Strips leading slashes, so "/dpad/up" and "dpad/up" name the same control. The result is a view
// into the caller's string and must not outlive it.
std::string_view Trim(std::string_view p) {
  while (!p.empty() && p.front() == '/') p.remove_prefix(1);
  return p;
}

}  // namespace

// Called when work is left for a later frame: a queued write, a removed device or a deferred touch
// lift. Looking for the system first makes repeated calls harmless.
void EnsureFrameSystem() {
  auto& e = Engine::Get();
  if (!e.FindSystem<InputFrameSystem>()) e.GetSystem<InputFrameSystem>();
}

// The view points at a string literal, so it stays valid indefinitely. An unlisted key gives an
// empty view.
std::string_view KeyControlName(KeyCode k) {
  for (auto& kn : kKeyNames)
    if (kn.key == k) return kn.control;
  return {};
}

// The match is exact and case-sensitive: "digit1" gives Alpha1, while "A" gives None.
KeyCode KeyFromControlName(std::string_view name) {
  for (auto& kn : kKeyNames)
    if (name == kn.control) return kn.key;
  return KeyCode::None;
}

// Climbs from the first layout through its bases until it meets the second. "DualSenseGamepadHID"
// goes to "DualShockGamepad" and then "Gamepad", so it is based on both. A layout counts as based
// on itself, an empty first name gives false, and swapping the arguments changes the answer.
bool IsFirstLayoutBasedOnSecond(std::string_view first, std::string_view second) {
  auto base = [](std::string_view l) -> std::string_view {
    if (l == "DualShock4GamepadHID" || l == "DualSenseGamepadHID") return "DualShockGamepad";
    if (l == "XInputController" || l == "DualShockGamepad") return "Gamepad";
    return {};
  };
  for (std::string_view l = first; !l.empty(); l = base(l))
    if (l == second) return true;
  return false;
}

// --- InputDevice ---

InputDevice::Control* InputDevice::FindControl(std::string_view name) {
  // Compares whole names without trimming or splitting, so callers pass a trimmed path. Composite
  // names such as "dpad" are not stored and are worked out in Read.
  for (auto& c : controls_)
    if (c.name == name) return &c;
  return nullptr;
}
const InputDevice::Control* InputDevice::FindControl(std::string_view name) const {
  for (auto& c : controls_)
    if (c.name == name) return &c;
  return nullptr;
}

// Resolves a path in a fixed order: touch data for a touchscreen, then a stored control, then a
// value derived from a parent. Because stored names win, "dpad/up" on a gamepad is read directly
// and is not split at the slash. Unknown paths read as zero.
Vec3 InputDevice::Read(std::string_view path) const {
  Sync();
  path = Trim(path);
  // The stored values survive disabling or removal; they are merely hidden here.
  if (!enabled_ || !added_) return Vec3(0);
  if (kind_ == DeviceKind::Touchscreen) {
    std::string_view sub = path;
    // 13 is the length of "primaryTouch/", so "primaryTouch/position" and "position" give the same
    // result.
    if (sub.starts_with("primaryTouch/")) sub.remove_prefix(13);
    const InputState::TouchRec* t = nullptr;
    // The primary touch is the earliest one in the list that has not been lifted. When it ends,
    // the next remaining finger takes over.
    for (auto& tr : S().touches)
      if (tr.phase != TouchPhase::Ended && tr.phase != TouchPhase::Canceled) {
        t = &tr;
        break;
      }
    if (sub == "position") return t ? Vec3(t->position, 0) : Vec3(0);
    if (sub == "delta") return t ? Vec3(t->delta, 0) : Vec3(0);
    if (sub == "press" || sub == "primaryTouch") return Vec3(t ? 1.0f : 0.0f, 0, 0);
    return Vec3(0);
  }
  if (const Control* c = FindControl(path)) return c->value;
  // Parts of sticks and the d-pad.
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    // The d-pad as a whole is built from its four buttons, and opposites cancel: right and up held
    // give (1, 1, 0), left and right together give x = 0. These inner reads find stored controls,
    // so the recursion stops there.
    if (path == "dpad" && kind_ == DeviceKind::Gamepad)
      return Vec3(Read("dpad/right").x - Read("dpad/left").x, Read("dpad/up").x - Read("dpad/down").x, 0);
    return Vec3(0);
  }
  std::string_view parent = path.substr(0, slash), part = path.substr(slash + 1);
  Vec3 v = parent == "dpad" ? Read("dpad") : Vec3(0);
  if (parent != "dpad") {
    const Control* pc = FindControl(parent);
    if (!pc) return Vec3(0);
    v = pc->value;
  }
  if (part == "x") return Vec3(v.x, 0, 0);
  if (part == "y") return Vec3(v.y, 0, 0);
  if (part == "z") return Vec3(v.z, 0, 0);
  // Half axes are clamped at zero and placed in x, where IsPressed can measure them. A stick at
  // (-0.7, 0.2) gives left 0.7, right 0, up 0.2 and down 0.
  if (part == "up") return Vec3(std::max(0.0f, v.y), 0, 0);
  if (part == "down") return Vec3(std::max(0.0f, -v.y), 0, 0);
  if (part == "left") return Vec3(std::max(0.0f, -v.x), 0, 0);
  if (part == "right") return Vec3(std::max(0.0f, v.x), 0, 0);
  return Vec3(0);
}

// Follows the same path rules as Read but looks at names alone, so it needs no Sync and ignores
// whether the device is enabled. An empty result means the path is unknown, which is what
// HasControl tests.
std::string InputDevice::ControlType(std::string_view path) const {
  path = Trim(path);
  if (kind_ == DeviceKind::Touchscreen) {
    std::string_view sub = path;
    if (sub.starts_with("primaryTouch/")) sub.remove_prefix(13);
    if (sub == "position" || sub == "delta") return "Vector2";
    if (sub == "press" || sub == "primaryTouch") return "Button";
    return {};
  }
  if (const Control* c = FindControl(path)) return c->type;
  if (path == "dpad" && kind_ == DeviceKind::Gamepad) return "Vector2";
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  std::string_view parent = path.substr(0, slash), part = path.substr(slash + 1);
  if (parent != "dpad" && !FindControl(parent)) return {};
  if (part == "x" || part == "y" || part == "z") return "Axis";
  if (part == "up" || part == "down" || part == "left" || part == "right") return "Button";
  return {};
}

bool InputDevice::HasControl(std::string_view path) const { return !ControlType(path).empty(); }

// Edges are recorded on stored controls, so this takes a name such as "buttonSouth"; a derived
// path such as "leftStick/up" has no edge record and gives false. The zero check keeps an unused
// control from matching frame 0.
bool InputDevice::WasPressedThisFrame(std::string_view path) const {
  Sync();
  const Control* c = FindControl(Trim(path));
  return c && enabled_ && c->pressFrame == Time::frameCount() && c->pressFrame != 0;
}
bool InputDevice::WasReleasedThisFrame(std::string_view path) const {
  Sync();
  const Control* c = FindControl(Trim(path));
  return c && enabled_ && c->releaseFrame == Time::frameCount() && c->releaseFrame != 0;
}
// Goes through Read, so derived paths work too: with the stick at x = -0.7, "leftStick/left" is
// pressed.
bool InputDevice::IsPressed(std::string_view path) const {
  Vec3 v = Read(path);
  return Magnitude3(v) >= 0.5f;
}

// --- the state ---

InputState& S() {
  // Never destroyed: assets that die at process exit still unregister from it.
  static InputState* s = [] {
    auto* st = new InputState();
    // The reset callback restores the defaults in place, so the object's address stays the same
    // across resets.
    detail::RegisterStaticReset(st, [st] { st->Reset(); });
    return st;
  }();
  return *s;
}

void Sync() { S().Tick(Time::frameCount()); }

InputState::InputState() { Reset(); }

// Also runs from the constructor, while S() is still initialising its static. Nothing reached on
// that path may call S(), or the initialisation would re-enter itself.
void InputState::Reset() {
  for (auto& op : rebinds) op->ActionGone();
  rebinds.clear();
  // Without callbacks: a reset is not the player letting go.
  for (InputAction* a : enabledActions) {
    a->enabled_ = false;
    a->phase_ = InputActionPhase::Disabled;
  }
  enabledActions.clear();
  // Frees the device objects, unlike RemoveDevice. Pointers and references obtained before a reset
  // must be fetched again.
  devices.clear();
  nextDeviceId = 1;
  pending.clear();
  // Going back to 0 lets Tick accept any frame number from 1 up, even if it is lower than the last
  // one seen.
  ticked = 0;
  touches.clear();
  vAxes.clear();
  vButtons.clear();
  vKeys = {};
  smoothed.clear();
  lockMode = CursorLockMode::None;
  cursorVisible = true;
  lastUsed = 0;
  currentOf.clear();
  warned.clear();
  // These come last because AddDevice takes ids from nextDeviceId and records into currentOf. The
  // keyboard, mouse and touchscreen therefore get ids 1, 2 and 3, which leaves 0 in lastUsed
  // matching no device.
  AddDevice(DeviceKind::Keyboard, "Keyboard", "Keyboard");
  AddDevice(DeviceKind::Mouse, "Mouse", "Mouse");
  AddDevice(DeviceKind::Touchscreen, "Touchscreen", "Touchscreen");
}

// Builds the control list for the kind and makes the new device current for it. No change event is
// raised here; callers that need one invoke it themselves. The returned reference survives later
// additions because the list holds pointers.
InputDevice& InputState::AddDevice(DeviceKind kind, std::string layout, std::string displayName) {
  auto d = std::make_unique<InputDevice>();
  d->id_ = nextDeviceId++;
  d->kind_ = kind;
  d->layout_ = std::move(layout);
  d->displayName_ = std::move(displayName);
  // The flag marks controls that hold one frame's movement and are zeroed at the start of a tick.
  // The two trailing zeros mean not yet pressed or released.
  auto add = [&](const char* n, const char* type, bool perFrame = false) {
    d->controls_.push_back({n, type, Vec3(0), perFrame, 0, 0});
  };
  switch (kind) {
    case DeviceKind::Keyboard:
      for (auto& kn : kKeyNames) add(kn.control, "Button");
      break;
    case DeviceKind::Mouse:
      for (const char* b : kMouseButtons) add(b, "Button");
      add("position", "Vector2");
      add("delta", "Vector2", true);
      add("scroll", "Vector2", true);
      break;
    case DeviceKind::Gamepad:
      for (const char* b : {"buttonSouth", "buttonNorth", "buttonEast", "buttonWest", "start", "select",
                            "leftShoulder", "rightShoulder", "leftTrigger", "rightTrigger", "leftStickPress",
                            "rightStickPress", "dpad/up", "dpad/down", "dpad/left", "dpad/right"})
        add(b, "Button");
      add("leftStick", "Vector2");
      add("rightStick", "Vector2");
      break;
    case DeviceKind::Touchscreen:
      // Touches live in InputState::touches, so this device stores no controls.
      break;
    case DeviceKind::Accelerometer:
      add("acceleration", "Vector3");
      break;
  }
  InputDevice& ref = *d;
  devices.push_back(std::move(d));
  currentOf[kind] = ref.id_;
  return ref;
}

// A write made in frame 10 becomes due in frame 11, so readers within frame 10 agree whether they
// run before or after it. Appending keeps the order of writes.
void InputState::Queue(Pending p) {
  EnsureFrameSystem();
  p.visible = Time::frameCount() + 1;
  pending.push_back(std::move(p));
}

// Iterates over a copy because evaluating an action may enable or disable others. The second
// lookup skips an action dropped during the pass, and one added meanwhile waits for the next pass.
void InputState::EvaluateActions(uint64_t frame) {
  for (InputAction* a : std::vector<InputAction*>(enabledActions))
    if (std::find(enabledActions.begin(), enabledActions.end(), a) != enabledActions.end()) a->Evaluate(frame);
}

void InputState::ApplyControl(InputDevice& d, const std::string& control, const Vec3& v, bool add, uint64_t frame) {
  InputDevice::Control* c = d.FindControl(control);
  if (!c) return;
  // Edges come from comparing the magnitude before and after the write. Moving from 0.4 to 0.6
  // records a press, and from 0.6 to 0.8 records nothing.
  bool was = Magnitude3(c->value) >= 0.5f;
  c->value = add ? c->value + v : v;
  bool now = Magnitude3(c->value) >= 0.5f;
  if (now && !was) c->pressFrame = frame;
  if (!now && was) c->releaseFrame = frame;
  // A release counts as use although its value is zero. Writing zero to an idle control does not,
  // so it cannot take over as the current device.
  if (Magnitude3(v) > 0 || was != now) {
    lastUsed = d.id_;
    currentOf[d.kind_] = d.id_;
  }
  // Rebinding is offered a control only on the upward crossing of the threshold, so holding it
  // does not offer it again.
  if (now && !was && d.enabled_ && !rebinds.empty()) {
    std::string name = c->name, type = c->type;
    if (type == "Vector2") {
      // A stick offered to a button or axis binding is its dominant direction.
      Vec3 val = c->value;
      // A tie goes to the vertical axis. For (0.2, -0.8) the y part is larger and negative, so a
      // button or axis rebind is offered "leftStick/down".
      std::string dir = std::fabs(val.x) > std::fabs(val.y) ? (val.x > 0 ? "right" : "left")
                                                            : (val.y > 0 ? "up" : "down");
      // The copied list keeps the operations alive and the loop valid if a candidate changes
      // rebinds.
      for (auto& op : std::vector<std::shared_ptr<RebindingOperation>>(rebinds)) {
        const std::string& want = op->expectedControlType();
        if (want == "Button" || want == "Axis") {
          op->Candidate(d, name + "/" + dir, "Button");
        } else {
          op->Candidate(d, name, type);
        }
      }
    } else {
      for (auto& op : std::vector<std::shared_ptr<RebindingOperation>>(rebinds)) op->Candidate(d, name, type);
    }
  }
}

void InputState::Tick(uint64_t f) {
  if (f <= ticked) return;
  // Set before any action runs, so a callback that reads input and reaches Sync returns at once
  // instead of starting a nested tick.
  ticked = f;
  // Per-frame controls start from zero.
  for (auto& d : devices)
    for (auto& c : d->controls_)
      if (c.perFrame) c.value = Vec3(0);
  // Touches: those that ended are gone; a deferred lift ends now; others rest.
  std::erase_if(touches, [](const TouchRec& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (auto& t : touches) {
    t.delta = Vec2(0);
    // A finger that begins and lifts within frame 5 shows as Began in 5, Ended in 6, and is gone
    // in 7.
    if (t.endPending) {
      t.phase = t.cancelPending ? TouchPhase::Canceled : TouchPhase::Ended;
      t.endPending = false;
    } else {
      t.phase = TouchPhase::Stationary;
    }
  }
  // Lets actions see the zeroed deltas and rested touches even when no record is due.
  EvaluateActions(f);

  std::vector<Pending> due;
  std::vector<Pending> later;
  // The split keeps queue order, and the <= also picks up records from frames that were skipped.
  for (auto& p : pending) (p.visible <= f ? due : later).push_back(std::move(p));
  // Restored before the loop so that writes queued by callbacks go into pending for a later frame
  // and do not disturb the list being walked.
  pending = std::move(later);
  for (auto& p : due) {
    switch (p.kind) {
      case Pending::Set:
      case Pending::AddDelta: {
        InputDevice* d = nullptr;
        for (auto& dv : devices)
          if (dv->id_ == p.device) d = dv.get();
        // Records carry an id rather than a pointer, so a write whose device no longer exists is
        // dropped.
        if (!d) break;
        ApplyControl(*d, p.control, p.value, p.kind == Pending::AddDelta, f);
        // Evaluating after each record lets actions see a press and a release that arrive in the
        // same tick; one pass at the end would see only the final value.
        EvaluateActions(f);
        break;
      }
      case Pending::TouchBegin: {
        // A finger id has at most one record, so beginning it again replaces the old touch.
        std::erase_if(touches, [&](const TouchRec& t) { return t.fingerId == p.finger; });
        TouchRec t;
        t.fingerId = p.finger;
        t.position = Vec2(p.value);
        t.phase = TouchPhase::Began;
        touches.push_back(t);
        for (auto& dv : devices)
          if (dv->kind_ == DeviceKind::Touchscreen) {
            lastUsed = dv->id_;
            currentOf[DeviceKind::Touchscreen] = dv->id_;
          }
        EvaluateActions(f);
        break;
      }
      case Pending::TouchMove:
        for (auto& t : touches)
          if (t.fingerId == p.finger && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            Vec2 np(p.value);
            // Moves add up within a tick: from (10, 10) through (13, 10) to (13, 14) gives a delta
            // of (3, 4). A touch that has just begun keeps its Began phase, so the start is not
            // hidden by the move.
            t.delta += np - t.position;
            t.position = np;
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
          }
        EvaluateActions(f);
        break;
      case Pending::TouchEnd:
      case Pending::TouchCancel:
        for (auto& t : touches)
          if (t.fingerId == p.finger && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            if (t.phase == TouchPhase::Began) {
              t.endPending = true;  // seen as Began now and as lifted next frame
              t.cancelPending = p.kind == Pending::TouchCancel;
            } else {
              t.phase = p.kind == Pending::TouchCancel ? TouchPhase::Canceled : TouchPhase::Ended;
            }
          }
        EvaluateActions(f);
        break;
      case Pending::VAxis:
        vAxes[p.control].value = p.value.x;
        break;
      case Pending::VButton:
      case Pending::VKey: {
        // For keys the finger field carries the index into vKeys. It is not checked here, so
        // whoever queues the record must keep it in range.
        Virtual& v = p.kind == Pending::VButton ? vButtons[p.control] : vKeys[static_cast<size_t>(p.finger)];
        bool was = v.value >= 0.5f;
        v.value = p.value.x;
        bool now = v.value >= 0.5f;
        if (now && !was) v.pressFrame = f;
        if (!now && was) v.releaseFrame = f;
        break;
      }
    }
  }
  // A lift deferred from this frame is still pending for the next one.
  if (std::any_of(touches.begin(), touches.end(), [](const TouchRec& t) { return t.endPending; })) EnsureFrameSystem();

  // Legacy key axes move toward their targets.
  // The frame's own time, also when the update runs inside a physics step.
  float dt = Engine::Get().clock.unscaledDt;
  // Reads the stored value directly and treats a missing or disabled keyboard as no key held.
  auto key = [&](KeyCode k) {
    InputDevice* kb = InputSystem::GetDevice(DeviceKind::Keyboard);
    if (!kb || !kb->enabled_) return 0.0f;
    const InputDevice::Control* c = kb->FindControl(KeyControlName(k));
    return c && c->value.x >= 0.5f ? 1.0f : 0.0f;
  };
  // Moves at 3 units per second, so full deflection takes a third of a second. With dt = 0.1, a
  // held key goes 0, 0.3, 0.6. Reversing from 0.9 toward -1 snaps to 0 and reaches -0.3 in the
  // same tick.
  auto smooth = [&](const char* name, float target) {
    float& cur = smoothed[name];
    const float sensitivity = 3, gravity = 3;
    if (target != 0) {
      if (cur != 0 && Sign(cur) != Sign(target)) cur = 0;  // snap on reversal
      cur = MoveTowards(cur, target, sensitivity * dt);
    } else {
      cur = MoveTowards(cur, 0, gravity * dt);
    }
  };
  // Clamping each side first makes D and the right arrow together count as 1, and opposite keys
  // cancel to 0.
  smooth("Horizontal", Clamp(key(KeyCode::D) + key(KeyCode::RightArrow), 0.0f, 1.0f) -
                           Clamp(key(KeyCode::A) + key(KeyCode::LeftArrow), 0.0f, 1.0f));
  smooth("Vertical", Clamp(key(KeyCode::W) + key(KeyCode::UpArrow), 0.0f, 1.0f) -
                         Clamp(key(KeyCode::S) + key(KeyCode::DownArrow), 0.0f, 1.0f));
}

// --- InputSystem ---

std::vector<InputDevice*> InputSystem::devices() {
  std::vector<InputDevice*> out;
  for (auto& d : S().devices)
    if (d->added_) out.push_back(d.get());
  return out;
}

// Removed devices are skipped, so a stale id, including one left in lastUsed, gives null.
InputDevice* InputSystem::GetDeviceById(int id) {
  for (auto& d : S().devices)
    if (d->id_ == id && d->added_) return d.get();
  return nullptr;
}

// Prefers the recorded current device and falls back to the latest added one still present. With
// gamepads 4 and 5, removing 5 makes 4 current. Gives null when none of the kind remains.
InputDevice* InputSystem::current(DeviceKind kind) {
  auto it = S().currentOf.find(kind);
  if (it != S().currentOf.end())
    if (InputDevice* d = GetDeviceById(it->second)) return d;
  InputDevice* last = nullptr;
  for (auto& d : S().devices)
    if (d->added_ && d->kind_ == kind) last = d.get();
  return last;
}

InputDevice* InputSystem::GetDevice(DeviceKind kind) { return current(kind); }
InputDevice* InputSystem::lastUsedDevice() { return GetDeviceById(S().lastUsed); }

Event<InputDevice&, InputDeviceChange>& InputSystem::onDeviceChange() {
  static Event<InputDevice&, InputDeviceChange> ev;
  return ev;
}

// Listeners hear real changes only, and the flag is set first so they see the new state. Writes
// keep updating stored values while a device is disabled, so a key still held when it is enabled
// again reads as held.
void InputSystem::EnableDevice(InputDevice& d) {
  if (d.enabled_) return;
  d.enabled_ = true;
  onDeviceChange().Invoke(d, InputDeviceChange::Enabled);
}
void InputSystem::DisableDevice(InputDevice& d) {
  if (!d.enabled_) return;
  d.enabled_ = false;
  onDeviceChange().Invoke(d, InputDeviceChange::Disabled);
}
void InputSystem::Update() { Sync(); }

// --- InputDevices (the write side) ---

namespace {
void QueueControl(InputDevice& d, std::string_view control, const Vec3& v, bool add = false) {
  InputState::Pending p;
  p.kind = add ? InputState::Pending::AddDelta : InputState::Pending::Set;
  p.device = d.id();
  p.control = std::string(Trim(control));
  p.value = v;
  S().Queue(std::move(p));
}
// Creates the device when none of the kind is present, so a write after removing the last mouse
// brings in a new one. The Added event fires before that write is queued.
InputDevice& Need(DeviceKind kind) {
  if (InputDevice* d = InputSystem::current(kind)) return *d;
  const char* layout = kind == DeviceKind::Keyboard ? "Keyboard" : kind == DeviceKind::Mouse ? "Mouse"
                       : kind == DeviceKind::Touchscreen ? "Touchscreen" : kind == DeviceKind::Accelerometer ? "Accelerometer" : "Gamepad";
  InputDevice& d = S().AddDevice(kind, layout, layout);
  InputSystem::onDeviceChange().Invoke(d, InputDeviceChange::Added);
  return d;
}
void QueueTouch(InputState::Pending::Kind kind, int finger, const Vec2& pos) {
  InputState::Pending p;
  p.kind = kind;
  p.finger = finger;
  p.value = Vec3(pos, 0);
  S().Queue(std::move(p));
}
}  // namespace

void InputDevices::PressKey(KeyCode k) {
  // Mouse codes share the key enum, so they are turned into a button index: Mouse0 becomes 0.
  if (k >= KeyCode::Mouse0 && k <= KeyCode::Mouse2) return PressMouseButton(static_cast<int>(k) - static_cast<int>(KeyCode::Mouse0));
  QueueControl(Need(DeviceKind::Keyboard), KeyControlName(k), Vec3(1, 0, 0));
}
void InputDevices::ReleaseKey(KeyCode k) {
  if (k >= KeyCode::Mouse0 && k <= KeyCode::Mouse2) return ReleaseMouseButton(static_cast<int>(k) - static_cast<int>(KeyCode::Mouse0));
  QueueControl(Need(DeviceKind::Keyboard), KeyControlName(k), Vec3(0));
}
// Both records fall due in the same tick. In that frame WasPressedThisFrame and
// WasReleasedThisFrame are true, while IsPressed is false.
void InputDevices::TapKey(KeyCode k) {
  PressKey(k);
  ReleaseKey(k);
}

void InputDevices::SetMousePosition(const Vec2& p) {
  InputDevice& m = Need(DeviceKind::Mouse);
  // The delta is the change from the position this write follows (earlier queued ones included).
  Vec2 from(m.FindControl("position")->value);
  // The last match wins, as the queue is in write order. With the stored position at (100, 100)
  // and (110, 100) already queued, setting (115, 105) queues a delta of (5, 5); added to the
  // earlier (10, 0), the frame's delta is (15, 5).
  for (auto& q : S().pending)
    if (q.device == m.id() && q.control == "position") from = Vec2(q.value);
  QueueControl(m, "delta", Vec3(p - from, 0), true);
  QueueControl(m, "position", Vec3(p, 0));
}
// Converts a relative move into an absolute one from the latest queued position, so two moves of
// (5, 0) from x = 100 end at 110 rather than 105.
void InputDevices::MoveMouse(const Vec2& delta) {
  InputDevice& m = Need(DeviceKind::Mouse);
  Vec2 from(m.FindControl("position")->value);
  for (auto& q : S().pending)
    if (q.device == m.id() && q.control == "position") from = Vec2(q.value);
  SetMousePosition(from + delta);
}
void InputDevices::PressMouseButton(int b) {
  if (b < 0 || b > 2) return;
  QueueControl(Need(DeviceKind::Mouse), kMouseButtons[b], Vec3(1, 0, 0));
}
void InputDevices::ReleaseMouseButton(int b) {
  if (b < 0 || b > 2) return;
  QueueControl(Need(DeviceKind::Mouse), kMouseButtons[b], Vec3(0));
}
// Queued as an addition, so two scrolls of (0, 1) in one frame read as (0, 2).
void InputDevices::Scroll(const Vec2& delta) { QueueControl(Need(DeviceKind::Mouse), "scroll", Vec3(delta, 0), true); }

// Adds a new device on each call and makes it the current gamepad. The layout strings must match
// those in IsFirstLayoutBasedOnSecond, or the family checks there fail.
InputDevice& InputDevices::AddGamepad(GamepadFamily family) {
  const char* layout = family == GamepadFamily::Xbox        ? "XInputController"
                       : family == GamepadFamily::DualShock ? "DualShock4GamepadHID"
                       : family == GamepadFamily::DualSense ? "DualSenseGamepadHID"
                                                            : "Gamepad";
  const char* display = family == GamepadFamily::Xbox        ? "Xbox Controller"
                        : family == GamepadFamily::DualShock ? "Wireless Controller"
                        : family == GamepadFamily::DualSense ? "DualSense Wireless Controller"
                                                             : "Gamepad";
  InputDevice& d = S().AddDevice(DeviceKind::Gamepad, layout, display);
  InputSystem::onDeviceChange().Invoke(d, InputDeviceChange::Added);
  return d;
}

InputDevice& InputDevices::AddAccelerometer() {
  InputDevice& d = S().AddDevice(DeviceKind::Accelerometer, "Accelerometer", "Accelerometer");
  InputSystem::onDeviceChange().Invoke(d, InputDeviceChange::Added);
  return d;
}

void InputDevices::RemoveDevice(InputDevice& d) {
  if (!d.added_) return;
  d.added_ = false;  // kept allocated: handles held by callers stay valid, reading zero
  // The current entry goes before listeners run, so a handler asking for the current device gets
  // another one or null.
  auto& cur = S().currentOf;
  for (auto it = cur.begin(); it != cur.end();)
    it = it->second == d.id_ ? cur.erase(it) : std::next(it);
  InputSystem::onDeviceChange().Invoke(d, InputDeviceChange::Removed);
  EnsureFrameSystem();
}

void InputDevices::SetControl(InputDevice& d, std::string_view path, const Vec3& value) {
  // Accepts stored names only: "dpad/up" can be set, while "dpad" and "leftStick/x" are derived
  // and get the warning.
  if (!d.FindControl(Trim(path))) {
    Log::Warningf("Input: {} has no control '{}'", d.layout(), path);
    return;
  }
  QueueControl(d, path, value);
}

void InputDevices::SetAcceleration(const Vec3& a) { QueueControl(Need(DeviceKind::Accelerometer), "acceleration", a); }

void InputDevices::BeginTouch(int finger, const Vec2& pos) { QueueTouch(InputState::Pending::TouchBegin, finger, pos); }
void InputDevices::MoveTouch(int finger, const Vec2& pos) { QueueTouch(InputState::Pending::TouchMove, finger, pos); }
// The empty position is not read when a touch ends; it keeps its last one.
void InputDevices::EndTouch(int finger) { QueueTouch(InputState::Pending::TouchEnd, finger, {}); }
void InputDevices::CancelTouch(int finger) { QueueTouch(InputState::Pending::TouchCancel, finger, {}); }

}  // namespace eng::input
