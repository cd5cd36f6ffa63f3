#include "engine/core/time.h"

#include <ctime>

#include "engine/core/engine.h"

namespace eng {

namespace {
Engine::Clockwork& C() { return Engine::Get().clock; }
}

float Time::deltaTime() { return C().inFixed ? C().fixedDt : C().dt; }
float Time::unscaledDeltaTime() { return C().inFixed ? C().fixedDt : C().unscaledDt; }
float Time::fixedDeltaTime() { return C().fixedDt; }
void Time::SetFixedDeltaTime(float dt) {
  if (dt > 0.0001f) C().fixedDt = dt;
}
float Time::fixedUnscaledDeltaTime() { return C().fixedDt; }
float Time::timeScale() { return C().timeScale; }
void Time::SetTimeScale(float s) { C().timeScale = s < 0 ? 0 : s; }
float Time::maximumDeltaTime() { return C().maxDelta; }
void Time::SetMaximumDeltaTime(float s) {
  if (s > 0) C().maxDelta = s;
}
double Time::time() { return C().inFixed ? C().fixedTime : C().time; }
double Time::unscaledTime() { return C().unscaledTime; }
double Time::fixedTime() { return C().fixedTime; }
double Time::timeSinceLevelLoad() { return C().time - C().levelLoadTime; }
double Time::realtimeSinceStartup() { return C().realtime; }
uint64_t Time::frameCount() { return C().frame; }
uint64_t Time::physicsStepCount() { return C().physicsSteps; }
bool Time::inFixedTimeStep() { return C().inFixed; }
int Time::targetFrameRate() { return C().targetFps; }
void Time::SetTargetFrameRate(int fps) { C().targetFps = fps; }

namespace {
struct ClockState {
  std::function<SystemTime()> source;
  bool offsetSet = false;
  int offset = 0;
};
ClockState& CS() {
  static ClockState s;
  return s;
}
int SystemOffsetMinutes() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int>(local.tm_gmtoff / 60);
}
}  // namespace

SystemTime Clock::UtcNow() { return CS().source ? CS().source() : std::chrono::system_clock::now(); }
SystemTime Clock::Now() { return UtcNow() + std::chrono::minutes(localOffsetMinutes()); }
int Clock::localOffsetMinutes() { return CS().offsetSet ? CS().offset : SystemOffsetMinutes(); }
void Clock::SetSource(std::function<SystemTime()> utc) { CS().source = std::move(utc); }
void Clock::SetLocalOffsetMinutes(int m) {
  CS().offsetSet = true;
  CS().offset = m;
}
void Clock::Reset() {
  CS().source = nullptr;
  CS().offsetSet = false;
}

}  // namespace eng
