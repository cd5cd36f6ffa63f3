#pragma once
// A traffic lane: its child objects are its waypoints, in order. The nine flags say which
// kinds of traffic car may drive on it.
#include <vector>

#include "aircraft_traffic/traffic/lanix_types.h"
#include "engine/core/component.h"

class Lanix_Waypoint;

class Lanix_Lane final : public eng::Component {
  ENG_COMPONENT(Lanix_Lane)

  std::vector<eng::Ref<Lanix_Waypoint>> waypoints;  // rebuilt by UpdateLane
  int laneIndex = 0;
  bool supportedLight = true;
  bool supportedMedium = true;
  bool supportedHeavy = true;
  bool supportedSedan = true;
  bool supportedTaxi = true;
  bool supportedBus = true;
  bool supportedExotic = true;
  bool supportedVan = true;
  bool supportedPolice = true;
  bool hideMiddleWaypointsGizmos = false;  // drawing only

  // Rebuilds the lane from its children: order, names, first and last flags, the waypoints'
  // facing along the lane, and their derived values.
  void UpdateLane();
};
