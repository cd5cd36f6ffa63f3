#pragma once
// The ground probe of a character: one ray straight down from Offset above the character's
// feet, Offset + Threshold long, on the geometry layers. The motor reads the hits.
#include <array>

#include "engine/core/component.h"
#include "engine/physics/physics.h"

namespace Ostrim {

class CharacterVertical final : public eng::Component {
  ENG_COMPONENT(CharacterVertical)
  static constexpr int kMaxHits = 16;
  float Offset = 0.4f;
  float Threshold = 0.4f;

  // Casts the probe now; answers the number of hits (nearest first).
  int Cast();
  int hitCount() const { return count_; }
  const eng::RaycastHit& hit(int i) const { return (*hits_)[static_cast<size_t>(i)]; }
  // The nearest hit on a solid collider that is not part of this character; none when absent.
  const eng::RaycastHit* GroundHit() const;

 private:
  eng::Transient<std::array<eng::RaycastHit, kMaxHits>> hits_;
  int count_ = 0;
};

}  // namespace Ostrim
