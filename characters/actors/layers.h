#pragma once
// Physics layer masks of the actor package. The bit values are fixed: scene data puts cover
// boxes on layer 8, scope colliders on 9, characters on 10 and sight zones on 11, and static
// obstacles stay on layer 0.
#include <cstdint>

#include "engine/core/layers.h"

namespace Ostrim {

struct Layers {
  static constexpr int kGeometryLayer = 0;
  static constexpr int kCoverLayer = 8;
  static constexpr int kScopeLayer = 9;
  static constexpr int kCharacterLayer = 10;
  static constexpr int kZonesLayer = 11;

  static constexpr uint32_t Geometry = 1u << kGeometryLayer;
  static constexpr uint32_t Cover = 1u << kCoverLayer;
  static constexpr uint32_t Scope = 1u << kScopeLayer;
  static constexpr uint32_t Character = 1u << kCharacterLayer;
  static constexpr uint32_t Zones = 1u << kZonesLayer;

  static eng::LayerMask Mask(uint32_t bits) { return eng::LayerMask(bits); }
};

}  // namespace Ostrim
