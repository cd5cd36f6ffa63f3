/*
 * Pushes the on-screen stick fully in one direction and lets it go after a given time. Walk sets
 * the axes at once and leaves the release to StickRelease, which checks the clock before each
 * frame. StickOf turns a direction word into stick values and is open to other autoplay actions as
 * well.
 */
#include "content/autoplay/on_foot_autoplay.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/legacy.h"

namespace content {
namespace {

using eng::input::TouchKit;

void SetStick(float h, float v) {
  TouchKit::SetAxis("Horizontal", h);
  TouchKit::SetAxis("Vertical", v);
}

// Lets go of the stick at the first frame at or past the walk's end.
class StickRelease final : public eng::EngineSystem {
 public:
  // Only one due time is kept, so a new walk overwrites the old one and is not cut short by the
  // earlier release.
  void Schedule(double due) {
    due_ = due;
    pending_ = true;
  }
  void PreFrame(float) override {
    if (!pending_ || eng::Time::realtimeSinceStartup() + 1e-9 < due_) return;
    // Clearing the flag makes the release happen once; otherwise the stick would be zeroed in
    // every later frame, against whatever else moves it.
    pending_ = false;
    SetStick(0, 0);
  }

 private:
  double due_ = 0;
  bool pending_ = false;
};

bool Walk(const nlohmann::json& a, std::string& error) {
  // A missing or non-text direction becomes an empty word, which StickOf refuses like any unknown
  // one.
  const std::string direction = a.contains("direction") && a["direction"].is_string() ? a["direction"].get<std::string>() : "";
  float h = 0, v = 0;
  if (!StickOf(direction, h, v, error)) return false;
  // Zero is allowed: the stick is then let go at the next PreFrame.
  if (!a.contains("seconds") || !a["seconds"].is_number() || !(a["seconds"].get<double>() >= 0) ||
      !std::isfinite(a["seconds"].get<double>())) {
    error = "\"seconds\" must be a number of seconds, 0 or more";
    return false;
  }
  const double seconds = a["seconds"].get<double>();
  SetStick(h, v);
  eng::Engine::Get().GetSystem<StickRelease>().Schedule(eng::Time::realtimeSinceStartup() + seconds);
  eng::Log::Infof("[Autoplay] walk {} for {:.1f} s", direction, seconds);
  return true;
}

}  // namespace

bool StickOf(const std::string& direction, float& h, float& v, std::string& error) {
  // Both values are cleared first, so they are 0 even when the word is refused.
  h = v = 0;
  if (direction == "forward") v = 1;
  else if (direction == "back") v = -1;
  else if (direction == "left") h = -1;
  else if (direction == "right") h = 1;
  else {
    error = "\"direction\" must be one of forward, back, left, right";
    return false;
  }
  return true;
}

std::vector<std::pair<std::string, AutoplayHandler>> OnFootAutoplayActions() { return {{"walk", Walk}}; }

}  // namespace content
