#pragma once
// The stunt road: a driven car entering the road's trigger outside a mission fires the NOS
// button's free boost and opens the stunt goal further on; reaching the goal pays 50 and the
// goal hides 1.5 s later. A goal that is shown at the scene's start hides itself 3 s after its
// first start unless reached by then; opened later by the road, it waits to be reached.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class GameManager;
class Motrel_UIController;

class RoadStuntTrigger : public eng::Component {
  ENG_COMPONENT(RoadStuntTrigger)

  static constexpr float kRearmDelay = 3;

  RoadStuntTrigger() = default;
  RoadStuntTrigger(const RoadStuntTrigger&) = default;

  eng::Ref<GameManager> gameManager;
  eng::Ref<Motrel_UIController> controller;  // the NOS hold button
  eng::Ref<eng::GameObject> victoryTrigger;  // the stunt goal it opens
  bool isTriggered = false;

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  eng::Routine ReActiveTrigger();
};

class StuntVictoryTrigger : public eng::Component {
  ENG_COMPONENT(StuntVictoryTrigger)

  static constexpr int kReward = 50;
  static constexpr float kFirstHideDelay = 3, kHideDelay = 1.5f;

  StuntVictoryTrigger() = default;
  StuntVictoryTrigger(const StuntVictoryTrigger&) = default;

  eng::Ref<GameManager> gameManager;
  bool isTriggered = false;

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  eng::Routine DisActiveTrigger();
  eng::Routine RewardTrigger();
};
