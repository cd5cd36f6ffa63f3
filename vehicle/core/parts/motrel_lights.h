#pragma once
// The lights manager and its lamps, as far as registration and the hub's summary use them.
// The lights Part completes both classes.
#include <vector>

#include "vehicle/core/motrel_component.h"

class Motrel_Light : public Motrel_Component {
 public:
  enum class LightType {
    Headlight_LowBeam = 0,
    Headlight_HighBeam = 1,
    Brakelight = 2,
    Taillight = 3,
    Reverselight = 4,
    IndicatorLeftLight = 5,
    IndicatorRightLight = 6,
  };
  LightType lightType = LightType::Headlight_LowBeam;
};

class Motrel_Lights : public Motrel_Component {
 public:
  std::vector<eng::Ref<Motrel_Light>> lights;
  bool lowBeamHeadlights = false, highBeamHeadlights = false;
  bool indicatorsLeft = false, indicatorsRight = false, indicatorsAll = false;
  bool tailLightFound = false, highBeamLightFound = false;
};
