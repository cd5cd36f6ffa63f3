#pragma once
// The runner: an on-foot character that stands still until a "Player" collider on the
// watched layers comes within detectionRange, then runs to its destination point and stops
// there. It never goes back to standing.
#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"

namespace eng {
class Animator;
class NavMeshAgent;
}  // namespace eng

class ChaseAI : public eng::Component {
  ENG_COMPONENT(ChaseAI)

  ChaseAI() = default;
  ChaseAI(const ChaseAI&) = default;

  eng::Ref<eng::Transform> destinationPoint;
  float detectionRange = 10;
  eng::LayerMask playerLayer = eng::LayerMask::Everything();
  eng::Ref<eng::Animator> animator;  // optional
  eng::Ref<eng::NavMeshAgent> agent;
  bool isChasing = false;

  void Start() override;
  void Update() override;

  // Starts the run; the detected player is not used.
  void StartChase(eng::Transform* player);
};
