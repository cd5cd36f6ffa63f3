#pragma once
// A box on the Zones layer (a trigger box collider on the same object) whose floor the area
// search samples on a grid: open ground without covers still gets points to look at.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Ostrim {

class SearchZone final : public eng::Component {
  ENG_COMPONENT(SearchZone)
  SearchZone() = default;

  // World extents of the box along its x and z.
  float Width() const;
  float Depth() const;
  // Grid samples of the box's bottom face, at least 3 per side and an odd number, about
  // `spacing` apart, x outermost; each snapped to the navigation mesh, those that cannot be
  // snapped left out. Empty without a box collider.
  std::vector<eng::Vec3> Points(float spacing) const;
  // Grid sizes along one side.
  static int Samples(float length, float spacing);
};

}  // namespace Ostrim
