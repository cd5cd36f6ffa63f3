#pragma once
// Stand-in for the parameterised event analytics service. Each logged event is one line in
// events.jsonl: {"type":"event","name":"ad_impression","params":{"ad_platform":"...",...}}
// with the parameters in the order given. While collection is switched off, events are
// dropped (counted in droppedEvents()). Collection starts switched on.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "sdk/analytics/event_file.h"

namespace sdk::analytics {

struct Parameter {
  std::string name;
  std::variant<int64_t, double, std::string> value;
  Parameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
  Parameter(std::string n, int v) : name(std::move(n)), value(int64_t{v}) {}
  Parameter(std::string n, double v) : name(std::move(n)), value(v) {}
  Parameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
  Parameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
};

class EventAnalytics {
 public:
  static constexpr const char* kFileName = "events.jsonl";

  static void LogEvent(const std::string& name);
  static void LogEvent(const std::string& name, const std::vector<Parameter>& params);
  static void SetAnalyticsCollectionEnabled(bool on);
  static bool analyticsCollectionEnabled();
  static int droppedEvents();

  static std::vector<Line> ReadBack();
  static std::vector<std::string> EventNames();  // in order
};

}  // namespace sdk::analytics
