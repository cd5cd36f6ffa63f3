#pragma once
// Seedable process-wide random source (reset for tests by the engine reset).
#include <cstdint>
#include "engine/core/math.h"

namespace eng {

class Random {
 public:
  static void InitState(uint64_t seed);
  static int Range(int minInclusive, int maxExclusive);  // min when max <= min
  static float Range(float minInclusive, float maxInclusive);
  static float value();  // 0..1 inclusive
  static Vec3 insideUnitSphere();
  static Vec3 onUnitSphere();
  static Vec2 insideUnitCircle();
  static Quat rotation();
};

}  // namespace eng
