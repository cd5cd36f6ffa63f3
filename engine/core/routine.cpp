/*
 * Runs coroutines as cooperative routines. Each started routine has one state, holding a stack of
 * handles with the innermost awaited child last, and one wait condition. Awaiting records a
 * condition through SetWait, and the phase functions resume the innermost handle once it is due.
 * Ended routines are first marked, then destroyed by Sweep when no resume is in progress. Counts
 * per wait kind and lower bounds on the deadlines let a phase skip its scan when nothing can be
 * due.
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace eng {

// Takes the ended routine off the stack and transfers straight to its parent, so a child that
// never waits costs its parent no frame. An empty stack means the root itself has ended.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  RoutineState* s = h.promise().state;
  if (s && !s->stack.empty() && s->stack.back() == h) s->stack.pop_back();
  auto parent = h.promise().parent;
  if (parent && s && !s->stopped) return parent;  // the parent resumes where it awaited us
  if (s && s->stack.empty()) s->finished = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Errorf("Routine ended by an exception: {}", e.what());
  } catch (...) {
    Log::Error("Routine ended by an exception");
  }
  // Stops the whole chain: the final awaiter then does not resume the parent, so the exception
  // does not reach it.
  if (state) state->stopped = true;
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
  RoutineState* s = parent.promise().state;
  h_.promise().state = s;
  h_.promise().parent = parent;
  if (s) {
    s->stack.push_back(h_);
    // Due has no case for Child, so this never comes due; the child's own first wait replaces it.
    WaitCondition w;
    w.kind = WaitKind::Child;
    s->scheduler->SetWait(*s, std::move(w));
  }
  return h_;  // run the child now, up to its first wait
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
  RoutineState* s = h.promise().state;
  if (!s) return;
  // Stamped when the wait begins, in the counter its phase uses, so Due can tell a later frame or
  // step from this one.
  cond.frame = cond.kind == WaitKind::PhysicsStep ? Time::physicsStepCount() : Time::frameCount();
  s->scheduler->SetWait(*s, std::move(cond));
}

WaitAwaiter Wait(float seconds) {
  WaitAwaiter a;
  a.cond.kind = WaitKind::Seconds;
  // The deadline counts from this call, not from the later co_await.
  a.cond.until = Time::time() + seconds;
  return a;
}
WaitAwaiter WaitRealtime(float seconds) {
  WaitAwaiter a;
  a.cond.kind = WaitKind::Realtime;
  a.cond.until = Time::realtimeSinceStartup() + seconds;
  return a;
}
WaitAwaiter NextFrame() {
  WaitAwaiter a;
  a.cond.kind = WaitKind::NextFrame;
  return a;
}
WaitAwaiter NextPhysicsStep() {
  WaitAwaiter a;
  a.cond.kind = WaitKind::PhysicsStep;
  return a;
}
WaitAwaiter EndOfFrame() {
  WaitAwaiter a;
  a.cond.kind = WaitKind::EndOfFrame;
  return a;
}
WaitAwaiter Until(std::function<bool()> pred) {
  WaitAwaiter a;
  a.cond.kind = WaitKind::Until;
  a.cond.pred = std::move(pred);
  return a;
}
WaitAwaiter While(std::function<bool()> pred) {
  WaitAwaiter a;
  a.cond.kind = WaitKind::While;
  a.cond.pred = std::move(pred);
  return a;
}

bool RoutineHandle::running() const { return id_ != 0 && Engine::Get().routines().Running(id_); }

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Component* owner, Routine r) {
  if (!r.valid()) return {};
  auto st = std::make_unique<RoutineState>();
  st->id = ++nextId_;
  st->owner = owner;
  st->scheduler = this;
  // SetWait takes a routine out of its old kind's count, so a new one must be counted under None
  // before its first resume.
  ++waiting_[static_cast<int>(WaitKind::None)];
  auto h = r.release();
  h.promise().state = st.get();
  st->root = h;
  st->stack.push_back(h);
  RoutineState& s = *st;
  routines_.push_back(std::move(st));
  // Copied because Sweep frees the state if the routine has already run to its end inside Resume.
  const uint64_t id = s.id;
  Resume(s);
  Sweep();
  return RoutineHandle(id);
}

bool RoutineScheduler::Running(uint64_t id) const {
  for (auto& s : routines_)
    if (s->id == id) return !s->stopped && !s->finished;
  return false;
}

// A routine may stop itself: it runs on to its next suspension, and a sweep after the resume frees
// it.
void RoutineScheduler::Stop(RoutineHandle h) {
  for (auto& s : routines_)
    if (s->id == h.id()) s->stopped = true;
  Sweep();
}

void RoutineScheduler::StopAll(Component* owner) {
  for (auto& s : routines_)
    if (s->owner == owner) s->stopped = true;
  Sweep();
}

void RoutineScheduler::Resume(RoutineState& s) {
  if (s.stopped || s.finished || s.stack.empty()) return;
  s.running = true;
  // A count rather than a flag, since a running routine may start another and so nest resumes.
  ++resuming_;
  SetWait(s, WaitCondition{});
  s.stack.back().resume();
  --resuming_;
  s.running = false;
  sweepPending_ = true;  // it may have ended
}

// The bounds only move down here. A stopped wait can leave one too low, which costs a needless
// scan but misses no deadline.
void RoutineScheduler::SetWait(RoutineState& s, WaitCondition w) {
  --waiting_[static_cast<int>(s.wait.kind)];
  ++waiting_[static_cast<int>(w.kind)];
  if (w.kind == WaitKind::Seconds) secondsBound_ = std::min(secondsBound_, w.until);
  if (w.kind == WaitKind::Realtime) realtimeBound_ = std::min(realtimeBound_, w.until);
  s.wait = std::move(w);
}

// May answer true with nothing due. With waits until 5 and 8, stopping the first can leave the
// bound at 5; the scan at time 5 then raises it to 8.
bool RoutineScheduler::MayBeDue(WaitKind phase) const {
  auto count = [&](WaitKind k) { return waiting_[static_cast<int>(k)]; };
  switch (phase) {
    case WaitKind::PhysicsStep: return count(WaitKind::PhysicsStep) > 0;
    case WaitKind::EndOfFrame: return count(WaitKind::EndOfFrame) > 0;
    default:
      return count(WaitKind::NextFrame) > 0 || count(WaitKind::Until) > 0 || count(WaitKind::While) > 0 ||
             (count(WaitKind::Seconds) > 0 && Time::time() >= secondsBound_) ||
             (count(WaitKind::Realtime) > 0 && Time::realtimeSinceStartup() >= realtimeBound_);
  }
}

bool RoutineScheduler::Due(RoutineState& s, WaitKind phase) const {
  if (s.stopped || s.finished || s.running) return false;
  const WaitCondition& w = s.wait;
  switch (phase) {
    case WaitKind::PhysicsStep:
      return w.kind == WaitKind::PhysicsStep && Time::physicsStepCount() > w.frame;
    case WaitKind::EndOfFrame:
      // No frame test, so a wait begun earlier in this frame ends with this same frame.
      return w.kind == WaitKind::EndOfFrame;
    default:
      break;
  }
  // Frame phase: never in the frame the wait began.
  if (Time::frameCount() <= w.frame) return false;
  switch (w.kind) {
    case WaitKind::Seconds: return Time::time() >= w.until;
    case WaitKind::Realtime: return Time::realtimeSinceStartup() >= w.until;
    case WaitKind::NextFrame: return true;
    // Without a predicate, Until never comes due, while While comes due in the next frame.
    case WaitKind::Until: return w.pred && w.pred();
    case WaitKind::While: return !w.pred || !w.pred();
    default: return false;
  }
}

void RoutineScheduler::ResumePhase(WaitKind phase) {
  if (!MayBeDue(phase)) {
    // Nothing to resume, but routines that ended or were stopped during a resume may still need
    // freeing.
    if (sweepPending_) Sweep();
    return;
  }
  const bool framePhase = phase != WaitKind::PhysicsStep && phase != WaitKind::EndOfFrame;
  if (framePhase) {
    // Read again below from every waiting routine, and lowered by waits set meanwhile.
    secondsBound_ = realtimeBound_ = std::numeric_limits<double>::infinity();
  }
  // Only routines that exist now; ones started meanwhile wait for the next turn.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    // Routines started inside Resume may reallocate the vector, but each state stays put behind
    // its pointer, so this reference holds.
    RoutineState& s = *routines_[i];
    if (Due(s, phase)) {
      Resume(s);
    } else if (framePhase) {
      if (s.wait.kind == WaitKind::Seconds) secondsBound_ = std::min(secondsBound_, s.wait.until);
      if (s.wait.kind == WaitKind::Realtime) realtimeBound_ = std::min(realtimeBound_, s.wait.until);
    }
  }
  Sweep();
}
void RoutineScheduler::ResumeFramePhase() { ResumePhase(WaitKind::NextFrame); }
void RoutineScheduler::ResumePhysicsPhase() { ResumePhase(WaitKind::PhysicsStep); }
void RoutineScheduler::ResumeEndOfFrame() { ResumePhase(WaitKind::EndOfFrame); }

void RoutineScheduler::Sweep() {
  // A coroutine frame must not be destroyed while it is executing, so the work is left to a later
  // call.
  if (resuming_ > 0) {
    sweepPending_ = true;
    return;
  }
  sweepPending_ = false;
  auto dead = [](const std::unique_ptr<RoutineState>& s) { return s->stopped || s->finished; };
  for (auto& s : routines_) {
    if (!dead(s)) continue;
    // Keeps the counts in step with the routines that remain, or MayBeDue would go on asking for
    // scans.
    --waiting_[static_cast<int>(s->wait.kind)];
    s->wait.kind = WaitKind::None;
    // Awaited routines live in their parent's frame, so destroying the root frees them all.
    s->stack.clear();
    if (s->root) s->root.destroy();
    s->root = {};
  }
  std::erase_if(routines_, dead);
}

void RoutineScheduler::Clear() {
  for (auto& s : routines_) s->stopped = true;
  // With the count at zero, Sweep frees everything now instead of putting it off.
  resuming_ = 0;
  Sweep();
}

}  // namespace eng
