/*
 * Splits version texts into integer components, compares them from the left, and uses both to test
 * an installed version against a numeric minimum.
 */
#include "services/remote_config/app_version.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace app_version {

std::optional<std::vector<int>> Parse(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::vector<int> parts;
  int value = 0;
  int digits = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    // The end of the text acts as a closing dot, which stores the last component; "1." and "1..2"
    // fail because no digit precedes a separator.
    if (i == text.size() || text[i] == '.') {
      if (digits == 0) return std::nullopt;
      parts.push_back(value);
      value = 0;
      digits = 0;
      continue;
    }
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    // Keeps the next line within int: at most 99,999,999 * 10 + 9 = 999,999,999.
    if (value > 99'999'999) return std::nullopt;  // no real version component is this long
    value = value * 10 + (c - '0');
    ++digits;
  }
  return parts;
}

int Compare(const std::vector<int>& a, const std::vector<int>& b) {
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // {2} against {2, 0} compares 0 with 0 and ends equal.
    const int x = i < a.size() ? a[i] : 0;
    const int y = i < b.size() ? b[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::optional<bool> IsBelow(std::string_view installed, double minimum) {
  if (!std::isfinite(minimum) || minimum < 0) return std::nullopt;
  auto have = Parse(installed);
  // A huge minimum such as 1e20 is formatted with an exponent, which Parse refuses.
  auto need = Parse(fmt::format("{}", minimum));
  if (!have || !need) return std::nullopt;
  return Compare(*have, *need) < 0;
}

}  // namespace app_version
