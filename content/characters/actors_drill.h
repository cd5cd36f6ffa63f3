#pragma once
// The drill of the "ActorsTest" scene: an actor walks its patrol points; once it sees its
// enemy it runs to its cover, takes it and aims at the enemy over it. Each change of sight
// and each step of the drill is printed.
#include "characters/actors/base_actor.h"
#include "characters/cover/cover.h"
#include "engine/core/component.h"

namespace content {

class ActorsDrill final : public eng::Component {
  ENG_COMPONENT(ActorsDrill)
  ActorsDrill() = default;
  ActorsDrill(const ActorsDrill&) = default;

  eng::Ref<Ostrim::BaseActor> Enemy;
  eng::Ref<Ostrim::Cover> CoverTarget;
  float ViewDistance = 30;
  float FieldOfView = 140;

  void Update() override;

 private:
  int point_ = 0;
  float pause_ = 0;
  bool sees_ = false, alerted_ = false, atCover_ = false;
  eng::Vec3 coverPoint_{0};
};

}  // namespace content
