#pragma once
// A file or folder path of this process's own under the test temp folder, removed when the
// process ends: ctest runs tests side by side, and another tree's run on the machine (the
// sanitized suite, say) may run the same test at the same time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace patrol::test {

inline std::string TempPath(const std::string& name) {
  static const std::filesystem::path dir = [] {
    static std::filesystem::path made =
        std::filesystem::path(::testing::TempDir()) / ("patrol-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    return made;
  }();
  return (dir / name).string();
}

}  // namespace patrol::test
