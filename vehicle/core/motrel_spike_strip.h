#pragma once
// A spike strip in the scene: while a vehicle's collider stays in its trigger, every wheel of
// that vehicle whose position lies inside the strip's bounds is deflated, and the vehicle's
// body damage (when it has one) is told to deform.
#include "engine/physics/collider.h"
#include "vehicle/core/motrel_component.h"

class Motrel_SpikeStrip : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_SpikeStrip)
 public:
  Motrel_SpikeStrip() = default;
  Motrel_SpikeStrip(const Motrel_SpikeStrip&) = default;

  eng::Ref<eng::Collider> col;  // its own trigger, taken at creation

  void Awake() override;
  void OnTriggerStay(eng::Collider& other) override;
};
