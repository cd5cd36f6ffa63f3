#pragma once
// Makes one of several bikes the active one: the bike camera follows it in its chase view with
// that bike's fixed views and rider, and only that bike takes input.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

class BikeSwitch : public eng::Component {
  ENG_COMPONENT(BikeSwitch)
  BikeSwitch() = default;
  BikeSwitch(const BikeSwitch&) = default;

  std::vector<eng::Ref<eng::Transform>> Bikes;
  eng::Ref<eng::GameObject> MyCamera;

  // An index outside Bikes changes nothing.
  void CurrentBikeActive(int index);
};
