#pragma once
// Small scene-level add-ons of the vehicle package.
//
//  - Motrel_Caliper: a brake caliper on a pivot under its physics wheel; late each frame it
//    follows the wheel model and the suspension and steers, but never rolls with the wheel.
//  - Motrel_TransportOnTrigger: moves a vehicle whose (non-trigger) collider enters to a
//    destination through the facade.
//  - Motrel_ParentConst: a set-up helper for vehicle models (parent constraint, unparenting).
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/parent_constraint.h"
#include "vehicle/core/motrel_component.h"

class Motrel_WheelCollider;

class Motrel_Caliper : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_Caliper)
 public:
  Motrel_Caliper() = default;
  Motrel_Caliper(const Motrel_Caliper&) = default;

  eng::Ref<Motrel_WheelCollider> wheelCollider;
  eng::Transient<eng::Ref<eng::Transform>> newPivot;
  eng::Quat defLocalRotation{1, 0, 0, 0};

  void Awake() override;
  void LateUpdate() override;
};

class Motrel_TransportOnTrigger : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_TransportOnTrigger)
 public:
  Motrel_TransportOnTrigger() = default;
  Motrel_TransportOnTrigger(const Motrel_TransportOnTrigger&) = default;

  eng::Ref<eng::Transform> transportToHere;
  bool resetVelocity = true;
  bool resetRotation = true;

  void OnTriggerEnter(eng::Collider& other) override;
};

class Motrel_ParentConst : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_ParentConst)
 public:
  Motrel_ParentConst() = default;
  Motrel_ParentConst(const Motrel_ParentConst&) = default;

  eng::Ref<eng::ParentConstraint> parentConstraint;

  // The parent constraint on this object, added when there is none.
  eng::ParentConstraint* ParentConstraint();
  // Moves every child to this object's parent (world pose kept) and destroys this object.
  void Restore();
};
