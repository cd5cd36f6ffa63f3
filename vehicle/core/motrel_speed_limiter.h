#pragma once
// A speed-limit zone: while a vehicle's collider stays inside, the vehicle's body drag grows
// with its speed (absolute km/h × 0.02), which holds it near walking-to-town pace; leaving
// gives the drag back. A vehicle with an aerodynamics part gets the drag through that part,
// whose own drag step would otherwise overwrite it. One zone remembers one drag value.
#include "engine/physics/collider.h"
#include "vehicle/core/motrel_component.h"

class Motrel_SpeedLimiter : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_SpeedLimiter)
 public:
  Motrel_SpeedLimiter() = default;
  Motrel_SpeedLimiter(const Motrel_SpeedLimiter&) = default;

  float defaultDrag = -1;  // -1 = not taken yet

  void OnTriggerStay(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
};
