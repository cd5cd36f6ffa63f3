/*
 * Reads the process's memory figures, scans the live scene objects for non-finite numbers, and
 * turns both into log lines for a run. A caller goes through Start, then AfterFrame once per
 * frame, then End, and stops its loop when AfterFrame returns false. The failure text is the state
 * that ties these together: once it is set, AfterFrame refuses every later frame and End leaves
 * out the line saying all values were finite.
 */
#include "app/run_watch.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "characters/health/character_health.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/core/motrel_car_controller.h"

namespace patrol {

MemoryUse ReadMemoryUse() {
  MemoryUse m;
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    // A wanted line looks like "VmRSS: 5120 kB", so its first two words are the key and the
    // number. Where the second word is not a number, the extraction fails and kb is 0.
    std::istringstream s(line);
    std::string key;
    long kb = 0;
    s >> key >> kb;
    if (key == "VmRSS:") m.residentKb = kb;
    if (key == "VmHWM:") m.peakKb = kb;
  }
  return m;
}

namespace {

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const eng::Vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const eng::Quat& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }
std::string Show(float v) { return fmt::format("{}", v); }
std::string Show(const eng::Vec3& v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }
std::string Show(const eng::Quat& q) { return fmt::format("({}, {}, {}, {})", q.x, q.y, q.z, q.w); }

}  // namespace

std::optional<std::string> FirstNonFinite() {
  std::optional<std::string> bad;
  // Keeps the first bad value only: once bad is set, later calls return at once. The type of v
  // picks the matching Finite and Show overloads.
  auto check = [&](const eng::GameObject& g, const char* part, const char* what, const auto& v) {
    if (bad || Finite(v)) return;
    bad = fmt::format("object '{}' ({}): {} = {}", g.name(), part, what, Show(v));
  };
  for (eng::GameObject* g : eng::AllSceneObjects()) {
    // Objects and components already marked for destruction are passed over, so a value left in
    // one cannot end the run.
    if (g->destroyRequested()) continue;
    const eng::Transform& t = g->transform();
    check(*g, "Transform", "position", t.position());
    check(*g, "Transform", "rotation", t.rotation());
    check(*g, "Transform", "scale", t.lossyScale());
    for (auto& c : g->components()) {
      if (c->destroyRequested()) continue;
      if (auto* rb = dynamic_cast<eng::Rigidbody*>(c.get())) {
        check(*g, "Rigidbody", "velocity", rb->velocity());
        check(*g, "Rigidbody", "angular velocity", rb->angularVelocity());
      } else if (auto* car = dynamic_cast<Motrel_CarController*>(c.get())) {
        check(*g, "Motrel_CarController", "speed", car->speed);
      } else if (auto* h = dynamic_cast<Ostrim::CharacterHealth*>(c.get())) {
        check(*g, "CharacterHealth", "health", h->Health);
      } else if (auto* heli = dynamic_cast<Rotavel::HelicopterController*>(c.get())) {
        check(*g, "HelicopterController", "health", heli->Health);
      }
    }
    if (bad) return bad;
  }
  return bad;
}

void RunWatch::PrintMemory(const char* when, double gameTime) const {
  const MemoryUse m = ReadMemoryUse();
  eng::Log::Infof("[patrol] memory {}: resident {} kB, peak {} kB (game time {:.0f} s)", when, m.residentKb,
                  m.peakKb, gameTime);
}

void RunWatch::Start() {
  if (reportMemory_) PrintMemory("at start", 0);
}

bool RunWatch::AfterFrame(double gameTime) {
  if (!failure_.empty()) return false;
  if (reportMemory_ && !hourReported_ && gameTime >= 3600.0) {
    hourReported_ = true;
    PrintMemory("after the first game hour", gameTime);
  }
  if (!checkFinite_ || gameTime + 1e-9 < nextCheck_) return true;
  // The next check falls on the next whole second, however far the frame jumped: after a check at
  // 5.4 s it is due at 6.0, with no extra checks for skipped seconds.
  nextCheck_ = std::floor(gameTime) + 1.0;
  ++checks_;
  if (auto bad = FirstNonFinite()) {
    failure_ = fmt::format("non-finite value at {:.2f} s: {}", gameTime, *bad);
    eng::Log::Errorf("[patrol] {}", failure_);
    return false;
  }
  return true;
}

void RunWatch::End(double gameTime) {
  if (checkFinite_ && failure_.empty())
    eng::Log::Infof("[patrol] finite check: {} checks, every value finite", checks_);
  if (reportMemory_) PrintMemory("at end", gameTime);
}

}  // namespace patrol
