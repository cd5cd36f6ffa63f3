#pragma once
// Version texts compared the way stores number releases: dotted components as integers,
// so "1.10" is above "1.9" and "2" equals "2.0".
#include <optional>
#include <string_view>
#include <vector>

namespace app_version {

// "1", "1.5", "1.10.2" (digits separated by single dots, surrounding blanks allowed);
// anything else is unparseable.
std::optional<std::vector<int>> Parse(std::string_view text);

// <0, 0 or >0; missing trailing components count as 0.
int Compare(const std::vector<int>& a, const std::vector<int>& b);

// Whether the installed version is below the lowest accepted one, given as the remote
// number (its shortest decimal text is read as a dotted version: 1.5 -> "1.5"). Nothing
// when either side does not parse, so a bad text never blocks the player.
std::optional<bool> IsBelow(std::string_view installed, double minimum);

}  // namespace app_version
