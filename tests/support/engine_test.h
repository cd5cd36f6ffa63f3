#pragma once
// Fixture: a fresh engine per test, with helpers to step frames and seconds.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace patrol::test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Engine::Reset(); }
  void TearDown() override { eng::Engine::Reset(); }
  eng::Engine& engine() { return eng::Engine::Get(); }
  void Frames(int n, float dt = 1.0f / 60.0f) { engine().RunFrames(n, dt); }
  void Seconds(double s, float dt = 1.0f / 60.0f) { engine().RunSeconds(s, dt); }
  void Frame(float dt = 1.0f / 60.0f) { engine().Frame(dt); }
};

}  // namespace patrol::test
