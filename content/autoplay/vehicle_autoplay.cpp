/*
 * Turns the hold and release script actions into key presses and gamepad control changes. Hold
 * checks its arguments first, then sets the input on the chosen device and either books a timed
 * release or drops the one still pending for that input. TimedReleases keeps those bookings
 * between frames and lets the inputs go from PreFrame, through the same Release that the release
 * action uses. Both handlers return false with a message in error when an argument is wrong.
 */
#include "content/autoplay/vehicle_autoplay.h"

#include "content/autoplay/ui_autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/devices.h"

namespace content {
namespace {

using eng::input::DeviceKind;
using eng::input::InputDevice;
using eng::input::InputDevices;
using eng::input::InputSystem;
using eng::input::KeyCode;

enum class Control { Throttle, Brake, Steer, Handbrake };

// An unknown name leaves out untouched, so a caller may read it only after a true result.
bool ParseControl(const std::string& name, Control& out) {
  if (name == "throttle") out = Control::Throttle;
  else if (name == "brake") out = Control::Brake;
  else if (name == "steer") out = Control::Steer;
  else if (name == "handbrake") out = Control::Handbrake;
  else return false;
  return true;
}

InputDevice* FindGamepad() {
  for (InputDevice* d : InputSystem::devices())
    if (d->kind() == DeviceKind::Gamepad) return d;
  return nullptr;
}

// Reuses the first gamepad in the device list and adds one only when there is none, so repeated
// holds drive the same pad.
InputDevice& Gamepad() {
  if (InputDevice* d = FindGamepad()) return *d;
  eng::Log::Info("[Autoplay] gamepad plugged in");
  return InputDevices::AddGamepad();
}

// A key is either down or up, so the size of value is lost here: steer at -0.3 holds A just as -1
// does. Hold deals with 0 before it gets this far.
void PressOnKeyboard(Control c, float value) {
  switch (c) {
    case Control::Throttle: InputDevices::PressKey(KeyCode::W); break;
    case Control::Brake: InputDevices::PressKey(KeyCode::S); break;
    case Control::Handbrake: InputDevices::PressKey(KeyCode::Space); break;
    case Control::Steer:
      // The opposite key goes up first; otherwise a change from left to right would leave A and D
      // held together.
      InputDevices::ReleaseKey(value < 0 ? KeyCode::D : KeyCode::A);
      InputDevices::PressKey(value < 0 ? KeyCode::A : KeyCode::D);
      break;
  }
}

// The gamepad keeps the value as given, and 0 puts a control back to rest, which is what Release
// relies on.
void SetOnGamepad(InputDevice& pad, Control c, float value) {
  switch (c) {
    case Control::Throttle: InputDevices::SetControl(pad, "rightTrigger", value); break;
    case Control::Brake: InputDevices::SetControl(pad, "leftTrigger", value); break;
    case Control::Handbrake: InputDevices::SetControl(pad, "buttonSouth", value); break;
    case Control::Steer: InputDevices::SetStick(pad, "leftStick", eng::Vec2(value, 0)); break;
  }
}

// Lets go of the control on the keyboard and, when one is plugged in, the gamepad.
void Release(Control c) {
  switch (c) {
    case Control::Throttle: InputDevices::ReleaseKey(KeyCode::W); break;
    case Control::Brake: InputDevices::ReleaseKey(KeyCode::S); break;
    case Control::Handbrake: InputDevices::ReleaseKey(KeyCode::Space); break;
    case Control::Steer:
      InputDevices::ReleaseKey(KeyCode::A);
      InputDevices::ReleaseKey(KeyCode::D);
      break;
  }
  // Looks for a pad without creating one, so letting go of a key does not plug in a gamepad.
  if (InputDevice* pad = FindGamepad()) SetOnGamepad(*pad, c, 0);
}

// Holds with a duration, released at the first frame at or past their end (run time, like the
// script's own times).
class TimedReleases final : public eng::EngineSystem {
 public:
  void Schedule(Control c, double due) {
    // Dropping the old entry keeps at most one per control, so the end time of an earlier hold
    // cannot cut the new one short.
    Cancel(c);
    pending_.push_back({c, due});
  }
  void Cancel(Control c) {
    std::erase_if(pending_, [c](const Pending& p) { return p.control == c; });
  }
  void PreFrame(float) override {
    const double now = eng::Time::realtimeSinceStartup();
    std::vector<Pending> due;
    for (const Pending& p : pending_)
      if (p.due <= now + 1e-9) due.push_back(p);
    // Uses the same test and the same now as the loop above, so exactly the copied entries are
    // removed before their controls are let go.
    std::erase_if(pending_, [now](const Pending& p) { return p.due <= now + 1e-9; });
    for (const Pending& p : due) Release(p.control);
  }

 private:
  struct Pending {
    Control control;
    double due;
  };
  std::vector<Pending> pending_;
};

bool ReadControl(const nlohmann::json& a, Control& c, std::string& error) {
  if (!a.contains("input") || !a["input"].is_string() || !ParseControl(a["input"].get<std::string>(), c)) {
    error = "\"input\" must be one of throttle, brake, steer, handbrake";
    return false;
  }
  return true;
}

bool Hold(const nlohmann::json& a, std::string& error) {
  Control c;
  if (!ReadControl(a, c, error)) return false;
  if (a.contains("value") && !a["value"].is_number()) {
    error = "\"value\" must be a number";
    return false;
  }
  const float value = a.value("value", 1.0f);
  const float lo = c == Control::Steer ? -1.0f : 0.0f;
  if (!std::isfinite(value) || value < lo || value > 1.0f) {
    error = c == Control::Steer ? "\"value\" for steer must lie in -1..1" : "\"value\" must lie in 0..1";
    return false;
  }
  const std::string device = a.contains("device") && a["device"].is_string() ? a["device"].get<std::string>() : "keyboard";
  if (device != "keyboard" && device != "gamepad") {
    error = "\"device\" must be keyboard or gamepad";
    return false;
  }
  // Minus one stands for no duration. Scripts cannot supply it, because negative values are
  // refused below, while 0 is a real duration and is released by the next PreFrame.
  double seconds = -1;
  if (a.contains("for")) {
    // Written as a negated comparison so that a NaN is refused too.
    if (!a["for"].is_number() || !(a["for"].get<double>() >= 0)) {
      error = "\"for\" must be a number of seconds, 0 or more";
      return false;
    }
    seconds = a["for"].get<double>();
  }

  auto& releases = eng::Engine::Get().GetSystem<TimedReleases>();
  const std::string name = a["input"].get<std::string>();
  if (device == "keyboard") {
    // Pressing a key for 0 would hold it fully down, so a zero value on the keyboard lets go
    // instead.
    if (value == 0) {
      Release(c);
    } else {
      PressOnKeyboard(c, value);
    }
  } else {
    SetOnGamepad(Gamepad(), c, value);
  }
  if (seconds >= 0) {
    releases.Schedule(c, eng::Time::realtimeSinceStartup() + seconds);
    eng::Log::Infof("[Autoplay] hold {} at {:.2f} on the {} for {:.1f} s", name, value, device, seconds);
  } else {
    releases.Cancel(c);
    eng::Log::Infof("[Autoplay] hold {} at {:.2f} on the {}", name, value, device);
  }
  return true;
}

bool ReleaseAction(const nlohmann::json& a, std::string& error) {
  if (a.contains("widget")) return ReleaseWidget(a, error);
  Control c;
  if (!ReadControl(a, c, error)) return false;
  // The pending timed release goes as well, since the control is let go here.
  eng::Engine::Get().GetSystem<TimedReleases>().Cancel(c);
  Release(c);
  eng::Log::Infof("[Autoplay] release {}", a["input"].get<std::string>());
  return true;
}

}  // namespace

eng::input::InputDevice& AutoplayGamepad() { return Gamepad(); }

std::vector<std::pair<std::string, AutoplayHandler>> VehicleAutoplayActions() {
  return {{"hold", Hold}, {"release", ReleaseAction}};
}

}  // namespace content
