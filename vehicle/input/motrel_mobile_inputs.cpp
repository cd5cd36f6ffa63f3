#include "vehicle/input/motrel_mobile_inputs.h"

#include "engine/core/event.h"

namespace {
eng::Static<eng::Ref<Motrel_MobileInputs>> sInstance;
}

Motrel_MobileInputs* Motrel_MobileInputs::Instance() {
  if (!*sInstance || sInstance->get()->destroyRequested()) *sInstance = eng::FindObjectOfType<Motrel_MobileInputs>();
  return sInstance->get();
}

void Motrel_MobileInputs::Awake() {
  Motrel_GenericComponent::Awake();
  if (!*sInstance) *sInstance = this;
}
