#pragma once
// Background work and the way back to the main thread.
// Tasks run on a small pool; their results come home through the main-thread queue,
// which the frame loop drains once per frame before the frame update.
// In lockstep (the default) the frame first waits for the pool's bounded work, so a result
// arrives in the frame after its task began, whatever the machine's load: a run repeats
// frame for frame. Open-ended work (network, child processes) runs apart and is never waited on.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>

namespace eng {

class MainThread {
 public:
  // Thread-safe. Work posted before an engine reset is dropped, never run on the new engine.
  static void Post(std::function<void()> fn);
  // The engine generation now; work posted under an older one is dropped at the next drain.
  // Background work captures it when it starts, so a result finishing after a reset is not
  // delivered to the new engine.
  static uint64_t generation();
  static void PostFor(uint64_t generation, std::function<void()> fn);
  // Runs everything queued so far (work posted while draining waits for the next drain).
  static int Drain();
  static size_t Pending();
  static void Clear();  // engine reset
  static bool IsMainThread();
  static void MarkMainThread();
};

class Tasks {
 public:
  // Runs fn on the pool. The returned future can be waited on or polled.
  static std::shared_future<void> Run(std::function<void()> fn);
  // Runs work on the pool, then hands its result to done on the main thread.
  template <class R>
  static void Run(std::function<R()> work, std::function<void(R)> done) {
    auto out = std::make_shared<R>();
    const uint64_t gen = MainThread::generation();
    Launch([work = std::move(work), done = std::move(done), out, gen]() mutable {
      *out = work();
      MainThread::PostFor(gen, [done = std::move(done), out] { done(std::move(*out)); });
    });
  }
  // Runs fn on the pool with no future, for work that reports its end itself (as Run with done
  // does): it saves the future's shared state. An exception escaping fn is dropped.
  static void Launch(std::function<void()> fn);
  // For work whose length depends on the outside world: its own threads, outside lockstep.
  static std::shared_future<void> RunOpenEnded(std::function<void()> fn);
  static int WorkerCount();
  static void WaitIdle();  // blocks until no task of either kind is queued or running
  // Blocks until no bounded task is queued or running; queued ones run on the calling thread.
  static void WaitWork();
  static void SetLockstep(bool on);
  static bool lockstep();
};

}  // namespace eng
