#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"

namespace eng {
namespace {

constexpr float kDt = 1.0f / 50;

class NavAgentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    NavGeometry g;
    g.AddQuad(Vec3(0), 40, 40);
    g.AddBox(Vec3(0, 1, 0), QuatIdentity(), Vec3(2, 1, 6));  // a wall between the two sides
    ASSERT_TRUE(NavMesh::Build(g));
  }
  NavMeshAgent& MakeAgent(const Vec3& at) {
    GameObject& go = GameObject::Create("Agent");
    go.transform().SetPosition(at);
    return go.AddComponent<NavMeshAgent>();
  }
  void Step(int frames = 1) { Engine::Get().RunFrames(frames, kDt); }
};

TEST_F(NavAgentTest, WalksAroundTheWallAndStopsWithinStoppingDistance) {
  NavMeshAgent& agent = MakeAgent(Vec3(-10, 0, 0));
  agent.SetStoppingDistance(1.0f);
  ASSERT_TRUE(agent.isOnNavMesh());
  const Vec3 target(10, 0, 0);
  ASSERT_TRUE(agent.SetDestination(target));
  EXPECT_TRUE(agent.pathPending());
  EXPECT_FALSE(agent.hasPath());
  EXPECT_EQ(agent.remainingDistance(), Infinity);

  Step();
  EXPECT_FALSE(agent.pathPending());
  EXPECT_TRUE(agent.hasPath());
  EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathComplete);
  EXPECT_GT(agent.remainingDistance(), 21.0f);  // round the wall, not through it

  Vec3 last = agent.transform().position();
  float fastest = 0;
  bool enteredWall = false;
  for (int i = 0; i < 20 * 50; ++i) {
    Step();
    const Vec3 p = agent.transform().position();
    fastest = std::max(fastest, glm::distance(p, last) / kDt);
    enteredWall |= std::fabs(p.x) < 2.0f && std::fabs(p.z) < 6.0f;
    last = p;
  }
  EXPECT_FALSE(enteredWall);
  EXPECT_LE(fastest, agent.speed() * 1.01f);
  EXPECT_GT(fastest, agent.speed() * 0.9f);
  EXPECT_LE(agent.remainingDistance(), agent.stoppingDistance());
  EXPECT_LE(glm::distance(agent.transform().position(), target), agent.stoppingDistance() + 0.05f);
  EXPECT_GT(glm::distance(agent.transform().position(), target), 0.5f);  // it braked to stop, not at the point
  EXPECT_LT(Magnitude(agent.velocity()), 0.05f);
  EXPECT_EQ(agent.desiredVelocity(), Vec3(0));
  EXPECT_EQ(agent.nextPosition(), agent.transform().position());
  // Facing the way it last walked (towards the target).
  EXPECT_GT(glm::dot(agent.transform().forward(), Normalized(target - agent.transform().position())), 0.7f);
}

TEST_F(NavAgentTest, AccelerationLimitsHowFastItSpeedsUpAndTurns) {
  NavMeshAgent& agent = MakeAgent(Vec3(-10, 0, -10));
  agent.SetAcceleration(2.0f);
  agent.SetAngularSpeed(90.0f);
  agent.transform().SetRotation(LookRotation(vec3::back));
  ASSERT_TRUE(agent.SetDestination(Vec3(10, 0, -10)));
  Step(10);  // 0.2 s
  EXPECT_NEAR(Magnitude(agent.velocity()), 0.4f, 0.05f);
  EXPECT_NEAR(Magnitude(agent.desiredVelocity()), agent.speed(), 1e-3f);
  // Turned from facing -z towards +x at 90 degrees a second: 18 degrees so far, at most.
  EXPECT_NEAR(Angle(agent.transform().forward(), vec3::back), 18.0f, 1.0f);
}

TEST_F(NavAgentTest, StopResumeAndResetPath) {
  NavMeshAgent& agent = MakeAgent(Vec3(-10, 0, -10));
  ASSERT_TRUE(agent.SetDestination(Vec3(10, 0, -10)));
  Step(50);
  agent.Stop();
  EXPECT_TRUE(agent.isStopped());
  Step(100);  // it brakes at its acceleration, then stands
  const Vec3 held = agent.transform().position();
  Step(25);
  EXPECT_EQ(agent.transform().position(), held);
  EXPECT_EQ(agent.desiredVelocity(), Vec3(0));
  EXPECT_TRUE(agent.hasPath());
  // A new destination does not resume a stopped agent.
  ASSERT_TRUE(agent.SetDestination(Vec3(10, 0, -12)));
  Step(25);
  EXPECT_EQ(agent.transform().position(), held);
  agent.Resume();
  Step(25);
  EXPECT_GT(agent.transform().position().x, held.x + 0.5f);

  agent.ResetPath();
  EXPECT_FALSE(agent.hasPath());
  EXPECT_EQ(agent.remainingDistance(), 0.0f);
  EXPECT_EQ(agent.destination(), agent.nextPosition());
  Step(200);
  EXPECT_LT(Magnitude(agent.velocity()), 1e-3f);
}

TEST_F(NavAgentTest, PartialPathToAnUnreachableTarget) {
  NavMeshAgent& agent = MakeAgent(Vec3(-10, 0, -10));
  // The top of the 2 m wall is mesh, but nobody climbs there.
  ASSERT_TRUE(agent.SetDestination(Vec3(0, 2, 0)));
  Step(30 * 50);
  EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathPartial);
  EXPECT_LT(glm::distance(agent.transform().position(), agent.path().corners().back()), 0.1f);
  EXPECT_LT(Magnitude(agent.velocity()), 0.05f);
  // Off the mesh entirely: refused.
  EXPECT_FALSE(agent.SetDestination(Vec3(0, 30, 0)));
}

TEST_F(NavAgentTest, UpdatePositionOffLeavesTheTransformAlone) {
  NavMeshAgent& agent = MakeAgent(Vec3(-10, 0, -10));
  agent.SetUpdatePosition(false);
  agent.SetUpdateRotation(false);
  const Quat rot = agent.transform().rotation();
  ASSERT_TRUE(agent.SetDestination(Vec3(10, 0, -10)));
  Step(50);
  EXPECT_EQ(agent.transform().position(), Vec3(-10, 0, -10));
  EXPECT_EQ(agent.transform().rotation(), rot);
  EXPECT_GT(agent.nextPosition().x, -9.0f);
  agent.SetUpdatePosition(true);
  EXPECT_EQ(agent.transform().position(), agent.nextPosition());
}

TEST_F(NavAgentTest, FollowsOutsideMovesOfItsTransformAlongTheMesh) {
  NavMeshAgent& agent = MakeAgent(Vec3(-10, 0, -10));
  agent.SetUpdateRotation(false);
  Step();
  // A parent or a script moving the object: the agent goes with it.
  agent.transform().SetPosition(Vec3(-9, 0, -10));
  Step();
  EXPECT_NEAR(agent.nextPosition().x, -9.0f, 0.01f);
  // Into the wall: held at the mesh's edge.
  agent.transform().SetPosition(Vec3(-2.5f, 0, -5));
  Step();
  agent.transform().SetPosition(Vec3(0, 0, -5));
  Step();
  EXPECT_LT(agent.nextPosition().x, -2.3f);
  EXPECT_EQ(agent.transform().position(), agent.nextPosition());
  // Onto other mesh it cannot walk to (the top of the wall): taken there.
  agent.transform().SetPosition(Vec3(0, 2, -4));
  Step();
  EXPECT_NEAR(glm::distance(agent.nextPosition(), Vec3(0, 2, -4)), 0, 0.1f);
  // Far away: re-placed there.
  agent.transform().SetPosition(Vec3(12, 0, 12));
  Step();
  EXPECT_NEAR(glm::distance(agent.nextPosition(), Vec3(12, 0, 12)), 0, 0.05f);
}

TEST_F(NavAgentTest, WarpPlacementAndRebuilds) {
  NavMeshAgent& agent = MakeAgent(Vec3(-10, 0, -10));
  ASSERT_TRUE(agent.SetDestination(Vec3(10, 0, -10)));
  Step();
  EXPECT_TRUE(agent.Warp(Vec3(5, 0.5f, 5)));
  EXPECT_NEAR(glm::distance(agent.transform().position(), Vec3(5, 0, 5)), 0, 0.05f);
  EXPECT_FALSE(agent.hasPath());
  EXPECT_FALSE(agent.Warp(Vec3(100, 0, 100)));
  EXPECT_NEAR(agent.transform().position().x, 5.0f, 0.05f);

  // An agent far from any mesh is not on it and cannot take destinations.
  NavMeshAgent& lost = MakeAgent(Vec3(0, 50, 0));
  EXPECT_FALSE(lost.isOnNavMesh());
  EXPECT_FALSE(lost.SetDestination(Vec3(10, 0, 10)));
  EXPECT_EQ(lost.destination(), Vec3(Infinity));

  // Without a mesh nobody is placed; a rebuild places them again and re-plans.
  ASSERT_TRUE(agent.SetDestination(Vec3(-10, 0, -10)));
  NavMesh::Clear();
  EXPECT_FALSE(agent.isOnNavMesh());
  Step();
  NavGeometry g;
  g.AddQuad(Vec3(0), 40, 40);
  ASSERT_TRUE(NavMesh::Build(g));
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_TRUE(agent.hasPath());
  EXPECT_NEAR(agent.remainingDistance(), glm::distance(Vec3(5, 0, 5), Vec3(-10, 0, -10)), 0.2f);

  // Disabling forgets the path; enabling places it again.
  agent.SetEnabled(false);
  EXPECT_FALSE(agent.isOnNavMesh());
  agent.SetEnabled(true);
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.hasPath());
}

TEST_F(NavAgentTest, AreaMaskKeepsTheAgentOnItsAreas) {
  NavGeometry g;
  g.AddQuad(Vec3(0), 40, 40);
  g.AddQuad(Vec3(0, 0, -4), 2, 32, NavMesh::kJump);  // open only beyond z = 12
  ASSERT_TRUE(NavMesh::Build(g));
  NavMeshAgent& agent = MakeAgent(Vec3(-10, 0, 0));
  agent.SetAreaMask(1 << NavMesh::kWalkable);
  ASSERT_TRUE(agent.SetDestination(Vec3(10, 0, 0)));
  bool onJump = false;
  for (int i = 0; i < 30 * 50; ++i) {
    Step();
    const Vec3 p = agent.transform().position();
    onJump |= std::fabs(p.x) < 0.9f && p.z < 11.9f;
  }
  EXPECT_FALSE(onJump);
  EXPECT_LT(glm::distance(agent.transform().position(), Vec3(10, 0, 0)), 0.1f);
}

TEST_F(NavAgentTest, CopiesStartWithoutThePathOfTheirOriginal) {
  NavMeshAgent& agent = MakeAgent(Vec3(-10, 0, -10));
  agent.SetSpeed(6);
  ASSERT_TRUE(agent.SetDestination(Vec3(10, 0, -10)));
  Step();
  GameObject& copy = Instantiate(agent.gameObject());
  auto* c = copy.GetComponent<NavMeshAgent>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->speed(), 6.0f);
  EXPECT_TRUE(c->isOnNavMesh());
  EXPECT_FALSE(c->hasPath());
  EXPECT_TRUE(agent.hasPath());
}

}  // namespace
}  // namespace eng
