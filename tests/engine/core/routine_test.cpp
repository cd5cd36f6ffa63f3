// Routines: waits in their phases, time scale 0, nesting, stopping.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/ops.h"
#include "engine/core/tasks.h"
#include "engine/core/time.h"
#include "tests/support/engine_test.h"

namespace {

class Runner : public eng::Component {
  ENG_COMPONENT(Runner)
  std::vector<std::string> log;
  eng::RoutineHandle handle;
  bool stopSelf = false;

  eng::Routine Scaled() {
    log.push_back("scaled-begin");
    co_await eng::Wait(1.0f);
    log.push_back("scaled-end");
  }
  eng::Routine Real() {
    co_await eng::WaitRealtime(1.0f);
    log.push_back("real-end");
  }
  eng::Routine Inner() {
    co_await eng::NextFrame();
    log.push_back("inner");
  }
  eng::Routine Outer() {
    log.push_back("outer-begin");
    co_await Inner();
    log.push_back("outer-after-inner");
    if (stopSelf) StopRoutine(handle);
    co_await eng::NextFrame();
    log.push_back("outer-end");
  }
  eng::Routine Physics() {
    co_await eng::NextPhysicsStep();
    log.push_back(eng::Time::inFixedTimeStep() ? "physics-in-step" : "physics-outside");
  }
  eng::Routine UntilFlag(bool* flag) {
    co_await eng::Until([flag] { return *flag; });
    log.push_back("until");
  }
  eng::Routine Forever() {
    for (;;) {
      co_await eng::NextFrame();
      log.push_back("tick");
    }
  }
};

using patrol::test::EngineTest;
using V = std::vector<std::string>;

TEST_F(EngineTest, StartingRunsSynchronouslyToTheFirstWait) {
  auto& r = eng::GameObject::Create("a").AddComponent<Runner>();
  r.StartRoutine(r.Scaled());
  EXPECT_EQ(r.log, (V{"scaled-begin"}));
}

TEST_F(EngineTest, ScaledWaitsFreezeAtTimeScaleZeroAndRealtimeWaitsRun) {
  auto& r = eng::GameObject::Create("a").AddComponent<Runner>();
  eng::Time::SetTimeScale(0);
  r.StartRoutine(r.Scaled());
  r.StartRoutine(r.Real());
  Seconds(2.0, 0.1f);
  EXPECT_EQ(r.log, (V{"scaled-begin", "real-end"}));
  EXPECT_EQ(eng::Time::physicsStepCount(), 0u);  // no physics at time scale 0
  eng::Time::SetTimeScale(1);
  Seconds(1.05, 0.1f);
  EXPECT_EQ(r.log, (V{"scaled-begin", "real-end", "scaled-end"}));
}

TEST_F(EngineTest, AwaitingARoutineResumesAfterIt) {
  auto& r = eng::GameObject::Create("a").AddComponent<Runner>();
  auto h = r.StartRoutine(r.Outer());
  EXPECT_EQ(r.log, (V{"outer-begin"}));
  Frame();
  EXPECT_EQ(r.log, (V{"outer-begin", "inner", "outer-after-inner"}));
  EXPECT_TRUE(h.running());
  Frame();
  EXPECT_EQ(r.log.back(), "outer-end");
  EXPECT_FALSE(h.running());
}

TEST_F(EngineTest, StoppingItselfFromInsideIsSafe) {
  auto& r = eng::GameObject::Create("a").AddComponent<Runner>();
  r.stopSelf = true;
  r.handle = r.StartRoutine(r.Outer());
  Frames(3);
  EXPECT_EQ(r.log, (V{"outer-begin", "inner", "outer-after-inner"}));
  EXPECT_FALSE(r.handle.running());
}

TEST_F(EngineTest, PhysicsWaitResumesInsideTheStep) {
  auto& r = eng::GameObject::Create("a").AddComponent<Runner>();
  r.StartRoutine(r.Physics());
  Frame(0.02f);
  EXPECT_EQ(r.log, (V{"physics-in-step"}));
}

TEST_F(EngineTest, DeactivationStopsRoutinesButDisablingDoesNot) {
  auto& go = eng::GameObject::Create("a");
  auto& r = go.AddComponent<Runner>();
  r.StartRoutine(r.Forever());
  r.SetEnabled(false);
  Frames(2);
  EXPECT_EQ(r.log.size(), 2u);
  go.SetActive(false);
  Frames(2);
  EXPECT_EQ(r.log.size(), 2u);
  go.SetActive(true);
  Frames(2);
  EXPECT_EQ(r.log.size(), 2u);  // not restarted
  // Starting on an inactive object is refused with a warning.
  go.SetActive(false);
  EXPECT_FALSE(r.StartRoutine(r.Forever()).running());
  EXPECT_TRUE(eng::Log::Contains("inactive"));
}

TEST_F(EngineTest, UntilResumesInTheFirstFrameThePredicateHolds) {
  auto& r = eng::GameObject::Create("a").AddComponent<Runner>();
  bool flag = false;
  r.StartRoutine(r.UntilFlag(&flag));
  Frames(3);
  EXPECT_TRUE(r.log.empty());
  flag = true;
  Frame();
  EXPECT_EQ(r.log, (V{"until"}));
}

TEST_F(EngineTest, DestroyingTheOwnerEndsItsRoutines) {
  auto& go = eng::GameObject::Create("a");
  auto& r = go.AddComponent<Runner>();
  auto h = r.StartRoutine(r.Forever());
  eng::Destroy(&go);
  Frame();
  EXPECT_FALSE(h.running());
  Frames(2);  // nothing resumes into freed memory
  EXPECT_EQ(engine().routines().Count(), 0u);
}

TEST_F(EngineTest, FixedStepAccumulatorCapsStepsPerFrame) {
  Frame(1.0f);  // a long frame: at most a third of a second of steps
  EXPECT_EQ(eng::Time::physicsStepCount(), 16u);
  eng::Time::SetFixedDeltaTime(0.01f);
  Frame(0.05f);
  EXPECT_EQ(eng::Time::physicsStepCount(), 16u + 6u);  // 0.0133 left over + 0.05
}

}  // namespace

namespace {
TEST_F(EngineTest, BackgroundResultsFromBeforeAResetAreDropped) {
  std::atomic<bool> release{false};
  int delivered = 0;
  eng::Tasks::Run<int>(
      [&] {
        while (!release) std::this_thread::yield();
        return 7;
      },
      [&](int v) { delivered += v; });
  eng::Engine::Reset();  // the task is still running
  release = true;
  eng::Tasks::WaitIdle();
  Frames(2);
  EXPECT_EQ(delivered, 0);

  eng::Tasks::Run<int>([] { return 5; }, [&](int v) { delivered += v; });
  eng::Tasks::WaitIdle();
  Frame();
  EXPECT_EQ(delivered, 5);
}
}  // namespace

namespace {
// A slow task's result arrives in the frame after it began however long the work takes, so
// runs repeat frame for frame on a loaded machine; open-ended work is never waited for.
TEST_F(EngineTest, InLockstepABoundedResultArrivesTheNextFrameAndOpenEndedWorkIsNotAwaited) {
  ASSERT_TRUE(eng::Tasks::lockstep());
  int delivered = 0;
  eng::Tasks::Run<int>(
      [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        return 3;
      },
      [&](int v) { delivered += v; });
  std::atomic<bool> release{false};
  eng::Tasks::RunOpenEnded([&] {
    while (!release) std::this_thread::yield();
  });
  EXPECT_EQ(delivered, 0);
  Frame();  // would block forever if the open-ended task were awaited
  EXPECT_EQ(delivered, 3);
  release = true;
  eng::Tasks::WaitIdle();
}
}  // namespace

namespace {
// The frame's wait runs a task no worker has taken yet itself, rather than sleeping until a
// worker wakes for it. Here every worker is held until that task runs: only the waiting
// thread can run it (the workers give up after 5 s, so a regression fails rather than hangs).
TEST_F(EngineTest, TheFramesWaitRunsAQueuedTaskNoWorkerHasTaken) {
  const int workers = eng::Tasks::WorkerCount();
  std::atomic<int> holding{0};
  std::atomic<bool> released{false};
  for (int i = 0; i < workers; ++i)
    eng::Tasks::Run([&] {
      ++holding;
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!released && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    });
  while (holding < workers) std::this_thread::yield();
  std::thread::id ranOn;
  eng::Tasks::Run([&] {
    ranOn = std::this_thread::get_id();
    released = true;
  });
  eng::Tasks::WaitWork();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(released);
}
}  // namespace

namespace {
// Workers that ran out of jobs poll for a while before sleeping, and a push wakes a sleeper
// only when no worker polls. Jobs pushed at every spacing around that window, from the main
// thread and another thread at once, must all run: a lost wake-up leaves one queued forever
// (caught here by the bounded wait rather than a hang).
TEST_F(EngineTest, EveryTaskRunsWhateverTheSpacingBetweenPushes) {
  std::atomic<int> ran{0};
  auto pushAll = [&](int seed) {
    std::vector<std::shared_future<void>> pending;
    const int gapsUs[] = {0, 1, 20, 90, 110, 300, 2000};
    for (int i = 0; i < 60; ++i) {
      pending.push_back(eng::Tasks::Run([&] { ++ran; }));
      std::this_thread::sleep_for(std::chrono::microseconds(gapsUs[(i * 7 + seed) % 7]));
    }
    for (auto& f : pending) ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  };
  std::thread other([&] { pushAll(3); });
  pushAll(0);
  other.join();
  eng::Tasks::WaitWork();
  EXPECT_EQ(ran.load(), 120);
}

// The frame's wait returns only once work a worker is still running has finished, including
// work that itself queues more.
TEST_F(EngineTest, TheFramesWaitCoversRunningAndChainedWork) {
  std::atomic<int> stage{0};
  eng::Tasks::Run([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    stage = 1;
    eng::Tasks::Run([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      stage = 2;
    });
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a worker has taken it
  eng::Tasks::WaitWork();
  EXPECT_EQ(stage.load(), 2);
}
}  // namespace

namespace {
// Background work with a result keeps its promise without a future: a failing job delivers
// nothing and the pool goes on with the next one.
TEST_F(EngineTest, ABackgroundResultWhoseWorkThrowsIsDroppedAndLaterWorkStillRuns) {
  int delivered = 0;
  eng::Tasks::Run<int>([]() -> int { throw std::runtime_error("bad input"); }, [&](int v) { delivered += v; });
  eng::Tasks::Run<int>([] { return 4; }, [&](int v) { delivered += v; });
  Frame();
  EXPECT_EQ(delivered, 4);
}
}  // namespace
