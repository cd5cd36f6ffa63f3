// The shipped brains and the AIGraphTest scene.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ai_graph/ai_controller.h"
#include "ai_graph/brain_storage.h"
#include "characters/actors/actor.h"
#include "characters/motor/character_motor.h"
#include "characters/weapons/weapons.h"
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
  const std::map<std::string, std::string> extra = {{"Gunman", "Retreat"}, {"Officer", "MaintainDistance"}};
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
    EXPECT_EQ(names, (std::vector<std::string>{"Patrol", "Engage", "Investigate", "Search", extra.at(name)}));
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

// The brains' expression transitions and extensions at work: officers fire while they close
// in and hold their distance once within 8 of the target; a gunman under 0.3 of his health
// retreats, firing in bursts.
TEST_F(ContentBrains, OfficersHoldTheirDistanceAndWoundedGunmenRetreat) {
  eng::SceneManager::LoadScene("AIGraphTest");
  std::map<std::string, std::set<std::string>> visited;
  std::map<std::string, int> shotsAtFirstHold;
  for (int frame = 0; frame < 60 * 14; ++frame) {
    Frame();
    for (AIController* d : AIController::All()) {
      const std::string who = d->gameObject().name(), node = NodeOf(*d);
      visited[who].insert(node);
      if (node == "MaintainDistance" && d->State->Target && !shotsAtFirstHold.count(who)) {
        const float distance = glm::length(d->State->Target->transform().position() - d->transform().position());
        EXPECT_LE(distance, 8.5f) << who;
        const auto* gun = d->GetComponent<CharacterMotor>()->Weapon.RightItem->GetComponent<BaseGun>();
        shotsAtFirstHold[who] = gun->ShotsFired();
      }
      if (node == "Retreat") EXPECT_LT(d->GetComponent<Actor>()->HealthFraction(), 0.3f) << who;
    }
  }
  for (const char* officer : {"Officer 1", "Officer 2"}) {
    SCOPED_TRACE(officer);
    EXPECT_TRUE(visited[officer].count("MaintainDistance"));
    EXPECT_GT(shotsAtFirstHold[officer], 0);  // fired on the way in
  }
  int retreated = 0;
  for (const char* gunman : {"Gunman 1", "Gunman 2", "Gunman 3"}) retreated += visited[gunman].count("Retreat") ? 1 : 0;
  EXPECT_GE(retreated, 1);
}

}  // namespace
}  // namespace Ostrim::AI
