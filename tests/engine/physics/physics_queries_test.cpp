/*
 * Checks the scene queries of Physics (rays, line casts, shape casts, overlaps and checks) against
 * a small scene with hand-computed distances. The fixture lines up five colliders on the z axis
 * before each test, and the tests compare names, counts and distances with that layout, some
 * adding or moving objects of their own. Later tests alter poses, sizes, layers and enabled state
 * between queries, so the order of edit, sync or step, and query is what they verify. The terrain
 * test builds its own height data and compares sampled heights with ray hits on the same surface.
 */
#include <algorithm>
// Queries: rays, casts and overlaps, sorted and filtered; rays from inside; terrains.
#include <gtest/gtest.h>

#include <array>

#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "engine/physics/terrain.h"
#include "tests/support/engine_test.h"

using namespace eng;

namespace {

class QueryTest : public patrol::test::EngineTest {
 protected:
  // Places an axis-aligned box centred on the given point, so its near face lies half its size
  // before the centre: A at z 5 with size 1 is met at 4.5. The defaults give a solid unit cube on
  // layer 0.
  Collider& Box(const char* name, const Vec3& at, const Vec3& size = Vec3(1), int layer = 0, bool trigger = false) {
    auto& g = GameObject::Create(name);
    g.transform().SetPosition(at);
    g.SetLayer(layer);
    return g.AddComponentWith<BoxCollider>([&](BoxCollider& b) {
      b.size = size;
      b.isTrigger = trigger;
    });
  }
  // The base set-up runs first, then the layer is defined before its index is looked up and given
  // to B. The single-letter names let a test spell out a whole list of hits as one string.
  void SetUp() override {
    EngineTest::SetUp();
    Layers::Define(22, "PhysQueryOther");
    other = Layers::NameToLayer("PhysQueryOther");
    // A row of boxes along +z at 5, 10 (other layer), 15 (trigger), 20 (sphere), 25 (capsule).
    Box("A", Vec3(0, 0, 5));
    Box("B", Vec3(0, 0, 10), Vec3(1), other);
    Box("T", Vec3(0, 0, 15), Vec3(1), 0, true);
    auto& s = GameObject::Create("S");
    s.transform().SetPosition(Vec3(0, 0, 20));
    s.AddComponent<SphereCollider>();
    auto& c = GameObject::Create("C");
    c.transform().SetPosition(Vec3(0, 0, 25));
    // Direction 0 lays the capsule along x, so a ray along z meets its round side at 24.5 and not
    // an end cap.
    c.AddComponentWith<CapsuleCollider>([](CapsuleCollider& k) { k.direction = 0; });
  }
  int other = 0;
};

TEST_F(QueryTest, RaycastClosestAllSortedAndFiltered) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "A");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
  EXPECT_EQ(hit.transform, &hit.collider->transform());
  // Joins the names in the order returned, so one string comparison checks which colliders were
  // hit and how they are sorted.
  auto names = [](const std::vector<RaycastHit>& hs) {
    std::string s;
    for (auto& h : hs) s += h.collider->gameObject().name();
    return s;
  };
  EXPECT_EQ(names(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1))), "ABTSC");
  EXPECT_EQ(names(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), Infinity, Physics::DefaultRaycastLayers(),
                                      QueryTriggerInteraction::Ignore)),
            "ABSC");
  // The inverted mask removes only B's layer. The trigger T stays in, because no trigger argument
  // is passed and the global switch is still on.
  EXPECT_EQ(names(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), Infinity, ~LayerMask::FromLayer(other))), "ATSC");
  // A length of 12 reaches B's face at 9.5 but not T's at 14.5.
  EXPECT_EQ(names(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 12)), "AB");
  // The global switch decides for queries that pass no trigger argument. It stays off for the rest
  // of this test, so the indices below count A, B, S, C and sphere[2] is S.
  Physics::SetQueriesHitTriggers(false);
  EXPECT_EQ(names(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1))), "ABSC");
  // Caller buffers keep the nearest hits.
  std::array<RaycastHit, 2> buf;
  // Four colliders lie on the ray but the buffer holds two, so the count returned is capped at the
  // buffer's size.
  EXPECT_EQ(Physics::RaycastNonAlloc(Vec3(0), Vec3(0, 0, 1), buf), 2);
  EXPECT_EQ(buf[1].collider->gameObject().name(), "B");
  std::vector<RaycastHit> sphere = Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1));
  EXPECT_NEAR(sphere[2].distance, 19.5f, 1e-4f);
  EXPECT_NEAR(sphere[3].distance, 24.5f, 1e-4f) << "capsule of radius 0.5 across the ray";
  EXPECT_TRUE(Physics::Linecast(Vec3(0), Vec3(0, 0, 6)));
  EXPECT_FALSE(Physics::Linecast(Vec3(0), Vec3(0, 0, 4)));
}

// A ray that starts within a box, a sphere or a convex hull passes out of it without a hit and
// reports the next collider along its way, if there is one.
TEST_F(QueryTest, RayFromInsideDoesNotHitThatCollider) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 5), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "B");
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 20), Vec3(0, 0, -1), hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "T") << "from inside the sphere, backwards";
  // Hull from inside as well.
  auto& g = GameObject::Create("Hull");
  g.transform().SetPosition(Vec3(10, 0, 0));
  g.AddComponentWith<MeshCollider>([](MeshCollider& m) {
    // The bits of i choose the signs of x, y and z, giving the eight corners of a cube of side 2;
    // i = 5 gives (1, -1, 1). With the object at x 10, a ray from z -5 meets the face at z -1
    // after 4 units.
    for (int i = 0; i < 8; ++i) m.vertices.emplace_back(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
  });
  EXPECT_TRUE(Physics::Raycast(Vec3(10, 0, -5), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Hull");
  EXPECT_NEAR(hit.distance, 4, 0.02f);
  EXPECT_FALSE(Physics::Raycast(Vec3(10, 0, 0), Vec3(0, 0, 1), hit, 3));
}

TEST_F(QueryTest, SphereCastsOverlapsAndChecks) {
  RaycastHit hit;
  // The sphere spans x 0.3 to 1.3 and the box ends at 0.5, so they overlap by 0.2, while a ray
  // along x 0.8 passes beside the box.
  ASSERT_TRUE(Physics::SphereCast(Vec3(0.8f, 0, 0), 0.5f, Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "A") << "grazes the box that a ray would miss";
  EXPECT_FALSE(Physics::Raycast(Vec3(0.8f, 0, 0), Vec3(0, 0, 1), hit, 6));
  auto all = Physics::SphereCastAll(Vec3(0), 0.25f, Vec3(0, 0, 1), 30, Physics::DefaultRaycastLayers(),
                                    QueryTriggerInteraction::Ignore);
  ASSERT_EQ(all.size(), 4u);
  for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].distance, all[i].distance);
  // The distance is the travel of the sphere's centre: the face at 4.5 less the radius 0.25.
  EXPECT_NEAR(all[0].distance, 4.25f, 1e-3f);
  // Starting overlapped: that collider is skipped.
  ASSERT_TRUE(Physics::SphereCast(Vec3(0, 0, 5.9f), 0.5f, Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "B");

  // The sphere covers z 4.5 to 10.5, which takes in A and B but not T, which begins at 14.5.
  auto ov = Physics::OverlapSphere(Vec3(0, 0, 7.5f), 3);
  EXPECT_EQ(ov.size(), 2u);
  std::array<Collider*, 1> one;
  EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vec3(0, 0, 7.5f), 3, one), 1);
  std::array<Collider*, 4> four{};
  ASSERT_EQ(Physics::OverlapSphereNonAlloc(Vec3(0, 0, 7.5f), 3, four), 2) << "each collider once";
  // Overlap results are compared as a set, since no order is expected of them.
  EXPECT_TRUE(std::find(ov.begin(), ov.end(), four[0]) != ov.end());
  EXPECT_TRUE(std::find(ov.begin(), ov.end(), four[1]) != ov.end());
  EXPECT_NE(four[0], four[1]);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, 7.5f), 3, LayerMask::FromLayer(other)).size(), 1u);
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, 15), 1, LayerMask::Everything(), QueryTriggerInteraction::Ignore).size(),
            0u);
  // The second argument is half extents: 3 along z covers 9.5 to 15.5, so B and the trigger T are
  // both found.
  EXPECT_EQ(Physics::OverlapBox(Vec3(0, 0, 12.5f), Vec3(0.5f, 0.5f, 3)).size(), 2u);
  // The sphere's lowest point is y 0.4, below the box top at 0.5; from y 2 it would reach down
  // only to 1.5.
  EXPECT_TRUE(Physics::CheckSphere(Vec3(0, 0.9f, 5), 0.5f));
  EXPECT_FALSE(Physics::CheckSphere(Vec3(0, 2, 5), 0.5f));
  EXPECT_TRUE(Physics::CheckCapsule(Vec3(0, 3, 20), Vec3(0, 0.8f, 20), 0.5f));
  EXPECT_FALSE(Physics::CheckCapsule(Vec3(0, 3, 20), Vec3(0, 1.5f, 20), 0.2f));
  EXPECT_TRUE(Physics::BoxCast(Vec3(0, 5, 5), Vec3(0.4f), Vec3(0, -1, 0), QuatIdentity(), 10));
  EXPECT_FALSE(Physics::BoxCast(Vec3(3, 5, 5), Vec3(0.4f), Vec3(0, -1, 0), QuatIdentity(), 10));
  EXPECT_TRUE(Physics::CapsuleCast(Vec3(-1, 5, 5), Vec3(1, 5, 5), 0.3f, Vec3(0, -1, 0), 10));
}

// A moved transform reaches the queries only through SyncTransforms or a step, whereas a new size
// or a new collider counts at the next query.
TEST_F(QueryTest, MovedCollidersAreSeenAfterASyncOrAStep) {
  Collider& a = *GameObject::Find("A")->GetComponent<BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
  a.transform().SetPosition(Vec3(0, 0, 2));
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f) << "not yet synchronised";
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
  // Edits of the shape are seen at once; so are new colliders.
  static_cast<BoxCollider&>(a).size = Vec3(2);
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 1.0f, 1e-4f);
  Box("New", Vec3(0, 0, 0.5f), Vec3(0.2f));
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "New");
  Bounds b = a.bounds();
  EXPECT_NEAR(b.min().z, 1, 1e-4f);
  EXPECT_NEAR(a.ClosestPointOnBounds(Vec3(0, 5, 2)).y, 1, 1e-4f);
}

// Queries re-read only the colliders whose settings were assigned: a copy's edits must reach
// the copy, an edited collider switched off before the next query must leave nothing behind,
// a layer change is seen at once and an edit in place at the next step.
TEST_F(QueryTest, SettingEditsReachTheirOwnCollider) {
  auto& a = *GameObject::Find("A")->GetComponent<BoxCollider>();
  RaycastHit hit;
  // Returns -1 for a miss, which no real hit can give, so a test for below 0 means that nothing
  // was hit.
  auto distance = [&](const Vec3& from, LayerMask mask = LayerMask::Everything()) {
    return Physics::Raycast(from, Vec3(0, 0, 1), hit, 100, mask) ? hit.distance : -1.0f;
  };
  auto& b = *Instantiate(a.gameObject(), Vec3(3, 0, 5), QuatIdentity()).GetComponent<BoxCollider>();
  EXPECT_NEAR(distance(Vec3(3, 0, 0)), 4.5f, 1e-4f);
  b.size = Vec3(3);
  EXPECT_NEAR(distance(Vec3(3, 0, 0)), 3.5f, 1e-4f) << "the copy's edit";
  EXPECT_NEAR(distance(Vec3(0)), 4.5f, 1e-4f) << "the original keeps its size";
  a.size *= 2.0f;
  EXPECT_NEAR(distance(Vec3(0)), 4.0f, 1e-4f) << "a compound assignment counts";

  // The size is assigned and the box switched off with no query between, so the pending edit must
  // not bring it back into the results.
  b.size = Vec3(1);
  b.SetEnabled(false);
  EXPECT_LT(distance(Vec3(3, 0, 0)), 0);
  // The centre moves by -1 while the box is off: 5 - 1 - 0.5 gives 3.5 once it is on again.
  b.center = Vec3(0, 0, -1);
  b.SetEnabled(true);
  EXPECT_NEAR(distance(Vec3(3, 0, 0)), 3.5f, 1e-4f) << "edited while off";
  b.size = Vec3(2);
  DestroyImmediate(&b.gameObject());
  EXPECT_LT(distance(Vec3(3, 0, 0)), 0);

  a.gameObject().SetLayer(other);
  EXPECT_NEAR(distance(Vec3(0), LayerMask::FromLayer(other)), 4.0f, 1e-4f) << "a layer change";
  // Writing one component does not assign the whole size, so a step is run before the ray. The
  // near face then lies at 5 - 3 = 2.
  a.size.z = 6;  // in place: the step's walk over every collider sees it
  Frame(0.05f);
  EXPECT_NEAR(distance(Vec3(0)), 2.0f, 1e-4f);
}

TEST_F(QueryTest, TerrainHeightsSplatsAndRays) {
  auto& data = Engine::Get().NewAsset<TerrainData>();
  data.SetHeightmapResolution(3);
  data.SetSize(Vec3(100, 10, 100));
  // The rows lie at local z 0, 50 and 100 and the values scale with the height 10, giving 0, 5 and
  // 10. World z 125 is local z 25, hence height 2.5, and 4.5 in the world with the terrain at y 2.
  data.SetHeights(0, 0, {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}});  // rises along z
  data.SetAlphamapResolution(4, 2);
  Alphamap3D block = data.GetAlphamaps(0, 0, 4, 4);
  // The block is indexed by row, column and layer, but GetAlphamaps takes the column first, so
  // cell (3, 1) is read back below as (1, 3).
  block.at(3, 1, 0) = 0;
  block.at(3, 1, 1) = 1;
  data.SetAlphamaps(0, 0, block);
  EXPECT_FLOAT_EQ(data.GetAlphamaps(1, 3, 1, 1).at(0, 0, 1), 1);
  auto& g = GameObject::Create("Terrain");
  g.transform().SetPosition(Vec3(-50, 2, 100));
  Terrain& t = g.AddComponent<Terrain>();
  t.terrainData = &data;
  auto& tc = g.AddComponent<TerrainCollider>();
  tc.terrainData = &data;
  ASSERT_EQ(Terrain::activeTerrains().size(), 1u);
  EXPECT_NEAR(t.SampleHeight(Vec3(0, 0, 125)), 2.5f, 1e-4f) << "above the terrain's own position";
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 50, 125), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, &tc);
  EXPECT_NEAR(hit.point.y, 4.5f, 0.01f);
  EXPECT_LT(hit.normal.z, -0.01f) << "the slope faces back down the rise";
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 1, 125), Vec3(0, 1, 0), hit)) << "from below the surface";
  g.SetActive(false);
  EXPECT_TRUE(Terrain::activeTerrains().empty());
}

// Rays at a collider that turned, and at two colliders in turn, see each one's own current pose.
TEST_F(QueryTest, RaysFollowTurnsAndAlternatingColliders) {
  Collider& bar = Box("Bar", Vec3(3, 0, 5), Vec3(4, 1, 1));
  RaycastHit hit;
  const Vec3 down(0, -1, 0);
  ASSERT_TRUE(Physics::Raycast(Vec3(3, 5, 5), down, hit));
  ASSERT_TRUE(Physics::Raycast(Vec3(3, 5, 6.5f), down, hit) == false) << "the bar runs along x";
  // The quarter turn about y swaps the long side from x to z, so the bar now covers z 3 to 7 and
  // the ray at 6.5 can meet it.
  bar.transform().SetRotation(AngleAxis(90, vec3::up));
  bar.transform().SetPosition(Vec3(3, -1, 5));
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast(Vec3(3, 5, 6.5f), down, hit)) << "turned, it runs along z";
  EXPECT_EQ(hit.collider, &bar);
  EXPECT_NEAR(hit.point.y, -0.5f, 1e-4f);
  Collider& low = Box("Low", Vec3(-3, -2, 5), Vec3(1));
  // Alternating between the two boxes would show a pose kept from the previous ray: their tops
  // differ, -1.5 for Low and -0.5 for the bar.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Physics::Raycast(Vec3(-3, 5, 5), down, hit));
    EXPECT_EQ(hit.collider, &low);
    EXPECT_NEAR(hit.point.y, -1.5f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast(Vec3(3, 5, 5), down, hit));
    EXPECT_EQ(hit.collider, &bar);
    EXPECT_NEAR(hit.point.y, -0.5f, 1e-4f);
  }
}

}  // namespace
