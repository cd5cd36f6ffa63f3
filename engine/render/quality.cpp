/*
 * Keeps the quality names, the current index and the cost flag of the last switch as process-wide
 * state. The index stays inside the list, or at 0 when the list is empty.
 */
#include "engine/render/quality.h"

#include <algorithm>

namespace eng {

namespace {
std::vector<std::string> DefaultNames() { return {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"}; }
Static<std::vector<std::string>> g_names(DefaultNames());
Static<int> g_level(5);
Static<bool> g_expensive(false);
}  // namespace

const std::vector<std::string>& QualitySettings::names() { return *g_names; }

void QualitySettings::SetNames(std::vector<std::string> names) {
  g_names = std::move(names);
  const int count = static_cast<int>(g_names->size());
  // A shorter list pulls the level down: level 5 with three names becomes 2.
  g_level = count == 0 ? 0 : std::clamp(*g_level, 0, count - 1);
}

int QualitySettings::GetQualityLevel() { return *g_level; }

bool QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
  // Returning before the writes keeps the expensive flag describing the last switch that took
  // effect.
  if (index < 0 || index >= static_cast<int>(g_names->size()) || index == *g_level) return false;
  g_level = index;
  g_expensive = applyExpensiveChanges;
  return true;
}

bool QualitySettings::lastChangeWasExpensive() { return *g_expensive; }

}  // namespace eng
