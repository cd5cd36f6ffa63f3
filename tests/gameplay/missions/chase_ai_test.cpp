/*
 * Checks that a runner on a navigation mesh stands still until the player is within 10 m, then
 * runs to its point and does not stop again when the player leaves. SetUp() bakes the mesh before
 * it creates the agent, and steps one frame so that the test begins with a started runner.
 */
#include <cmath>

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/missions/chase_ai.h"
#include "tests/support/engine_test.h"

namespace {

class ChaseAITest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::GameObject& floor = eng::GameObject::Create("Ground");
    floor.navigationStatic = true;
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {80, 1, 80}; });
    eng::NavMesh::Build();
    eng::GameObject& goal = eng::GameObject::Create("RunnerGoal");
    goal.transform().SetPosition({0, 0, 25});
    eng::GameObject& go = eng::GameObject::Create("Runner");
    // The agent is added before ChaseAI, so it is already on the object when that script needs it.
    go.AddComponent<eng::NavMeshAgent>();
    runner = &go.AddComponentWith<ChaseAI>([&](ChaseAI& c) { c.destinationPoint = &goal.transform(); });
    Frame();
  }
  eng::GameObject& Visitor(const char* tag, float x) {
    eng::GameObject& go = eng::GameObject::Create("Visitor");
    go.SetTag(tag);
    go.transform().SetPosition({x, 1, 0});
    // A kinematic body does not fall, so a visitor stays where the test puts it.
    go.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& b) { b.SetIsKinematic(true); });
    go.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {0.2f, 0.2f, 0.2f}; });
    return go;
  }
  ChaseAI* runner = nullptr;
};

TEST_F(ChaseAITest, StandsUntilThePlayerComesWithinTenMetresThenRunsToItsPoint) {
  EXPECT_TRUE(runner->agent->isStopped());
  Visitor("Untagged", 3);
  // The box is 0.2 m wide, so its near face is at 10.4 m, still out of range; at 9.5 m the whole
  // box is inside.
  eng::GameObject& player = Visitor("Player", 10.5f);
  Seconds(2);
  EXPECT_FALSE(runner->isChasing);  // others nearby and the player beyond 10 m
  EXPECT_LT(eng::Magnitude(runner->transform().position()), 0.5f);

  player.transform().SetPosition({9.5f, 1, 0});
  Seconds(0.1);
  EXPECT_TRUE(runner->isChasing);
  EXPECT_FALSE(runner->agent->isStopped());
  player.transform().SetPosition({60, 1, 0});  // never back to standing
  // The point is 25 m away, so an average of about 1.6 m/s is enough to come within 1 m of it.
  Seconds(15);
  EXPECT_TRUE(runner->isChasing);
  const eng::Vec3 p = runner->transform().position();
  EXPECT_LT(std::hypot(p.x, p.z - 25), 1.0f);
}

}  // namespace
