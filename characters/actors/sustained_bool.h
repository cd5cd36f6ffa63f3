#pragma once
// A flag that takes a new value only after the wish for it has lasted a while.

namespace Ostrim {

struct SustainedBool {
  bool Value = false;
  float Timer = 0;

  // Accumulates delta; each time the timer reaches threshold the value becomes `value` and
  // the timer keeps the remainder.
  void Set(bool value, float delta, float threshold) {
    Timer += delta;
    if (threshold <= 0) {
      Value = value;
      Timer = 0;
      return;
    }
    if (Timer >= threshold) {
      Value = value;
      while (Timer >= threshold) Timer -= threshold;
    }
  }
};

}  // namespace Ostrim
