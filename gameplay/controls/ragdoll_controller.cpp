/*
 * Gathers the rigidbodies below this object once in Awake and switches them together between
 * kinematic and dynamic.
 */
#include "gameplay/controls/ragdoll_controller.h"

#include "engine/core/ops.h"
#include "engine/physics/rigidbody.h"

ENG_OP(RagdollController, RagdollFunction);

void RagdollController::Awake() {
  // Starts from an empty list so that a repeated Awake does not enter a body twice.
  foundRigidbodies.clear();
  for (eng::Transform* child : transform().children()) Collect(*child);
}

void RagdollController::Collect(eng::Transform& t) {
  if (auto* body = t.GetComponent<eng::Rigidbody>()) foundRigidbodies.emplace_back(body);
  for (eng::Transform* child : t.children()) Collect(*child);
}

void RagdollController::OnEnable() { SetRagdollEnabled(true); }

void RagdollController::RagdollFunction() { SetRagdollEnabled(true); }

void RagdollController::SetRagdollEnabled(bool isEnabled) {
  // The list is not refreshed after Awake: bodies added later are not switched, and references
  // that have become empty are skipped.
  for (const eng::Ref<eng::Rigidbody>& body : foundRigidbodies)
    if (body) body->SetIsKinematic(!isEnabled);
}
