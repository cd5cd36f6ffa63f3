#pragma once
// Timed routines: C++20 coroutines owned by a component.
//   Routine Blink() { while (true) { co_await Wait(0.5f); ... } }
//   StartRoutine(Blink());
// Starting runs the body synchronously up to its first wait. A routine can await another
// routine (it resumes when the inner one ends). Stopping is safe from inside the routine.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

class Component;
struct RoutineState;

enum class WaitKind { None, Seconds, Realtime, NextFrame, PhysicsStep, EndOfFrame, Until, While, Child };

struct WaitCondition {
  WaitKind kind = WaitKind::None;
  double until = 0;               // Seconds: scaled time; Realtime: real time
  std::function<bool()> pred;     // Until / While
  uint64_t frame = 0;             // frame (or physics step) at which the wait began
};

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<promise_type> parent;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() { Destroy(); }
  Handle release() {
    auto h = h_;
    h_ = {};
    return h;
  }
  bool valid() const { return static_cast<bool>(h_); }

  // Awaiting a routine runs it as a child of the current one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent);
  void await_resume() const noexcept {}

 private:
  void Destroy() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// The wait awaitables. They may only be awaited inside a Routine.
struct WaitAwaiter {
  WaitCondition cond;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};
WaitAwaiter Wait(float seconds);          // scaled time; frozen at time scale 0
WaitAwaiter WaitRealtime(float seconds);  // real time, runs at time scale 0
WaitAwaiter NextFrame();
WaitAwaiter NextPhysicsStep();
WaitAwaiter EndOfFrame();
WaitAwaiter Until(std::function<bool()> pred);  // resumes in the first frame pred is true
WaitAwaiter While(std::function<bool()> pred);  // resumes in the first frame pred is false

// Identifies a started routine; reads as not running once it ends or is stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool running() const;
  explicit operator bool() const { return running(); }
  uint64_t id() const { return id_; }
  bool operator==(const RoutineHandle&) const = default;

 private:
  friend class RoutineScheduler;
  explicit RoutineHandle(uint64_t id) : id_(id) {}
  uint64_t id_ = 0;
};

class RoutineScheduler;

struct RoutineState {
  uint64_t id = 0;
  Component* owner = nullptr;
  RoutineScheduler* scheduler = nullptr;
  Routine::Handle root;                // owns the frames awaited below it
  std::vector<Routine::Handle> stack;  // innermost last
  WaitCondition wait;
  bool stopped = false;
  bool running = false;
  bool finished = false;
};

// Owned by the engine; resumes routines at the phases of the frame.
class RoutineScheduler {
 public:
  ~RoutineScheduler();
  RoutineHandle Start(Component* owner, Routine r);
  void Stop(RoutineHandle h);
  void StopAll(Component* owner);
  bool Running(uint64_t id) const;
  size_t Count() const { return routines_.size(); }
  // Phases.
  void ResumeFramePhase();    // Wait, WaitRealtime, NextFrame, Until, While
  void ResumePhysicsPhase();  // NextPhysicsStep
  void ResumeEndOfFrame();
  void Clear();

 private:
  friend struct Routine::promise_type;
  friend class Routine;
  friend struct WaitAwaiter;
  bool Due(RoutineState& s, WaitKind phase) const;
  void ResumePhase(WaitKind phase);
  // False when no routine can be due in the phase: a phase then reads no routine.
  bool MayBeDue(WaitKind phase) const;
  void Resume(RoutineState& s);
  void Sweep();
  // Every change of a routine's wait goes through here, so the counts and bounds below hold.
  void SetWait(RoutineState& s, WaitCondition w);
  std::vector<std::unique_ptr<RoutineState>> routines_;
  uint64_t nextId_ = 0;
  int resuming_ = 0;
  // Routines per wait kind (stopped and finished ones included until swept).
  int waiting_[static_cast<int>(WaitKind::Child) + 1] = {};
  // No Seconds (Realtime) wait ends before these: the smallest end among the waits set since
  // the last frame phase that read them all (a lower bound, so never late).
  double secondsBound_ = 0, realtimeBound_ = 0;
  // A routine may have ended or been stopped since the last sweep.
  bool sweepPending_ = false;
};

}  // namespace eng
