/*
 * Play builds a tween from the transform's current pose plus by, or resumes the one it holds while
 * that is still alive; Pause and OnDestroy act on the same handle.
 */
#include "engine/core/ops.h"
#include "engine/tween/tween_animation.h"

namespace eng {

ENG_OP(TweenAnimation, Play);
ENG_OP(TweenAnimation, Pause);

void TweenAnimation::Start() {
  if (autoPlay) Play();
}

void TweenAnimation::OnDestroy() { tween_->Kill(); }

void TweenAnimation::Play() {
  if (tween_->IsActive()) {
    tween_->Play();
    return;
  }
  Transform& t = transform();
  switch (kind) {
    // The end value is absolute: local x 2 with by.x 3 tweens to 5.
    case Kind::LocalMove: *tween_ = Tween::MoveLocal(t, t.localPosition() + by, duration); break;
    case Kind::LocalRotate: *tween_ = Tween::RotateLocal(t, t.localEulerAngles() + by, duration); break;
    case Kind::Scale: *tween_ = Tween::Scale(t, t.localScale() + by, duration); break;
  }
  tween_->SetEase(ease).SetLoops(loops, loopType);
}

void TweenAnimation::Pause() { tween_->Pause(); }

}  // namespace eng
