/*
 * Writes design and progression events as lines in a file and reads them back. The progression
 * overloads work out how many levels were given and hand over to one shared writer. Only the init
 * line depends on state, a flag that keeps it from being repeated.
 */
#include "sdk/analytics/design_analytics.h"

#include "engine/core/event.h"

namespace sdk::analytics {
namespace {
const EventFile& File() {
  static const EventFile f(DesignAnalytics::kFileName);
  return f;
}
eng::Static<bool>& Initialized() {
  static eng::Static<bool> s(false);
  return s;
}
// Writes the first count entries of levels under the numbered keys. Count must not exceed three,
// the size of kNames, or the length of levels.
void Progression(ProgressionStatus status, const std::string* levels, int count, int score) {
  Line l;
  l["type"] = "progression";
  l["status"] = ToString(status);
  static const char* kNames[] = {"progression01", "progression02", "progression03"};
  for (int i = 0; i < count; ++i) l[kNames[i]] = levels[i];
  l["score"] = score;
  File().Append(std::move(l));
}
}  // namespace

const char* ToString(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Undefined: return "Undefined";
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
  }
  return "Undefined";
}

// The flag makes repeated calls harmless: only the first adds an init line.
void DesignAnalytics::Initialize() {
  if (*Initialized()) return;
  *Initialized() = true;
  Line l;
  l["type"] = "init";
  File().Append(std::move(l));
}
bool DesignAnalytics::isInitialized() { return *Initialized(); }

void DesignAnalytics::NewDesignEvent(const std::string& eventId) {
  Line l;
  l["type"] = "design";
  l["eventId"] = eventId;
  File().Append(std::move(l));
}
// A value of 0 is still written, which sets it apart from the overload that leaves the key out.
void DesignAnalytics::NewDesignEvent(const std::string& eventId, double value) {
  Line l;
  l["type"] = "design";
  l["eventId"] = eventId;
  l["value"] = value;
  File().Append(std::move(l));
}

void DesignAnalytics::NewProgressionEvent(ProgressionStatus s, const std::string& p1, int score) {
  const std::string levels[] = {p1};
  Progression(s, levels, 1, score);
}
void DesignAnalytics::NewProgressionEvent(ProgressionStatus s, const std::string& p1, const std::string& p2,
                                          int score) {
  const std::string levels[] = {p1, p2};
  // An empty second level is left out of the line instead of being written as an empty string.
  Progression(s, levels, p2.empty() ? 1 : 2, score);
}
void DesignAnalytics::NewProgressionEvent(ProgressionStatus s, const std::string& p1, const std::string& p2,
                                          const std::string& p3, int score) {
  const std::string levels[] = {p1, p2, p3};
  // Counting stops at the first empty level: "A", "B", "" gives 2, while "A", "", "C" gives 1 and
  // writes only "A".
  Progression(s, levels, p2.empty() ? 1 : (p3.empty() ? 2 : 3), score);
}

std::vector<Line> DesignAnalytics::ReadBack() { return File().ReadAll(); }
// Reads the whole file on each call and skips init and progression lines.
std::vector<std::string> DesignAnalytics::DesignEventIds() {
  std::vector<std::string> ids;
  for (auto& l : ReadBack())
    if (l.value("type", "") == "design") ids.push_back(l.value("eventId", ""));
  return ids;
}

}  // namespace sdk::analytics
