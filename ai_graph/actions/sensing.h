#pragma once
// Actions that ask what is around the character: actors and live grenades it can see, and,
// without a sight test, actors and covers within a distance. Each update is one complete
// query; what is found goes to the graph as the whole set (on the node's scratch array), the
// closest one and the mean position.
#include "ai_graph/behaviour.h"

namespace Ostrim::AI {

class DetectActors final : public BaseAction {
 public:
  Value Team{ActorTeam::All};
  Value IsAlerted{false};
  Value IncludeDead{false};
  Value ObstacleIgnoreDistance{1.0f};
  std::vector<Field> Fields() override {
    return {{"Team", &Team}, {"IsAlerted", &IsAlerted}, {"IncludeDead", &IncludeDead},
            {"ObstacleIgnoreDistance", &ObstacleIgnoreDistance}};
  }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class DetectSingleActor final : public BaseAction {
 public:
  Value Team{ActorTeam::All};
  Value IsAlerted{false};
  Value IncludeDead{false};
  Value ObstacleIgnoreDistance{1.0f};
  std::vector<Field> Fields() override {
    return {{"Team", &Team}, {"IsAlerted", &IsAlerted}, {"IncludeDead", &IncludeDead},
            {"ObstacleIgnoreDistance", &ObstacleIgnoreDistance}};
  }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class DetectGrenades final : public BaseAction {
 public:
  Value OnlyThreatening{true};
  Value TimeThreshold{2.0f};
  Value IsAlerted{false};
  Value ObstacleIgnoreDistance{1.0f};
  std::vector<Field> Fields() override {
    return {{"OnlyThreatening", &OnlyThreatening}, {"TimeThreshold", &TimeThreshold}, {"IsAlerted", &IsAlerted},
            {"ObstacleIgnoreDistance", &ObstacleIgnoreDistance}};
  }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class QueryActors final : public BaseAction {
 public:
  Value Team{ActorTeam::All};
  Value Distance{30.0f};
  Value IncludeDead{false};
  std::vector<Field> Fields() override { return {{"Team", &Team}, {"Distance", &Distance}, {"IncludeDead", &IncludeDead}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

class QueryCovers final : public BaseAction {
 public:
  Value Distance{30.0f};
  std::vector<Field> Fields() override { return {{"Distance", &Distance}}; }
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Ostrim::AI
