#pragma once
// The AI driver: an add-on (on a child of the add-on hub) that drives its vehicle in place of
// the player. Each physics step it plans with a navigation agent on a child "Navigator" placed
// at the front axle, computes throttle, brake, steering and handbrake for its mode (a loop of
// waypoints, chasing a target, following a target at a distance), and steers away from
// obstacles seen by five forward rays. Each frame it hands the four outputs to the vehicle's
// input part as an override record (the input part's automatic reverse and filters still
// apply), backs out when stuck and collects targets with a sphere trigger.
//
// While enabled the vehicle is under external control: the scene manager lists it as an AI
// vehicle and the input manager's record never reaches it.
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "vehicle/core/motrel_component.h"

namespace eng {
class NavMeshAgent;
class SphereCollider;
class Transform;
class GameObject;
}  // namespace eng

class Motrel_AIWaypointsContainer;
class Motrel_AIBrakeZone;

class Motrel_AI : public Motrel_Component {
  ENG_COMPONENT(Motrel_AI)
 public:
  enum class NavigationMode { FollowWaypoints = 0, ChaseTarget = 1, FollowTarget = 2, Off = 3 };

  Motrel_AI() = default;
  Motrel_AI(const Motrel_AI&) = default;

  eng::Ref<Motrel_AIWaypointsContainer> waypointsContainer;
  int currentWaypointIndex = 0;
  std::string targetTag = "Player";
  NavigationMode navigationMode = NavigationMode::FollowWaypoints;

  float raycastLength = 10;  // m
  float raycastAngle = 30;   // degrees
  eng::LayerMask obstacleLayers = eng::LayerMask::Everything();
  eng::Ref<eng::GameObject> obstacle;  // last obstacle hit
  bool useRaycasts = true;
  float rayInput = 0;       // -1..1, steering away from obstacles
  bool raycasting = false;  // an obstacle was hit this step

  float resetTime = 0;  // s spent nearly stopped
  bool reversingNow = false;

  float steerInput = 0, throttleInput = 0, brakeInput = 0, handbrakeInput = 0;

  bool limitSpeed = false;
  float maximumSpeed = 100;  // km/h, with limitSpeed
  bool smoothedSteer = true;

  int lap = 0;
  int stopLap = 10;
  bool stopAfterLap = false;
  int totalWaypointsPassed = 0;
  int nextWaypointPassDistance = 20;  // m
  bool ignoreWaypointNow = false;     // steering by rays alone

  int startChaseDistance = 300;   // m, detector radius while chasing
  int startFollowDistance = 300;  // m, detector radius while following
  int stopFollowDistance = 30;    // m

  eng::Ref<Motrel_AIBrakeZone> brakeZone;  // the zone the vehicle is in
  eng::Ref<eng::NavMeshAgent> navigator;
  eng::Ref<eng::SphereCollider> detector;
  std::vector<eng::Ref<eng::Transform>> targetsInZone;
  eng::Ref<eng::Transform> targetChase;

  void EnteredBrakeZone(Motrel_AIBrakeZone* zone);
  void ExitedBrakeZone();
  // Holds the vehicle: no steering, throttle or brake, full handbrake.
  void Stop();
  void Reload() override;

  int ExecutionOrder() const override { return MotrelOrder::Part; }
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void FixedUpdate() override;
  void OnTriggerStay(eng::Collider& other) override;

  // Where the navigator and the rays start: the AI's origin moved forward by the front-left
  // wheel's z in the vehicle's frame (0 without a front axle or its left wheel).
  eng::Vec3 FrontOrigin();
  // Length of the agent's current path; 0 without a valid one.
  float PathLength() const;

 private:
  void Navigation();
  void FollowWaypoints(float speed, float D);
  bool Raycasts();
  void CheckReset();
  void CheckTargets();
  void Feed();
  float FrontAxleZ();

  eng::Transient<bool> missingInputLogged_;
  eng::Transient<float> smoothedSteer_;
};
