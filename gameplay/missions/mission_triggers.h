#pragma once
// A zone in the city that offers one fixed mission: the player walking or driving in sees its
// objective panel with the game nearly frozen (time scale 0.01); leaving closes it. A
// helicopter only gets the hint to change vehicle.
#include "engine/core/component.h"
#include "engine/core/object.h"

class GameManager;

class MissionTriggers : public eng::Component {
  ENG_COMPONENT(MissionTriggers)

  static constexpr float kOfferTimeScale = 0.01f;

  MissionTriggers() = default;
  MissionTriggers(const MissionTriggers&) = default;

  int MissionCaseIndex = 0;  // index into GameManager::Missions
  eng::Ref<GameManager> gameManager;

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

  void ShowObjectivePanel();
};
