#pragma once
// The rich-text tags the game writes into log lines and labels ("<color=cyan>", "<b>", "<i>",
// "<size=60%>" and their closers), turned into plain text or terminal (ANSI) styling. Only
// these tags are markup; anything else between angle brackets ("<none>", "a < b") is text.
#include <string>
#include <string_view>

namespace eng {

// The text with every recognised tag removed.
std::string StripRichText(std::string_view text);
// The text with colours, bold and italics as ANSI escapes (size has no terminal form). The
// styling is reset wherever a tag closes and at the end, so nothing leaks into the next line.
std::string RichTextToAnsi(std::string_view text);

}  // namespace eng
