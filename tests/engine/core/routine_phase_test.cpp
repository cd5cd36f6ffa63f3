// A frame phase reads no routine when none can be due; these tests check that a routine whose
// wait ends earlier than every wait seen so far, or of a kind that was not waited on, still
// resumes exactly when it would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "tests/support/engine_test.h"

namespace {

std::vector<std::string> g_log;

void Note(const std::string& what) { g_log.push_back(std::to_string(eng::Time::frameCount()) + " " + what); }

class Host : public eng::Component {
  ENG_COMPONENT(Host)
};

eng::Routine Long() {
  co_await eng::Wait(1.0f);
  Note("long");
}
eng::Routine Short() {
  co_await eng::Wait(0.1f);
  Note("short");
}
// Waits, then starts a shorter wait from inside the frame phase.
eng::Routine Chain(Host* h) {
  co_await eng::Wait(0.2f);
  Note("chain");
  h->StartRoutine(Short());
  co_await eng::NextPhysicsStep();
  Note("step");
  co_await eng::EndOfFrame();
  Note("end");
  co_await eng::Until([] { return eng::Time::frameCount() >= 20; });
  Note("until");
}

using RoutinePhases = patrol::test::EngineTest;

TEST_F(RoutinePhases, EarlierAndNewKindsOfWaitsResumeOnTime) {
  g_log.clear();
  auto& host = eng::GameObject::Create("host").AddComponent<Host>();
  host.StartRoutine(Long());
  Frames(2, 0.05f);
  // Ends before the long wait does.
  host.StartRoutine(Short());
  host.StartRoutine(Chain(&host));
  Frames(26, 0.05f);
  EXPECT_EQ(g_log, (std::vector<std::string>{"4 short", "6 chain", "7 step", "7 end", "8 short", "20 long", "20 until"}));
  EXPECT_EQ(eng::Engine::Get().routines().Count(), 0u);
}

TEST_F(RoutinePhases, RealtimeWaitsAtTimeScaleZero) {
  g_log.clear();
  auto& host = eng::GameObject::Create("host").AddComponent<Host>();
  host.StartRoutine(Long());
  eng::Time::SetTimeScale(0);
  host.StartRoutine([]() -> eng::Routine {
    co_await eng::WaitRealtime(0.1f);
    Note("real");
  }());
  Frames(4, 0.05f);
  EXPECT_EQ(g_log, (std::vector<std::string>{"2 real"}));
}

}  // namespace
