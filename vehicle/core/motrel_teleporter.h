#pragma once
// A trigger that moves any vehicle entering it to the spawn point's pose.
#include "engine/core/component.h"
#include "vehicle/core/motrel_component.h"

class Motrel_Teleporter : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_Teleporter)
 public:
  Motrel_Teleporter() = default;
  Motrel_Teleporter(const Motrel_Teleporter&) = default;

  eng::Ref<eng::Transform> spawnPoint;

  void OnTriggerEnter(eng::Collider& other) override;
};
