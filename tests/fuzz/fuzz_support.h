#pragma once
// What every fuzz target shares: a check that stops the run with the broken rule, and the
// count of error and warning lines a loader logged for one input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A folder of its own for a target that writes a file per input, in memory when the machine
// has it, removed when the run ends.
inline std::filesystem::path TempDir(const char* prefix) {
  namespace fs = std::filesystem;
  static fs::path dir;
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string tmpl = (base / (std::string(prefix) + "-XXXXXX")).string();
  FUZZ_CHECK(mkdtemp(tmpl.data()) != nullptr);
  dir = tmpl;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(dir, ec);
  });
  return dir;
}

}  // namespace fuzz
