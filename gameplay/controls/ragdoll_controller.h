#pragma once
// A character's ragdoll switch: the bodies of every descendant (depth first, the object's own
// body left out), made dynamic whenever the component is enabled and on RagdollFunction.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Rigidbody;
}

class RagdollController : public eng::Component {
  ENG_COMPONENT(RagdollController)

  std::vector<eng::Ref<eng::Rigidbody>> foundRigidbodies;

  void Awake() override;
  void OnEnable() override;
  void RagdollFunction();
  // Every found body kinematic exactly when isEnabled is false.
  void SetRagdollEnabled(bool isEnabled);

 private:
  void Collect(eng::Transform& t);
};
