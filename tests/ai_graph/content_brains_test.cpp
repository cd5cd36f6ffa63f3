// The shipped brains and the AIGraphTest scene.
#include <gtest/gtest.h>

#include "ai_graph/ai_controller.h"
#include "ai_graph/brain_storage.h"
#include "content/registry.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "tests/support/engine_test.h"

namespace Ostrim::AI {
namespace {

class ContentBrains : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
  }
  static std::string NodeOf(const AIController& d) {
    const ActionNode* a = d.State->Brain()->GetAction(d.State->GetCurrentNode(0));
    return a ? a->Name : "";
  }
};

TEST_F(ContentBrains, BothBrainsLoadWithTheirSuperActions) {
  for (const char* name : {"Gunman", "Officer"}) {
    SCOPED_TRACE(name);
    auto* b = eng::Resources::Load<Brain>(name);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Layers.size(), 1u);
    std::vector<std::string> names;
    for (int32_t id : b->Layers[0].Actions) {
      const ActionNode* a = b->GetAction(id);
      names.push_back(a->Name);
      EXPECT_EQ(a->Action(), nullptr);
      EXPECT_EQ(b->GetNodeTrigger(a->SuccessTrigger)->Name, "Done");  // from the fix-up
      EXPECT_EQ(b->GetNodeTrigger(a->FailureTrigger)->Name, "Failure");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Patrol", "Engage", "Investigate", "Search"}));
    // Stored again and read back, the graph is the same.
    std::string error;
    auto again = ReadBrain(WriteBrain(*b), name, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(WriteBrain(*again), WriteBrain(*b));
  }
}

TEST_F(ContentBrains, SquadsPatrolUntilTheySeeEachOther) {
  eng::SceneManager::LoadScene("AIGraphTest");
  Seconds(1.0);
  ASSERT_EQ(AIController::All().size(), 2u);
  for (AIController* d : AIController::All()) EXPECT_EQ(NodeOf(*d), "Patrol");
  Seconds(2.0);  // the gunmen have come at 2 s
  ASSERT_EQ(AIController::All().size(), 5u);
  for (AIController* d : AIController::All()) {
    SCOPED_TRACE(d->gameObject().name());
    EXPECT_EQ(NodeOf(*d), "Engage");
    EXPECT_TRUE(d->State->Target);
  }
}

}  // namespace
}  // namespace Ostrim::AI
