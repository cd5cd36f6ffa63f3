#pragma once
// A point of a traffic lane. Its object's world position is the point, its forward axis the
// direction of travel through it. The speeds a car aims for on the way to the successor (or
// into the connected lane) are derived from the geometry by UpdateWaypoint.
#include "engine/core/component.h"
#include "engine/core/math.h"

class Lanix_Lane;

class Lanix_Waypoint final : public eng::Component {
  ENG_COMPONENT(Lanix_Waypoint)

  // What a car reads of its current waypoint every frame comes first: it shares the line of
  // the component's own transform handle.
  float radius = 1.5f;        // metres: reached when a car's look-ahead point is this close
  float desiredSpeedForNextWaypoint = 50;               // km/h, derived
  float desiredSpeedForInterConnectionWaypoint = 50;    // km/h, derived
  eng::Vec3 waypointPosition{0};  // world position as of the last UpdateLane
  eng::Ref<Lanix_Lane> connectedLane;
  eng::Ref<Lanix_Waypoint> nextWaypoint;
  eng::Ref<Lanix_Waypoint> previousWaypoint;
  // Waypoint of another lane that a car may turn into from here.
  eng::Ref<Lanix_Waypoint> interConnectionWaypoint;
  int index = 0;
  bool firstWaypoint = false;
  bool lastWaypoint = false;
  float targetSpeed = 80;     // km/h on a straight leg
  float wait = 0;             // seconds a car stands after passing it
  float distanceToNextWaypoint = 0;                     // metres, derived
  float distanceToInterConnectionWaypoint = 0;
  float angleToNextWaypoint = 0;                        // degrees 0..180, derived
  float angleToInterConnectionWaypoint = 0;
  bool ignoreGizmos = false;  // drawing only

  // Recomputes the derived values from the current positions and links.
  void UpdateWaypoint();
};
