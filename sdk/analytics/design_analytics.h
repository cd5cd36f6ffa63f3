#pragma once
// Stand-in for the design-and-progression analytics service. Every event becomes one line
// in design_events.jsonl:
//   {"type":"design","eventId":"Fuel_Completed"}                 (+ "value" when given)
//   {"type":"progression","status":"Fail","progression01":"LevelFail_Chase_Level_3","score":0}
//   {"type":"init"}
// Events are recorded whether or not Initialize ran.
#include <optional>
#include <string>
#include <vector>

#include "sdk/analytics/event_file.h"

namespace sdk::analytics {

enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
const char* ToString(ProgressionStatus s);

class DesignAnalytics {
 public:
  static constexpr const char* kFileName = "design_events.jsonl";

  static void Initialize();
  static bool isInitialized();

  static void NewDesignEvent(const std::string& eventId);
  static void NewDesignEvent(const std::string& eventId, double value);
  // Up to three levels; empty trailing levels are left out of the line.
  static void NewProgressionEvent(ProgressionStatus status, const std::string& progression01, int score = 0);
  static void NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                  const std::string& progression02, int score = 0);
  static void NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                  const std::string& progression02, const std::string& progression03, int score = 0);

  static std::vector<Line> ReadBack();
  // Just the event ids of the design events, in order (a convenience for tests).
  static std::vector<std::string> DesignEventIds();
};

}  // namespace sdk::analytics
