// Rich-text tags in log lines: stripped for files and pipes, styled for a terminal, and
// angle brackets that are not one of the game's tags left alone.
#include <gtest/gtest.h>

#include "engine/core/rich_text.h"

namespace {

TEST(RichText, StripsTheGameTagsAndKeepsOtherBrackets) {
  const struct { const char* in; const char* plain; } cases[] = {
      {"<color=cyan>___Has Internet___</color>True", "___Has Internet___True"},
      {"WELL DONE <color=red>Cadet</color>, YOU ARE PROMOTED TO <color=yellow><size=60%>Officer</size></color>",
       "WELL DONE Cadet, YOU ARE PROMOTED TO Officer"},
      {"<b>bold</b> and <i>slanted</i>", "bold and slanted"},
      {"<COLOR=#FF8800>hex</COLOR>", "hex"},
      {"a < b > c", "a < b > c"},
      {"<none> stays, <color> without a value stays", "<none> stays, <color> without a value stays"},
      {"unclosed <color=red", "unclosed <color=red"},
      {"<color=\"red\">quoted</color>", "quoted"},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::StripRichText(c.in), c.plain) << c.in;
}

TEST(RichText, TerminalStylingResetsAtEveryCloseAndAtTheEnd) {
  EXPECT_EQ(eng::RichTextToAnsi("<color=cyan>[Ads] ready</color> then plain"),
            "\x1b[36m[Ads] ready\x1b[0m then plain");
  // The outer colour comes back once the inner bold closes.
  EXPECT_EQ(eng::RichTextToAnsi("<color=red>a<b>b</b>c</color>"),
            "\x1b[31ma\x1b[31m\x1b[1mb\x1b[0m\x1b[31mc\x1b[0m");
  // Left open by the writer: reset anyway so the next line is not coloured.
  EXPECT_EQ(eng::RichTextToAnsi("<color=#00ff00>open"), "\x1b[38;2;0;255;0mopen\x1b[0m");
  // Size has no terminal form and an unknown colour is dropped without a trace of the tag.
  EXPECT_EQ(eng::RichTextToAnsi("<size=60%>big</size> <color=sparkly>x</color>"), "big x");
  EXPECT_EQ(eng::RichTextToAnsi("no tags"), "no tags");
}

}  // namespace
