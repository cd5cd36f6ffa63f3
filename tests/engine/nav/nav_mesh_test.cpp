#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh.h"

namespace eng {
namespace {

// A 40 m x 40 m floor at y = 0 (the mesh keeps the default 0.5 m agent radius from its rim).
NavGeometry Floor(float size = 40) {
  NavGeometry g;
  g.AddQuad(Vec3(0), size, size);
  return g;
}

// True when the horizontal segment a-b crosses the rectangle |x| <= hx, |z| <= hz.
bool SegmentCrossesRect(const Vec3& a, const Vec3& b, float hx, float hz) {
  for (int i = 0; i <= 200; ++i) {
    const Vec3 p = glm::mix(a, b, i / 200.0f);
    if (std::fabs(p.x) < hx && std::fabs(p.z) < hz) return true;
  }
  return false;
}

class NavMeshTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Reset(); }
};

TEST_F(NavMeshTest, PathBendsAroundABoxAndIsLongerThanTheStraightLine) {
  NavGeometry g = Floor();
  g.AddBox(Vec3(0, 1, 0), QuatIdentity(), Vec3(2, 1, 6));  // a wall across the direct route
  ASSERT_TRUE(NavMesh::Build(g));

  NavMeshPath path;
  const Vec3 from(-10, 0, 0), to(10, 0, 0);
  ASSERT_TRUE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
  ASSERT_GE(path.cornerCount(), 3);
  EXPECT_NEAR(glm::distance(path.corners().front(), from), 0, 0.2f);
  EXPECT_NEAR(glm::distance(path.corners().back(), to), 0, 0.2f);
  EXPECT_GT(path.length(), glm::distance(from, to) + 1.0f);
  // The corners go round the end of the wall and no leg cuts through it.
  float widest = 0;
  for (const Vec3& c : path.corners()) widest = std::max(widest, std::fabs(c.z));
  EXPECT_GE(widest, 6.0f);
  for (int i = 1; i < path.cornerCount(); ++i)
    EXPECT_FALSE(SegmentCrossesRect(path.corners()[i - 1], path.corners()[i], 2.0f, 6.0f)) << "leg " << i;
  // The top of the 2 m block is not reachable from the floor (too high to climb).
  EXPECT_TRUE(NavMesh::CalculatePath(from, Vec3(0, 2, 0), NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
}

TEST_F(NavMeshTest, TargetOnADisconnectedIslandGivesAPartialPathEndingAtTheGap) {
  NavGeometry g;
  g.AddQuad(Vec3(-11, 0, 0), 18, 18);  // x from -20 to -2
  g.AddQuad(Vec3(11, 0, 0), 18, 18);   // x from 2 to 20
  ASSERT_TRUE(NavMesh::Build(g));

  NavMeshPath path;
  const Vec3 from(-10, 0, 0), to(10, 0, 0);
  ASSERT_TRUE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
  const Vec3 end = path.corners().back();
  EXPECT_NEAR(end.x, -2.6f, 0.2f);  // the island's rim, kept a radius (and a voxel) from its edge
  EXPECT_NEAR(end.z, 0.0f, 0.2f);
  EXPECT_LT(path.length(), glm::distance(from, to));

  // A start that is nowhere near the mesh gives no path at all.
  EXPECT_FALSE(NavMesh::CalculatePath(Vec3(-10, 30, 0), to, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
  EXPECT_EQ(path.cornerCount(), 0);
  EXPECT_EQ(path.length(), 0);
}

TEST_F(NavMeshTest, SamplePositionUsesTheStraightDistanceWithinTheRadius) {
  ASSERT_TRUE(NavMesh::Build(Floor(10)));  // walkable to a radius (and a voxel or two) from the rim
  struct Case {
    Vec3 source;
    float maxDistance;
    bool found;
    Vec3 position;
  };
  const Case cases[] = {
      {Vec3(1, 1, 2), 2.0f, true, Vec3(1, 0, 2)},          // straight above
      {Vec3(1, 5, 2), 2.0f, false, Vec3(0)},               // too high
      {Vec3(6, 0, 6), 2.0f, false, Vec3(0)},               // the corner is inside a 2 m box, not 2 m
      {Vec3(6, 0, 6), 2.6f, true, Vec3(4.35f, 0, 4.35f)},  // the same corner with a wider radius
      {Vec3(6, 0, 0), 2.0f, true, Vec3(4.35f, 0, 0)},      // off the side
  };
  for (const Case& c : cases) {
    NavMeshHit hit;
    const bool found = NavMesh::SamplePosition(c.source, hit, c.maxDistance, NavMesh::AllAreas);
    EXPECT_EQ(found, c.found) << c.source.x << "," << c.source.y << "," << c.source.z;
    EXPECT_EQ(hit.hit, c.found);
    if (!found || !c.found) continue;
    EXPECT_NEAR(glm::distance(hit.position, c.position), 0, 0.2f);
    EXPECT_NEAR(hit.distance, glm::distance(c.source, hit.position), 1e-3f);
    EXPECT_LE(hit.distance, c.maxDistance);
    EXPECT_EQ(hit.mask, 1 << NavMesh::kWalkable);
  }
}

TEST_F(NavMeshTest, RaycastReportsTheEdgeThatBlocksIt) {
  NavGeometry g = Floor();
  g.AddBox(Vec3(0, 1, 0), QuatIdentity(), Vec3(2, 1, 6));
  ASSERT_TRUE(NavMesh::Build(g));

  NavMeshHit hit;
  EXPECT_TRUE(NavMesh::Raycast(Vec3(-10, 0, 0), Vec3(10, 0, 0), hit, NavMesh::AllAreas));
  EXPECT_TRUE(hit.hit);
  EXPECT_NEAR(hit.position.x, -2.6f, 0.2f);
  EXPECT_NEAR(hit.position.z, 0.0f, 0.05f);
  EXPECT_NEAR(hit.distance, 7.4f, 0.2f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 0.05f);  // facing back towards the caster

  // Beside the wall nothing is in the way: the ray reaches its target.
  EXPECT_FALSE(NavMesh::Raycast(Vec3(-10, 0, -10), Vec3(10, 0, -10), hit, NavMesh::AllAreas));
  EXPECT_FALSE(hit.hit);
  EXPECT_NEAR(glm::distance(hit.position, Vec3(10, 0, -10)), 0, 0.02f);
  EXPECT_NEAR(hit.distance, 20.0f, 0.1f);

  // Leaving the mesh counts as blocked; so does starting off it.
  EXPECT_TRUE(NavMesh::Raycast(Vec3(10, 0, -10), Vec3(30, 0, -10), hit, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.x, 19.4f, 0.2f);
  EXPECT_TRUE(NavMesh::Raycast(Vec3(0, 40, 0), Vec3(10, 0, 0), hit, NavMesh::AllAreas));
  EXPECT_EQ(hit.distance, 0);
  EXPECT_EQ(hit.position, Vec3(0, 40, 0));
}

TEST_F(NavMeshTest, ClosestEdgeAndOnMeshTest) {
  NavGeometry g = Floor(10);
  ASSERT_TRUE(NavMesh::Build(g));
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::FindClosestEdge(Vec3(3, 0, 0.5f), hit, NavMesh::AllAreas));
  EXPECT_NEAR(hit.distance, 1.4f, 0.2f);
  EXPECT_NEAR(hit.position.x, 4.4f, 0.2f);
  EXPECT_NEAR(hit.position.z, 0.5f, 0.3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 0.05f);  // into the mesh
  EXPECT_FALSE(NavMesh::FindClosestEdge(Vec3(3, 30, 0), hit, NavMesh::AllAreas));

  EXPECT_TRUE(NavMesh::IsOnNavMesh(Vec3(1, 0, 1)));
  EXPECT_TRUE(NavMesh::IsOnNavMesh(Vec3(1, 0.3f, 1)));
  EXPECT_FALSE(NavMesh::IsOnNavMesh(Vec3(1, 1.5f, 1)));
  EXPECT_FALSE(NavMesh::IsOnNavMesh(Vec3(4.9f, 0, 1)));  // on the floor, but inside the rim margin
  EXPECT_FALSE(NavMesh::IsOnNavMesh(Vec3(1, 0, 1), 1 << NavMesh::kJump));
}

TEST_F(NavMeshTest, AreasCostsAndMasksSteerPaths) {
  EXPECT_EQ(NavMesh::GetAreaFromName("Walkable"), 0);
  EXPECT_EQ(NavMesh::GetAreaFromName("Not Walkable"), 1);
  EXPECT_EQ(NavMesh::GetAreaFromName("Jump"), 2);
  EXPECT_EQ(NavMesh::GetAreaFromName("Water"), -1);
  EXPECT_EQ(NavMesh::GetAreaCost(NavMesh::kJump), 2.0f);

  // A "Jump" strip across the middle, open only at its far end (z > 12).
  NavGeometry g = Floor();
  g.AddQuad(Vec3(0, 0, -4), 2, 32, NavMesh::kJump);
  // A block whose top is "Not Walkable".
  g.AddBox(Vec3(-12, 0.5f, -12), QuatIdentity(), Vec3(3, 0.5f, 3), NavMesh::kNotWalkable);
  ASSERT_TRUE(NavMesh::Build(g));

  const Vec3 from(-10, 0, 0), to(10, 0, 0);
  auto farthestZ = [](const NavMeshPath& p) {
    float z = -100;
    for (const Vec3& c : p.corners()) z = std::max(z, c.z);
    return z;
  };
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
  EXPECT_LT(farthestZ(path), 1.0f);  // crossing costs 2 x 2 m: cheaper than the detour

  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition(Vec3(0, 0, 0), hit, 0.5f, NavMesh::AllAreas));
  EXPECT_EQ(hit.mask, 1 << NavMesh::kJump);

  // Walkable only: round the end of the strip.
  ASSERT_TRUE(NavMesh::CalculatePath(from, to, 1 << NavMesh::kWalkable, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
  EXPECT_GT(farthestZ(path), 11.9f);
  // Dear jumps: also round the end.
  NavMesh::SetAreaCost(NavMesh::kJump, 100);
  ASSERT_TRUE(NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path));
  EXPECT_GT(farthestZ(path), 11.9f);
  NavMesh::SetAreaCost(NavMesh::kJump, 0.1f);  // raised to 1: a cheaper-than-distance cost breaks A*
  EXPECT_EQ(NavMesh::GetAreaCost(NavMesh::kJump), 1.0f);

  // The not-walkable block has no mesh on top, but still stands in the way.
  EXPECT_FALSE(NavMesh::SamplePosition(Vec3(-12, 1, -12), hit, 0.5f, NavMesh::AllAreas));
  EXPECT_TRUE(NavMesh::Raycast(Vec3(-12, 0, -4), Vec3(-12, 0, -18), hit, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.z, -8.4f, 0.2f);
}

TEST_F(NavMeshTest, ClosedBoxesAreSolidAndSlopesBeyondTheLimitAreNotWalkable) {
  NavGeometry g = Floor();
  // A 3 m high hollow-looking box: its inside must not be a walkable floor.
  g.AddBox(Vec3(8, 1.5f, 8), QuatIdentity(), Vec3(3, 1.5f, 3));
  // Ramps: 40 degrees is steeper than a 30 degree limit, 20 degrees is not.
  NavMeshBuildSettings settings;
  settings.agentSlope = 30;
  NavMesh::SetBuildSettings(settings);
  const Quat steep = FromEuler(40, 0, 0), gentle = FromEuler(20, 0, 0);
  g.AddBox(Vec3(-8, 0, 8), steep, Vec3(2, 0.1f, 4));
  g.AddBox(Vec3(-8, 0, -8), gentle, Vec3(2, 0.1f, 4));
  ASSERT_TRUE(NavMesh::Build(g));
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition(Vec3(8, 0.1f, 8), hit, 0.4f, NavMesh::AllAreas));
  EXPECT_TRUE(NavMesh::SamplePosition(Vec3(8, 3.0f, 8), hit, 0.2f, NavMesh::AllAreas));  // its roof
  // Points on the upper faces, 1.5 m up each ramp.
  const Vec3 onSteep = Vec3(-8, 0, 8) + steep * Vec3(0, 0.1f, -1.5f);
  const Vec3 onGentle = Vec3(-8, 0, -8) + gentle * Vec3(0, 0.1f, -1.5f);
  ASSERT_GT(onSteep.y, 1.0f);
  EXPECT_FALSE(NavMesh::SamplePosition(onSteep, hit, 0.3f, NavMesh::AllAreas));
  EXPECT_TRUE(NavMesh::SamplePosition(onGentle, hit, 0.3f, NavMesh::AllAreas));
}

TEST_F(NavMeshTest, LargeWorldsAreTiledAndClearRemovesTheMesh) {
  NavMeshPath path;
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::hasMesh());
  EXPECT_FALSE(NavMesh::CalculatePath(Vec3(0), Vec3(1, 0, 0), NavMesh::AllAreas, path));
  EXPECT_FALSE(NavMesh::SamplePosition(Vec3(0), hit, 10, NavMesh::AllAreas));
  EXPECT_FALSE(NavMesh::Build(NavGeometry{}));

  NavGeometry g = Floor(150);
  g.AddBox(Vec3(0, 1, 0), QuatIdentity(), Vec3(1, 1, 60));
  ASSERT_TRUE(NavMesh::Build(g));
  EXPECT_GT(NavMesh::tileCount(), 1);
  // A path that crosses several tiles and goes round a long wall.
  ASSERT_TRUE(NavMesh::CalculatePath(Vec3(-60, 0, 0), Vec3(60, 0, 0), NavMesh::AllAreas, path));
  EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
  EXPECT_GT(path.length(), 150.0f);

  NavMesh::Clear();
  EXPECT_FALSE(NavMesh::hasMesh());
  EXPECT_FALSE(NavMesh::CalculatePath(Vec3(-60, 0, 0), Vec3(60, 0, 0), NavMesh::AllAreas, path));
  EXPECT_TRUE(NavMesh::Raycast(Vec3(-60, 0, 0), Vec3(60, 0, 0), hit, NavMesh::AllAreas));
}

TEST(NavMeshPathTest, CornersNonAllocHonoursTheCapacity) {
  NavMeshPath p;
  p.Set(NavMeshPathStatus::PathComplete, {Vec3(0), Vec3(3, 0, 0), Vec3(3, 0, 4)});
  EXPECT_FLOAT_EQ(p.length(), 7.0f);
  std::vector<Vec3> two(2, Vec3(-1));
  EXPECT_EQ(p.GetCornersNonAlloc(two), 2);
  EXPECT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1], Vec3(3, 0, 0));
  Vec3 many[8];
  EXPECT_EQ(p.GetCornersNonAlloc(many, 8), 3);
  EXPECT_EQ(p.GetCornersNonAlloc(many, 0), 0);
  p.ClearCorners();
  EXPECT_EQ(p.status(), NavMeshPathStatus::PathInvalid);
  EXPECT_EQ(p.GetCornersNonAlloc(many, 8), 0);
}

}  // namespace
}  // namespace eng
