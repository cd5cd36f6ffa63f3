/*
 * Turns three kinds of scripted step into mouse input and widget changes. Each handler checks its
 * JSON arguments first and, on a bad one, returns false with a message before it has changed
 * anything. Slider and toggle steps finish at once, while a mouse step only presses the button and
 * leaves the release to a per-frame system.
 */
#include "content/autoplay/controls_autoplay.h"

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/devices.h"
#include "engine/ui/widgets.h"

namespace content {
namespace {

// Mouse buttons let go of at the first frame at or past the end of their hold.
class MouseHolds final : public eng::EngineSystem {
 public:
  // Keeps one entry per button, so a second hold replaces the end time, even with an earlier one.
  // A button due at 5.0 s and held again at 4.0 s for 0.5 s is let go at 4.5 s, once.
  void Hold(int button, double until) {
    for (auto& h : holds_)
      if (h.button == button) {
        h.until = until;
        return;
      }
    holds_.push_back({button, until});
  }
  void PreFrame(float) override {
    const double now = eng::Time::realtimeSinceStartup();
    // The index advances only past entries that stay; erasing moves the next entry into the same
    // slot.
    for (size_t i = 0; i < holds_.size();) {
      // The small margin absorbs rounding, so a time a hair short of the end counts as reached
      // instead of costing another frame.
      if (now + 1e-9 < holds_[i].until) {
        ++i;
        continue;
      }
      eng::input::InputDevices::ReleaseMouseButton(holds_[i].button);
      eng::Log::Infof("[Autoplay] mouse button {} released", holds_[i].button);
      holds_.erase(holds_.begin() + static_cast<long>(i));
    }
  }

 private:
  struct HoldEntry {
    int button;
    double until;
  };
  std::vector<HoldEntry> holds_;
};

// Shared by the slider and toggle steps. The type is tested before the string is read, because
// reading another JSON type as a string throws.
bool Widget(const nlohmann::json& a, std::string& name, eng::GameObject*& go, std::string& error) {
  if (!a.contains("widget") || !a["widget"].is_string() || a["widget"].get<std::string>().empty()) {
    error = "\"widget\" must be a non-empty string";
    return false;
  }
  name = a["widget"].get<std::string>();
  go = eng::ui::FindWidget(name);
  if (!go) {
    error = "no active widget '" + name + "'";
    return false;
  }
  return true;
}

bool MouseAction(const nlohmann::json& a, std::string& error) {
  // A whole number written as 1.0 is refused too, since JSON holds it as a float.
  if (!a.contains("button") || !a["button"].is_number_integer() || a["button"].get<int>() < 0 || a["button"].get<int>() > 2) {
    error = "\"button\" must be 0 (left), 1 (right) or 2 (middle)";
    return false;
  }
  // An endless hold would never reach its release, hence the finite check.
  if (!a.contains("for") || !a["for"].is_number() || !std::isfinite(a["for"].get<double>()) || a["for"].get<double>() <= 0) {
    error = "\"for\" must be a number of seconds above 0";
    return false;
  }
  const int button = a["button"].get<int>();
  const double seconds = a["for"].get<double>();
  eng::input::InputDevices::PressMouseButton(button);
  // The end is an absolute real time: pressed at 10.0 s for 1.5 s, the button is released on the
  // first frame at or past 11.5 s.
  eng::Engine::Get().GetSystem<MouseHolds>().Hold(button, eng::Time::realtimeSinceStartup() + seconds);
  eng::Log::Infof("[Autoplay] mouse button {} held for {:.1f} s", button, seconds);
  return true;
}

bool SliderAction(const nlohmann::json& a, std::string& error) {
  std::string name;
  eng::GameObject* go = nullptr;
  if (!Widget(a, name, go, error)) return false;
  auto* slider = go->GetComponent<eng::ui::Slider>();
  if (!slider) {
    error = "widget '" + name + "' is not a slider";
    return false;
  }
  if (!a.contains("value") || !a["value"].is_number() || !std::isfinite(a["value"].get<double>())) {
    error = "\"value\" must be a number";
    return false;
  }
  // The value is set directly, not through a pointer event, so a disabled slider has to be turned
  // away here.
  if (!slider->IsInteractable()) {
    error = "slider '" + name + "' cannot be used now";
    return false;
  }
  slider->SetValue(a["value"].get<float>());
  // Logs the value read back from the slider, not the one requested.
  eng::Log::Infof("[Autoplay] slider {} to {}", name, slider->value());
  return true;
}

bool ToggleAction(const nlohmann::json& a, std::string& error) {
  std::string name;
  eng::GameObject* go = nullptr;
  if (!Widget(a, name, go, error)) return false;
  auto* toggle = go->GetComponent<eng::ui::Toggle>();
  if (!toggle) {
    error = "widget '" + name + "' is not a toggle";
    return false;
  }
  if (!a.contains("on") || !a["on"].is_boolean()) {
    error = "\"on\" must be true or false";
    return false;
  }
  if (!toggle->IsInteractable()) {
    error = "toggle '" + name + "' cannot be used now";
    return false;
  }
  // Sets the state instead of flipping it, so repeating a step leaves the toggle as it was.
  toggle->SetIsOn(a["on"].get<bool>());
  eng::Log::Infof("[Autoplay] toggle {} {}", name, toggle->isOn() ? "on" : "off");
  return true;
}

}  // namespace

std::vector<std::pair<std::string, AutoplayHandler>> ControlsAutoplayActions() {
  return {{"mouse", MouseAction}, {"slider", SliderAction}, {"toggle", ToggleAction}};
}

}  // namespace content
