#pragma once
// The civilian spawner: every spawnInterval seconds one attempt to place a civilian on the
// navigation mesh within spawnRadius of the player, never within checkRadius of a collider on
// the layer "Player"; at most maxHumans civilians over the whole scene (the count never falls,
// also when civilians are deactivated).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

class CreateAI : public eng::Component {
  ENG_COMPONENT(CreateAI)

  static constexpr const char* kPlayerLayer = "Player";

  static CreateAI* Instance() { return instance_->get(); }

  int maxHumans = 8;
  std::vector<eng::Ref<eng::GameObject>> humansPrefabs;
  int currentHumans = 0;
  int navMeshAreaMask = -1;
  eng::Ref<eng::Transform> player;
  float spawnRadius = 200;
  float checkRadius = 25;
  float spawnInterval = 2;
  float spawnTimer = 0;

  void OnEnable() override;
  void Update() override;
  // One placement attempt; answers whether a civilian was created.
  bool TrySpawnHuman();

 private:
  static eng::Static<eng::Ref<CreateAI>> instance_;
};

inline eng::Static<eng::Ref<CreateAI>> CreateAI::instance_;
