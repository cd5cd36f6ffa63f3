#include "aircraft_traffic/traffic/lanix_lane.h"

#include <string>

#include "aircraft_traffic/traffic/lanix_waypoint.h"

void Lanix_Lane::UpdateLane() {
  laneIndex = transform().GetSiblingIndex();
  gameObject().SetName("Lane_" + std::to_string(laneIndex));

  waypoints.clear();
  for (Lanix_Waypoint* w : gameObject().GetComponentsInDirectChildren<Lanix_Waypoint>()) waypoints.push_back(w);

  const int count = static_cast<int>(waypoints.size());
  for (int i = 0; i < count; ++i) {
    Lanix_Waypoint& w = *waypoints[i];
    eng::Transform& t = w.transform();
    w.waypointPosition = t.position();
    w.index = t.GetSiblingIndex();
    // The flags are settled before the facing, so a lane's first waypoint faces its
    // successor on the very first update too.
    const bool first = w.index == 0;
    const bool last = count > 1 && w.index == count - 1;
    if (w.nextWaypoint && first) t.LookAt(w.nextWaypoint->transform().position());
    if (w.previousWaypoint) {
      // Face away from where cars come from.
      t.LookAt(w.previousWaypoint->transform().position());
      t.Rotate(eng::vec3::up, 180, eng::Space::World);
    }
    w.firstWaypoint = first;
    w.lastWaypoint = last;
    w.ignoreGizmos = hideMiddleWaypointsGizmos && !first && !last;
    w.gameObject().SetName("Waypoint" + std::to_string(i));
    w.UpdateWaypoint();
  }
}
