#pragma once
// Polling input as the game's older code reads it: named axes and buttons, keys, mouse,
// touches and acceleration, plus the cursor and the touch kit's virtual controls.
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/devices.h"

namespace eng::input {

// Named axes and buttons (the default input set-up):
//   "Horizontal": a/d and the left/right arrows, the gamepad's left stick x;
//   "Vertical":   s/w and the down/up arrows, the gamepad's left stick y;
//   keys move the value toward the target at 3 units/s and back at 3 units/s (gravity),
//   snapping to 0 when the direction reverses; a stick counts directly (dead zone 0.19), the
//   larger of keys and stick wins. Smoothing runs on unscaled time, so menus work paused.
//   "Mouse X", "Mouse Y": the mouse's movement in the frame × 0.1;
//   "Mouse ScrollWheel": the scroll's y in the frame × 0.1.
// Buttons: "Fire1" (left ctrl, left mouse, gamepad south), "Fire2" (left alt, right mouse,
// gamepad east), "Fire3" (left shift, middle mouse, gamepad west), "Jump" (space, gamepad
// north), "Submit" (return, gamepad south), "Cancel" (escape, gamepad east).
// An unknown name reads 0 / false and logs an error once per name.
class Input {
 public:
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  static bool GetKey(KeyCode k);
  static bool GetKeyDown(KeyCode k);
  static bool GetKeyUp(KeyCode k);
  static bool anyKey();
  static bool anyKeyDown();

  static Vec3 mousePosition();
  static Vec2 mouseScrollDelta();
  static bool mousePresent();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  static int touchCount();
  static Touch GetTouch(int index);  // a default touch for an index out of range
  static std::vector<Touch> touches();
  static bool touchSupported();

  // The accelerometer's reading (zero without an enabled accelerometer).
  static Vec3 acceleration();
};

enum class CursorLockMode { None, Locked, Confined };

class Cursor {
 public:
  static CursorLockMode lockState();
  static void SetLockState(CursorLockMode m);
  static bool visible();
  static void SetVisible(bool v);
};

// The on-screen touch controls' virtual axes, buttons and keys, by name. The touch layout
// (or a test) writes them; the game reads them. Unknown names read 0 / false: a layout
// need not provide every control.
class TouchKit {
 public:
  static float GetAxis(std::string_view name);
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  static bool GetKey(KeyCode k);
  static bool GetKeyDown(KeyCode k);
  static bool GetKeyUp(KeyCode k);

  static void SetAxis(std::string_view name, float value);
  static void SetButton(std::string_view name, bool pressed);
  static void TapButton(std::string_view name);  // press and release before the next frame
  static void SetKey(KeyCode k, bool pressed);
  static void TapKey(KeyCode k);
};

}  // namespace eng::input
