#include "engine/ui/format.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/math.h"

namespace eng::ui {
namespace {

std::string NonFinite(double v) {
  if (std::isnan(v)) return "NaN";
  return v > 0 ? "Infinity" : "-Infinity";
}

// Rounds v to `significant` digits, then to `decimals` fraction digits half away from zero,
// working on the decimal digits so that no binary error creeps into the tie decision.
std::string FixedAwayFromZero(double v, int decimals, int significant, int minIntDigits) {
  if (!std::isfinite(v)) return NonFinite(v);
  if (decimals < 0) decimals = 0;
  bool negative = std::signbit(v);
  double a = std::fabs(v);
  // digits of the mantissa and the decimal exponent of the first digit
  std::string digits;
  int exp10 = 0;
  if (a != 0) {
    std::string e = fmt::format("{:.{}e}", a, significant - 1);  // d.ddddde+XX
    size_t epos = e.find('e');
    exp10 = std::atoi(e.c_str() + epos + 1);
    for (size_t i = 0; i < epos; ++i)
      if (e[i] != '.') digits.push_back(e[i]);
  }
  // Integer part digits: positions exp10 .. 0; fraction positions -1 .. -decimals.
  // Build a digit array covering positions max(exp10,0) down to -decimals, plus the next digit.
  int top = std::max(exp10, 0);
  int bottom = -decimals;
  auto digitAt = [&](int pos) -> int {
    // digits[0] is at position exp10, digits[k] at exp10 - k
    int k = exp10 - pos;
    if (a == 0 || k < 0 || k >= static_cast<int>(digits.size())) return 0;
    return digits[k] - '0';
  };
  std::string out;  // most significant first, positions top .. bottom
  for (int p = top; p >= bottom; --p) out.push_back(static_cast<char>('0' + digitAt(p)));
  if (digitAt(bottom - 1) >= 5) {  // half away from zero: a 5 rounds up whatever follows
    int i = static_cast<int>(out.size()) - 1;
    while (i >= 0 && out[i] == '9') out[i--] = '0';
    if (i >= 0) {
      out[i] = static_cast<char>(out[i] + 1);
    } else {
      out.insert(out.begin(), '1');
    }
  }
  std::string intPart = out.substr(0, out.size() - decimals);
  std::string frac = out.substr(out.size() - decimals);
  size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  while (static_cast<int>(intPart.size()) < minIntDigits) intPart.insert(intPart.begin(), '0');
  bool zero = intPart.find_first_not_of('0') == std::string::npos &&
              frac.find_first_not_of('0') == std::string::npos;
  std::string s = (negative && !zero) ? "-" : "";
  s += intPart;
  if (decimals > 0) s += "." + frac;
  return s;
}

}  // namespace

std::string FormatFixed(double value, int decimals) { return FixedAwayFromZero(value, decimals, 15, 1); }
std::string FormatFixed(float value, int decimals) { return FixedAwayFromZero(value, decimals, 7, 1); }

std::string FormatFixedHalfEven(double value, int decimals) {
  if (!std::isfinite(value)) return NonFinite(value);
  if (decimals < 0) decimals = 0;
  double scale = std::pow(10.0, decimals);
  double r = eng::RoundHalfEven(value * scale) / scale;
  if (r == 0) r = 0;  // drop the sign of a negative zero
  return fmt::format("{:.{}f}", r, decimals);
}

std::string FormatWhole(double value) { return FixedAwayFromZero(value, 0, 15, 1); }
std::string FormatWhole(float value) { return FixedAwayFromZero(value, 0, 7, 1); }
std::string FormatTwoDigits(double value) { return FixedAwayFromZero(value, 0, 15, 2); }
std::string FormatTwoDigits(float value) { return FixedAwayFromZero(value, 0, 7, 2); }

std::string FormatMinutesSeconds(double minutes, double seconds) {
  return FormatTwoDigits(minutes) + ":" + FormatTwoDigits(seconds);
}

namespace {
template <class V>
std::string Dispatch(V value, std::string_view f, int significant) {
  if (f == "F") return FixedAwayFromZero(value, 2, significant, 1);
  if (f.size() == 2 && (f[0] == 'F' || f[0] == 'f') && f[1] >= '0' && f[1] <= '9')
    return FixedAwayFromZero(value, f[1] - '0', significant, 1);
  if (f == "0") return FixedAwayFromZero(value, 0, significant, 1);
  if (f == "00") return FixedAwayFromZero(value, 0, significant, 2);
  return fmt::format("{}", value);
}
}  // namespace

std::string Format(double value, std::string_view format) { return Dispatch(value, format, 15); }
std::string Format(float value, std::string_view format) { return Dispatch(value, format, 7); }

}  // namespace eng::ui
