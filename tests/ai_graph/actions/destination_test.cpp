// Destination-finding movement: approach by a flank, random destinations, waypoint patrols.
#include <gtest/gtest.h>

#include "ai_graph/actions/destination.h"
#include "characters/actors/waypoints.h"
#include "characters/cover/cover.h"
#include "engine/core/random.h"
#include "tests/ai_graph/actions/action_fixture.h"

namespace Ostrim::AI {
namespace {

using namespace test;

// Nodes are tested in two ways here. Drive puts a node into a running graph, which Frame advances
// and Record reads back. Plain gives a bare character, on which the test calls Enter, Update or
// FindNew itself with its own state and values, so a single decision can be checked without any
// walking.
class Destination : public ActionTest {
 protected:
  // A knee-high cover that a target at (0, 0, 5) hides behind from the south.
  Cover& Hide() { return content::BuildCover("Crate", {0, 0, 4.3f}, 2, 1, 0.5f, 180, true); }
};

TEST_F(Destination, ApproachInTheOpenRunsThenWalksAndStopsAtTheTarget) {
  Bake();
  auto approach = std::make_shared<Approach>();
  approach->Position = Value(eng::Vec3(0, 0, 14));
  AIController& d = Drive(approach, {0, 0, 0});
  auto* actor = d.GetComponent<Actor>();
  Frames(5);
  EXPECT_FLOAT_EQ(actor->MoveSpeed(), 1.0f) << "runs while farther than the walk distance";
  bool walked = false;
  for (int i = 0; i < 60 * 15 && !Record(d).HasFinished; ++i) {
    Frame();
    // Only frames between 1 and 5.5 from the target are sampled, which leaves out the run before
    // and the stop after. One frame at the walking factor of 0.5 is enough to set the flag.
    if (Flat(At(d), {0, 0, 14}) < 5.5f && Flat(At(d), {0, 0, 14}) > 1) walked |= actor->MoveSpeed() == 0.5f;
  }
  EXPECT_TRUE(walked) << "walks within the walk distance";
  ASSERT_TRUE(Record(d).HasFinished);
  // The extra 0.02 is slack on a stopping distance of 0.1, measured in all three axes.
  EXPECT_LE(glm::length(At(d) - eng::Vec3(0, 0, 14)), 0.1f + 0.02f);
  EXPECT_FALSE(Record(d).Values.ApproachCover);
}

TEST_F(Destination, ApproachGoesByTheNearerFlankOfTheTargetsCoverFirst) {
  Cover& crate = Hide();
  // The crate has to stand before the bake, because the navigation mesh is made from the scenery
  // present at that moment.
  Bake();
  auto approach = std::make_shared<Approach>();
  approach->Position = Value(eng::Vec3(0, 0, 5));
  AIController& d = Drive(approach, {1.5f, 0, 0});
  Frame();
  // This is a copy, so the checks below see the choice made in the first frame even after the node
  // moves on.
  NodeState r = Record(d);
  ASSERT_EQ(r.Values.ApproachCover.get(), &crate);
  // The cover's +x end is nearer; the flank point lies 3 beyond it along that side.
  EXPECT_NEAR(r.Values.ApproachPosition.x, 4.0f, 0.1f);
  // The crate is 2 wide around x = 0, so its +x end is at 1 and the flank at 1 + 3 = 4. Its centre
  // at z = 4.3 plus half the depth of 0.5 gives 4.55, the side facing the target.
  EXPECT_NEAR(r.Values.ApproachPosition.z, 4.55f, 0.1f);
  bool flanked = false;
  for (int i = 0; i < 60 * 15 && !Record(d).HasFinished; ++i) {
    Frame();
    // The node clears ApproachCover when it turns from the flank to the target. The distance to
    // the flank is measured only in the first frame after that, since later frames lead away from
    // it.
    if (!Record(d).Values.ApproachCover) {
      if (!flanked) {
        EXPECT_LT(glm::length(At(d) - eng::Vec3(4, 0, 4.55f)), 0.6f) << "reached the flank first";
      }
      flanked = true;
    }
  }
  EXPECT_TRUE(flanked);
  EXPECT_TRUE(Record(d).HasFinished);
  EXPECT_LT(Flat(At(d), {0, 0, 5}), 0.2f) << "then the target itself";
}

TEST_F(Destination, ApproachRecomputesOnlyWhenTheTargetMovesHalfAMetre) {
  Bake();
  Direct d = Plain({0, 0, 0});
  Approach a;
  a.Position = Value(eng::Vec3(0, 0, 10));
  // No frame runs in this test, so the actor stays put and only the target's position differs
  // between the calls.
  a.Enter(*d.state, 0, d.values);
  EXPECT_EQ(d.values.Position, eng::Vec3(0, 0, 10));
  a.Position = Value(eng::Vec3(0, 0, 10.4f));
  a.Update(*d.state, 0, d.values);
  EXPECT_EQ(d.values.Position, eng::Vec3(0, 0, 10)) << "0.4 is not enough";
  EXPECT_EQ(d.values.ApproachPosition, eng::Vec3(0, 0, 10));
  // The move is measured from the stored Position, not from the last value seen. The step from
  // 10.4 is only 0.1, but 10.5 - 10 = 0.5, so small moves add up and exactly half a metre already
  // counts.
  a.Position = Value(eng::Vec3(0, 0, 10.5f));
  a.Update(*d.state, 0, d.values);
  EXPECT_EQ(d.values.Position, eng::Vec3(0, 0, 10.5f));
  EXPECT_EQ(d.values.ApproachPosition, eng::Vec3(0, 0, 10.5f));
}

TEST_F(Destination, AFlankWithoutSightOfTheTargetTriesHalfTheDistanceThenSkipsTheCover) {
  struct Row {
    const char* name;
    float screenX;  // a tall screen across the line from the flank to the target
    bool covered;
    // Read only when covered is true.
    float flankX;
  };
  // The full flank is at x = 4 and the half one at 1 + 1.5 = 2.5, both looking towards x = 0. A
  // screen at 3.3 cuts only the first line, while one at 1.8 cuts both.
  const std::vector<Row> rows = {
      {"blocked at full distance only", 3.3f, true, 2.5f},
      {"blocked at full and half distance", 1.8f, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row starts from a reset engine, so the layers and the ground are set up again before
    // the cover and the screen.
    eng::Engine::Reset();
    content::DefineActorLayers();
    content::BuildStaticBox("Ground", {0, -0.5f, 0}, {80, 1, 80});
    Cover& crate = Hide();
    // Hung from 1.9 up, it blocks the lines of sight at 2 and leaves the ground walkable.
    content::BuildStaticBox("Screen", {r.screenX, 2.4f, 4.8f}, {0.3f, 1, 0.6f});
    // The settings must be in place before Bake. An agent 1.8 tall fits under the screen's lower
    // edge at 1.9, so the screen affects sight but not the path.
    eng::NavMeshBuildSettings s = eng::NavMesh::buildSettings();
    s.agentHeight = 1.8f;
    eng::NavMesh::SetBuildSettings(s);
    Bake();
    Direct d = Plain({5, 0, 0});  // far nearer to the +x end
    Approach a;
    a.Position = Value(eng::Vec3(0, 0, 5));
    a.Enter(*d.state, 0, d.values);
    if (r.covered) {
      EXPECT_EQ(d.values.ApproachCover.get(), &crate);
      EXPECT_NEAR(d.values.ApproachPosition.x, r.flankX, 0.1f);
    } else {
      EXPECT_FALSE(d.values.ApproachCover);
      EXPECT_EQ(d.values.ApproachPosition, eng::Vec3(0, 0, 5)) << "straight for the target";
    }
  }
}

TEST_F(Destination, MoveToRandomFromAvoidsAThreatCloserThanItsMinimumByTheThreatsDistance) {
  Bake();
  Direct d = Plain({0, 0, 0});
  Frame();
  MoveToRandomFrom m;
  m.Target = Value(eng::Vec3(1, 0, 0));  // 1 away; the minimum distance is 2
  // The seed fixes the draws, so the same point can be asked for again below.
  eng::Random::InitState(7);
  ASSERT_TRUE(m.FindNew(*d.state, d.values));
  const eng::Vec3 first = d.values.Position;
  const float range = Flat(first, d.position());
  EXPECT_GE(range, 2.0f - 0.2f);
  EXPECT_LE(range, 10.0f + 0.2f);
  // The threat is nearer than the minimum of 2, so the clearance shrinks to its actual distance of
  // 1. Keeping 2 would rule out every path, as the start itself breaks it.
  EXPECT_TRUE(d.actor->CanMoveToAvoiding(first, {1, 0, 0}, 1.0f));
  EXPECT_FALSE(d.actor->CanMoveToAvoiding(first, {1, 0, 0}, 2.0f)) << "no path starting 1 away keeps 2 clear";
  eng::Random::InitState(7);
  ActionState again;
  ASSERT_TRUE(m.FindNew(*d.state, again));
  EXPECT_EQ(again.Position, first) << "the same draws give the same point";
  // Chosen on the first update, then walked to.
  ActionState v;
  // Enter is not called on these values: the first Update finds the destination by itself and
  // starts the walk.
  EXPECT_EQ(m.Update(*d.state, 0, v).Type, AIResultType::Hold);
  EXPECT_TRUE(v.HasStarted);
  EXPECT_TRUE(d.actor->HasMoveTarget());
  EXPECT_FLOAT_EQ(d.actor->MoveSpeed(), 1.0f) << "Run by default";
}

TEST_F(Destination, MoveToRandomFromFailsWhenNothingIsReachable) {
  // A walled yard: every candidate 8 to 10 away lies outside it.
  content::BuildStaticBox("North", {0, 1, 3.75f}, {8, 2, 0.5f});
  content::BuildStaticBox("South", {0, 1, -3.75f}, {8, 2, 0.5f});
  content::BuildStaticBox("East", {3.75f, 1, 0}, {0.5f, 2, 8});
  content::BuildStaticBox("West", {-3.75f, 1, 0}, {0.5f, 2, 8});
  Bake();
  Direct d = Plain({0, 0, 0});
  Frame();
  MoveToRandomFrom m;
  // The walls' inner faces are 3.5 from the centre, so even a corner is only about 4.95 away, well
  // short of 8.
  m.MinDistance = Value(8.0f);
  EXPECT_EQ(m.Update(*d.state, 0, d.values).Type, AIResultType::Failure);
  // After a failure the destination is the actor's own position, so nothing sends it elsewhere.
  EXPECT_EQ(d.values.Position, d.position());
}

TEST_F(Destination, MoveToRandomAgainstKeepsClearOfOtherActorsAndFinishesWhereItIsWithoutACandidate) {
  Bake();
  Direct d = Plain({0, 0, 0});
  Direct other = Plain({3, 0, 0});
  Frame();
  // The other actor stands at x = 3, 0.5 from this point and so within the range of 2.
  EXPECT_TRUE(MoveToRandomAgainst::IsBusy(*d.actor, {3.5f, 0, 0}, 2));
  EXPECT_FALSE(MoveToRandomAgainst::IsBusy(*d.actor, {3.5f, 0, 0}, 0.005f)) << "a range of 0.01 or less never";
  EXPECT_FALSE(MoveToRandomAgainst::IsBusy(*d.actor, {-3, 0, 0}, 2)) << "itself does not count";
  MoveToRandomAgainst m;
  m.MaintainSight = Value(false);
  m.Enter(*d.state, 0, d.values);
  const float range = Flat(d.values.Position, d.position());
  EXPECT_GE(range, 1.8f);
  EXPECT_LE(range, 10.2f);
  EXPECT_GT(Flat(d.values.Position, other.position()), 2.0f);
  // Keeping sight of a point 200 away within a sight distance of 40: nothing qualifies.
  MoveToRandomAgainst far;
  // Candidates lie at most about 10 away, so the nearest possible one is still some 190 from this
  // point.
  far.SightGround = Value(eng::Vec3(200, 0, 0));
  far.SightDistance = Value(40.0f);
  ActionState v;
  far.Enter(*d.state, 0, v);
  // Enter makes the choice and falls back to the actor's own position. Update then finishes, where
  // MoveToRandomFrom would fail.
  EXPECT_EQ(v.Position, d.position());
  EXPECT_EQ(far.Update(*d.state, 0, v).Type, AIResultType::Finish);
}

TEST_F(Destination, FollowWaypointsFailsWithoutAList) {
  Direct d = Plain({0, 0, 0});
  FollowWaypoints f;
  // Enter accepts a missing list; the failure is reported by Update.
  f.Enter(*d.state, 0, d.values);
  EXPECT_EQ(f.Update(*d.state, 0, d.values).Type, AIResultType::Failure);
  d.actor->gameObject().AddComponent<Waypoints>();
  EXPECT_EQ(f.Update(*d.state, 0, d.values).Type, AIResultType::Failure) << "an empty list";
}

TEST_F(Destination, OneWaypointWithoutPauseAlternatesBetweenWaitingAndHeadingForIt) {
  Direct d = Plain({0, 0, 0});
  // The point is about 0.283 away, below the arrival limit of 0.3, so the actor has arrived from
  // the start and need not move.
  d.actor->gameObject().AddComponent<Waypoints>().Points = {{{0.2f, 0, 0.2f}, false, 0}};
  FollowWaypoints f;
  f.Enter(*d.state, 0, d.values);
  std::vector<bool> waiting;
  for (int i = 0; i < 4; ++i) {
    Frame();
    EXPECT_EQ(f.Update(*d.state, 0, d.values).Type, AIResultType::Hold);
    waiting.push_back(d.values.IsWaiting);
    EXPECT_EQ(d.values.Index, 0);
  }
  // One update arrives and waits, the next ends the empty pause and picks the following point,
  // which in a list of one is index 0 again.
  EXPECT_EQ(waiting, (std::vector<bool>{true, false, true, false}));
}

TEST_F(Destination, WaypointsAreWalkedInOrderWithPausesAndReEntryStartsAtTheNearest) {
  Bake();
  auto follow = std::make_shared<FollowWaypoints>();
  AIController& d = Drive(follow, {0, 0, 0});
  auto& list = d.gameObject().AddComponent<Waypoints>();
  list.Points = {{{0, 0, 4}, false, 0.5f}, {{4, 0, 4}, true, 0}, {{4, 0, 0}, false, 0}};
  std::vector<int> order;
  for (int i = 0; i < 60 * 20; ++i) {
    Frame();
    const int index = Record(d).Values.Index;
    // An index is noted only when it changes, so each visit counts once however many frames it
    // lasts.
    if (order.empty() || order.back() != index) order.push_back(index);
    if (order.size() >= 5) break;
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1})) << "in order, wrapping to the start";

  EXPECT_EQ(Record(d).Values.Waypoints.get(), &list);
  // Entered afresh by the third point: it starts there, not at the one after its last.
  Direct p = Plain({4.5f, 0, 1.5f});
  p.actor->gameObject().AddComponent<Waypoints>().Points = list.Points;
  FollowWaypoints again;
  again.Enter(*p.state, 0, p.values);
  // Enter only resets the index; the nearest point is picked by the first Update.
  EXPECT_EQ(p.values.Index, -1);
  again.Update(*p.state, 0, p.values);
  EXPECT_EQ(p.values.Index, 2);
}

}  // namespace
}  // namespace Ostrim::AI
