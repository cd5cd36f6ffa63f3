#pragma once
// One on-screen hold button of the vehicle's mobile controls; the NOS variant has a limited
// number of charges. Only what the gameplay calls is here so far; the touch-controls work
// completes the class in place.
#include "vehicle/core/motrel_component.h"

namespace eng::ui {
class Text;
}

class Motrel_UIController : public Motrel_UIComponent {
  ENG_COMPONENT(Motrel_UIController)

  Motrel_UIController() = default;
  Motrel_UIController(const Motrel_UIController&) = default;

  bool isNos = false;
  int count = 0;                    // NOS charges left
  eng::Ref<eng::ui::Text> Counter;  // shows the charges

  // NOS button only: one more charge while it holds 2 or fewer.
  void AddNosAtMissionStart();
};
