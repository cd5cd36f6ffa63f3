#pragma once
// Easing curves: f(0) = 0, f(1) = 1; Back and Elastic overshoot in between.
namespace eng {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// t is clamped to 0..1.
float EaseValue(Ease ease, float t);

}  // namespace eng
