#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/terrain.h"

namespace eng {
namespace {

BoxCollider& AddBox(GameObject& go, const Vec3& center, const Vec3& size) {
  return go.AddComponentWith<BoxCollider>([&](BoxCollider& b) {
    b.center = center;
    b.size = size;
  });
}

float FarthestZ(const NavMeshPath& p) {
  float z = -1000;
  for (const Vec3& c : p.corners()) z = std::max(z, std::fabs(c.z));
  return z;
}

class NavSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    NavMesh::SetGeometrySource(nullptr);
  }
  void TearDown() override { NavMesh::SetGeometrySource(nullptr); }

  // A static 40 x 40 ground whose top is y = 0, with a wall (a child) across its middle.
  GameObject& Ground() {
    GameObject& ground = GameObject::Create("Ground");
    ground.navigationStatic = true;
    AddBox(ground, Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    GameObject& wall = GameObject::Create("Wall");
    wall.transform().SetParent(&ground.transform());
    wall.transform().SetPosition(Vec3(0, 1, 0));
    AddBox(wall, Vec3(0), Vec3(4, 2, 12));
    return ground;
  }
};

TEST_F(NavSceneTest, BakesStaticCollidersAndTheirDescendantsOnly) {
  Ground();
  // Not static: a crate standing in the way of a second route does not block it.
  GameObject& crate = GameObject::Create("Crate");
  AddBox(crate, Vec3(0, 1, -15), Vec3(4, 2, 4));
  // Static but a trigger or switched off: ignored too.
  GameObject& zone = GameObject::Create("Zone");
  zone.navigationStatic = true;
  AddBox(zone, Vec3(10, 1, 10), Vec3(3, 2, 3)).isTrigger = true;
  AddBox(zone, Vec3(-10, 1, 10), Vec3(3, 2, 3)).SetEnabled(false);
  // An inactive static object contributes nothing.
  GameObject& hidden = GameObject::Create("Hidden");
  hidden.navigationStatic = true;
  AddBox(hidden, Vec3(0, 1, 15), Vec3(4, 2, 4));
  hidden.SetActive(false);

  ASSERT_TRUE(NavMesh::Build());
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(Vec3(-10, 0, 0), Vec3(10, 0, 0), NavMesh::AllAreas, path));
  EXPECT_GE(FarthestZ(path), 6.0f);  // round the child wall
  ASSERT_TRUE(NavMesh::CalculatePath(Vec3(-10, 0, -15), Vec3(10, 0, -15), NavMesh::AllAreas, path));
  EXPECT_EQ(path.cornerCount(), 2);  // straight through the crate
  ASSERT_TRUE(NavMesh::CalculatePath(Vec3(-10, 0, 15), Vec3(10, 0, 15), NavMesh::AllAreas, path));
  EXPECT_EQ(path.cornerCount(), 2);
  NavMeshHit hit;
  EXPECT_TRUE(NavMesh::SamplePosition(Vec3(10, 0, 10), hit, 0.2f, NavMesh::AllAreas));
  EXPECT_TRUE(NavMesh::SamplePosition(Vec3(-10, 0, 10), hit, 0.2f, NavMesh::AllAreas));
}

TEST_F(NavSceneTest, AreasHullsAndTerrains) {
  GameObject& ground = Ground();
  // A "Jump" pad: the area applies to the object and its descendants.
  GameObject& pad = GameObject::Create("Pad");
  pad.transform().SetParent(&ground.transform());
  pad.AddComponent<NavMeshArea>().area = NavMesh::kJump;
  GameObject& padTop = GameObject::Create("PadTop");
  padTop.transform().SetParent(&pad.transform());
  AddBox(padTop, Vec3(-12, 0.1f, -12), Vec3(6, 0.2f, 6));
  // A convex block given by points (a 3 x 1 x 3 box, rotated 45 degrees by its object).
  GameObject& rock = GameObject::Create("Rock");
  rock.transform().SetParent(&ground.transform());
  rock.transform().SetPosition(Vec3(12, 0, 12));
  rock.transform().SetRotation(FromEuler(0, 45, 0));
  auto& hull = rock.AddComponent<MeshCollider>();
  for (int i = 0; i < 8; ++i)
    hull.vertices.push_back(Vec3((i & 1) ? 1.5f : -1.5f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 1.5f : -1.5f));
  // A terrain rising 2 m over 64 m, beside the ground.
  auto& data = Engine::Get().NewAsset<TerrainData>();
  data.SetHeightmapResolution(33);
  data.SetSize(Vec3(64, 10, 64));
  std::vector<float> h(33 * 33);
  for (int z = 0; z < 33; ++z)
    for (int x = 0; x < 33; ++x) h[static_cast<size_t>(z * 33 + x)] = 0.2f * x / 32.0f;
  data.SetHeightsDirect(h);
  GameObject& land = GameObject::Create("Land");
  land.navigationStatic = true;
  land.transform().SetPosition(Vec3(30, 0, -32));
  land.AddComponent<TerrainCollider>().terrainData = &data;

  ASSERT_TRUE(NavMesh::Build());
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition(Vec3(-12, 0.2f, -12), hit, 0.3f, NavMesh::AllAreas));
  EXPECT_EQ(hit.mask, 1 << NavMesh::kJump);
  // The hull is solid with a top at y = 1; its rotated corner reaches out to 12 + 2.12 on x.
  EXPECT_TRUE(NavMesh::SamplePosition(Vec3(12, 1, 12), hit, 0.2f, NavMesh::AllAreas));
  EXPECT_FALSE(NavMesh::SamplePosition(Vec3(12, 0, 12), hit, 0.4f, NavMesh::AllAreas));
  EXPECT_TRUE(NavMesh::Raycast(Vec3(18, 0, 12), Vec3(12, 0, 12), hit, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.x, 12 + 2.12f + 0.6f, 0.25f);
  // Terrain heights: 1.5 m up three quarters of the way across.
  ASSERT_TRUE(NavMesh::SamplePosition(Vec3(30 + 48, 3, 0), hit, 3.0f, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.y, 1.5f, 0.15f);
}

TEST_F(NavSceneTest, ASceneBuiltBeforeAnyoneNeededNavigationIsBakedOnFirstUse) {
  Ground();
  NavMeshHit hit;
  EXPECT_TRUE(NavMesh::SamplePosition(Vec3(-10, 0, 0), hit, 0.2f, NavMesh::AllAreas));
  // An explicit Clear is respected: no bake behind the caller's back.
  NavMesh::Clear();
  EXPECT_FALSE(NavMesh::SamplePosition(Vec3(-10, 0, 0), hit, 0.2f, NavMesh::AllAreas));
}

TEST_F(NavSceneTest, RebuildsWhenASceneLoadsAndHonoursAGeometrySource) {
  SceneManager::Register("NavSceneTest.Yard", -1, [] {
    GameObject& ground = GameObject::Create("Ground");
    ground.navigationStatic = true;
    ground.AddComponentWith<BoxCollider>([](BoxCollider& b) {
      b.center = Vec3(0, -0.5f, 0);
      b.size = Vec3(20, 1, 20);
    });
    GameObject& walker = GameObject::Create("Walker");
    walker.transform().SetPosition(Vec3(-5, 0, 0));
    walker.AddComponent<NavMeshAgent>();
  });
  SceneManager::LoadSceneNow("NavSceneTest.Yard");
  ASSERT_TRUE(NavMesh::hasMesh());
  auto* walker = FindObjectOfType<NavMeshAgent>();
  ASSERT_NE(walker, nullptr);
  EXPECT_TRUE(walker->isOnNavMesh());
  ASSERT_TRUE(walker->SetDestination(Vec3(5, 0, 0)));
  Engine::Get().RunSeconds(5, 0.02f);
  EXPECT_NEAR(glm::distance(walker->transform().position(), Vec3(5, 0, 0)), 0, 0.05f);

  // A source replaces the collider walk: here a far-away floor only.
  NavMesh::SetGeometrySource([](NavGeometry& g) { g.AddQuad(Vec3(100, 0, 0), 10, 10); });
  ASSERT_TRUE(NavMesh::Build());
  NavMeshHit hit;
  EXPECT_FALSE(NavMesh::SamplePosition(Vec3(0), hit, 1, NavMesh::AllAreas));
  EXPECT_TRUE(NavMesh::SamplePosition(Vec3(100, 0, 0), hit, 1, NavMesh::AllAreas));
  EXPECT_FALSE(walker->isOnNavMesh());
}

}  // namespace
}  // namespace eng
