#pragma once
// Scene parts the AI driver reads: a route (its child waypoints, in order, each with the speed
// to pass it at) and brake zones (box triggers that slow any AI driver inside to a speed).
#include <vector>

#include "engine/core/object.h"
#include "vehicle/core/motrel_component.h"

namespace eng {
class BoxCollider;
}

class Motrel_Waypoint : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_Waypoint)
 public:
  Motrel_Waypoint() = default;
  Motrel_Waypoint(const Motrel_Waypoint&) = default;
  float targetSpeed = 100;  // km/h
};

class Motrel_AIWaypointsContainer : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_AIWaypointsContainer)
 public:
  Motrel_AIWaypointsContainer() = default;
  Motrel_AIWaypointsContainer(const Motrel_AIWaypointsContainer&) = default;

  // The waypoints of the direct children, in child order, collected at creation.
  std::vector<eng::Ref<Motrel_Waypoint>> waypoints;

  void Awake() override;
};

class Motrel_AIBrakeZone : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_AIBrakeZone)
 public:
  Motrel_AIBrakeZone() = default;
  Motrel_AIBrakeZone(const Motrel_AIBrakeZone&) = default;

  eng::Ref<eng::BoxCollider> trigger;  // its own box, taken at creation
  float targetSpeed = 50;              // km/h

  void Awake() override;
  void OnTriggerStay(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
};

class Motrel_AIBrakeZonesContainer : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_AIBrakeZonesContainer)
 public:
  Motrel_AIBrakeZonesContainer() = default;
  Motrel_AIBrakeZonesContainer(const Motrel_AIBrakeZonesContainer&) = default;

  std::vector<eng::Ref<Motrel_AIBrakeZone>> brakeZones;

  // Moves every listed zone to "Ignore Raycast", so the AI's rays pass through zones.
  void Awake() override;
};
