#pragma once
// Body tilt: a vehicle part the car controller registers by kind; its own Part completes it.
// So far it offers the tilt root that the visual body hangs under and that detachable parts
// are held to.
#include "vehicle/core/motrel_component.h"

class Motrel_BodyTilt : public Motrel_Component {
  ENG_COMPONENT(Motrel_BodyTilt)
 public:
  Motrel_BodyTilt() = default;
  Motrel_BodyTilt(const Motrel_BodyTilt&) = default;

  // The child "TiltRoot", created on first use at the local origin (identity, unit scale).
  eng::Transform& tiltRoot();
  eng::Transient<eng::Ref<eng::Transform>> _tiltRootInstance;
};
