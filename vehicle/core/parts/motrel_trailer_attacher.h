#pragma once
// The coupling box of a vehicle or a trailer (a trailer's has no controller, which is
// allowed); the trailer Part completes it.
#include "vehicle/core/motrel_component.h"
#include "vehicle/core/parts/motrel_trailer_controller.h"

class Motrel_TrailerAttacher : public Motrel_Component {
 public:
  eng::Ref<Motrel_TrailerController> attachedTrailer;
};
