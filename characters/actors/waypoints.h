#pragma once
// A patrol route for an AI-driven character: points to walk or run to, each with a pause.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Ostrim {

struct Waypoint {
  eng::Vec3 Position{0};
  bool Run = false;
  float Pause = 0;  // seconds to wait on arrival
};

class Waypoints final : public eng::Component {
  ENG_COMPONENT(Waypoints)
  std::vector<Waypoint> Points;
};

}  // namespace Ostrim
