#pragma once
// The fuel tank. Each frame a running engine burns fuel between baseLitersPerHour (idle) and
// maxLitersPerHour (full throttle at the red line); an empty tank stops the engine (with
// stopEngine), again every frame it is restarted dry.
#include "vehicle/core/motrel_component.h"

class Motrel_FuelTank : public Motrel_Component {
  ENG_COMPONENT(Motrel_FuelTank)
 public:
  Motrel_FuelTank() = default;
  Motrel_FuelTank(const Motrel_FuelTank&) = default;

  float fuelTankCapacity = 60;         // litres in the tank
  float fuelTankFillAmount = 1;        // 0..1, contents / full
  bool stopEngine = true;
  float fuelTankCapacityDefault = 60;  // litres when full; taken from fuelTankCapacity at start
  float baseLitersPerHour = 1;
  float maxLitersPerHour = 25;
  float minimalIdleThrottle = 0.05f;   // load assumed while the engine turns without throttle
  float currentLitersPerHour = 0;

  // Fills the tank at once.
  void Refill();
  // Adds rate litres per second for this frame, up to full.
  void Refill(float rate);

  int ExecutionOrder() const override { return MotrelOrder::Part; }
  void Start() override;
  void Update() override;
};
