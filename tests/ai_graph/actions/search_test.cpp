// The area search loop over the actor's search component.
#include <gtest/gtest.h>

#include "ai_graph/actions/search.h"
#include "characters/search/ai_search_state.h"
#include "tests/ai_graph/actions/action_fixture.h"

namespace Ostrim::AI {
namespace {

using namespace test;

// Checks how the search loop picks its next point, marks points as looked at and decides that it
// is done. Two tests drive a character frame by frame; the others call Enter and then Update by
// hand on a plain actor. Enter has to come first, because it puts the actor's AISearchState into
// the action values, and the tests then overwrite its blocks, current point and anchor. One Update
// on that prepared state shows a single choice. State lives on the actor's component, so it
// outlasts one run of the action.
class SearchAction : public ActionTest {
 protected:
  // A pending block of points at the given positions.
  static SearchBlock Block(AISearchState& s, std::initializer_list<eng::Vec3> points) {
    // The block is bound to the point store of this very state: points go into the store, and the
    // block keeps the indices that come back. A block built from one state's store means nothing
    // to another.
    SearchBlock b(&s._points);
    for (const eng::Vec3& p : points) b.Add(s._points.Add(SearchPoint(p, false)));
    return b;
  }
};

TEST_F(SearchAction, WithoutGeneratedPointsOnlyTheInitialPositionIsSearched) {
  Bake();
  auto search = std::make_shared<Search>();
  // Behind the actor and beyond the verify distance: it walks before it looks.
  search->InitialPosition = Value(eng::Vec3(0, 0, -24));
  AIController& d = Drive(search, {0, 0, 0});
  Frame();
  auto* state = d.GetComponent<AISearchState>();
  ASSERT_NE(state, nullptr) << "added to the actor on entry";
  EXPECT_EQ(Record(d).Values.SearchState.get(), state);
  EXPECT_TRUE(state->_hasPoint);
  EXPECT_EQ(state->_point.Position, eng::Vec3(0, 0, -24));
  // At most 1200 frames. The bound turns a search that does not end into a failed expectation
  // below instead of a hang.
  for (int i = 0; i < 60 * 20 && !Record(d).HasFinished; ++i) Frame();
  EXPECT_TRUE(Record(d).HasFinished) << "Done once the point is seen";
  EXPECT_LT(At(d).z, -5.0f) << "it went towards the point";
  EXPECT_GE(state->_investigated.size(), 2u) << "the initial point, then once more from its block";
  EXPECT_TRUE(state->_blocks.empty());
}

TEST_F(SearchAction, ItEndsWhenNoBlockIsPendingEvenWithPointsLeftInTheCurrentOne) {
  Direct d = Plain({0, 0, 0});
  Search s;
  s.InitialPosition = Value(eng::Vec3(0, 0, 3));
  s.Enter(*d.state, 0, d.values);
  AISearchState& st = *d.values.SearchState;
  // Enter has already queued a block for the initial position. It is dropped here, otherwise a
  // pending block would keep the search going.
  st._blocks.clear();
  st._hasPoint = false;
  st._block = Block(st, {{10, 0, 10}, {12, 0, 10}});
  // Two points of the current block are still unvisited, yet the result is Finish: with no current
  // point, it is the list of pending blocks that decides.
  EXPECT_EQ(s.Update(*d.state, 0, d.values).Type, AIResultType::Finish);
}

TEST_F(SearchAction, BlocksNearTheAnchorComeFirstThenTheNearestOpensANewRegion) {
  Direct d = Plain({0, 0, 0});
  Search s;
  s.Enter(*d.state, 0, d.values);
  AISearchState& st = *d.values.SearchState;
  st._blocks.clear();
  st._hasPoint = false;
  st._block = SearchBlock{};
  // Anchor at z 0 and last searched point at z 60 make the two distance rules disagree: the first
  // block is nearer to the last point (10 against 110), but only the second lies within 64 of the
  // anchor (50 against 70).
  st._hasPreviousBlockPosition = true;
  st._previousBlockPosition = {0, 0, 0};
  st._searchPosition = {0, 0, 60};
  st._blocks.push_back(Block(st, {{0, 0, 70}}));   // 10 from the last point, 70 from the anchor
  st._blocks.push_back(Block(st, {{0, 0, -50}}));  // 110 from the last point, 50 from the anchor
  // Copied ahead of Update, which takes the chosen block out of _blocks, so positions 0 and 1
  // would no longer tell the two apart.
  const auto far = st._blocks[0].Indices, near = st._blocks[1].Indices;
  s.Update(*d.state, 0, d.values);
  EXPECT_EQ(st._block.Indices, near) << "the block within 64 of the anchor";
  EXPECT_EQ(st._previousBlockPosition, eng::Vec3(0)) << "the anchor stays";
  EXPECT_EQ(st._investigatedBlocks.size(), 1u);
  EXPECT_EQ(st._point.Position, eng::Vec3(0, 0, -50));
  // That block done: none remains near the anchor, so the nearest is taken and anchors anew.
  st._hasPoint = false;
  s.Update(*d.state, 0, d.values);
  EXPECT_EQ(st._block.Indices, far);
  EXPECT_EQ(st._previousBlockPosition, eng::Vec3(0, 0, 70));
  EXPECT_TRUE(st._blocks.empty());
}

TEST_F(SearchAction, APointInViewIsGlancedAtWithoutBeingVisited) {
  Direct d = Plain({0, 0, 0});
  Frame();
  Search s;
  s.InitialPosition = Value(eng::Vec3(0, 0, 30));
  s.Enter(*d.state, 0, d.values);
  AISearchState& st = *d.values.SearchState;
  st._blocks.push_back(Block(st, {{3, 0, 6}, {-2, 0, -6}}));  // one ahead, one behind
  SearchBlock& glanced = st._blocks.back();
  // This handle is read after Update in place of the reference, which a change to the _blocks
  // vector could invalidate.
  const auto investigated = glanced.InvestigatedIndices;
  // The actor looks along +z. The point at (3, 0, 6) is about 27 degrees off that line, while (-2,
  // 0, -6) is behind it, so one of the two is marked.
  s.Update(*d.state, 0, d.values);
  ASSERT_EQ(investigated->size(), 1u) << "the point ahead, in the half-circle view";
  // A block lists indices, not positions, so the entry is looked up in the state's point store.
  EXPECT_EQ(st._points.Points[static_cast<size_t>((*investigated)[0])].Position, eng::Vec3(3, 0, 6));
  EXPECT_EQ(st._point.Position, eng::Vec3(0, 0, 30)) << "the current point is still the one to visit";
  EXPECT_FALSE(st._investigated.empty());
}

TEST_F(SearchAction, EnteringAgainStartsAFreshSearchFromTheNewPoint) {
  Direct d = Plain({0, 0, 0});
  Search s;
  s.InitialPosition = Value(eng::Vec3(0, 0, 5));
  s.Enter(*d.state, 0, d.values);
  AISearchState& st = *d.values.SearchState;
  // From here the state is made stale on purpose: a finished point, an extra block and an anchor.
  // The second Enter has to clear each of them.
  st.finishInvestigatingThePoint();
  st._blocks.push_back(Block(st, {{9, 0, 9}}));
  st._hasPreviousBlockPosition = true;
  // An ActionState with nothing from the first run, so the matching pointer below must have come
  // from the component already on the actor.
  ActionState fresh;
  s.InitialPosition = Value(eng::Vec3(-4, 0, 0));
  s.Enter(*d.state, 0, fresh);
  EXPECT_EQ(fresh.SearchState.get(), &st) << "the same component";
  EXPECT_TRUE(st._investigated.empty());
  EXPECT_TRUE(st._hasPoint);
  EXPECT_EQ(st._point.Position, eng::Vec3(-4, 0, 0));
  EXPECT_FALSE(st._hasPreviousBlockPosition);
  ASSERT_EQ(st._blocks.size(), 1u) << "only the block of the new point";
}

TEST_F(SearchAction, WalkDistanceDecidesBetweenWalkingAndRunning) {
  Bake();
  struct Row {
    float walkDistance;
    float speed;
  };
  // The point is 25 away. With a walk distance of 0 that is too far to walk, so the speed is 1;
  // with 1000 it is well inside, so the speed is 0.5.
  for (const Row& r : {Row{0, 1.0f}, Row{1000, 0.5f}}) {
    SCOPED_TRACE(r.walkDistance);
    auto search = std::make_shared<Search>();
    search->InitialPosition = Value(eng::Vec3(-10, 0, 25));
    search->WalkDistance = Value(r.walkDistance);
    AIController& d = Drive(search, {-10, 0, 0});
    Seconds(1.5);
    EXPECT_FLOAT_EQ(d.GetComponent<Actor>()->MoveSpeed(), r.speed);
    EXPECT_GT(At(d).z, 0.3f) << "it heads for the point";
    // Both rows start at the same spot, so the first character is removed and a frame run before
    // the next one is spawned.
    eng::Destroy(d.gameObject());
    Frame();
  }
}

}  // namespace
}  // namespace Ostrim::AI
