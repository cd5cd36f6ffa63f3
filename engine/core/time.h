#pragma once
// Frame time. Inside FixedUpdate and physics callbacks deltaTime() answers the physics step.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float dt);
  static float fixedUnscaledDeltaTime();
  static float timeScale();
  static void SetTimeScale(float s);  // negative values are refused (kept at 0)
  static float maximumDeltaTime();    // at most this much scaled time is stepped per frame
  static void SetMaximumDeltaTime(float s);
  static double time();               // scaled time since start
  static double unscaledTime();
  static double fixedTime();
  static double timeSinceLevelLoad();
  static double realtimeSinceStartup();
  static uint64_t frameCount();
  static uint64_t physicsStepCount();
  static bool inFixedTimeStep();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
};

// Wall-clock dates, injectable for tests (default: the system clock).
using SystemTime = std::chrono::system_clock::time_point;
class Clock {
 public:
  static SystemTime UtcNow();
  // Local time as a UTC-like time point shifted by the local offset.
  static SystemTime Now();
  static int localOffsetMinutes();
  static void SetSource(std::function<SystemTime()> utc);
  static void SetLocalOffsetMinutes(int minutes);
  static void Reset();
};

// Date-time text that reads back the same whatever the device's language: ISO-8601 with
// milliseconds, "2025-03-01T10:30:00.000Z" for a UTC time point, without the "Z" for a local
// one (Clock::Now). Parsing takes the same form (the fraction optional, 1 to 3 digits kept)
// and answers nothing for any other text.
std::string FormatDateTime(SystemTime t, bool utc = true);
std::optional<SystemTime> ParseDateTime(std::string_view text, bool utc = true);

}  // namespace eng
