#pragma once
// Input devices and their state. Nothing reads a real device: tests and autoplay scripts
// write the state through InputDevices, and the game reads it through Input (legacy
// polling), TouchKit (on-screen controls) and action maps (actions.h).
//
// Frames: a write becomes visible in the next frame (the frame after the one in progress, or
// the next one to run when written between frames), in the order written. Edges are kept
// per frame: a key pressed and released before one frame is seen in that frame as both
// pressed and released (down and up), and as not held. State is brought up to date lazily
// at the first read of a frame and, at the latest, in the input system's frame step, so
// reads in physics steps, frame updates and late updates all see the same frame.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"

namespace eng::input {

enum class KeyCode {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Tab, Backspace,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow, PageUp, PageDown,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Mouse0, Mouse1, Mouse2,
  Count
};
// Keyboard control name of a key ("w", "digit7", "leftShift", "space"); empty for mouse keys.
std::string_view KeyControlName(KeyCode k);
KeyCode KeyFromControlName(std::string_view name);  // None when unknown

enum class DeviceKind { Keyboard, Mouse, Gamepad, Touchscreen, Accelerometer };
// Gamepads by layout family.
enum class GamepadFamily { Xbox, DualShock, DualSense, Generic };

enum class InputDeviceChange { Added, Removed, Enabled, Disabled };

// One device: layout name ("Keyboard", "Mouse", "XInputController", "DualShock4GamepadHID",
// "DualSenseGamepadHID", "Gamepad", "Touchscreen", "Accelerometer") and its controls by path
// ("w", "leftStick", "leftStick/x", "dpad/up", "buttonSouth", "position", "acceleration").
class InputDevice {
 public:
  int id() const { return id_; }
  DeviceKind kind() const { return kind_; }
  const std::string& layout() const { return layout_; }
  const std::string& displayName() const { return displayName_; }
  bool enabled() const { return enabled_; }
  bool added() const { return added_; }

  // Current value of a control (x for buttons and axes, x/y for sticks, x/y/z for the
  // accelerometer); zero for an unknown control or a disabled device.
  Vec3 Read(std::string_view path) const;
  // Whether the device has the control.
  bool HasControl(std::string_view path) const;
  // Kind of value a control gives: "Button", "Axis", "Vector2", "Vector3" (empty: unknown).
  std::string ControlType(std::string_view path) const;
  bool WasPressedThisFrame(std::string_view path) const;
  bool WasReleasedThisFrame(std::string_view path) const;
  bool IsPressed(std::string_view path) const;

  struct Control {
    std::string name;
    std::string type;
    Vec3 value{0};
    bool perFrame = false;  // deltas: zero unless written this frame
    uint64_t pressFrame = 0, releaseFrame = 0;
  };
  const std::vector<Control>& controls() const { return controls_; }
  Control* FindControl(std::string_view name);
  const Control* FindControl(std::string_view name) const;

 private:
  friend struct InputState;
  friend class InputDevices;
  friend class InputSystem;
  int id_ = 0;
  DeviceKind kind_ = DeviceKind::Keyboard;
  std::string layout_, displayName_;
  bool enabled_ = true;
  bool added_ = true;
  std::vector<Control> controls_;
};

// Layout inheritance: "XInputController", "DualShockGamepad" and "Gamepad" are gamepads;
// "DualShock4GamepadHID" and "DualSenseGamepadHID" are based on "DualShockGamepad".
bool IsFirstLayoutBasedOnSecond(std::string_view first, std::string_view second);

class InputSystem {
 public:
  // Devices in the order added (removed ones excluded). A fresh engine has a keyboard, a
  // mouse and a touchscreen; gamepads and the accelerometer are added by scripts.
  static std::vector<InputDevice*> devices();
  static InputDevice* GetDevice(DeviceKind kind);  // the current one of that kind
  static InputDevice* GetDeviceById(int id);
  // The device of a kind used (written) last, or added last when none was used yet.
  static InputDevice* current(DeviceKind kind);
  static InputDevice* lastUsedDevice();
  static Event<InputDevice&, InputDeviceChange>& onDeviceChange();
  static void EnableDevice(InputDevice& d);
  static void DisableDevice(InputDevice& d);
  // Brings the state to the current frame (reads do this themselves).
  static void Update();
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0};
  Vec2 deltaPosition{0};
  Vec2 rawPosition{0};
  TouchPhase phase = TouchPhase::Began;
  float deltaTime = 0;
  int tapCount = 1;
};

// The write side, for tests and autoplay.
class InputDevices {
 public:
  static void PressKey(KeyCode k);
  static void ReleaseKey(KeyCode k);
  static void TapKey(KeyCode k);  // press and release before the next frame
  static void SetMousePosition(const Vec2& p);  // the frame's delta follows
  static void MoveMouse(const Vec2& delta);
  static void PressMouseButton(int button);     // 0 left, 1 right, 2 middle
  static void ReleaseMouseButton(int button);
  static void Scroll(const Vec2& delta);
  static InputDevice& AddGamepad(GamepadFamily family = GamepadFamily::Xbox);
  static InputDevice& AddAccelerometer();
  static void RemoveDevice(InputDevice& d);
  // Any control of a device: buttons 0..1 (0.5 and more is pressed), axes, sticks.
  static void SetControl(InputDevice& d, std::string_view path, const Vec3& value);
  static void SetControl(InputDevice& d, std::string_view path, float value) {
    SetControl(d, path, Vec3(value, 0, 0));
  }
  static void SetStick(InputDevice& pad, std::string_view stick, const Vec2& v) {
    SetControl(pad, stick, Vec3(v, 0));
  }
  static void PressButton(InputDevice& d, std::string_view path) { SetControl(d, path, 1.0f); }
  static void ReleaseButton(InputDevice& d, std::string_view path) { SetControl(d, path, 0.0f); }
  static void SetAcceleration(const Vec3& a);  // on the accelerometer (added when missing)
  // Fingers on the touchscreen. A finger that touches and lifts before one frame shows as
  // Began in that frame and Ended in the next, so both phases are seen once.
  static void BeginTouch(int fingerId, const Vec2& position);
  static void MoveTouch(int fingerId, const Vec2& position);
  static void EndTouch(int fingerId);
  static void CancelTouch(int fingerId);
};

}  // namespace eng::input
