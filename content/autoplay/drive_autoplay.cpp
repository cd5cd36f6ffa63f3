/*
 * Checks a driveto action and then works the throttle, brake and steering of the player's vehicle
 * on a virtual gamepad, frame by frame. DriveToAction settles on one target name and hands the run
 * to the DriveTo system, whose PreFrame carries on until the run ends. Only the name is kept
 * between frames; the vehicle and the target are looked up again each time, so either may vanish
 * in between. Trouble at the start is returned through the error text, later trouble goes to
 * ReportAutoplayFailure.
 */
#include "content/autoplay/drive_autoplay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "content/autoplay/ui_autoplay.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/devices.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "vehicle/core/motrel_car_controller.h"

namespace content {
namespace {

using eng::input::InputDevice;
using eng::input::InputDevices;

constexpr float kFullLockAngle = 35;  // degrees off the nose that ask for full steering
constexpr float kCruiseKmh = 90;

// Null when there is no game manager or no current vehicle; both callers test for it.
eng::Transform* DrivenVehicle() {
  GameManager* gm = GameManager::instance();
  PlayerVehicle* v = gm ? gm->CurrentPlayerVehicle.get() : nullptr;
  return v ? &v->transform() : nullptr;
}

class DriveTo final : public eng::EngineSystem {
 public:
  // There is one run at a time: a second driveto overwrites these fields and takes over at the
  // next PreFrame. The until value is a point on the realtimeSinceStartup clock, not a duration.
  void Begin(std::string target, float within, bool stop, double until) {
    target_ = std::move(target);
    within_ = within;
    stop_ = stop;
    until_ = until;
    active_ = true;
  }
  void PreFrame(float) override {
    if (!active_) return;
    eng::Transform* car = DrivenVehicle();
    eng::GameObject* target = eng::GameObject::Find(target_);
    if (!car) return Fail("the player no longer drives");
    if (!target) {
      Inputs(0, 0, 0);
      active_ = false;
      eng::Log::Infof("[Autoplay] driveto: '{}' is gone, stopped", target_);
      return;
    }
    // Height is dropped, so distances and angles are measured along the ground.
    eng::Vec3 to = target->transform().position() - car->position();
    to.y = 0;
    const float d = eng::Magnitude(to);
    const auto* controller = car->GetComponent<Motrel_CarController>();
    const float kmh = controller ? controller->speed : 0;
    const double now = eng::Time::realtimeSinceStartup();
    // This comes before the deadline check and returns, so a vehicle already within range and
    // still braking is not failed for running out of time.
    if (stop_ && d <= within_) {
      Inputs(0, 1, 0);
      if (std::fabs(kmh) < 1) {
        Inputs(0, 0, 0);
        active_ = false;
        eng::Log::Infof("[Autoplay] driveto: stopped {:.1f} m from '{}'", d, target_);
      }
      return;
    }
    // Running out of time is a failure when the vehicle had to stop at the target, but the normal
    // end when it only had to follow.
    if (now > until_) {
      Inputs(0, 0, 0);
      active_ = false;
      if (stop_) return Fail(fmt::format("'{}' not reached in time ({:.0f} m left)", target_, d));
      eng::Log::Infof("[Autoplay] driveto: done, {:.1f} m from '{}'", d, target_);
      return;
    }
    eng::Vec3 forward = car->forward();
    forward.y = 0;
    // Closer than a centimetre the direction means nothing, so the wheel stays straight.
    const float angle = d > 0.01f ? eng::SignedAngle(forward, to, eng::Vec3(0, 1, 0)) : 0;
    // Steering grows evenly with the angle: 17.5 degrees off the nose gives 0.5, and 35 or more
    // gives full lock.
    const float steer = std::clamp(angle / kFullLockAngle, -1.0f, 1.0f);
    // Close the gap while beyond the distance, fast far off and gently near; within it hold
    // back to the target's pace.
    float throttle = 0, brake = 0;
    const float gap = d - within_;
    // With within_ 5 and the target 15 m away the gap is 10 and the wanted speed 50 km/h. The cap
    // of 90 is reached at a gap of about 23 m.
    const float wanted = gap > 0 ? std::min(kCruiseKmh, 20 + gap * 3) : 10;
    if (std::fabs(angle) > 100 && d < 15) {
      brake = kmh > 5 ? 1.0f : 0.0f;  // target behind and close: slow down and turn
    } else if (kmh < wanted) {
      // Full throttle from 20 km/h below the wanted speed, half at 10 below, and no less than 0.3
      // however small the difference.
      throttle = std::clamp((wanted - kmh) / 20, 0.3f, 1.0f);
    } else if (kmh > wanted + 10) {
      brake = 0.5f;
    }
    Inputs(throttle, brake, steer);
  }

 private:
  // All three controls are written on every call, so no value from an earlier frame stays pressed.
  static void Inputs(float throttle, float brake, float steer) {
    InputDevice& pad = AutoplayGamepad();
    InputDevices::SetControl(pad, "rightTrigger", throttle);
    InputDevices::SetControl(pad, "leftTrigger", brake);
    InputDevices::SetStick(pad, "leftStick", eng::Vec2(steer, 0));
  }
  // The controls are let go before the report, so a failed run does not leave the throttle held.
  void Fail(const std::string& why) {
    Inputs(0, 0, 0);
    active_ = false;
    ReportAutoplayFailure("driveto: " + why);
  }
  std::string target_;
  float within_ = 5;
  bool stop_ = false;
  double until_ = 0;
  bool active_ = false;
};

// Everything is checked before Begin is called, so a refused action leaves a run in progress as it
// was.
bool DriveToAction(const nlohmann::json& a, std::string& error) {
  // A list names the objects one of which is there (the suspect of whichever mission a call
  // gave): the first present is driven at.
  std::vector<std::string> names;
  if (a.contains("target") && a["target"].is_string()) names.push_back(a["target"].get<std::string>());
  if (a.contains("target") && a["target"].is_array())
    for (const auto& n : a["target"])
      if (n.is_string()) names.push_back(n.get<std::string>());
  // The size comparison catches list entries that are not text: ["A", 3] yields one name for two
  // entries and is refused. The empty test has to come first, because a["target"] must not be read
  // when the key is missing.
  if (names.empty() || (a["target"].is_array() && names.size() != a["target"].size())) {
    error = "driveto needs a \"target\" object name or a list of names";
    return false;
  }
  // The choice is made once, here; the run does not switch to another name later. If none is
  // present the first name stays, and the lookup further down fails with all the names listed.
  std::string target = names.front();
  for (const std::string& n : names)
    if (eng::GameObject::Find(n)) {
      target = n;
      break;
    }
  const bool stop = a.contains("stop") && a["stop"].is_boolean() && a["stop"].get<bool>();
  for (const char* key : {"within", "for", "timeout"})
    if (a.contains(key) && (!a[key].is_number() || !(a[key].get<double>() > 0))) {
      error = fmt::format("\"{}\" must be a number above 0", key);
      return false;
    }
  if (!DrivenVehicle()) {
    error = "driveto: the player drives no vehicle";
    return false;
  }
  if (!eng::GameObject::Find(target)) {
    std::string listed;
    for (const std::string& n : names) listed += (listed.empty() ? "'" : ", '") + n + "'";
    error = "driveto: no active object " + listed;
    return false;
  }
  const double within = a.value("within", 5.0);
  // Only one of the two durations applies, depending on "stop", though both are checked above when
  // given.
  const double seconds = stop ? a.value("timeout", 30.0) : a.value("for", 30.0);
  eng::Engine::Get().GetSystem<DriveTo>().Begin(target, static_cast<float>(within), stop,
                                                 eng::Time::realtimeSinceStartup() + seconds);
  eng::Log::Infof("[Autoplay] drive to {} (within {:.1f} m, {} {:.0f} s)", target, within,
                  stop ? "stopping, at most" : "for", seconds);
  return true;
}

}  // namespace

std::vector<std::pair<std::string, AutoplayHandler>> DriveAutoplayActions() { return {{"driveto", DriveToAction}}; }

}  // namespace content
