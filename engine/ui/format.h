#pragma once
// The number formats the game prints on labels.
//
// Two rounding rules are offered, because the game asks for both:
//  - FormatFixed rounds half away from zero, the way the .NET runtime the game was designed
//    against formats with "F1": the value is first reduced to its significant digits (7 for a
//    float, 15 for a double), so 0.35f prints "0.4" and 2.5 prints "3", as a player reading
//    the number would expect.
//  - FormatFixedHalfEven rounds the scaled value half to even (eng::RoundHalfEven), the rule
//    of Math.Round: 2.5 prints "2", 3.5 prints "4".
// Values that round to zero print without a minus sign ("0", never "-0"). NaN prints "NaN",
// infinities "Infinity" / "-Infinity".
#include <string>
#include <string_view>

namespace eng::ui {

// "F<n>": n decimals, half away from zero.
std::string FormatFixed(double value, int decimals);
std::string FormatFixed(float value, int decimals);
// n decimals, half to even.
std::string FormatFixedHalfEven(double value, int decimals);

// "0": whole number, half away from zero (same as FormatFixed(value, 0)).
std::string FormatWhole(double value);
std::string FormatWhole(float value);
// "00": whole number with at least two digits ("05", "123", "-05").
std::string FormatTwoDigits(double value);
std::string FormatTwoDigits(float value);
// "{0:00}:{1:00}": minutes and seconds, each with at least two digits ("03:07").
std::string FormatMinutesSeconds(double minutes, double seconds);

// Dispatch by the format string the game uses: "F" (two decimals, as .NET's default for "F"),
// "F0".."F9", "0" and "00". Any other format falls back to the shortest round-trip text.
std::string Format(double value, std::string_view format);
std::string Format(float value, std::string_view format);

}  // namespace eng::ui
