/*
 * Collects a route's waypoints at creation and tells AI drivers when they are inside a brake zone.
 * The zone receives a collider, from which the car, its add-on hub and its AI part are looked up
 * in turn, so vehicles without an AI are ignored. Entry is reported again on each stay call while
 * the vehicle's origin is inside.
 */
#include "vehicle/core/motrel_ai_waypoints.h"

#include "engine/physics/collider.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_ai.h"
#include "vehicle/core/parts/motrel_other_addons.h"

void Motrel_AIWaypointsContainer::Awake() {
  // Entries set beforehand are dropped. Children without a waypoint component are passed over and
  // leave no null in the list.
  waypoints.clear();
  for (eng::Transform* child : transform().children())
    if (Motrel_Waypoint* w = child->gameObject().GetComponent<Motrel_Waypoint>()) waypoints.emplace_back(w);
}

void Motrel_AIBrakeZone::Awake() { trigger = gameObject().GetComponent<eng::BoxCollider>(); }

namespace {
Motrel_AI* DriverOf(eng::Collider& other) {
  Motrel_CarController* car = other.GetComponentInParent<Motrel_CarController>(true);
  Motrel_OtherAddons* hub = car ? car->OtherAddonsManager() : nullptr;
  return hub ? hub->AI() : nullptr;
}
}  // namespace

void Motrel_AIBrakeZone::OnTriggerStay(eng::Collider& other) {
  if (!isActiveAndEnabled() || !trigger) return;
  Motrel_AI* ai = DriverOf(other);
  if (!ai) return;
  // Only the vehicle's origin counts, so a car brushing the zone's edge is not slowed.
  if (trigger->bounds().Contains(ai->CarController()->transform().position())) ai->EnteredBrakeZone(this);
}

void Motrel_AIBrakeZone::OnTriggerExit(eng::Collider& other) {
  if (Motrel_AI* ai = DriverOf(other)) ai->ExitedBrakeZone();
}

void Motrel_AIBrakeZonesContainer::Awake() {
  const int ignoreRaycast = eng::Layers::NameToLayer("Ignore Raycast");
  // A negative index means the project has no such layer; the zones then keep the layer they have.
  if (ignoreRaycast < 0) return;
  for (const eng::Ref<Motrel_AIBrakeZone>& zone : brakeZones)
    if (zone) zone->gameObject().SetLayer(ignoreRaycast);
}
