/*
 * Holds the input module's shared state in one InputState, reached through S(). Writes to virtual
 * controls go in as Pending entries instead of changing values directly; polling code calls Sync()
 * first and then reads device controls, touches or virtual controls. Presses and releases are kept
 * as frame numbers, so an edge is found by comparing with the current frame.
 */
#pragma once
// Internal to the input module: the process-wide input state and its per-frame update.
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/input/actions.h"
#include "engine/input/devices.h"
#include "engine/input/legacy.h"

namespace eng::input {

struct InputState {
  struct Pending {
    enum Kind { Set, AddDelta, TouchBegin, TouchMove, TouchEnd, TouchCancel, VAxis, VButton, VKey };
    Kind kind = Set;
    int device = 0;
    std::string control;
    Vec3 value{0};
    // For VKey entries this carries the key code as an integer.
    int finger = 0;
    uint64_t visible = 0;
  };
  struct TouchRec {
    int fingerId = 0;
    Vec2 position{0}, delta{0};
    TouchPhase phase = TouchPhase::Began;
    bool endPending = false;
    bool cancelPending = false;
  };
  struct Virtual {
    float value = 0;
    // Zero means no such edge yet. The value alone would miss a press and release that fall in one
    // frame.
    uint64_t pressFrame = 0, releaseFrame = 0;
  };

  std::vector<std::unique_ptr<InputDevice>> devices;
  int nextDeviceId = 1;
  std::vector<Pending> pending;
  uint64_t ticked = 0;
  std::vector<TouchRec> touches;
  std::map<std::string, Virtual, std::less<>> vAxes, vButtons;
  // Indexed by the KeyCode value, so a key must be range-checked before the lookup.
  std::array<Virtual, static_cast<size_t>(KeyCode::Count)> vKeys{};
  std::map<std::string, float, std::less<>> smoothed;
  CursorLockMode lockMode = CursorLockMode::None;
  bool cursorVisible = true;
  std::vector<InputAction*> enabledActions;
  std::vector<std::shared_ptr<RebindingOperation>> rebinds;
  int lastUsed = 0;
  std::map<DeviceKind, int> currentOf;
  std::set<std::string, std::less<>> warned;

  InputState();
  void Reset();
  InputDevice& AddDevice(DeviceKind kind, std::string layout, std::string displayName);
  void Tick(uint64_t frame);
  void Queue(Pending p);
  void EvaluateActions(uint64_t frame);
  void ApplyControl(InputDevice& d, const std::string& control, const Vec3& v, bool add, uint64_t frame);
};

InputState& S();
// Brings the state up to the current frame.
void Sync();
// Plugs the per-frame step into the engine (once per engine).
void EnsureFrameSystem();

}  // namespace eng::input
