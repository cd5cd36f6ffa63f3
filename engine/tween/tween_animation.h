#pragma once
// A configured looping tween of its own object's transform (a sway, a shake, a bob), placed
// as a component in scene data and driven by Play and Pause. Play starts it (or resumes it
// where it paused); the tween restarts from the pose the object had when first played.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace eng {

class TweenAnimation : public Component {
  ENG_COMPONENT(TweenAnimation)

  enum class Kind { LocalMove, LocalRotate, Scale };

  TweenAnimation() = default;
  TweenAnimation(const TweenAnimation&) = default;

  Kind kind = Kind::LocalRotate;
  Vec3 by{0, 0, 5};      // offset from the rest pose: metres, degrees or scale added
  float duration = 0.25f;
  Ease ease = Ease::InOutSine;
  int loops = -1;         // -1 forever
  LoopType loopType = LoopType::Yoyo;
  bool autoPlay = false;

  void Start() override;
  void OnDestroy() override;
  void Play();
  void Pause();
  bool IsPlaying() const { return tween_->IsPlaying(); }

 private:
  Transient<Tween> tween_;  // a copy plays its own tween
};

}  // namespace eng
