#pragma once
// Fixture for tests that build the game's own scenes: a fresh engine and settings store, the
// content registered, time scale 1 and a fixed random seed.
#include "content/registry.h"
#include "engine/core/random.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "tests/support/engine_test.h"

namespace patrol::test {

class ContentTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::SettingsStore::DeleteAll();
    content::RegisterAll();
    eng::Time::SetTimeScale(1);
    eng::Random::InitState(7);
  }
  void TearDown() override {
    eng::Clock::Reset();
    eng::SettingsStore::DeleteAll();
    EngineTest::TearDown();
  }
};

}  // namespace patrol::test
