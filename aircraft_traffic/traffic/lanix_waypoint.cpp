#include "aircraft_traffic/traffic/lanix_waypoint.h"

#include "aircraft_traffic/traffic/lanix_lane.h"

namespace {

// Angle between the direction of travel and the direction to a target; 0 without one.
float AngleTo(const eng::Transform& from, const Lanix_Waypoint* target) {
  if (!target) return 0;
  const eng::Vec3 f = from.forward();
  const eng::Vec3 d = target->transform().position() - from.position();
  if (eng::SqrMagnitude(f) < 1e-10f || eng::SqrMagnitude(d) < 1e-10f) return 0;
  return eng::Angle(f, d);
}

float DistanceTo(const eng::Transform& from, const Lanix_Waypoint* target) {
  return target ? eng::Distance(from.position(), target->transform().position()) : 0.0f;
}

// A straight leg keeps the full speed, a turn right round gives none.
float SpeedFor(float targetSpeed, float angle) { return targetSpeed * (1 - eng::Clamp01(angle / 180.0f)); }

}  // namespace

void Lanix_Waypoint::UpdateWaypoint() {
  connectedLane = GetComponentInParent<Lanix_Lane>(true);
  const eng::Transform& t = transform();
  distanceToNextWaypoint = DistanceTo(t, nextWaypoint.get());
  distanceToInterConnectionWaypoint = DistanceTo(t, interConnectionWaypoint.get());
  angleToNextWaypoint = AngleTo(t, nextWaypoint.get());
  angleToInterConnectionWaypoint = AngleTo(t, interConnectionWaypoint.get());
  desiredSpeedForNextWaypoint = SpeedFor(targetSpeed, angleToNextWaypoint);
  desiredSpeedForInterConnectionWaypoint = SpeedFor(targetSpeed, angleToInterConnectionWaypoint);
}
