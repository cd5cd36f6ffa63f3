#pragma once
// Shared by the stand-in tests: step frames until something has arrived.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/engine.h"

namespace sdktest {

// Steps 20 ms frames until pred holds, for at most realSeconds of wall-clock time.
inline bool PumpUntil(const std::function<bool()>& pred, double realSeconds = 5.0) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    eng::Engine::Get().Frame(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace sdktest
