#pragma once
// Shared by the remote-configuration tests: a fresh engine with the game's scenes
// registered, a private data directory, and stepping until an asynchronous answer is in.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "content/registry.h"
#include "engine/core/engine.h"
#include "engine/device/application.h"
#include "tests/support/engine_test.h"

namespace remotetest {

inline std::filesystem::path MakeTempDir(const char* tag) {
  static std::atomic<int> n{0};
  auto dir = std::filesystem::temp_directory_path() /
             (std::string("patrol-") + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  std::filesystem::create_directories(dir);
  return dir;
}

class RemoteTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
    dataDir_ = MakeTempDir("remote");
    eng::Application::SetPersistentDataPath(dataDir_.string());
  }
  void TearDown() override {
    EngineTest::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
  // A new launch of the app: a fresh engine that keeps the data directory.
  void Relaunch() {
    eng::Engine::Reset();
    eng::Application::SetPersistentDataPath(dataDir_.string());
  }
  static void Online(bool on) {
    eng::Application::SetInternetReachability(on ? eng::NetworkReachability::ReachableViaLocalAreaNetwork
                                                 : eng::NetworkReachability::NotReachable);
  }
  // Steps 20 ms frames until pred holds, for at most realSeconds of wall-clock time.
  bool PumpUntil(const std::function<bool()>& pred, double realSeconds = 5.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frame(0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::filesystem::path dataDir_;
};

}  // namespace remotetest
