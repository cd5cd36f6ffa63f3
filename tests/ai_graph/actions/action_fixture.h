#pragma once
// Actions on real characters: a ground to stand on, a navigation bake on request, plain
// humanoids whose actions are called directly through a state of their own, and driven
// humanoids running one action node under the interpreter.
#include <memory>
#include <string>

#include "ai_graph/actions/action_util.h"
#include "ai_graph/ai_controller.h"
#include "ai_graph/brain.h"
#include "ai_graph/state.h"
#include "characters/actors/actor.h"
#include "characters/motor/character_motor.h"
#include "content/ai/ai_content.h"
#include "content/characters/humanoid_content.h"
#include "engine/core/object.h"
#include "engine/nav/nav_mesh.h"
#include "tests/support/engine_test.h"

namespace Ostrim::AI::test {

class ActionTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::DefineActorLayers();
    content::BuildStaticBox("Ground", {0, -0.5f, 0}, {80, 1, 80});
  }
  // Baked for a humanoid's capsule, so that characters reach the faces of their covers.
  void Bake() {
    eng::NavMeshBuildSettings s = eng::NavMesh::buildSettings();
    s.agentRadius = 0.3f;
    eng::NavMesh::SetBuildSettings(s);
    ASSERT_TRUE(eng::NavMesh::Build());
  }

  // A humanoid with a state of its own for calling actions directly (no interpreter).
  struct Direct {
    Ostrim::Actor* actor = nullptr;
    std::unique_ptr<State> state;
    ActionState values;
    CharacterMotor& motor() const { return *actor->Motor(); }
    eng::Vec3 position() const { return actor->transform().position(); }
  };
  Direct Plain(const eng::Vec3& p, float yaw = 0, int side = 0) {
    Direct d;
    d.actor = content::SpawnHumanoid(p, side, yaw).GetComponent<Ostrim::Actor>();
    d.state = std::make_unique<State>();
    d.state->Setup(nullptr, d.actor);
    return d;
  }

  // A driven humanoid running `action` as the only node of its graph.
  AIController& Drive(std::shared_ptr<BaseAction> action, const eng::Vec3& p, float yaw = 0, int side = 0,
                      const char* name = "Driven") {
    auto brain = std::make_shared<Brain>();
    brain->AddLayer("Main");
    brain->SetVisibleTargetIfNone = false;
    brain->SetVeryCloseTargets = false;
    node = brain->AddAction(0, 0, std::move(action));
    brain->GetNodeTrigger(brain->Layers[0].Entry.Init)->Target = node;
    brains.push_back(brain);
    AIController* d = nullptr;
    {
      eng::BuildBatch batch;
      d = content::SpawnAIHumanoid(name, "", p, side, yaw).GetComponent<AIController>();
      d->Brain = brain.get();
    }
    return *d;
  }
  static NodeState Record(AIController& d, int32_t id) { return d.State->Layers[0].GetActionState(id); }
  NodeState Record(AIController& d) const { return Record(d, node); }
  static eng::Vec3 At(const AIController& d) { return d.transform().position(); }
  static float Flat(const eng::Vec3& a, const eng::Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

  std::vector<std::shared_ptr<Brain>> brains;
  int32_t node = 0;
};

}  // namespace Ostrim::AI::test
