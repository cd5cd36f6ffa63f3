/*
 * Appends named events with typed parameters to a file while collection is enabled, which it is by
 * default. Events logged while it is off are counted and discarded, not kept for later.
 */
#include "sdk/analytics/event_analytics.h"

#include "engine/core/event.h"

namespace sdk::analytics {
namespace {
const EventFile& File() {
  static const EventFile f(EventAnalytics::kFileName);
  return f;
}
eng::Static<bool>& Enabled() {
  static eng::Static<bool> s(true);
  return s;
}
eng::Static<int>& Dropped() {
  static eng::Static<int> s(0);
  return s;
}
}  // namespace

void EventAnalytics::LogEvent(const std::string& name) { LogEvent(name, {}); }

void EventAnalytics::LogEvent(const std::string& name, const std::vector<Parameter>& params) {
  if (!*Enabled()) {
    ++*Dropped();
    return;
  }
  Line l;
  l["type"] = "event";
  l["name"] = name;
  // Starts as an object so that an event without parameters still gets an empty params object.
  Line p = Line::object();
  // Each value keeps its own type in the line. If a name occurs twice, the later value replaces
  // the earlier one.
  for (auto& param : params) std::visit([&](auto&& v) { p[param.name] = v; }, param.value);
  l["params"] = std::move(p);
  File().Append(std::move(l));
}

void EventAnalytics::SetAnalyticsCollectionEnabled(bool on) { *Enabled() = on; }
bool EventAnalytics::analyticsCollectionEnabled() { return *Enabled(); }
int EventAnalytics::droppedEvents() { return *Dropped(); }

std::vector<Line> EventAnalytics::ReadBack() { return File().ReadAll(); }
// Gives names in file order; dropped events never reached the file and so don't appear.
std::vector<std::string> EventAnalytics::EventNames() {
  std::vector<std::string> names;
  for (auto& l : ReadBack())
    if (l.value("type", "") == "event") names.push_back(l.value("name", ""));
  return names;
}

}  // namespace sdk::analytics
