#pragma once
// Calendar arithmetic and date labels over the wall-clock time points of Clock.
#include <string>

#include "engine/core/time.h"

namespace eng::calendar {

// Whole calendar years later (negative: earlier), same time of day; 29 February becomes
// 28 February in a year without it.
SystemTime AddYears(SystemTime t, int years);
SystemTime AddDays(SystemTime t, int days);
// "dd MMM yyyy": two-digit day, English abbreviated month, four-digit year ("07 Mar 2026").
std::string FormatDayMonthYear(SystemTime t);

}  // namespace eng::calendar
