/*
 * Carries out actions on widgets, keys, text fields, stored settings and the reported network
 * state, and walks the officer to a goal. Most handlers read their fields, make one engine call
 * and are done; walkto instead starts the WalkTo system, which steers over the following frames. A
 * handler that cannot start returns false with a reason. What goes wrong later is left with
 * ReportAutoplayFailure and waits in one shared slot until TakeAutoplayFailure collects it.
 */
#include "content/autoplay/ui_autoplay.h"

#include <cmath>
#include <optional>

#include "characters/player/third_person_controller.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "engine/core/event.h"
#include "engine/core/time.h"
#include "engine/device/application.h"
#include "engine/input/devices.h"
#include "engine/input/legacy.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "engine/ui/widgets.h"

namespace content {
namespace {

// Holds at most one uncollected failure; an empty optional means there is none.
eng::Static<std::optional<std::string>> failure;

bool ReadString(const nlohmann::json& a, const char* key, std::string& out, std::string& error) {
  // contains must come first, since indexing a const JSON object with a missing key is undefined.
  if (!a.contains(key) || !a[key].is_string() || a[key].get<std::string>().empty()) {
    error = std::string("\"") + key + "\" must be a non-empty string";
    return false;
  }
  out = a[key].get<std::string>();
  return true;
}

// The default stands in only for a missing key; a value of the wrong type is an error and does not
// fall back to it.
bool ReadNumber(const nlohmann::json& a, const char* key, double def, double& out, std::string& error) {
  out = def;
  if (!a.contains(key)) return true;
  if (!a[key].is_number() || !std::isfinite(a[key].get<double>())) {
    error = std::string("\"") + key + "\" must be a number";
    return false;
  }
  out = a[key].get<double>();
  return true;
}

bool ClickAction(const nlohmann::json& a, std::string& error) {
  std::string w;
  if (!ReadString(a, "widget", w, error)) return false;
  if (!eng::ui::Click(w)) {
    // The lookup only picks the message, telling a widget that is there but unusable from one that
    // is not there.
    error = eng::ui::FindWidget(w) ? "button '" + w + "' cannot be used now" : "no active widget '" + w + "'";
    return false;
  }
  eng::Log::Infof("[Autoplay] click {}", w);
  return true;
}

// The counterpart is ReleaseWidget, which takes the same widget name and fails when the widget is
// not held.
bool PressAction(const nlohmann::json& a, std::string& error) {
  std::string w;
  if (!ReadString(a, "widget", w, error)) return false;
  if (!eng::ui::Press(w)) {
    error = eng::ui::FindWidget(w) ? "widget '" + w + "' cannot be pressed now" : "no active widget '" + w + "'";
    return false;
  }
  eng::Log::Infof("[Autoplay] press {}", w);
  return true;
}

bool DragAction(const nlohmann::json& a, std::string& error) {
  std::string w;
  double dx, dy, frames;
  // The chain stops at the first bad field, so the error names that one.
  if (!ReadString(a, "widget", w, error) || !ReadNumber(a, "dx", 0, dx, error) || !ReadNumber(a, "dy", 0, dy, error) ||
      !ReadNumber(a, "frames", 10, frames, error))
    return false;
  // Tested before the cast to int, which cuts off the fraction: 0.5 would become 0 frames, while
  // 2.7 passes and becomes 2.
  if (frames < 1) {
    error = "\"frames\" must be 1 or more";
    return false;
  }
  if (!eng::ui::Drag(w, eng::Vec2(static_cast<float>(dx), static_cast<float>(dy)), static_cast<int>(frames))) {
    error = eng::ui::FindWidget(w) ? "widget '" + w + "' cannot be dragged now" : "no active widget '" + w + "'";
    return false;
  }
  eng::Log::Infof("[Autoplay] drag {} by ({:.0f}, {:.0f}) over {} frames", w, dx, dy, static_cast<int>(frames));
  return true;
}

bool KeyAction(const nlohmann::json& a, std::string& error) {
  std::string name;
  if (!ReadString(a, "key", name, error)) return false;
  const eng::input::KeyCode k = eng::input::KeyFromControlName(name);
  if (k == eng::input::KeyCode::None) {
    error = "unknown key '" + name + "' (keyboard control names: \"e\", \"space\", \"escape\", \"digit1\" ...)";
    return false;
  }
  // A missing action counts as a tap. After "press" it takes a separate "release" action to let
  // the key go.
  const std::string action = a.contains("action") && a["action"].is_string() ? a["action"].get<std::string>() : "tap";
  if (action == "tap") eng::input::InputDevices::TapKey(k);
  else if (action == "press") eng::input::InputDevices::PressKey(k);
  else if (action == "release") eng::input::InputDevices::ReleaseKey(k);
  else {
    error = "\"action\" must be tap, press or release";
    return false;
  }
  eng::Log::Infof("[Autoplay] key {} {}", name, action);
  return true;
}

bool TypeAction(const nlohmann::json& a, std::string& error) {
  std::string w;
  if (!ReadString(a, "widget", w, error)) return false;
  // ReadString is not used here because it refuses empty text, which is a valid entry for clearing
  // or testing a field.
  if (!a.contains("text") || !a["text"].is_string()) {
    error = "\"text\" must be a string";
    return false;
  }
  eng::GameObject* go = eng::ui::FindWidget(w);
  // The object and its field are looked up separately so that the error can tell a missing widget
  // from one of another kind.
  eng::ui::InputField* field = go ? go->GetComponent<eng::ui::InputField>() : nullptr;
  if (!field) {
    error = go ? "widget '" + w + "' is not a text field" : "no active widget '" + w + "'";
    return false;
  }
  const std::string text = a["text"].get<std::string>();
  field->Type(text);
  field->EndEdit();
  eng::Log::Infof("[Autoplay] type \"{}\" into {}", text, w);
  return true;
}

bool SetIntAction(const nlohmann::json& a, std::string& error) {
  std::string key;
  if (!ReadString(a, "key", key, error)) return false;
  if (!a.contains("value") || !a["value"].is_number_integer()) {
    error = "\"value\" must be a whole number";
    return false;
  }
  // Read as a wider type so the range can be tested before narrowing: 2147483648 is refused
  // instead of wrapping to a negative number.
  const auto v = a["value"].get<long long>();
  if (v < INT32_MIN || v > INT32_MAX) {
    error = "\"value\" is out of range";
    return false;
  }
  eng::SettingsStore::SetInt(key, static_cast<int>(v));
  eng::Log::Infof("[Autoplay] set {} = {}", key, v);
  return true;
}

bool NetworkAction(const nlohmann::json& a, std::string& error) {
  std::string state;
  if (!ReadString(a, "state", state, error)) return false;
  using R = eng::NetworkReachability;
  R r;
  if (state == "offline") r = R::NotReachable;
  else if (state == "wifi") r = R::ReachableViaLocalAreaNetwork;
  else if (state == "carrier") r = R::ReachableViaCarrierDataNetwork;
  else {
    error = "\"state\" must be offline, wifi or carrier";
    return false;
  }
  eng::Application::SetInternetReachability(r);
  eng::Log::Infof("[Autoplay] network {}", state);
  return true;
}

// Steers the officer toward a goal on the stick each frame, camera-relative as a thumb would.
class WalkTo final : public eng::EngineSystem {
 public:
  // Overwrites a walk in progress. An empty target means the fixed point is the goal, and the
  // deadline is a point on the realtimeSinceStartup clock.
  void Begin(std::string label, std::string target, eng::Vec3 point, float radius, double deadline) {
    label_ = std::move(label);
    target_ = std::move(target);
    point_ = point;
    radius_ = radius;
    deadline_ = deadline;
    active_ = true;
  }
  void PreFrame(float) override {
    if (!active_) return;
    auto* officer = eng::FindObjectOfType<Ostrim::ThirdPersonController>();
    eng::Vec3 goal = point_;
    // Looking the name up again each frame follows a moving target and notices a removed one,
    // where a kept pointer could dangle.
    if (!target_.empty()) {
      eng::GameObject* go = eng::GameObject::Find(target_);
      if (!go) return Stop("'" + target_ + "' is gone");
      goal = go->transform().position();
    }
    if (!officer) return Stop("there is no officer on foot");
    eng::Vec3 d = goal - officer->transform().position();
    // Only the distance along the ground counts, so a goal at another height can still be reached.
    d.y = 0;
    const float dist = eng::Magnitude(d);
    // Arrival is tested before the deadline, so getting there in the last frame is a success.
    if (dist <= radius_) {
      SetStick(0, 0);
      active_ = false;
      eng::Log::Infof("[Autoplay] reached {} ({:.1f} m)", label_, dist);
      return;
    }
    if (eng::Time::realtimeSinceStartup() > deadline_)
      return Stop(label_ + " not reached in time (" + std::to_string(static_cast<int>(dist)) + " m left)");
    // No division by zero: the distance is greater than radius_ here, and WalkToAction refuses a
    // radius of 0 or less.
    d = d / dist;
    eng::Vec3 f(0, 0, 1);
    if (eng::Camera* cam = eng::Camera::main()) {
      f = cam->transform().forward();
      f.y = 0;
      // A camera looking straight down or up has almost no forward left once flattened, and
      // normalizing that would divide by about zero. World z is used instead, as it is without a
      // camera.
      if (eng::SqrMagnitude(f) < 1e-6f) f = eng::Vec3(0, 0, 1);
      f = eng::Normalized(f);
    }
    // This is f turned a quarter to the right: (0, 0, 1) gives (1, 0, 0). A goal straight to the
    // camera's right therefore gives the stick 1 across and 0 ahead. As d has length 1, the stick
    // is pushed fully in any direction.
    const eng::Vec3 r(f.z, 0, -f.x);
    SetStick(glm::dot(d, r), glm::dot(d, f));
  }

 private:
  static void SetStick(float h, float v) {
    eng::input::TouchKit::SetAxis("Horizontal", h);
    eng::input::TouchKit::SetAxis("Vertical", v);
  }
  // The stick is let go before reporting, so the officer does not walk on after a failure.
  void Stop(const std::string& why) {
    SetStick(0, 0);
    active_ = false;
    ReportAutoplayFailure("walkto: " + why);
  }
  std::string label_, target_;
  eng::Vec3 point_;
  float radius_ = 1.5f;
  double deadline_ = 0;
  bool active_ = false;
};

bool WalkToAction(const nlohmann::json& a, std::string& error) {
  std::string target;
  eng::Vec3 point;
  if (a.contains("target")) {
    // A "target" that is present but unusable is an error, even when a valid "point" stands beside
    // it.
    if (!ReadString(a, "target", target, error)) return false;
    if (!eng::GameObject::Find(target)) {
      error = "no active object '" + target + "'";
      return false;
    }
  } else if (a.contains("point") && a["point"].is_array() && a["point"].size() == 3 && a["point"][0].is_number() &&
             a["point"][1].is_number() && a["point"][2].is_number()) {
    point = eng::Vec3(a["point"][0].get<float>(), a["point"][1].get<float>(), a["point"][2].get<float>());
  } else {
    error = "walkto needs a \"target\" object name or a \"point\" [x, y, z]";
    return false;
  }
  double radius, timeout;
  if (!ReadNumber(a, "radius", 1.5, radius, error) || !ReadNumber(a, "timeout", 30, timeout, error)) return false;
  if (radius <= 0 || timeout <= 0) {
    error = "\"radius\" and \"timeout\" must be above 0";
    return false;
  }
  // Checked here so that the action is refused at the start; an officer lost on the way is caught
  // in WalkTo::PreFrame.
  if (!eng::FindObjectOfType<Ostrim::ThirdPersonController>()) {
    error = "there is no officer on foot";
    return false;
  }
  const std::string label =
      target.empty() ? fmt::format("({:.1f}, {:.1f}, {:.1f})", point.x, point.y, point.z) : target;
  eng::Engine::Get().GetSystem<WalkTo>().Begin(label, target, point, static_cast<float>(radius),
                                                eng::Time::realtimeSinceStartup() + timeout);
  eng::Log::Infof("[Autoplay] walk to {}", label);
  return true;
}

}  // namespace

// Kept outside the unnamed namespace and out of the action list below, so another file has to call
// it directly.
bool ReleaseWidget(const nlohmann::json& a, std::string& error) {
  std::string w;
  if (!ReadString(a, "widget", w, error)) return false;
  if (!eng::ui::Release(w)) {
    error = "widget '" + w + "' is not held";
    return false;
  }
  eng::Log::Infof("[Autoplay] release {}", w);
  return true;
}

// The first reason is kept until it is collected, so a later failure cannot hide the one that came
// before it.
void ReportAutoplayFailure(const std::string& reason) {
  if (!failure->has_value()) *failure = reason;
}

// Collecting also clears the slot, so a failure is handed out once. When there is none, reason is
// left unchanged.
bool TakeAutoplayFailure(std::string& reason) {
  if (!failure->has_value()) return false;
  reason = **failure;
  failure->reset();
  return true;
}

std::vector<std::pair<std::string, AutoplayHandler>> UiAutoplayActions() {
  return {{"click", ClickAction}, {"press", PressAction},   {"drag", DragAction},     {"key", KeyAction},
          {"type", TypeAction},   {"setint", SetIntAction}, {"network", NetworkAction}, {"walkto", WalkToAction}};
}

}  // namespace content
