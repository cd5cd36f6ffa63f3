#pragma once
// Action maps: named actions bound to device controls, with callbacks and binding overrides.
//
//   auto& asset = eng::NewAsset<InputActionAsset>();   // or Resources / content builders
//   auto& map = asset.AddMap("Driving");
//   auto& throttle = map.AddAction("Throttle", InputActionType::Value, "Axis");
//   throttle.AddBinding("<Keyboard>/w");
//   throttle.AddBinding("<Gamepad>/rightTrigger");
//   auto& steer = map.AddAction("Steer", InputActionType::Value, "Axis");
//   steer.AddComposite("1DAxis").With("negative", "<Keyboard>/a").With("positive", "<Keyboard>/d");
//   asset.Enable();
//
// Evaluation: every control change (in the order written) re-evaluates the enabled actions.
// An action's value is that of its most actuated binding (largest magnitude; composites
// count as one binding). Phases:
//  - Button: started then performed when the actuation reaches pressPoint (0.5); canceled
//    when it falls below it. A button held while the action is enabled waits for release.
//  - Value: started then performed when the value leaves zero, performed on each change,
//    canceled when it returns to zero. A held control is picked up at the next update after
//    enabling.
//  - PassThrough: performed on each change, never started or canceled.
// Disabling an action that is in progress cancels it. Composites: "2DVector" (parts up,
// down, left, right; the result is normalised when longer than 1) and "1DAxis" (parts
// negative, positive: positive - negative). Paths: "<Layout>/control[/sub]", the layout
// matching every device based on it ("<Gamepad>" matches every gamepad family).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/input/devices.h"

namespace eng::input {

class InputAction;
class InputActionMap;
class InputActionAsset;

enum class InputActionType { Button, Value, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

struct InputBinding {
  std::string id;             // unique in the asset; made from map/action/index when empty
  std::string name;           // part name of a composite part ("up", "negative", ...)
  std::string path;           // "<Keyboard>/w", or the composite kind ("2DVector")
  std::string overridePath;   // empty: no override
  std::string interactions;
  std::string processors;
  std::string groups;         // control schemes ("Keyboard", "Gamepad")
  bool isComposite = false;
  bool isPartOfComposite = false;
  const std::string& effectivePath() const { return overridePath.empty() ? path : overridePath; }
};

// What a callback receives.
struct CallbackContext {
  InputAction* action = nullptr;
  InputActionPhase phase = InputActionPhase::Waiting;
  std::string controlPath;  // the control that caused it ("<Keyboard>/w")
  Vec3 value{0};
  template <class T> T ReadValue() const;
  bool started() const { return phase == InputActionPhase::Started; }
  bool performed() const { return phase == InputActionPhase::Performed; }
  bool canceled() const { return phase == InputActionPhase::Canceled; }
  bool ReadValueAsButton() const;
};
template <> inline float CallbackContext::ReadValue<float>() const { return value.x; }
template <> inline Vec2 CallbackContext::ReadValue<Vec2>() const { return {value.x, value.y}; }
template <> inline Vec3 CallbackContext::ReadValue<Vec3>() const { return value; }

enum class DisplayStringOptions : unsigned {
  None = 0,
  DontUseShortDisplayNames = 1,
  DontOmitDevice = 2,
  DontIncludeInteractions = 4,
  IgnoreBindingOverrides = 8,
};
inline DisplayStringOptions operator|(DisplayStringOptions a, DisplayStringOptions b) {
  return static_cast<DisplayStringOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline bool HasOption(DisplayStringOptions set, DisplayStringOptions o) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(o)) != 0;
}

class RebindingOperation;

class InputAction {
 public:
  InputAction(std::string name, InputActionType type, std::string expectedControlType);
  InputAction(const InputAction&) = delete;

  const std::string& name() const { return name_; }
  InputActionType type() const { return type_; }
  const std::string& expectedControlType() const { return expectedControlType_; }
  InputActionMap* actionMap() const { return map_; }
  // "Map/Action".
  std::string fullName() const;
  float pressPoint = 0.5f;

  // --- bindings ---
  InputAction& AddBinding(std::string path, std::string groups = {}, std::string id = {});
  struct CompositeSyntax {
    InputAction* action;
    CompositeSyntax& With(std::string part, std::string path, std::string groups = {});
  };
  CompositeSyntax AddComposite(std::string kind);  // "2DVector", "1DAxis"
  const std::vector<InputBinding>& bindings() const { return bindings_; }
  // Index of the binding with that id, or -1.
  int FindBindingIndex(std::string_view id) const;

  // --- overrides ---
  void ApplyBindingOverride(int bindingIndex, std::string path);
  void RemoveBindingOverride(int bindingIndex);
  void RemoveAllBindingOverrides();

  // Readable binding text ("W", "Left Shift", "A" on an Xbox pad, "W/A/S/D" for a
  // composite), with the device layout and control path of the binding for icon look-ups.
  std::string GetBindingDisplayString(int bindingIndex, DisplayStringOptions options = DisplayStringOptions::None) const;
  std::string GetBindingDisplayString(int bindingIndex, std::string& deviceLayoutName, std::string& controlPath,
                                      DisplayStringOptions options = DisplayStringOptions::None) const;
  // All non-part bindings joined by " | ".
  std::string GetBindingDisplayString(DisplayStringOptions options = DisplayStringOptions::None) const;

  // --- state ---
  void Enable();
  void Disable();
  bool enabled() const { return enabled_; }
  InputActionPhase phase() const;
  template <class T> T ReadValue() const;
  bool WasPressedThisFrame() const;
  bool WasReleasedThisFrame() const;
  bool WasPerformedThisFrame() const;
  bool IsPressed() const;
  bool triggered() const { return WasPerformedThisFrame(); }

  Event<const CallbackContext&> started;
  Event<const CallbackContext&> performed;
  Event<const CallbackContext&> canceled;

  // Interactive rebinding of one binding (see RebindingOperation).
  std::shared_ptr<RebindingOperation> PerformInteractiveRebinding(int bindingIndex = -1);

  // Engine use.
  void Evaluate(uint64_t frame);
  Vec3 ComputeValue(std::string* controlPath) const;

 private:
  friend class InputActionMap;
  friend class InputActionAsset;
  friend struct InputState;
  void CopyConfig(const InputAction& o);
  void Fire(Event<const CallbackContext&>& ev, InputActionPhase ph, const std::string& control);
  void ChangedBindings();
  std::string name_;
  InputActionType type_;
  std::string expectedControlType_;
  std::vector<InputBinding> bindings_;
  InputActionMap* map_ = nullptr;
  bool enabled_ = false;
  InputActionPhase phase_ = InputActionPhase::Disabled;
  Vec3 value_{0};
  bool pressed_ = false;
  bool waitForRelease_ = false;
  uint64_t pressFrame_ = 0, releaseFrame_ = 0, performFrame_ = 0;
};

template <> float InputAction::ReadValue<float>() const;
template <> Vec2 InputAction::ReadValue<Vec2>() const;
template <> Vec3 InputAction::ReadValue<Vec3>() const;

class InputActionMap {
 public:
  explicit InputActionMap(std::string name) : name_(std::move(name)) {}
  InputActionMap(const InputActionMap&) = delete;
  const std::string& name() const { return name_; }
  InputActionAsset* asset() const { return asset_; }

  InputAction& AddAction(std::string name, InputActionType type = InputActionType::Button,
                         std::string expectedControlType = {});
  InputAction* FindAction(std::string_view name) const;  // nullptr when missing
  InputAction& operator[](int index) const { return *actions_.at(index); }
  InputAction* operator[](std::string_view name) const { return FindAction(name); }
  int actionCount() const { return static_cast<int>(actions_.size()); }
  const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }

  void Enable();
  void Disable();
  bool enabled() const;

 private:
  friend class InputActionAsset;
  std::string name_;
  InputActionAsset* asset_ = nullptr;
  std::vector<std::unique_ptr<InputAction>> actions_;
};

class InputActionAsset final : public Asset {
  ENG_ASSET(InputActionAsset)

  InputActionAsset() = default;
  // A copy has the same maps, actions, bindings and overrides; it starts disabled and
  // without callbacks.
  InputActionAsset(const InputActionAsset& o);
  ~InputActionAsset() override;

  InputActionMap& AddMap(std::string name);
  InputActionMap* FindActionMap(std::string_view name) const;
  InputActionMap& actionMap(int index) const { return *maps_.at(index); }
  int mapCount() const { return static_cast<int>(maps_.size()); }
  const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }
  // "Map/Action", or an action name searched in every map.
  InputAction* FindAction(std::string_view nameOrPath) const;

  void Enable();
  void Disable();

  // Overrides as our own JSON:
  //   {"bindings":[{"action":"Map/Action","id":"<binding id>","path":"<Keyboard>/e",
  //                 "interactions":"","processors":""}]}
  std::string SaveBindingOverridesAsJson() const;
  // Replaces every override with those in json. Malformed text (not JSON, wrong shape, an
  // entry without string action/id/path) is refused: an error is logged, false answered and
  // the bindings stay as they were. Entries naming a binding this asset lacks are skipped
  // with a warning.
  bool LoadBindingOverridesFromJson(std::string_view json);
  // The same without the error line: the reason of a refusal goes to whyRefused, for a caller
  // that says in its own line what was refused.
  bool LoadBindingOverridesFromJson(std::string_view json, std::string* whyRefused);
  void RemoveAllBindingOverrides();

 private:
  std::vector<std::unique_ptr<InputActionMap>> maps_;
};

// A reference to one action of an asset (scene data).
struct InputActionReference {
  Ref<InputActionAsset> asset;
  std::string actionPath;  // "Map/Action"
  InputAction* action() const { return asset ? asset->FindAction(actionPath) : nullptr; }
  static InputActionReference Create(InputAction& a);
};

enum class InputActionChange { BoundControlsChanged, ActionEnabled, ActionDisabled };

// Raised for the action whose bindings or state changed (its map and asset are reachable
// from it).
Event<InputAction*, InputActionChange>& OnActionChange();

// Waits for the next control actuated (pressed past 0.5, or moved past 0.5 for axes and
// sticks) on any device, and binds it as an override of the binding: its path becomes
// "<Layout>/control", with the device's generic layout ("<Keyboard>", "<Mouse>",
// "<Gamepad>"). Controls whose type does not fit the expected control type (a stick for a
// button) are passed over; a control matching WithCancelingThrough cancels instead.
// Callbacks run on the main thread during the input update.
class RebindingOperation : public std::enable_shared_from_this<RebindingOperation> {
 public:
  RebindingOperation(InputAction& a, int bindingIndex);
  RebindingOperation& WithCancelingThrough(std::string path);
  RebindingOperation& WithControlsExcluding(std::string path);
  RebindingOperation& WithExpectedControlType(std::string type);
  RebindingOperation& OnComplete(std::function<void(RebindingOperation&)> fn);
  RebindingOperation& OnCancel(std::function<void(RebindingOperation&)> fn);
  RebindingOperation& Start();
  void Cancel();
  void Dispose();

  InputAction* action() const { return action_; }
  int bindingIndex() const { return bindingIndex_; }
  const std::string& expectedControlType() const { return expectedType_; }
  const std::string& selectedControlPath() const { return selected_; }
  bool started() const { return started_; }
  bool completed() const { return completed_; }
  bool canceled() const { return canceled_; }

  // Engine use: a control went past the actuation threshold.
  void Candidate(const InputDevice& d, const std::string& control, const std::string& type);
  void ActionGone();

 private:
  InputAction* action_;
  int bindingIndex_;
  std::string expectedType_;
  std::vector<std::string> cancelPaths_, excluded_;
  std::function<void(RebindingOperation&)> onComplete_, onCancel_;
  std::string selected_;
  bool started_ = false, completed_ = false, canceled_ = false;
};

}  // namespace eng::input
