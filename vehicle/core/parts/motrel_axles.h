#pragma once
// The axle manager: the list of the vehicle's axles.
#include <vector>

#include "vehicle/core/motrel_component.h"

class Motrel_Axle;

class Motrel_Axles : public Motrel_Component {
  ENG_COMPONENT(Motrel_Axles)
 public:
  Motrel_Axles() = default;
  Motrel_Axles(const Motrel_Axles&) = default;

  // The axles; while the list is empty it is filled from every axle among the descendants
  // (inactive ones included). Destroyed axles drop out.
  std::vector<eng::Ref<Motrel_Axle>>& Axles();
  // The live axles, in list order.
  std::vector<Motrel_Axle*> AxleList();

  std::vector<eng::Ref<Motrel_Axle>> _axles;
};
