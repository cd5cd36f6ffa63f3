#pragma once
// Graphics quality levels: a named list with one current level for the process.
//
// Nothing is drawn, so a level is a name and an index; what a switch would cost is kept as
// lastChangeWasExpensive (a switch with expensive changes would rebuild anti-aliasing and
// shadow buffers, one without only changes the cheap settings). The list and the current
// level return to their defaults on Engine::Reset().
#include <string>
#include <vector>

#include "engine/core/event.h"  // Static

namespace eng {

class QualitySettings {
 public:
  // "Very Low", "Low", "Medium", "High", "Very High", "Ultra" unless replaced.
  static const std::vector<std::string>& names();
  // Replaces the list; the current level is clamped into it (0 for an empty list).
  static void SetNames(std::vector<std::string> names);
  static int GetQualityLevel();
  // Answers whether the level changed; an index outside the list is ignored.
  static bool SetQualityLevel(int index, bool applyExpensiveChanges = true);
  static bool lastChangeWasExpensive();
};

}  // namespace eng
