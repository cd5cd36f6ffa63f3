/*
 * Runs tweens as shared state blocks that Tween handles configure and TweenSystem steps once per
 * frame. Make registers a block, Step spends the delay, captures the start, advances the loops and
 * applies the eased value, and Finish settles the end and calls the callbacks. Killing just sets a
 * flag; the block leaves the list after the frame's stepping loop. User callbacks run in the
 * middle of this, so the code around them allows for tweens being added, killed or losing their
 * target.
 */
#include "engine/tween/tween.h"

#include <algorithm>

#include "engine/core/time.h"

namespace eng {

using detail::TweenState;

namespace {
// Eased fraction for a loop position, counting yoyo's backward loops.
float Shape(const TweenState& s, float f) {
  // The fraction is mirrored before easing, so a backward loop retraces the same curve: 0.25 into
  // the second loop evaluates the ease at 0.75.
  const bool backwards = s.loopType == LoopType::Yoyo && (s.loopsDone % 2) == 1;
  return EaseValue(s.ease, backwards ? 1.0f - f : f);
}

void Apply(TweenState& s, float f) {
  if (s.apply) s.apply(Shape(s, f));
}

// The separate flag tells a target that has gone from one that was never set; both read as empty.
bool TargetLost(const TweenState& s) { return s.hasTarget && !s.target; }
}  // namespace

std::shared_ptr<TweenState> Tween::Make(float duration) {
  auto s = std::make_shared<TweenState>();
  s->duration = std::max(0.0f, duration);
  s->createdFrame = Time::frameCount();
  // The system's list shares ownership, so the tween runs on even if the caller drops the handle.
  TweenSystem::Get().Add(s);
  return s;
}

Tween Tween::Float(float from, float to, float duration, std::function<void(float)> onValue) {
  auto st = Make(duration);
  st->apply = [from, to, fn = std::move(onValue)](float e) {
    // Back and Elastic pass fractions outside 0..1, so the value can overshoot: from 0 to 10 with
    // e = 1.1 gives 11.
    if (fn) fn(from + (to - from) * e);
  };
  return Tween(st);
}

Tween Tween::Move(Transform& t, const Vec3& to, float duration) {
  // The lambdas hold a checked handle instead of the reference, so a destroyed transform is
  // neither read nor written. SetTarget also lets Step kill the tween then.
  Ref<Transform> r(&t);
  return To([r] { return r ? r->position() : Vec3(0); }, [r](Vec3 v) { if (r) r->SetPosition(v); }, to, duration)
      .SetTarget(&t);
}

Tween Tween::MoveLocal(Transform& t, const Vec3& to, float duration) {
  Ref<Transform> r(&t);
  return To([r] { return r ? r->localPosition() : Vec3(0); }, [r](Vec3 v) { if (r) r->SetLocalPosition(v); }, to,
            duration)
      .SetTarget(&t);
}

Tween Tween::Rotate(Transform& t, const Quat& to, float duration) {
  Ref<Transform> r(&t);
  return To([r] { return r ? r->rotation() : QuatIdentity(); }, [r](Quat q) { if (r) r->SetRotation(q); }, to,
            duration)
      .SetTarget(&t);
}

Tween Tween::Rotate(Transform& t, const Vec3& eulerTo, float duration) { return Rotate(t, FromEuler(eulerTo), duration); }

Tween Tween::RotateLocal(Transform& t, const Vec3& eulerTo, float duration) {
  Ref<Transform> r(&t);
  return To([r] { return r ? r->localRotation() : QuatIdentity(); }, [r](Quat q) { if (r) r->SetLocalRotation(q); },
            FromEuler(eulerTo), duration)
      .SetTarget(&t);
}

Tween Tween::Scale(Transform& t, const Vec3& to, float duration) {
  Ref<Transform> r(&t);
  return To([r] { return r ? r->localScale() : Vec3(1); }, [r](Vec3 v) { if (r) r->SetLocalScale(v); }, to, duration)
      .SetTarget(&t);
}

Tween Tween::Scale(Transform& t, float to, float duration) { return Scale(t, Vec3(to), duration); }

Tween Tween::DelayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale) {
  // Zero duration leaves the delay as the whole waiting time, and the callback is run by Finish.
  auto st = Make(0);
  st->delay = std::max(0.0f, delay);
  st->delayLeft = st->delay;
  st->unscaled = ignoreTimeScale;
  st->ease = Ease::Linear;
  st->onComplete = std::move(fn);
  return Tween(st);
}

// --- settings ---

Tween& Tween::SetEase(Ease e) {
  if (s_) s_->ease = e;
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  // Once started, the delay has been spent, so a later change is ignored.
  if (s_ && !s_->started) {
    s_->delay = std::max(0.0f, seconds);
    s_->delayLeft = s_->delay;
  }
  return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
  if (s_) s_->unscaled = unscaledTime;
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (s_) {
    // Any negative count means endless, and 0 is raised to 1.
    s_->loops = loops < 0 ? -1 : std::max(1, loops);
    s_->loopType = type;
  }
  return *this;
}
Tween& Tween::SetTarget(const Object* target) {
  if (s_) {
    s_->target.Set(target);
    s_->hasTarget = target != nullptr;
  }
  return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
  if (s_) s_->autoKill = autoKill;
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (s_) s_->onUpdate = std::move(fn);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (s_) s_->onComplete = std::move(fn);
  return *this;
}

// --- running ---

void Tween::Finish(TweenState& s) {
  // Ends on the end of the last loop: the end value, or the start after an even yoyo.
  if (!s.started) {
    // Completing a tween before its first step still needs the start value that Apply works from.
    if (s.capture) s.capture();
    s.started = true;
  }
  // Shape reads the direction from loopsDone, so it must name the last loop while the end is
  // applied. Two yoyo loops give 1, which is odd, so the tween ends on its start value; the full
  // count is stored afterwards.
  if (s.loops > 0) s.loopsDone = s.loops - 1;
  Apply(s, 1.0f);
  if (s.loops > 0) s.loopsDone = s.loops;
  s.elapsed = s.duration;
  s.complete = true;
  if (s.onUpdate) s.onUpdate();
  // onUpdate may have killed the tween or destroyed its target, in which case completion is not
  // reported.
  if (s.killed || TargetLost(s)) return;
  // Calls a copy, so a callback that replaces onComplete does not destroy the function being run.
  if (auto cb = s.onComplete) cb();
  if (s.autoKill) s.killed = true;
}

void Tween::Step(TweenState& s, float dt) {
  if (s.killed || s.paused || s.complete) return;
  if (TargetLost(s)) {
    s.killed = true;
    return;
  }
  // A tween made earlier in this frame waits for the next one, so it does not receive time from
  // before it existed.
  if (s.createdFrame == Time::frameCount()) return;
  float t = std::max(0.0f, dt);
  if (s.delayLeft > 0) {
    s.delayLeft -= t;
    if (s.delayLeft > 0) return;
    // Time beyond the delay counts towards the first loop: 0.1 left and a step of 0.25 carry 0.15
    // over.
    t = -s.delayLeft;
    s.delayLeft = 0;
  }
  if (!s.started) {
    // Capturing after the delay picks up changes made to the value while waiting.
    if (s.capture) s.capture();
    s.started = true;
  }
  s.elapsed += t;
  // Whole loops passed in one step are skipped over; a zero-length loop takes one step.
  while (true) {
    // With duration 1, three loops and elapsed 2.5, two rounds raise loopsDone to 2 and leave 0.5,
    // which is applied once.
    if (s.duration > 0 && s.elapsed < s.duration) {
      Apply(s, s.elapsed / s.duration);
      if (s.onUpdate) s.onUpdate();
      return;
    }
    if (s.loops > 0 && s.loopsDone + 1 >= s.loops) {
      Finish(s);
      return;
    }
    ++s.loopsDone;
    // Without this return an endless zero-length tween would never leave the loop, since
    // subtracting its duration changes nothing.
    if (s.duration <= 0) {
      s.elapsed = 0;
      Apply(s, 0.0f);
      if (s.onUpdate) s.onUpdate();
      return;
    }
    s.elapsed -= s.duration;
  }
}

// --- control ---

void Tween::Kill(bool complete) {
  if (!s_ || s_->killed) return;
  // A tween that already completed is not finished again, so its callbacks do not run twice.
  if (complete && !s_->complete && !TargetLost(*s_)) {
    s_->autoKill = true;
    Finish(*s_);
  }
  s_->killed = true;
}

void Tween::Complete() {
  if (!s_ || s_->killed || s_->complete || TargetLost(*s_)) return;
  Finish(*s_);
}

void Tween::Pause() {
  if (s_) s_->paused = true;
}
void Tween::Play() {
  if (s_) s_->paused = false;
}

void Tween::Restart() {
  if (!s_ || s_->killed) return;
  TweenState& s = *s_;
  s.complete = false;
  s.paused = false;
  s.loopsDone = 0;
  s.elapsed = 0;
  s.delayLeft = s.delay;
  // started stays true, so the original start value is reused without a new capture, and the value
  // jumps back at once instead of after the delay.
  if (s.started) Apply(s, 0.0f);
}

bool Tween::IsActive() const { return s_ && !s_->killed && !TargetLost(*s_); }
bool Tween::IsPlaying() const { return IsActive() && !s_->paused && !s_->complete; }
bool Tween::IsComplete() const { return s_ && s_->complete; }
float Tween::Duration() const { return s_ ? s_->duration : 0.0f; }
float Tween::Elapsed() const { return s_ ? s_->elapsed : 0.0f; }
int Tween::CompletedLoops() const { return s_ ? s_->loopsDone : 0; }

int Tween::KillTweensOf(const Object* target, bool complete) {
  if (!target) return 0;
  int n = 0;
  // A copy: completion callbacks may start new tweens.
  auto list = TweenSystem::Get().tweens();
  for (auto& s : list) {
    // Compares identity against the handle's object; tweens without a target are never matched.
    if (s->killed || !s->hasTarget || s->target.object() != target) continue;
    Tween(s).Kill(complete);
    ++n;
  }
  return n;
}

int Tween::KillAll(bool complete) {
  int n = 0;
  // Works on a copy, so tweens started by completion callbacks are not visited and survive.
  auto list = TweenSystem::Get().tweens();
  for (auto& s : list) {
    if (s->killed) continue;
    Tween(s).Kill(complete);
    ++n;
  }
  return n;
}

bool Tween::IsTweening(const Object* target) {
  if (!target) return false;
  for (auto& s : TweenSystem::Get().tweens())
    if (!s->killed && s->hasTarget && s->target.object() == target) return true;
  return false;
}

// Paused tweens count, and so do completed ones kept by SetAutoKill(false).
int Tween::ActiveCount() {
  int n = 0;
  for (auto& s : TweenSystem::Get().tweens())
    if (!s->killed && !TargetLost(*s)) ++n;
  return n;
}

// --- system ---

TweenSystem::~TweenSystem() {
  // Handles may outlive the system, and the flag makes them read as inactive.
  for (auto& s : tweens_) s->killed = true;
}

void TweenSystem::FrameUpdate(float dt) {
  const float unscaled = Time::unscaledDeltaTime();
  // By index: callbacks may add tweens (they wait for the next frame) or kill any.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n && i < tweens_.size(); ++i) {
    // Holds its own reference, because a callback that adds a tween can reallocate the list during
    // Step.
    auto s = tweens_[i];
    Tween::Step(*s, s->unscaled ? unscaled : dt);
  }
  // Erasing waits until the loop is over so that the indices stay valid. Completed tweens that are
  // not killed remain listed and can be restarted.
  std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& s) { return s->killed || TargetLost(*s); });
}

}  // namespace eng
