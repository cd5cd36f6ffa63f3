#pragma once
// The traffic spawner's scene presence: at its first frame it announces itself, and the
// traffic registry keeps only the newest spawner of a scene (it destroys an older one's
// object). The pool of cars and their placement around the camera build on this.
#include "engine/core/component.h"
#include "engine/core/event.h"

class Lanix_TrafficSpawner final : public eng::Component {
  ENG_COMPONENT(Lanix_TrafficSpawner)

  static inline eng::Event<Lanix_TrafficSpawner*> OnSpawnerSpawned;

  void Start() override;
};
