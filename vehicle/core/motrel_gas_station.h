#pragma once
// A refuelling trigger: while a vehicle's collider stays inside, its fuel tank fills at
// refillSpeed litres per second, up to full.
#include "engine/physics/collider.h"
#include "vehicle/core/motrel_component.h"

class Motrel_GasStation : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_GasStation)
 public:
  Motrel_GasStation() = default;
  Motrel_GasStation(const Motrel_GasStation&) = default;

  float refillSpeed = 1;  // litres per second

  void OnTriggerStay(eng::Collider& other) override;
};
