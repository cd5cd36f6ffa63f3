/*
 * Sends game events to two analytics services and logs what goes to the design service. The
 * started, failed and completed methods build one name with LevelEventName and give it to both
 * services, the design side through LogProgressionEvent; a pause goes to the event service alone.
 * Design events rely on Start having initialised that service.
 */
#include "services/analytics/firebase_event.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "sdk/analytics/event_analytics.h"

using sdk::analytics::DesignAnalytics;
using sdk::analytics::EventAnalytics;
using sdk::analytics::ProgressionStatus;

ENG_OP(FireBase_Event, Log_FB_Event);
// LogDesignEvent is overloaded, so the binding must spell out the signature; this picks the form
// with one string.
ENG_OP_SIG(FireBase_Event, LogDesignEvent, void (FireBase_Event::*)(std::string));

void FireBase_Event::Awake() {
  // A later copy returns before DontDestroyOnLoad, so it is not kept across scenes by this call,
  // but its methods still send events because they use no instance state.
  if (instance()) return;
  *instance_ = this;
  eng::DontDestroyOnLoad(gameObject());
}

void FireBase_Event::Start() { DesignAnalytics::Initialize(); }

void FireBase_Event::OnDestroy() {
  // The check keeps the end of a later copy from unregistering the first one.
  if (instance() == this) *instance_ = nullptr;
}

void FireBase_Event::Log_FB_Event(std::string log) {
  EventAnalytics::LogEvent(log);
  LogDesignEvent(log);
}

void FireBase_Event::LogDesignEvent(std::string eventId) {
  DesignAnalytics::NewDesignEvent(eventId);
  eng::Log::Info("Design event logged: " + eventId);
}

// The value goes to the service only; the log line reads the same as for the overload without one.
void FireBase_Event::LogDesignEvent(const std::string& eventId, int Value) {
  DesignAnalytics::NewDesignEvent(eventId, Value);
  eng::Log::Info("Design event logged: " + eventId);
}

// For example "LevelStarted_", "Night" and 7 give "LevelStarted_Night_Level_7".
std::string FireBase_Event::LevelEventName(const char* prefix, const std::string& gameMode, int levelNumber) {
  return fmt::format("{}{}_Level_{}", prefix, gameMode, levelNumber);
}

void FireBase_Event::MissionOrLevelStartedEventLog(const std::string& GameMode, int LevelNumber) {
  const std::string name = LevelEventName("LevelStarted_", GameMode, LevelNumber);
  EventAnalytics::LogEvent(name);
  // The whole name travels as the first progression level; the two empty strings select the
  // shortest form of the event.
  LogProgressionEvent(ProgressionStatus::Start, name, "", "", 0);
}

void FireBase_Event::MissionOrLevelFailEventLog(const std::string& GameMode, int LevelNumber) {
  const std::string name = LevelEventName("LevelFail_", GameMode, LevelNumber);
  LogProgressionEvent(ProgressionStatus::Fail, name, "", "", 0);
  EventAnalytics::LogEvent(name);
}

void FireBase_Event::MissionOrLevelCompletedEventLog(const std::string& GameMode, int LevelNumber) {
  const std::string name = LevelEventName("LevelComplete_", GameMode, LevelNumber);
  EventAnalytics::LogEvent(name);
  LogProgressionEvent(ProgressionStatus::Complete, name, "", "", 0);
}

void FireBase_Event::MissionOrLevelPauseEventLog(const std::string& GameMode, int LevelNumber) {
  EventAnalytics::LogEvent(LevelEventName("LevelPaused_", GameMode, LevelNumber));
}

void FireBase_Event::LogProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                         const std::string& progression02, const std::string& progression03,
                                         int score) {
  const char* s = sdk::analytics::ToString(status);
  // The first empty level ends the path: "A", "" and "C" send "A" alone, and the third level is
  // dropped.
  if (progression02.empty()) {
    DesignAnalytics::NewProgressionEvent(status, progression01, score);
    eng::Log::Infof("Progression event logged: {} {} with score {}", s, progression01, score);
  } else if (progression03.empty()) {
    DesignAnalytics::NewProgressionEvent(status, progression01, progression02, score);
    eng::Log::Infof("Progression event logged: {} {}:{} with score {}", s, progression01, progression02, score);
  } else {
    DesignAnalytics::NewProgressionEvent(status, progression01, progression02, progression03, score);
    eng::Log::Infof("Progression event logged: {} {}:{}:{} with score {}", s, progression01, progression02,
                    progression03, score);
  }
}
