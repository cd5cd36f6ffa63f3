#pragma once
// What every fuzz target shares: a check that stops the run with the broken rule, and the
// count of error and warning lines a loader logged for one input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace fuzz {

[[noreturn]] inline void Broken(const char* rule, const char* file, int line) {
  std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", file, line, rule);
  std::abort();
}

#define FUZZ_CHECK(cond) ((cond) ? (void)0 : ::fuzz::Broken(#cond, __FILE__, __LINE__))

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Error and warning lines captured since the last eng::Log::ClearCapture().
inline int Complaints() {
  int n = 0;
  for (const auto& l : eng::Log::Captured())
    if (l.level != eng::LogLevel::Info) ++n;
  return n;
}

// Quiet logs: the loaders' refusals would flood the fuzzer's output.
inline void QuietLog() {
  eng::Log::SetSink(nullptr);
  eng::Log::SetEcho(false);
}

}  // namespace fuzz
