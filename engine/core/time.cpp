/*
 * Answers frame-time queries straight from the engine's Clockwork and keeps no copy of it, so a
 * setter here changes what the next query sees. The inFixed flag there picks between physics-step
 * and frame values. Wall-clock dates are separate: a replaceable UTC source and an optional fixed
 * offset live in one static, and local time is built from the two. The text functions turn such
 * time points into strings and back at millisecond precision.
 */
#include "engine/core/time.h"

#include <cstdio>
#include <ctime>
#include <string>

#include <fmt/format.h>

#include "engine/core/engine.h"

namespace eng {

namespace {
Engine::Clockwork& C() { return Engine::Get().clock; }
}

// With fixedDt 0.02 and a frame of 0.016, a call during a physics step gets 0.02 and one outside
// it gets 0.016.
float Time::deltaTime() { return C().inFixed ? C().fixedDt : C().dt; }
float Time::unscaledDeltaTime() { return C().inFixed ? C().fixedDt : C().unscaledDt; }
float Time::fixedDeltaTime() { return C().fixedDt; }
void Time::SetFixedDeltaTime(float dt) {
  // A step of 0.0001 or less, or NaN, fails this test and leaves the previous step in force.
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
  // Kept apart from the value, so that an offset of 0 can be forced too.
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
  // tm_gmtoff is in seconds east of UTC: 19800 gives 330 minutes. Taking it for the current moment
  // follows daylight saving changes.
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

std::string FormatDateTime(SystemTime t, bool utc) {
  using namespace std::chrono;
  const auto ms = time_point_cast<milliseconds>(t);
  // Floor, not truncation, keeps the time of day positive before 1970: -1 ms falls on the previous
  // day at 23:59:59.999.
  const auto day = floor<days>(ms);
  const year_month_day ymd{day};
  const hh_mm_ss<milliseconds> hms{ms - day};
  return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}.{:03d}{}", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), hms.hours().count(),
                     hms.minutes().count(), static_cast<int>(hms.seconds().count()),
                     static_cast<int>(hms.subseconds().count()), utc ? "Z" : "");
}

std::optional<SystemTime> ParseDateTime(std::string_view view, bool utc) {
  using namespace std::chrono;
  // sscanf needs a terminating null, which a string_view does not promise.
  const std::string text(view);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  // %n stores how many characters were read and does not count towards the 6.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6)
    return std::nullopt;
  int ms = 0;
  size_t pos = static_cast<size_t>(used);
  if (pos < text.size() && text[pos] == '.') {
    int digits = 0;
    ++pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Digits past the third are read but dropped: ".1234" gives 123, while ".5" gives 5 and is
      // padded to 500 below.
      if (digits < 3) ms = ms * 10 + (text[pos] - '0');
      ++digits;
      ++pos;
    }
    if (digits == 0) return std::nullopt;
    for (; digits < 3; ++digits) ms *= 10;
  }
  if (utc) {
    // The length test comes first, so text[pos] is read only when exactly one character is left.
    if (pos + 1 != text.size() || text[pos] != 'Z') return std::nullopt;
  } else if (pos != text.size()) {
    return std::nullopt;
  }
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // ok() refuses dates such as February 30; a leap second written as 60 is refused as well.
  if (!ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
  const auto t = sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
  // A year the system clock cannot hold (outside about 1678 to 2262) would overflow it: such
  // a text reads as nothing, like any other it cannot take.
  if (t < time_point_cast<milliseconds>(SystemTime::min()) || t > time_point_cast<milliseconds>(SystemTime::max()))
    return std::nullopt;
  return time_point_cast<SystemTime::duration>(t);
}

}  // namespace eng
