/*
 * Runs the civilian spawner on a flat plaza marked for navigation, then in the built gameplay
 * scene, and steps game time to see what it places. The fixture fixes the random seed and keeps a
 * player view and a walker template; Make wires both into a CreateAI, and Spawned finds the copies
 * by name. The tests check the cap of eight, the pace of attempts and the distance kept from a
 * player collider.
 */
#include "content/gameplay/checks_content.h"
#include "engine/nav/nav_mesh.h"
#include "gameplay/checks/create_ai.h"
#include "tests/gameplay/checks/checks_test_support.h"

namespace {

class Spawner : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
    eng::Time::SetTimeScale(1);
    eng::Random::InitState(3);
    eng::GameObject& plaza = eng::GameObject::Create("Plaza");
    // Half of the 0.1 m thickness below zero puts the walking surface exactly at y = 0.
    plaza.transform().SetPosition({0, -0.05f, 0});
    plaza.navigationStatic = true;
    plaza.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {160, 0.1f, 160}; });
    player_ = &eng::GameObject::Create("PlayerView");
    player_->transform().SetPosition({0, 2, 0});
    tmpl_ = &eng::GameObject::CreateTemplate("Walker");
  }
  CreateAI& Make(float radius) {
    return eng::GameObject::Create("CivilianAIManager").AddComponentWith<CreateAI>([&](CreateAI& s) {
      s.humansPrefabs.push_back(tmpl_);
      s.player = &player_->transform();
      s.spawnRadius = radius;
    });
  }
  std::vector<eng::GameObject*> Spawned() {
    std::vector<eng::GameObject*> out;
    for (eng::GameObject* g : eng::AllSceneObjects())
      if (g->name().rfind("Walker", 0) == 0) out.push_back(g);
    return out;
  }
  eng::GameObject* player_ = nullptr;
  eng::GameObject* tmpl_ = nullptr;
};

TEST_F(Spawner, PlacesEightAndNeverMoreAlsoAfterDeactivations) {
  CreateAI& s = Make(60);
  Seconds(40);
  EXPECT_EQ(s.currentHumans, 8);
  ASSERT_EQ(Spawned().size(), 8u);
  // Deactivated walkers keep their place in the count, so none of them is replaced.
  for (eng::GameObject* g : Spawned()) g->SetActive(false);
  Seconds(20);
  EXPECT_EQ(s.currentHumans, 8);
  EXPECT_EQ(Spawned().size(), 8u);
}

TEST_F(Spawner, OneAttemptPerInterval) {
  CreateAI& s = Make(60);
  // Attempts fall at 2 s and 4 s: none has run at 1.9 s, one by 2.1 s, still one at 3.8 s and two
  // by 4.2 s.
  Seconds(1.9);
  EXPECT_EQ(s.currentHumans, 0);
  Seconds(0.2);
  EXPECT_EQ(s.currentHumans, 1);
  Seconds(1.7);
  EXPECT_EQ(s.currentHumans, 1);
  Seconds(0.4);
  EXPECT_EQ(s.currentHumans, 2);
}

TEST_F(Spawner, NoCivilianWithinTwentyFiveMetresOfAPlayerCollider) {
  eng::GameObject& officer = eng::GameObject::Create("Officer");
  officer.transform().SetPosition({0, 1, 0});
  content::AddPlayerProxyCollider(officer, {0, 0, 0}, 0.25f);
  CreateAI& near = Make(20);  // every point it can find is within 25 m of the officer
  Seconds(30);
  EXPECT_EQ(near.currentHumans, 0);

  // The same spawner starts placing once its radius reaches beyond the 25 m.
  near.spawnRadius = 70;
  Seconds(40);
  EXPECT_GT(near.currentHumans, 0);
  for (eng::GameObject* g : Spawned())
    EXPECT_GT(eng::Distance(g->transform().position(), officer.transform().position()), 25.0f);
}

TEST_F(Spawner, TheSceneSpawnerPlacesItsCiviliansAroundTheOfficer) {
  GameManager& gm = content::BuildGameplayScene();
  Frame();
  ASSERT_TRUE(gm.CivilianAIManager);
  Seconds(60);
  EXPECT_EQ(gm.CivilianAIManager->currentHumans, 8);
  int checkable = 0;
  for (GeneralAIController* c : eng::FindObjectsOfType<GeneralAIController>()) checkable += c->Marker != nullptr;
  EXPECT_EQ(checkable, 10);  // the two placed civilians and the eight spawned
}

}  // namespace
