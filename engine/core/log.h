#pragma once
// The debug log. Rich-text tags are kept verbatim. Tests capture the lines.
#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  template <class... A>
  static void Infof(fmt::format_string<A...> f, A&&... a) { Info(fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void Warningf(fmt::format_string<A...> f, A&&... a) { Warning(fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void Errorf(fmt::format_string<A...> f, A&&... a) { Error(fmt::format(f, std::forward<A>(a)...)); }

  // Where lines go besides the capture; the runner prints, tests stay quiet by default.
  static void SetSink(std::function<void(const LogLine&)> sink);
  static void SetEcho(bool toStderr);
  // Whether lines are kept for Captured() (on unless turned off). A runner that prints every
  // line turns it off, so a day-long run does not hold 200000 lines it never reads.
  static void SetCapture(bool on);
  // Every line since the last ClearCapture (kept always, bounded).
  static const std::vector<LogLine>& Captured();
  static void ClearCapture();
  static bool Contains(std::string_view fragment);
  static int Count(std::string_view fragment);
};

}  // namespace eng
