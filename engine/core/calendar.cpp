/*
 * Shifts wall-clock time points by calendar years or fixed days and renders them as date labels,
 * splitting a point into day and time of day where needed.
 */
#include "engine/core/calendar.h"

#include <chrono>

#include <fmt/format.h>

namespace eng::calendar {

using namespace std::chrono;

SystemTime AddYears(SystemTime t, int years) {
  // floor rounds towards the earlier day, so timeOfDay is not negative even before 1970.
  const auto day = floor<days>(t);
  const auto timeOfDay = t - day;
  year_month_day ymd{day};
  ymd = ymd + std::chrono::years{years};
  if (!ymd.ok()) ymd = ymd.year() / ymd.month() / last;  // 29 Feb in a common year
  return sys_days{ymd} + timeOfDay;
}

SystemTime AddDays(SystemTime t, int n) { return t + days{n}; }

std::string FormatDayMonthYear(SystemTime t) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const year_month_day ymd{floor<days>(t)};
  // Months count from 1, the table from 0.
  return fmt::format("{:02d} {} {:04d}", static_cast<unsigned>(ymd.day()),
                     kMonths[static_cast<unsigned>(ymd.month()) - 1], static_cast<int>(ymd.year()));
}

}  // namespace eng::calendar
