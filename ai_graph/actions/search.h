#pragma once
// The area search: go to an initial point, then visit the search points around block by
// block, glancing at whatever comes into view, until none is left. The actor's search
// component keeps the points and the primitive decisions; this action runs the loop.
#include "ai_graph/behaviour.h"

namespace Ostrim::AI {

class Search final : public BaseAction {
 public:
  // Blocks whose centre lies this close to the anchor are searched before any other.
  static constexpr float kRegionDistance = 64;
  static constexpr float kGlanceInterval = 0.25f;

  Value InitialPosition;
  Value VerifyHeight{0.7f};
  Value FieldOfView{90.0f};
  Value WalkDistance{8.0f};
  std::vector<Field> Fields() override;
  void Enter(State& state, int layer, ActionState& values) override;
  AIResult Update(State& state, int layer, ActionState& values) override;
};

}  // namespace Ostrim::AI
