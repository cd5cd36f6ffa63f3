/*
 * Walk copies text through and hands each tag that ParseTag recognises to a callback instead of
 * copying it. Stripping passes a callback that does nothing; the ANSI version keeps a list of the
 * open tags and writes escapes as that list changes. An ANSI reset ends all styling at once, so
 * closing one tag means resetting and then writing the remaining styles again.
 */
#include "engine/core/rich_text.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace eng {
namespace {

enum class TagKind { Color, Bold, Italic, Size };

struct Tag {
  TagKind kind;
  bool closing = false;
  std::string value;  // the colour or size
  size_t length = 0;  // characters from '<' to '>'
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The recognised tag starting at text[i] == '<', if any.
bool ParseTag(std::string_view text, size_t i, Tag& tag) {
  // The nearest '>' ends the candidate. In "a <x <b>" the first '<' gives the body "x <b", which
  // is no tag, so Walk copies that '<' and still finds "<b>" later.
  const size_t close = text.find('>', i);
  if (close == std::string_view::npos) return false;
  std::string_view body = text.substr(i + 1, close - i - 1);
  tag = Tag{};
  tag.length = close - i + 1;
  if (!body.empty() && body.front() == '/') {
    tag.closing = true;
    body.remove_prefix(1);
  }
  std::string_view name = body, value;
  if (const size_t eq = body.find('='); eq != std::string_view::npos) {
    name = body.substr(0, eq);
    value = body.substr(eq + 1);
    // Drops one matching pair of quotes; the size test keeps a lone quote from counting as both
    // ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
  }
  const std::string n = Lower(name);
  if (n == "color" || n == "colour") tag.kind = TagKind::Color;
  else if (n == "b") tag.kind = TagKind::Bold;
  else if (n == "i") tag.kind = TagKind::Italic;
  else if (n == "size") tag.kind = TagKind::Size;
  else return false;
  // A closer has no value; an opening colour or size needs one, bold and italics none.
  const bool needsValue = tag.kind == TagKind::Color || tag.kind == TagKind::Size;
  // For an opener, equal flags mean a mismatch: "<color>" gives true == true and "<b=1>" false ==
  // false, so both stay text.
  if (tag.closing ? !value.empty() : (needsValue == value.empty())) return false;
  tag.value = Lower(value);
  return true;
}

// Lower case is enough, because ParseTag has already lowered the value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The ANSI foreground for a colour name or #rgb / #rrggbb(aa); empty when unknown.
std::string AnsiColour(const std::string& c) {
  static const struct { const char* name; const char* code; } kNamed[] = {
      {"black", "30"},  {"red", "31"},     {"green", "32"},    {"yellow", "33"},      {"blue", "34"},
      {"magenta", "35"}, {"cyan", "36"},   {"white", "37"},    {"grey", "90"},        {"gray", "90"},
      {"orange", "38;5;208"}, {"purple", "38;5;129"}, {"brown", "38;5;130"}, {"lime", "92"},
      {"aqua", "96"},   {"silver", "37"},  {"navy", "38;5;18"}, {"teal", "38;5;30"}, {"olive", "38;5;100"},
      {"maroon", "38;5;88"}, {"fuchsia", "95"}, {"lightblue", "38;5;117"}, {"darkblue", "38;5;18"},
  };
  for (const auto& n : kNamed)
    if (c == n.name) return n.code;
  if (c.size() < 2 || c.front() != '#') return {};
  std::vector<int> d;
  for (size_t i = 1; i < c.size(); ++i) {
    const int v = HexDigit(c[i]);
    if (v < 0) return {};
    d.push_back(v);
  }
  int r, g, b;
  // A short digit stands for two equal ones: f becomes 15 * 17 = 255, the same as ff. The alpha
  // digits must be valid hex but are otherwise ignored.
  if (d.size() == 3 || d.size() == 4) {
    r = d[0] * 17, g = d[1] * 17, b = d[2] * 17;
  } else if (d.size() == 6 || d.size() == 8) {
    r = d[0] * 16 + d[1], g = d[2] * 16 + d[3], b = d[4] * 16 + d[5];
  } else {
    return {};
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "38;2;%d;%d;%d", r, g, b);
  return buf;
}

// Goes from the outermost tag to the innermost, so an inner colour is written last and wins. Sizes
// and unknown colours add nothing.
std::string Styles(const std::vector<Tag>& open) {
  std::string out;
  for (const Tag& t : open) {
    std::string code;
    if (t.kind == TagKind::Bold) code = "1";
    else if (t.kind == TagKind::Italic) code = "3";
    else if (t.kind == TagKind::Color) code = AnsiColour(t.value);
    if (!code.empty()) out += "\x1b[" + code + "m";
  }
  return out;
}

template <class OnTag>
std::string Walk(std::string_view text, OnTag onTag) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    Tag tag;
    if (text[i] == '<' && ParseTag(text, i, tag)) {
      onTag(tag, out);
      // One less than the length, since the loop's ++i makes the last step past '>'.
      i += tag.length - 1;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

std::string StripRichText(std::string_view text) {
  return Walk(text, [](const Tag&, std::string&) {});
}

std::string RichTextToAnsi(std::string_view text) {
  std::vector<Tag> open;
  bool styled = false;
  std::string out = Walk(text, [&](const Tag& tag, std::string& o) {
    if (!tag.closing) {
      open.push_back(tag);
    } else {
      // Close the innermost open tag of that kind; a stray closer changes nothing.
      for (size_t k = open.size(); k-- > 0;)
        if (open[k].kind == tag.kind) {
          open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
          break;
        }
      // This drops every style, so the ones still open must follow: in "<b>x<i>y</i>z" the closer
      // writes a reset and then bold again.
      if (styled) o += "\x1b[0m";
    }
    const std::string s = Styles(open);
    o += s;
    // Tells whether the terminal is styled now; an unknown colour on its own leaves it false, and
    // no reset is written for it.
    styled = !s.empty();
  });
  if (styled) out += "\x1b[0m";
  return out;
}

}  // namespace eng
