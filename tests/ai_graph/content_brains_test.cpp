// The shipped brains and the AIGraphTest scene.
#include <gtest/gtest.h>

#include <map>

#include "ai_graph/ai_controller.h"
#include "ai_graph/brain_storage.h"
#include "characters/actors/actor.h"
#include "characters/health/character_health.h"
#include "characters/search/ai_search_state.h"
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
    int inner = 0;
    for (int32_t id : b->Layers[0].Actions) {
      const ActionNode* a = b->GetAction(id);
      if (a->Parent != 0) {
        // The actions inside the super actions, every one of a class the program has.
        EXPECT_NE(a->Action(), nullptr) << a->Name;
        ++inner;
        continue;
      }
      names.push_back(a->Name);
      EXPECT_EQ(a->Action(), nullptr);
      EXPECT_EQ(b->GetNodeTrigger(a->SuccessTrigger)->Name, "Done");  // from the fix-up
      EXPECT_EQ(b->GetNodeTrigger(a->FailureTrigger)->Name, "Failure");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Patrol", "Engage", "Investigate", "Search"}));
    EXPECT_GE(inner, 3);
    // Stored again and read back, the graph is the same.
    std::string error;
    auto again = ReadBrain(WriteBrain(*b), name, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(WriteBrain(*again), WriteBrain(*b));
  }
}

TEST_F(ContentBrains, SquadsPatrolUntilTheySeeEachOtherThenTakeCoversAndApproach) {
  eng::SceneManager::LoadScene("AIGraphTest");
  Seconds(1.0);
  ASSERT_EQ(AIController::All().size(), 2u);
  for (AIController* d : AIController::All()) EXPECT_EQ(NodeOf(*d), "FollowWaypoints");
  Seconds(2.0);  // the gunmen have come at 2 s, walking away from the officers
  ASSERT_EQ(AIController::All().size(), 5u);
  std::map<std::string, eng::Vec3> start;
  for (AIController* d : AIController::All()) {
    EXPECT_EQ(NodeOf(*d), "FollowWaypoints") << d->gameObject().name();
    start[d->gameObject().name()] = d->transform().position();
  }
  Seconds(7.0);
  int inCover = 0;
  for (AIController* d : AIController::All()) {
    SCOPED_TRACE(d->gameObject().name());
    const ActionNode* super = d->State->Brain()->GetAction(
        d->State->Brain()->GetAction(d->State->GetCurrentNode(0))->Parent);
    ASSERT_NE(super, nullptr);
    EXPECT_EQ(super->Name, "Engage");
    EXPECT_TRUE(d->State->Target);
    EXPECT_GT(glm::length(d->transform().position() - start[d->gameObject().name()]), 1.0f) << "it moved";
    if (auto* a = d->GetComponent<Actor>(); a && a->GetCover()) ++inCover;
  }
  EXPECT_GE(inCover, 1) << "gunmen take covers";
  // With the officers down, the gunmen search the area where they last knew them (its cover
  // corners), each until done or out of its 12 s, then walk on.
  std::map<std::string, int> searched;
  for (AIController* d : AIController::All()) {
    const std::string who = d->gameObject().name();
    d->State->OnResult = [&searched, who](const ActionNode& source, const NodeTrigger& t) {
      if (source.Name == "Search" && t.Name == "Done") ++searched[who];
    };
  }
  for (const char* officer : {"Officer 1", "Officer 2"})
    eng::GameObject::Find(officer)->GetComponent<CharacterHealth>()->Deal(1000);
  std::map<std::string, bool> wasSearching;
  for (int second = 0; second < 14; ++second) {
    Seconds(1.0);
    for (const char* gunman : {"Gunman 1", "Gunman 2", "Gunman 3"})
      if (NodeOf(*AIController::Get(eng::GameObject::Find(gunman))) == "Search") wasSearching[gunman] = true;
  }
  for (const char* gunman : {"Gunman 1", "Gunman 2", "Gunman 3"}) {
    SCOPED_TRACE(gunman);
    EXPECT_TRUE(wasSearching[gunman]);
    EXPECT_LE(searched[gunman], 1);
    AIController* d = AIController::Get(eng::GameObject::Find(gunman));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(NodeOf(*d), "FollowWaypoints") << "back on its round";
    const auto* search = d->GetComponent<AISearchState>();
    ASSERT_NE(search, nullptr);
    EXPECT_GE(search->_investigated.size(), 2u) << "it looked at more than the last known position";
  }
}

}  // namespace
}  // namespace Ostrim::AI
