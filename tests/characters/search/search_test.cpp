// Search points from covers and zones, their blocks and publication, and one searcher's choices.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "characters/actors/actor.h"
#include "characters/actors/layers.h"
#include "characters/actors/zones.h"
#include "characters/cover/cover.h"
#include "characters/search/ai_search_state.h"
#include "characters/search/global_search_cache.h"
#include "characters/search/search_zone.h"
#include "content/characters/humanoid_content.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/render/debug_draw.h"
#include "tests/support/engine_test.h"

namespace patrol::test {
namespace {

using Ostrim::AISearchState;
using Ostrim::GlobalSearchCache;
using Ostrim::InvestigatedPoint;
using Ostrim::SearchBlock;
using Ostrim::SearchPoint;
using Ostrim::SearchZone;

// Builds covers and zones on a flat floor and checks the points and blocks that GlobalSearchCache
// gathers from them, then how one AISearchState chooses points and marks them off. The usual order
// is geometry first, then Bake, then Publish, which runs the cache until its result can be read
// through Points. Several searcher tests leave the cache out and fill _points and _blocks by hand,
// so that the distances and indices are known in advance. The cache is reached through static
// calls and is shared, which is why Publish begins with a Restart.
class SearchTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::DefineActorLayers();
    // A box 1 thick centred at y = -0.5 has its top at y = 0, the height expected of points below.
    // It spans -40 to 40 in x and z, and the zone test relies on that edge at x = 40.
    content::BuildStaticBox("Ground", {0, -0.5f, 0}, {80, 1, 80});
  }
  // Call this once the geometry stands, because the mesh is built from what is in the scene at
  // that moment. The settings are read, changed in one field and written back, so the other fields
  // keep their values.
  static void Bake() {
    eng::NavMeshBuildSettings s = eng::NavMesh::buildSettings();
    s.agentRadius = 0.3f;
    eng::NavMesh::SetBuildSettings(s);
    ASSERT_TRUE(eng::NavMesh::Build());
  }
  // A cover box only, so that its corners lie on open ground.
  static Ostrim::Cover& Cover(const eng::Vec3& bottom, float width, float yaw = 0) {
    return content::BuildCover("Box", bottom, width, 1, 1, yaw, false);
  }
  // The box gives the zone its extent: its x and z sizes set the sample grid, while the points
  // themselves end up on the ground. As a trigger it does not block movement.
  static SearchZone& Zone(const eng::Vec3& center, const eng::Vec3& size) {
    auto& go = eng::GameObject::Create("Zone");
    go.SetLayer(Ostrim::Layers::kZonesLayer);
    go.transform().SetPosition(center);
    go.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& b) {
      b.size = size;
      b.isTrigger = true;
    });
    return go.AddComponent<SearchZone>();
  }
  // Builds and steps the cache frame by frame until it publishes.
  void Publish() {
    GlobalSearchCache::Restart();
    // A frame has to pass before each Update, since a second step within one frame does nothing.
    // The limit of 600 turns merging that never ends into a failed assertion instead of a hang.
    for (int i = 0; i < 600 && GlobalSearchCache::IsGenerating(); ++i) {
      Frame();
      GlobalSearchCache::Update();
    }
    // A failing ASSERT leaves only this helper, not the test that called it, so the caller still
    // runs its own checks on whatever is published.
    ASSERT_FALSE(GlobalSearchCache::IsGenerating());
  }
  // Reads the published points, not the working set, so it stays empty until the first
  // publication. Tests that look at work in progress use WorkingPointCount and WorkingBlockCount.
  static const std::vector<SearchPoint>& Points() { return GlobalSearchCache::GeneratedPoints().Points; }
  // Each axis is compared by itself, so a point may be off by the tolerance in all three at once.
  // The default leaves room for snapping to the nav mesh; computed values such as normals and
  // centres are given a tighter one.
  static void Near(const eng::Vec3& a, const eng::Vec3& b, float tolerance = 0.2f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }
  // A searcher standing at p, facing +z.
  static AISearchState& Searcher(const eng::Vec3& p, float yaw = 0) {
    return content::SpawnHumanoid(p, 0, yaw).AddComponent<AISearchState>();
  }
  static Ostrim::Actor& ActorOf(AISearchState& s) { return *s.GetComponent<Ostrim::Actor>(); }
  // A pending block of the searcher's own points.
  static SearchBlock& Block(AISearchState& s, std::initializer_list<int> indices) {
    // The indices refer to s._points, so the points must be added there before this is called. Do
    // not hold the returned reference past the next change to _blocks, which may move or remove
    // the entry.
    SearchBlock b = s._blockCache.Take();
    for (int i : indices) b.Add(i);
    s._blocks.push_back(b);
    return s._blocks.back();
  }
};

TEST_F(SearchTest, OneCoverGivesItsTwoCornersLinkedLeftToRight) {
  Cover({0, 0, 0}, 4);  // facing +z: the front edge runs along x at z = -0.5
  Bake();
  Publish();
  ASSERT_EQ(Points().size(), 2u);
  const SearchPoint& left = Points()[0];
  const SearchPoint& right = Points()[1];
  Near(left.Position, {-2, 0, -0.5f});
  Near(right.Position, {2, 0, -0.5f});
  // Left and Right are indices into the same point list, and -1 marks an open end. Here point 0
  // links to 1 on its right and 1 links back to 0, so the chain can be walked both ways.
  EXPECT_EQ(left.Right, 1);
  EXPECT_EQ(right.Left, 0);
  EXPECT_EQ(left.Left, -1);
  EXPECT_EQ(right.Right, -1);
  for (const SearchPoint& p : Points()) {
    EXPECT_TRUE(p.HasNormal);
    Near(p.Normal, {0, 0, -1}, 1e-4f);
    EXPECT_FALSE(p.RequiresReaching);
    EXPECT_FLOAT_EQ(p.Visibility, 16);
  }
  // Both ends are open: the searcher comes round the side, 1.5 out.
  Near(left.ApproachPosition, {-3.5f, 0, -0.5f});
  Near(right.ApproachPosition, {3.5f, 0, -0.5f});
  EXPECT_EQ(GlobalSearchCache::GeneratedBlocks().size(), 2u) << "4 apart: one block each";
}

TEST_F(SearchTest, AChainOfThreeCoversGivesFourPointsInChainOrder) {
  // Built right to left, so the walk must find the chain's start itself.
  Cover({2, 0, 0}, 2);
  Cover({0, 0, 0}, 2);
  Cover({-2, 0, 0}, 2);
  Bake();
  Publish();
  // Three covers have six corners, but neighbours share one at x = -1 and one at x = 1. Each
  // shared corner must give a single point, which leaves four.
  ASSERT_EQ(Points().size(), 4u) << "each cover walked once";
  const float xs[] = {-3, -1, 1, 3};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const SearchPoint& p = Points()[static_cast<size_t>(i)];
    Near(p.Position, {xs[i], 0, -0.5f});
    EXPECT_EQ(p.Left, i - 1);
    // The last point has no right neighbour, so i + 1 would name a point 4 that does not exist; -1
    // stands there instead. On the left, i - 1 already yields -1 for the first point.
    EXPECT_EQ(p.Right, i == 3 ? -1 : i + 1);
    // Only the chain's open ends step out to the side.
    const float approach = i == 0 ? -4.5f : i == 3 ? 4.5f : xs[i];
    Near(p.ApproachPosition, {approach, 0, -0.5f});
  }
}

TEST_F(SearchTest, ZoneSamplesAnOddGridOfAtLeastThreePerSide) {
  struct Row {
    float length, spacing;
    int samples;
  };
  // The rows fit counting the whole spacings in the length, raising an even count to the next odd
  // one, and using at least 3. For 12 / 2.9 = 4.1 that is 4, so 5; for 9 / 2.9 = 3.1 it stays 3;
  // for 0.5 nothing fits, so 3.
  for (Row r : {Row{12, 2.9f, 5}, Row{4, 2.9f, 3}, Row{0.5f, 2.9f, 3}, Row{6, 2.9f, 3}, Row{20, 2.9f, 7},
                Row{9, 2.9f, 3}}) {
    EXPECT_EQ(SearchZone::Samples(r.length, r.spacing), r.samples) << r.length;
  }
  SearchZone& zone = Zone({0, 1, 0}, {12, 2, 4});
  // Half of this one hangs past the ground's edge at x = 40.
  SearchZone& edge = Zone({44, 1, 0}, {12, 2, 4});
  Bake();
  const std::vector<eng::Vec3> points = zone.Points(2.9f);
  // The 12 long side takes 5 columns 3 apart, the 4 long side 3 rows 2 apart. With z innermost the
  // index is column * 3 + row: entry 3 is column 1, row 0, at (-3, -2), and entry 14 is column 4,
  // row 2, at (6, 2).
  ASSERT_EQ(points.size(), 15u) << "5 x 3";
  Near(points[0], {-6, 0, -2}, 0.4f);
  Near(points[1], {-6, 0, 0}, 0.4f);  // z runs innermost
  Near(points[3], {-3, 0, -2}, 0.4f);
  Near(points[14], {6, 0, 2}, 0.4f);
  const std::vector<eng::Vec3> cut = edge.Points(2.9f);
  // The columns stand at x = 38, 41, 44, 47 and 50. The one at 41 is just 1 past the edge and is
  // pulled back onto the mesh, so two columns of 3 rows remain.
  EXPECT_EQ(cut.size(), 6u) << "the columns at 38 and 41 snap, those beyond the edge are missing";
  for (const eng::Vec3& p : cut) EXPECT_LT(p.x, 40.0f);

  Publish();
  // 15 points from the first zone and 6 from the second. Zone points have no wall beside them, so
  // they carry no normal and are approached directly.
  EXPECT_EQ(Points().size(), 21u);
  EXPECT_EQ(GlobalSearchCache::GatheredZones(), 2);
  for (const SearchPoint& p : Points()) {
    EXPECT_FALSE(p.HasNormal);
    EXPECT_EQ(p.ApproachPosition, p.Position);
  }
}

TEST_F(SearchTest, CloseBlocksMergeOverLaterStepsAndPublishOnlyAtTheEnd) {
  // The corners lie 4 apart and start two blocks; the zone's samples between them join the
  // left one, which then reaches the right corner.
  Cover({0, 0, 0}, 4);
  Zone({0, 0.5f, -1.5f}, {1, 1, 1});
  Bake();
  GlobalSearchCache::Restart();
  EXPECT_TRUE(GlobalSearchCache::IsGenerating());
  // The zone is 1 by 1, so it gets the minimum grid of 3 x 3 = 9 samples, and the cover adds its 2
  // corners. Restart gathers these at once; only the merging is spread over later frames.
  EXPECT_EQ(GlobalSearchCache::WorkingPointCount(), 11);
  EXPECT_EQ(GlobalSearchCache::WorkingBlockCount(), 2);
  EXPECT_TRUE(Points().empty()) << "nothing published before merging ends";

  Frame();
  GlobalSearchCache::Update();
  EXPECT_EQ(GlobalSearchCache::WorkingBlockCount(), 1) << "merged in the first step";
  // A merge moves the block's reach, so block 0 must be checked again before the cache can tell
  // that nothing more joins it. That check takes another step, hence no publication yet.
  EXPECT_TRUE(GlobalSearchCache::GeneratedBlocks().empty()) << "block 0 is examined again first";
  GlobalSearchCache::Update();
  EXPECT_TRUE(GlobalSearchCache::IsGenerating()) << "a second step in the same frame does nothing";

  Frame();
  GlobalSearchCache::Update();
  EXPECT_FALSE(GlobalSearchCache::IsGenerating());
  ASSERT_EQ(GlobalSearchCache::GeneratedBlocks().size(), 1u);
  const SearchBlock& b = GlobalSearchCache::GeneratedBlocks()[0];
  EXPECT_EQ(b.Count(), 11);
  EXPECT_EQ(b.Index, 0);
  eng::Vec3 sum(0);
  for (const SearchPoint& p : Points()) sum += p.Position;
  // The centre is the mean of the 11 points, not of the two block centres that were merged, which
  // would give the wrong weight to the smaller block.
  Near(b.Center, sum / 11.0f, 1e-3f);
}

TEST_F(SearchTest, RestartBuildsOncePerStepAndTheCacheRebuildsAfter300Seconds) {
  Cover({0, 0, 0}, 4);
  Bake();
  GlobalSearchCache::Restart();
  Cover({20, 0, 20}, 4);
  GlobalSearchCache::Restart();  // another actor in the same step
  // The cover at (20, 0, 20) already exists at the second Restart, so a fresh build would count 4
  // points. Seeing 2 proves that the call was ignored.
  EXPECT_EQ(GlobalSearchCache::WorkingPointCount(), 2) << "the second call did not build again";
  Frame();
  GlobalSearchCache::Update();
  Publish();
  EXPECT_EQ(Points().size(), 4u) << "a restart after a step builds again";
  const int publications = GlobalSearchCache::Publications();

  Cover({-20, 0, 20}, 4);
  // 299 * 4 frames of 0.25 s make 299 s, just short of the interval. The next loop adds 10 s,
  // which covers the remaining second and the frames needed for merging; exactly one publication
  // may come out of it.
  for (int i = 0; i < 299 * 4; ++i) {
    Frame(0.25f);
    GlobalSearchCache::Update();
  }
  EXPECT_EQ(GlobalSearchCache::Publications(), publications) << "not yet 300 s";
  for (int i = 0; i < 40; ++i) {
    Frame(0.25f);
    GlobalSearchCache::Update();
  }
  EXPECT_EQ(GlobalSearchCache::Publications(), publications + 1);
  EXPECT_EQ(Points().size(), 6u);
}

// The actors restart the cache when a scene has loaded, before its covers have started.
TEST_F(SearchTest, ASceneWithAnActorPublishesItsPointsAfterLoading) {
  eng::SceneManager::Register("SearchScene", -1, [] {
    content::DefineActorLayers();
    content::BuildStaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Cover({0, 0, 0}, 2);
    Cover({2, 0, 0}, 2);
    content::SpawnHumanoid({0, 0, -8}, 0);
  });
  eng::SceneManager::LoadSceneNow("SearchScene");
  // Neither Bake nor Publish is called here, and Update is not called by hand either. The points
  // must arrive through the frames alone, within five of them.
  Frames(5);
  EXPECT_FALSE(GlobalSearchCache::IsGenerating());
  ASSERT_EQ(Points().size(), 3u) << "one chain of two covers";
  EXPECT_EQ(Points()[0].Right, 1);
  EXPECT_EQ(Points()[1].Right, 2);

  // Scene time starts again at 0: the next scene's points do not wait for it to catch up.
  Seconds(10);
  eng::SceneManager::Register("OtherSearchScene", -1, [] {
    content::DefineActorLayers();
    content::BuildStaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Cover({5, 0, 5}, 4);
    content::SpawnHumanoid({0, 0, -8}, 0);
  });
  eng::SceneManager::LoadSceneNow("OtherSearchScene");
  Frames(5);
  EXPECT_FALSE(GlobalSearchCache::IsGenerating());
  EXPECT_EQ(Points().size(), 2u);
}

TEST_F(SearchTest, StartSearchCopiesThePublicationAndReusesItsBlocks) {
  AISearchState& s = Searcher({0, 0, -10});
  // Starting before anything is published must work: the searcher counts as searching but has no
  // points or blocks to go through.
  s.startSearch();
  EXPECT_TRUE(s._isSearching);
  EXPECT_TRUE(s._points.Points.empty()) << "before the first publication";
  EXPECT_TRUE(s._blocks.empty());

  Cover({0, 0, 0}, 4);
  Cover({10, 0, 0}, 4);
  Bake();
  Publish();
  s.startSearch();
  ASSERT_EQ(s._blocks.size(), GlobalSearchCache::GeneratedBlocks().size());
  EXPECT_EQ(s._points.Points.size(), 4u);
  // The addresses of the index lists are collected to show later that they are reused. The covers'
  // corners lie at least 4 apart, so there are four blocks and four lists.
  std::set<const std::vector<int>*> lists;
  for (const SearchBlock& b : s._blocks) {
    EXPECT_EQ(b.Data, &s._points);
    EXPECT_NE(b.Indices, GlobalSearchCache::GeneratedBlocks()[static_cast<size_t>(b.Index)].Indices)
        << "a copy, not the published lists";
    lists.insert(b.Indices.get());
  }
  // One block searched to the end, the others left pending: all come back next time.
  s._block = s._blocks.back();
  s._blocks.pop_back();
  // The block now sits both in _block and in _investigatedBlocks, with the same list behind both.
  // Recycling must hand that list back once only, or two new blocks would share it.
  s._investigatedBlocks.push_back(s._block);
  while (!s._block.Empty()) s._block.Investigate(0);
  s.startSearch();
  std::set<const std::vector<int>*> again;
  for (const SearchBlock& b : s._blocks) again.insert(b.Indices.get());
  // Comparing sets also catches a list handed out twice: the four blocks would then hold fewer
  // than four different addresses, or leave one of the old ones out.
  EXPECT_EQ(again, lists) << "the same lists, recycled";
  EXPECT_TRUE(s._investigatedBlocks.empty());
  EXPECT_TRUE(s._block.Empty());
  // The empty current block needs a list of its own. If it shared one with a pending block, adding
  // a point to either would change both.
  for (const SearchBlock& b : s._blocks) EXPECT_NE(b.Indices, s._block.Indices);
}

TEST_F(SearchTest, AddPointComputesVisibilityAndFilesTheIndex) {
  auto& dark = eng::GameObject::Create("Dark");
  dark.SetLayer(Ostrim::Layers::kZonesLayer);
  dark.transform().SetPosition({20, 0, 20});
  dark.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
    b.size = {4, 4, 4};
    b.isTrigger = true;
  });
  dark.AddComponentWith<Ostrim::DarkZone>([](Ostrim::DarkZone& z) {
    z.Type = Ostrim::ZoneType::Constant;
    z.DefaultValue = 5;
  });
  AISearchState& s = Searcher({0, 0, 0});
  s.ClearSearchHistory();
  const int a = s.addPoint(SearchPoint({5, 0, 5}, false));
  const int b = s.addPoint(SearchPoint({6, 0, 5}, false));
  const int c = s.addPoint(SearchPoint({20, 0, 20}, false));
  EXPECT_FLOAT_EQ(s._points.Points[static_cast<size_t>(a)].Visibility, 16);
  EXPECT_FLOAT_EQ(s._points.Points[static_cast<size_t>(c)].Visibility, 5) << "in the dark zone";
  // The first two points lie 1 apart and share a block; the third is far from them and starts a
  // second one. Visibility is worked out on adding, so the constructor needs no value for it.
  ASSERT_EQ(s._blocks.size(), 2u);
  EXPECT_EQ(*s._blocks[0].Indices, (std::vector<int>{a, b}));
  EXPECT_EQ(*s._blocks[1].Indices, (std::vector<int>{c}));
  // A point close to the current block goes there, not to the pending one it is also near.
  s._block = s._blocks[1];
  s._blocks.pop_back();
  const int d = s.addPoint(SearchPoint({21, 0, 20}, false));
  EXPECT_EQ(*s._block.Indices, (std::vector<int>{c, d}));
  // The centre follows each added point: (20 + 21) / 2 = 20.5.
  Near(s._block.Center, {20.5f, 0, 20}, 1e-4f);
}

TEST_F(SearchTest, FindBestPointPrefersChainNeighboursThenTheSmallestWeightedDistance) {
  AISearchState& s = Searcher({0, 0, -5});
  Frame();
  // 0 the point chosen last, 1 its chain neighbour far away, 2 near ahead, 3 a bit farther behind.
  const int p0 = s._points.Add(SearchPoint({0, 0, 0}, false));
  const int p1 = s._points.Add(SearchPoint({12, 0, 0}, false));
  const int p2 = s._points.Add(SearchPoint({0, 0, 3}, false));
  const int p3 = s._points.Add(SearchPoint({0, 0, -4}, false));
  s._points.LinkRight(p0, p1);
  // Distances are measured from this point, not from the searcher. Point 3 is 1 from the searcher
  // but 4 from here, and the rows expect 4. Point 2 lies 3 ahead and counts double, 6; the
  // neighbour's 12 is negated so that it beats positive values.
  s.setPoint(p0, 8);  // search direction +z, from the searcher to the point
  struct Row {
    std::vector<int> pending;
    // An entry is a position in the pending list, not a point index: in the first row entry 1 is
    // point 1, in the second it is point 3.
    int winner;  // entry of the block
    float value;
  };
  const Row rows[] = {
      {{p2, p1, p3}, 1, -12},  // the neighbour beats much nearer points
      {{p2, p3}, 1, 4},        // behind weighs 1, ahead 2: 4 beats 6
      {{p0, p1, p2}, 0, 0},    // the chosen point, still pending, is at distance 0: value 0
      {{p2, p0}, 0, 6},        // 0 wins only as the first point
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.pending));
    SearchBlock b(&s._points);
    for (int i : r.pending) b.Add(i);
    int index = -7;
    float value = -7;
    ASSERT_TRUE(s.findBestPoint(ActorOf(s), b, index, value));
    // The chosen point has no direction from itself, so weighting by angle must not divide by its
    // zero length.
    EXPECT_FALSE(std::isnan(value));
    EXPECT_EQ(index, r.winner);
    EXPECT_FLOAT_EQ(value, r.value);
  }
  int index = 0;
  float value = 0;
  EXPECT_FALSE(s.findBestPoint(ActorOf(s), SearchBlock(&s._points), index, value)) << "no pending point";
}

TEST_F(SearchTest, APointThatRequiresReachingNeedsTheSearcherOnIt) {
  AISearchState& s = Searcher({0, 0, 0});
  Frame();
  struct Row {
    eng::Vec3 point;
    bool reaching;
    bool investigated;
  };
  // The first two rows differ only in the flag, so seeing a point from 4 away is enough for one
  // and not for the other. At 0.4 the searcher counts as being there. The last point is near
  // enough but behind a searcher with a 90 degree view.
  for (Row r : {Row{{0, 0, 4}, false, true}, Row{{0, 0, 4}, true, false}, Row{{0, 0, 0.4f}, true, true},
                Row{{0, 0, -4}, false, false}}) {
    SCOPED_TRACE(r.point.z);
    EXPECT_EQ(s.canBeInvestigated(ActorOf(s), SearchPoint(r.point, r.reaching), 16, 0.7f, 90), r.investigated);
  }
  // A glance skips it for the same reason.
  const int far = s._points.Add(SearchPoint({1, 0, 5}, true));
  const int seen = s._points.Add(SearchPoint({-1, 0, 5}, false));
  SearchBlock& b = Block(s, {far, seen});
  // Both points are equally far and inside the wide view, so the flag alone decides. The seen one
  // moves from the pending to the investigated list and leaves one record in _investigated.
  s.glimpse(ActorOf(s), b, 16, 0.7f, 180);
  EXPECT_EQ(*b.Indices, std::vector<int>{far});
  EXPECT_EQ(*b.InvestigatedIndices, std::vector<int>{seen});
  ASSERT_EQ(s._investigated.size(), 1u);
}

TEST_F(SearchTest, ReportsOlderThanTheLastResetChangeNothing) {
  AISearchState& s = Searcher({0, 0, 0});
  Frames(30);
  const InvestigatedPoint stale({5, 0, 5});  // stamped now, before the reset below
  // The frame puts the reset at a later time than the stamp. Without it both would carry the same
  // time and the report would not be older.
  Frame();
  s.ClearSearchHistory();
  const int a = s._points.Add(SearchPoint({5, 0, 5}, false));
  const int b = s._points.Add(SearchPoint({-5, 0, 5}, false));
  const int current = s._points.Add(SearchPoint({0, 0, 9}, false));
  Block(s, {a});
  Block(s, {b});
  s.setPoint(current, 8);

  EXPECT_FALSE(s.considerPoint(stale));
  EXPECT_EQ(s._blocks.size(), 2u);
  EXPECT_TRUE(s._investigated.empty());

  EXPECT_FALSE(s.considerPoint(InvestigatedPoint({5, 0, 6})));  // 1 away: another place
  // 0.2 from point a, close enough to be the same place. Its block had no other point, so it
  // leaves _blocks for _investigatedBlocks, and b's block becomes the first.
  EXPECT_TRUE(s.considerPoint(InvestigatedPoint({5.2f, 0, 5})));
  ASSERT_EQ(s._blocks.size(), 1u) << "the emptied block moves on";
  EXPECT_EQ(*s._blocks[0].Indices, std::vector<int>{b});
  ASSERT_EQ(s._investigatedBlocks.size(), 1u);
  EXPECT_EQ(*s._investigatedBlocks[0].InvestigatedIndices, std::vector<int>{a});

  EXPECT_TRUE(s.considerPoint(InvestigatedPoint({0, 0, 9.3f})));
  EXPECT_FALSE(s._hasPoint) << "someone else saw the current point";
  // Two of the four reports were accepted; the stale one and the one 1 away left no record.
  EXPECT_EQ(s._investigated.size(), 2u);
}

TEST_F(SearchTest, DebugLinesMarkPendingAndInvestigatedPoints) {
  AISearchState& s = Searcher({0, 0, 0});
  const int a = s._points.Add(SearchPoint({1, 0, 1}, false));
  const int b = s._points.Add(SearchPoint({2, 0, 1}, false));
  SearchBlock& block = Block(s, {a, b});
  block.Index = 7;
  // Investigate takes the entry's position in the pending list. Entry 1 is point b, so a stays
  // pending and is drawn first with the tall line, b after it with the short one.
  block.Investigate(1);
  s.debugBlock(block);
  const auto& lines = eng::Debug::Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FLOAT_EQ(lines[0].to.y - lines[0].from.y, 0.75f);
  EXPECT_FLOAT_EQ(lines[1].to.y - lines[1].from.y, 0.2f);
  EXPECT_EQ(lines[0].color, lines[1].color) << "one colour per block";
  Frame();
  EXPECT_TRUE(eng::Debug::Lines().empty()) << "lines last one frame";
}

}  // namespace
}  // namespace patrol::test
