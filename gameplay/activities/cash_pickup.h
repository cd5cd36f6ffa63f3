#pragma once
// Cash lying on the road: driving through pays 10 (stunt cash) or 50 with a short slow-motion
// and the double-cash offer; the pickup comes back 7.2 s of real time later. Scenes use either
// of the two classes; they behave alike.
#include "engine/core/component.h"
#include "engine/core/object.h"

class GameManager;

class CashPickup : public eng::Component {
 public:
  static constexpr int kCash = 50;
  static constexpr int kStuntCash = 10;
  static constexpr float kSlowScale = 0.95f;

  eng::Ref<GameManager> gameManager;
  eng::Ref<eng::GameObject> particle;  // hidden when the pickup comes back
  bool isStuntCash = false;
  bool isCollected = false;
  eng::Ref<eng::Collider> triggerCollider;
  eng::Ref<eng::GameObject> visualsRoot;

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void Reward();
};

class CashCollectable : public CashPickup {
  ENG_COMPONENT(CashCollectable)
  CashCollectable() = default;
  CashCollectable(const CashCollectable&) = default;
};

class CollectableTrigger : public CashPickup {
  ENG_COMPONENT(CollectableTrigger)
  CollectableTrigger() = default;
  CollectableTrigger(const CollectableTrigger&) = default;
};
