/*
 * Answers polling questions about axes, buttons, keys, mouse, touches and on-screen controls.
 * Reads of device and virtual controls first bring the shared state up to the current frame; then
 * "held" comes from a control's value, and "down" and "up" from its stamped press and release
 * frames. TouchKit's setters only queue their writes, so a value set now is not readable at once.
 * Cursor settings bypass the queue and are stored directly.
 */
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_state.h"

namespace eng::input {

namespace {

// Returns null for a missing device and for a disabled one alike, so callers need a single check
// to fall back to zero or false.
InputDevice* Dev(DeviceKind k) {
  Sync();
  InputDevice* d = InputSystem::current(k);
  return d && d->enabled() ? d : nullptr;
}

const InputDevice::Control* KeyControl(KeyCode k) {
  // Relies on Mouse0, Mouse1 and Mouse2 being consecutive in KeyCode: Mouse1 minus Mouse0 is 1,
  // which picks "rightButton".
  if (k >= KeyCode::Mouse0 && k <= KeyCode::Mouse2) {
    static const char* names[] = {"leftButton", "rightButton", "middleButton"};
    InputDevice* m = Dev(DeviceKind::Mouse);
    return m ? m->FindControl(names[static_cast<int>(k) - static_cast<int>(KeyCode::Mouse0)]) : nullptr;
  }
  InputDevice* kb = Dev(DeviceKind::Keyboard);
  return kb ? kb->FindControl(KeyControlName(k)) : nullptr;
}

bool Held(const InputDevice::Control* c) { return c && c->value.x >= 0.5f; }
// Frame 0 marks a control that was never pressed; without that test it would count as pressed
// while the frame count is 0. Edges are independent of Held: a key tapped between two frames is
// Down and Up but not Held.
bool Down(const InputDevice::Control* c) { return c && c->pressFrame != 0 && c->pressFrame == Time::frameCount(); }
bool Up(const InputDevice::Control* c) { return c && c->releaseFrame != 0 && c->releaseFrame == Time::frameCount(); }

// Controls of a named button: keys, mouse buttons and gamepad buttons.
struct ButtonDef {
  const char* name;
  KeyCode key;
  KeyCode mouse;
  const char* pad;
};
// Pad controls may serve two names: "buttonSouth" answers both Fire1 and Submit. KeyCode::None in
// the mouse column means the button has no mouse control.
constexpr ButtonDef kButtons[] = {
    {"Fire1", KeyCode::LeftControl, KeyCode::Mouse0, "buttonSouth"},
    {"Fire2", KeyCode::LeftAlt, KeyCode::Mouse1, "buttonEast"},
    {"Fire3", KeyCode::LeftShift, KeyCode::Mouse2, "buttonWest"},
    {"Jump", KeyCode::Space, KeyCode::None, "buttonNorth"},
    {"Submit", KeyCode::Return, KeyCode::None, "buttonSouth"},
    {"Cancel", KeyCode::Escape, KeyCode::None, "buttonEast"},
};

const ButtonDef* FindButton(std::string_view name) {
  for (auto& b : kButtons)
    if (name == b.name) return &b;
  return nullptr;
}

void WarnOnce(std::string_view what, std::string_view name) {
  // The kind is part of the key, so an axis and a button with the same unknown name are each
  // logged once.
  std::string key = std::string(what) + ":" + std::string(name);
  if (S().warned.insert(key).second) Log::Errorf("Input {} '{}' is not set up", what, name);
}

// Passes as soon as one control satisfies the test. Controls are tested separately, so with Held
// it is an "or" over key, mouse and pads, while Up can be true for a released key although a pad
// button still holds the same name.
template <class F>
bool AnyButtonControl(const ButtonDef& b, F&& test) {
  if (test(KeyControl(b.key))) return true;
  if (b.mouse != KeyCode::None && test(KeyControl(b.mouse))) return true;
  for (InputDevice* d : InputSystem::devices())
    if (d->kind() == DeviceKind::Gamepad && d->enabled() && test(d->FindControl(b.pad))) return true;
  return false;
}

// Takes the strongest deflection among the enabled gamepads, keeping its sign. The dead zone cuts
// without rescaling: 0.18 becomes 0, while 0.2 stays 0.2. On equal magnitudes the pad added first
// wins.
float StickAxis(int axis) {
  float best = 0;
  for (InputDevice* d : InputSystem::devices()) {
    if (d->kind() != DeviceKind::Gamepad || !d->enabled()) continue;
    float v = d->Read("leftStick")[axis];
    if (std::fabs(v) < 0.19f) v = 0;
    if (std::fabs(v) > std::fabs(best)) best = v;
  }
  return best;
}

// Two keys for the same direction still give 1, and opposite directions cancel: D and A together
// give 1 - 1 = 0.
float KeyAxisRaw(KeyCode pos1, KeyCode pos2, KeyCode neg1, KeyCode neg2) {
  float p = (Held(KeyControl(pos1)) || Held(KeyControl(pos2))) ? 1.0f : 0.0f;
  float n = (Held(KeyControl(neg1)) || Held(KeyControl(neg2))) ? 1.0f : 0.0f;
  return p - n;
}

// Raw and smoothed reads differ only in the keyboard part of Horizontal and Vertical. The stick
// replaces it only when strictly larger in magnitude: keys 0.4 and stick -0.7 give -0.7, but keys
// 1 and stick -1 give 1.
float Axis(std::string_view name, bool raw) {
  Sync();
  if (name == "Horizontal" || name == "Vertical") {
    bool h = name == "Horizontal";
    float keys = raw ? (h ? KeyAxisRaw(KeyCode::D, KeyCode::RightArrow, KeyCode::A, KeyCode::LeftArrow)
                          : KeyAxisRaw(KeyCode::W, KeyCode::UpArrow, KeyCode::S, KeyCode::DownArrow))
                     : S().smoothed[std::string(name)];
    float stick = StickAxis(h ? 0 : 1);
    return std::fabs(stick) > std::fabs(keys) ? stick : keys;
  }
  if (name == "Mouse X" || name == "Mouse Y") {
    InputDevice* m = Dev(DeviceKind::Mouse);
    return m ? m->Read("delta")[name == "Mouse X" ? 0 : 1] * 0.1f : 0.0f;
  }
  if (name == "Mouse ScrollWheel") {
    InputDevice* m = Dev(DeviceKind::Mouse);
    return m ? m->Read("scroll").y * 0.1f : 0.0f;
  }
  WarnOnce("axis", name);
  return 0;
}

}  // namespace

float Input::GetAxis(std::string_view name) { return Axis(name, false); }
float Input::GetAxisRaw(std::string_view name) { return Axis(name, true); }

bool Input::GetButton(std::string_view name) {
  Sync();
  const ButtonDef* b = FindButton(name);
  if (!b) {
    WarnOnce("button", name);
    return false;
  }
  return AnyButtonControl(*b, Held);
}
bool Input::GetButtonDown(std::string_view name) {
  Sync();
  const ButtonDef* b = FindButton(name);
  if (!b) {
    WarnOnce("button", name);
    return false;
  }
  return AnyButtonControl(*b, Down);
}
bool Input::GetButtonUp(std::string_view name) {
  Sync();
  const ButtonDef* b = FindButton(name);
  if (!b) {
    WarnOnce("button", name);
    return false;
  }
  return AnyButtonControl(*b, Up);
}

bool Input::GetKey(KeyCode k) { return Held(KeyControl(k)); }
bool Input::GetKeyDown(KeyCode k) { return Down(KeyControl(k)); }
bool Input::GetKeyUp(KeyCode k) { return Up(KeyControl(k)); }

bool Input::anyKey() {
  // Starts at 1 to skip None; the range up to Count includes the mouse buttons.
  for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
    if (GetKey(static_cast<KeyCode>(k))) return true;
  return false;
}
bool Input::anyKeyDown() {
  for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
    if (GetKeyDown(static_cast<KeyCode>(k))) return true;
  return false;
}

Vec3 Input::mousePosition() {
  InputDevice* m = Dev(DeviceKind::Mouse);
  return m ? Vec3(Vec2(m->Read("position")), 0) : Vec3(0);
}
Vec2 Input::mouseScrollDelta() {
  InputDevice* m = Dev(DeviceKind::Mouse);
  return m ? Vec2(m->Read("scroll")) : Vec2(0);
}
bool Input::mousePresent() { return Dev(DeviceKind::Mouse) != nullptr; }

bool Input::GetMouseButton(int b) {
  // The range check must come before the cast: button 3 would turn into KeyCode::Count, which is
  // no key.
  return b >= 0 && b <= 2 && GetKey(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + b));
}
bool Input::GetMouseButtonDown(int b) {
  return b >= 0 && b <= 2 && GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + b));
}
bool Input::GetMouseButtonUp(int b) {
  return b >= 0 && b <= 2 && GetKeyUp(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + b));
}

// Builds a new list on each call, so changing the result does not affect the input state. A
// disabled touchscreen gives an empty list even if touches are recorded. The time step is
// unscaled, independent of the game's time scale.
std::vector<Touch> Input::touches() {
  std::vector<Touch> out;
  if (!Dev(DeviceKind::Touchscreen)) return out;
  for (auto& t : S().touches) {
    Touch o;
    o.fingerId = t.fingerId;
    o.position = t.position;
    o.rawPosition = t.position;
    o.deltaPosition = t.delta;
    o.phase = t.phase;
    o.deltaTime = Engine::Get().clock.unscaledDt;
    out.push_back(o);
  }
  return out;
}
int Input::touchCount() { return static_cast<int>(touches().size()); }
Touch Input::GetTouch(int i) {
  // One copy serves both the bounds check and the read. The default touch for a bad index has
  // finger 0 and phase Began, so callers must check the index to tell it from a real touch.
  auto all = touches();
  if (i < 0 || i >= static_cast<int>(all.size())) return Touch{};
  return all[i];
}
bool Input::touchSupported() { return Dev(DeviceKind::Touchscreen) != nullptr; }

Vec3 Input::acceleration() {
  InputDevice* a = Dev(DeviceKind::Accelerometer);
  return a ? a->Read("acceleration") : Vec3(0);
}

// --- Cursor ---

CursorLockMode Cursor::lockState() { return S().lockMode; }
void Cursor::SetLockState(CursorLockMode m) { S().lockMode = m; }
bool Cursor::visible() { return S().cursorVisible; }
void Cursor::SetVisible(bool v) { S().cursorVisible = v; }

// --- TouchKit ---

namespace {
// Null stands for a name that was never written; the V tests below turn it into false without
// logging.
const InputState::Virtual* VButton(std::string_view name) {
  Sync();
  auto it = S().vButtons.find(name);
  return it == S().vButtons.end() ? nullptr : &it->second;
}
const InputState::Virtual* VKey(KeyCode k) {
  Sync();
  // Guards the array access: None and anything from Count upwards have no virtual key.
  if (k <= KeyCode::None || k >= KeyCode::Count) return nullptr;
  return &S().vKeys[static_cast<size_t>(k)];
}
bool VHeld(const InputState::Virtual* v) { return v && v->value >= 0.5f; }
bool VDown(const InputState::Virtual* v) { return v && v->pressFrame != 0 && v->pressFrame == Time::frameCount(); }
bool VUp(const InputState::Virtual* v) { return v && v->releaseFrame != 0 && v->releaseFrame == Time::frameCount(); }
// Shared by the three virtual kinds: axes and buttons are identified by name with key 0, keys by
// the number in finger with an empty name.
void QueueVirtual(InputState::Pending::Kind kind, std::string name, int key, float v) {
  InputState::Pending p;
  p.kind = kind;
  p.control = std::move(name);
  p.finger = key;
  p.value = Vec3(v, 0, 0);
  S().Queue(std::move(p));
}
}  // namespace

float TouchKit::GetAxis(std::string_view name) {
  Sync();
  auto it = S().vAxes.find(name);
  return it == S().vAxes.end() ? 0.0f : it->second.value;
}
bool TouchKit::GetButton(std::string_view name) { return VHeld(VButton(name)); }
bool TouchKit::GetButtonDown(std::string_view name) { return VDown(VButton(name)); }
bool TouchKit::GetButtonUp(std::string_view name) { return VUp(VButton(name)); }
bool TouchKit::GetKey(KeyCode k) { return VHeld(VKey(k)); }
bool TouchKit::GetKeyDown(KeyCode k) { return VDown(VKey(k)); }
bool TouchKit::GetKeyUp(KeyCode k) { return VUp(VKey(k)); }

void TouchKit::SetAxis(std::string_view name, float value) {
  QueueVirtual(InputState::Pending::VAxis, std::string(name), 0, value);
}
void TouchKit::SetButton(std::string_view name, bool pressed) {
  QueueVirtual(InputState::Pending::VButton, std::string(name), 0, pressed ? 1.0f : 0.0f);
}
// The press must be queued before the release, since writes apply in order; the next frame then
// sees both edges and the button not held.
void TouchKit::TapButton(std::string_view name) {
  SetButton(name, true);
  SetButton(name, false);
}
void TouchKit::SetKey(KeyCode k, bool pressed) {
  // Rejected here as well as on reading, so an invalid key never reaches the queue.
  if (k <= KeyCode::None || k >= KeyCode::Count) return;
  QueueVirtual(InputState::Pending::VKey, {}, static_cast<int>(k), pressed ? 1.0f : 0.0f);
}
void TouchKit::TapKey(KeyCode k) {
  SetKey(k, true);
  SetKey(k, false);
}

}  // namespace eng::input
