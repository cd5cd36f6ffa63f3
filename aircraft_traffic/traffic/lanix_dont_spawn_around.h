#pragma once
// A circle round its object in which the spawner places no traffic car. It announces itself
// while enabled so the traffic registry can list it.
#include "engine/core/component.h"
#include "engine/core/event.h"

class Lanix_DontSpawnAround final : public eng::Component {
  ENG_COMPONENT(Lanix_DontSpawnAround)

  float radius = 25;  // metres

  static inline eng::Event<Lanix_DontSpawnAround*> OnDontSpawnAroundSpawned;
  static inline eng::Event<Lanix_DontSpawnAround*> OnDontSpawnAroundDisabled;

  void OnEnable() override;
  void OnDisable() override;
};
