#pragma once
// A trailer, as far as the hub and the teleport read it; the trailer Part completes it.
#include "engine/core/component.h"

class Motrel_TrailerController : public eng::Component {
 public:
  bool attached = false;  // the hitch joint has a connected body
  virtual void DetachTrailer() = 0;
};
