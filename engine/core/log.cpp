/*
 * Messages go through Emit, which under one mutex stores them and can echo them to stderr, then
 * passes them to the sink after unlocking.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace eng {
namespace {
struct LogState {
  std::mutex mu;
  std::vector<LogLine> lines;
  std::function<void(const LogLine&)> sink;
  bool echo = false;
  bool capture = true;
};
LogState& S() {
  static LogState s;
  return s;
}
constexpr size_t kMaxCaptured = 200000;

void Emit(LogLevel level, std::string_view text) {
  auto& s = S();
  std::function<void(const LogLine&)> sink;
  LogLine line{level, std::string(text)};
  {
    std::lock_guard lock(s.mu);
    if (s.capture) {
      // At 200000 lines the oldest 100000 go at once, so the costly shift to the front is not paid
      // on every later message.
      if (s.lines.size() >= kMaxCaptured) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxCaptured / 2);
      s.lines.push_back(line);
    }
    // Copied under the lock but called after its release, so a sink may itself log or replace the
    // sink without deadlocking.
    sink = s.sink;
    if (s.echo) {
      const char* p = level == LogLevel::Error ? "E " : level == LogLevel::Warning ? "W " : "I ";
      std::fprintf(stderr, "%s%.*s\n", p, static_cast<int>(text.size()), text.data());
    }
  }
  if (sink) sink(line);
}
}  // namespace

void Log::Info(std::string_view t) { Emit(LogLevel::Info, t); }
void Log::Warning(std::string_view t) { Emit(LogLevel::Warning, t); }
void Log::Error(std::string_view t) { Emit(LogLevel::Error, t); }
void Log::SetSink(std::function<void(const LogLine&)> sink) {
  std::lock_guard lock(S().mu);
  S().sink = std::move(sink);
}
void Log::SetEcho(bool e) {
  std::lock_guard lock(S().mu);
  S().echo = e;
}
void Log::SetCapture(bool on) {
  std::lock_guard lock(S().mu);
  S().capture = on;
  // Swapping with an empty vector also frees the storage, which clear() would keep.
  if (!on) std::vector<LogLine>().swap(S().lines);
}
const std::vector<LogLine>& Log::Captured() { return S().lines; }
void Log::ClearCapture() {
  std::lock_guard lock(S().mu);
  S().lines.clear();
}
bool Log::Contains(std::string_view f) { return Count(f) > 0; }
// Counts matching lines, not occurrences; an empty f matches every stored line.
int Log::Count(std::string_view f) {
  std::lock_guard lock(S().mu);
  int n = 0;
  for (auto& l : S().lines)
    if (l.text.find(f) != std::string::npos) ++n;
  return n;
}

}  // namespace eng
