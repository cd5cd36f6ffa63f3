#pragma once
// The traffic package's static toolkit: the geometry used while driving, and the operations
// that build lanes in code (scene builders, tests), each of which leaves the changed lane
// updated.
#include <string>
#include <vector>

#include "aircraft_traffic/traffic/lanix_types.h"
#include "engine/core/math.h"

namespace eng {
class GameObject;
class Transform;
class AudioSource;
class AudioClip;
}  // namespace eng

class Lanix_Lane;
class Lanix_Waypoint;
class Lanix_SceneManager;

class Lanix {
 public:
  // Projection of pnt onto the infinite line through linePnt along lineDir (a zero direction
  // gives linePnt).
  static eng::Vec3 NearestPointOnLine(const eng::Vec3& linePnt, const eng::Vec3& lineDir, const eng::Vec3& pnt);
  // target clamped into the box spanned by the two points, whichever way round they are.
  static eng::Vec3 ClampVector(const eng::Vec3& target, const eng::Vec3& vector1, const eng::Vec3& vector2);
  // Whether the lane lets that kind of car drive on it; false for a value outside the kinds.
  static bool EqualVehicleType(VehicleType vehicleType, const Lanix_Lane& lane);
  // A random colour over the whole hue, saturation and value range, opaque.
  static eng::Color RandomColorHSV();
  // A new audio source on a child audioName of go's "All Audio Sources" object (found or made
  // at go's pose): positional unless both distances are 0, no Doppler effect; playNow starts it.
  static eng::AudioSource& NewAudioSource(eng::GameObject& go, const eng::Vec3& localPosition, const std::string& audioName,
                                          float minDistance, float maxDistance, float volume, eng::AudioClip* audioClip,
                                          bool loop, bool playNow);

  // --- building lanes ---
  static Lanix_SceneManager& CreateSceneManager();
  // The scene object "Lanix_Lanes" at the origin that parents every lane (found or made).
  static eng::GameObject& LaneContainer();
  static Lanix_Lane& CreateNewLane();
  // One waypoint per position, linked in order.
  static Lanix_Lane& CreateNewLaneWithWaypoints(const std::vector<eng::Vec3>& waypointPositions, float radius,
                                                float speed);
  // A waypoint after the lane's last one (CreateNewWaypoint, CreateNextWaypoint) or before its
  // first one (CreatePreviousWaypoint).
  static Lanix_Waypoint& CreateNewWaypoint(Lanix_Lane& lane, const eng::Vec3& position, float createWithRadius,
                                           float createWithSpeed);
  static Lanix_Waypoint& CreateNextWaypoint(Lanix_Lane& lane, const eng::Vec3& position, float createWithRadius,
                                            float createWithSpeed);
  static Lanix_Waypoint& CreatePreviousWaypoint(Lanix_Lane& lane, const eng::Vec3& position, float createWithRadius,
                                                float createWithSpeed);
  // Fills the gap between two linked waypoints of a lane with waypoints no more than about
  // twice minimumDistance apart.
  static void AddWaypointsBetween(Lanix_Waypoint& wp1, Lanix_Waypoint& wp2, float minimumDistance);
  // Re-links next and previous by child order (the closing link of a circuit is kept).
  static void ReOrderWaypoints(Lanix_Lane& lane);
  static void CloseCircuit(Lanix_Lane& lane);
  static void BreakCircuit(Lanix_Lane& lane);
  static Lanix_Waypoint* FindFirstWaypointOfLane(const Lanix_Lane& lane);
  static Lanix_Waypoint* FindLastWaypointOfLane(const Lanix_Lane& lane);
  static void UpdateEverything();
};

// Combined world bounds of the enabled renderers on an object and below it.
class Lanix_GetBounds {
 public:
  // Empty bounds at the origin when there is no enabled renderer.
  static eng::Bounds GetBounds(const eng::GameObject& object);
  static eng::Vec3 GetBoundsCenter(const eng::GameObject& object);
};
