// Finding a cover around the actor, walking into it and leaving it.
#include <gtest/gtest.h>

#include "ai_graph/actions/cover_actions.h"
#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "characters/cover/cover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "tests/ai_graph/actions/action_fixture.h"

namespace Ostrim::AI {
namespace {

using namespace test;

class CoverActions : public ActionTest {
 protected:
  // A low cover (knee-high box) whose front edge faces the actor at the origin.
  Cover& Low(const char* name, const eng::Vec3& at, float yaw = 0, bool solid = true) {
    // The box is 2 wide, 1 high and 0.5 deep, so its front edge lies 0.25 from its centre: a cover
    // placed at z = 3 is used from z = 2.75. The built object's name gets " Cover" appended.
    return content::BuildCover(name, at, 2, 1, 0.5f, yaw, solid);
  }
  // A result without values gives nullptr, so a failed search shows up as a mismatch in the
  // comparison.
  static eng::GameObject* ObjectOf(const AIResult& r) { return r.Values ? (*r.Values)[0].SceneObject() : nullptr; }
};

// The cover stands 40 away, past the finders' default range of 30. All three are called directly
// and must answer in that single Update, without values.
TEST_F(CoverActions, FindersFailAtOnceWithNoCoverInRange) {
  Low("Far", {0, 0, 40});
  Bake();
  Direct d = Plain({0, 0, 0});
  Frame();
  FindClosestCover closest;
  FindCoverAgainst against;
  FindCoverFrom from;
  against.EnemyPosition = from.EnemyPosition = Value(eng::Vec3(0, 0, 50));
  for (BaseAction* a : std::initializer_list<BaseAction*>{&closest, &against, &from}) {
    const AIResult r = a->Update(*d.state, 0, d.values);
    EXPECT_EQ(r.Type, AIResultType::Failure);
    EXPECT_EQ(r.Values, nullptr);
  }
}

// Near is 5 away and Nearer about 3.6, both in range, so distance has to decide and not the order
// in which they were built.
TEST_F(CoverActions, TheClosestCoverComesWithItsStandingPoint) {
  Low("Near", {3, 0, 4});
  Low("Nearer", {-2, 0, 3});
  Bake();
  Direct d = Plain({0, 0, 0});
  Frame();
  FindClosestCover f;
  const AIResult r = f.Update(*d.state, 0, d.values);
  ASSERT_EQ(r.Type, AIResultType::Success);
  ASSERT_EQ(r.Values->size(), 2u);
  EXPECT_EQ(ObjectOf(r)->name(), "Nearer Cover");
  const eng::Vec3 p = (*r.Values)[1].Vector3();
  // 3 minus half the depth of 0.5.
  EXPECT_NEAR(p.z, 2.75f, 0.05f) << "on the front edge facing the actor";
}

// Both covers are about 4.24 from the actor. The test repeats the overlap with the default radius
// of 30 to learn the order, and a later cover at the same distance must not replace the first.
TEST_F(CoverActions, OfTwoCoversAtEqualDistanceTheOneTheOverlapReturnedFirstWins) {
  Low("A", {-3, 0, 3});
  Low("B", {3, 0, 3});
  Bake();
  Direct d = Plain({0, 0, 0});
  Frame();
  auto colliders = Util::Colliders();
  const int n = eng::Physics::OverlapSphereNonAlloc(d.position(), 30, colliders, Layers::Mask(Layers::Cover),
                                                    eng::QueryTriggerInteraction::Collide);
  ASSERT_EQ(n, 2);
  const eng::GameObject* first = &colliders[0]->gameObject();
  FindClosestCover closest;
  FindCoverFrom from;
  // On the middle line between the covers, so the enemy's distance does not break the tie either.
  from.EnemyPosition = Value(eng::Vec3(0, 0, 20));
  EXPECT_EQ(ObjectOf(closest.Update(*d.state, 0, d.values)), first);
  EXPECT_EQ(ObjectOf(from.Update(*d.state, 0, d.values)), first);
}

TEST_F(CoverActions, FromAcceptsEnemiesUpToNinetyAwayAndAgainstOnlyUpToThirty) {
  Low("Crate", {0, 0, 3});
  Bake();
  Direct d = Plain({0, 0, 0});
  Frame();
  FindCoverAgainst against;
  FindCoverFrom from;
  for (float e : {20.0f, 50.0f}) {
    SCOPED_TRACE(e);
    // Measured from the cover's front edge at z = 2.75, so e is the enemy's distance from the
    // standing point. 20 suits both finders; 50 is over the 30 of one and under the 90 of the
    // other.
    const Value enemy(eng::Vec3(0, 0, 2.75f + e));
    against.EnemyPosition = from.EnemyPosition = enemy;
    EXPECT_EQ(from.Update(*d.state, 0, d.values).Type, AIResultType::Success);
    EXPECT_EQ(against.Update(*d.state, 0, d.values).Type, e <= 30 ? AIResultType::Success : AIResultType::Failure);
  }
  const AIResult r = from.Update(*d.state, 0, d.values);
  EXPECT_EQ(ObjectOf(r)->name(), "Crate Cover");
}

// The avoid distance is 5 by default. An enemy 10 from the actor but 3 beside the path rejects the
// cover, while one 4 from the actor is already inside the 5 and the path is not held against it.
TEST_F(CoverActions, APathPassingTheEnemyIsRejectedUnlessTheActorIsAlreadyClose) {
  // A cover 16 ahead whose front faces away from the actor; the straight path to it passes
  // 3 beside the enemy.
  Low("Far", {0, 0, 16}, 180, false);
  Bake();
  Direct d = Plain({0, 0, 0});
  Frame();
  FindCoverFrom from;
  struct Row {
    eng::Vec3 enemy;
    AIResultType result;
  };
  const std::vector<Row> rows = {
      {{3, 0, std::sqrt(91.0f)}, AIResultType::Failure},  // 10 away: the path is judged
      {{3, 0, std::sqrt(7.0f)}, AIResultType::Success},   // 4 away: no path can keep clear
  };
  for (const Row& r : rows) {
    from.EnemyPosition = Value(r.enemy);
    EXPECT_EQ(from.Update(*d.state, 0, d.values).Type, r.result) << r.enemy.z;
  }
  // With 2.5 the same enemy no longer touches the path, which shows that it was the path that
  // failed the first row.
  from.AvoidDistance = Value(2.5f);
  from.EnemyPosition = Value(rows[0].enemy);
  EXPECT_EQ(from.Update(*d.state, 0, d.values).Type, AIResultType::Success) << "3 away is clear of 2.5";
}

TEST_F(CoverActions, OnlyTheFirstThirtyTwoCornersOfAPathAreJudged) {
  // A slalom between side walls: gaps alternate left and right, so the path to the cover at
  // its far end turns at every wall. The enemy stands beside the last stretch only.
  content::BuildStaticBox("West", {-9, 1, 20}, {1, 2, 40});
  content::BuildStaticBox("East", {9, 1, 20}, {1, 2, 40});
  // Baffles stand at z = 2, 4 and so on up to 36. Each is 14 wide and shifted 1.5 to one side, so
  // between side walls with inner faces at 8.5 it leaves a 3 wide gap, from 5.5 to 8.5, on
  // alternating sides.
  for (int i = 0; i < 18; ++i) {
    const float z = 2.0f + 2.0f * static_cast<float>(i);
    content::BuildStaticBox("Baffle", {i % 2 == 0 ? -1.5f : 1.5f, 1, z}, {14, 2, 0.4f});
  }
  Low("End", {0, 0, 40.5f}, 180, false);
  Bake();
  Direct d = Plain({0, 0, 0});
  Frame();
  eng::NavMeshPath probe;
  FindCoverFrom from;
  // The cover is 40.5 away, beyond the default range of 30.
  from.MaxDistance = Value(60.0f);
  from.MaxEnemyDistance = Value(60.0f);
  from.AvoidDistance = Value(3.0f);
  // Where the path lies after 32 corners, an enemy is placed right beside it.
  AIResult r = FindClosestCover().Update(*d.state, 0, d.values);
  ASSERT_TRUE(eng::NavMesh::CalculatePath(d.position(), {0, 0, 41}, 1, probe));
  // With at least 34 corners the last but one has index 32 or more, so it is past the first 32,
  // which have indices 0 to 31.
  ASSERT_GT(probe.cornerCount(), 33) << "the slalom must make a long path";
  const eng::Vec3 late = probe.corners()[static_cast<size_t>(probe.cornerCount() - 2)];
  // Half a unit from a corner, far inside the avoid distance of 3, so a judged corner would reject
  // the cover.
  from.EnemyPosition = Value(late + eng::Vec3(0, 0, 0.5f));
  r = from.Update(*d.state, 0, d.values);
  EXPECT_EQ(r.Type, AIResultType::Success) << "the corners past 32 are not judged";
  // Index 5 is among the judged corners. The same offset here must therefore fail, which proves
  // that the late enemy was skipped and not merely too far off.
  const eng::Vec3 early = probe.corners()[5];
  from.EnemyPosition = Value(early + eng::Vec3(0, 0, 0.5f));
  EXPECT_EQ(from.Update(*d.state, 0, d.values).Type, AIResultType::Failure) << "an early corner is";
}

TEST_F(CoverActions, TakeCoverWalksInTakesItAndFinishes) {
  Cover& crate = Low("Crate", {0, 0, 4});
  Bake();
  auto take = std::make_shared<TakeCover>();
  take->Cover = Value(&crate.gameObject());
  AIController& d = Drive(take, {0, 0, 0});
  auto* actor = d.GetComponent<Actor>();
  // Waits up to ten seconds at 60 frames a second for the walk, so a character that gets stuck
  // fails the test instead of hanging it.
  for (int i = 0; i < 600 && !Record(d).HasFinished; ++i) Frame();
  ASSERT_TRUE(Record(d).HasFinished);
  EXPECT_EQ(actor->GetCover(), &crate);
  // Already in it and by its point: take-cover is pressed once more and it finishes at once.
  TakeCover again;
  again.Cover = take->Cover;
  // A new record, so HasStarted can only have been set by the one call below.
  ActionState v;
  EXPECT_EQ(again.Update(*d.State, 0, v).Type, AIResultType::Finish);
  EXPECT_TRUE(v.HasStarted);
}

TEST_F(CoverActions, TakeCoverFailsForAMissingObjectOrOneThatIsNoCover) {
  auto& box = content::BuildStaticBox("Box", {5, 0.5f, 5}, {1, 1, 1});
  Direct d = Plain({0, 0, 0});
  TakeCover t;
  // Cover still holds its default empty value. No navigation mesh is baked in this test, so both
  // failures must come before any path is needed.
  EXPECT_EQ(t.Update(*d.state, 0, d.values).Type, AIResultType::Failure);
  t.Cover = Value(&box);
  EXPECT_EQ(t.Update(*d.state, 0, d.values).Type, AIResultType::Failure);
}

TEST_F(CoverActions, TakeCoverGivesUpOneSecondAfterArrivingAndRestartsAfterAPush) {
  // The motor never finds this cover (it is off the cover layer): taking it has no effect.
  Cover& crate = Low("Crate", {0, 0, 4});
  crate.gameObject().SetLayer(0);
  Bake();
  // The front edge is at z = 3.75, so the actor starts 0.15 from its point and the first step
  // already counts as arriving.
  Direct d = Plain({0, 0, 3.6f});
  TakeCover t;
  t.Cover = Value(&crate.gameObject());
  auto step = [&] {
    Frame();
    return t.Update(*d.state, 0, d.values).Type;
  };
  ASSERT_EQ(step(), AIResultType::Hold);
  ASSERT_TRUE(d.values.HasStarted);
  // Uses up half of the one-second budget. If the push did not reset it, the failure below would
  // come after about 30 frames instead of 60.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(step(), AIResultType::Hold);
  // Pushed away, then back: the budget starts again.
  d.actor->transform().SetPosition({0, 0, 1});
  EXPECT_EQ(step(), AIResultType::Hold);
  // At z = 1 the actor is 2.75 from the edge, so the arrival is withdrawn and the next one starts
  // a new budget.
  EXPECT_FALSE(d.values.HasStarted);
  d.actor->transform().SetPosition({0, 0, 3.6f});
  int frames = 0;
  AIResultType r = AIResultType::Hold;
  while (r == AIResultType::Hold && frames < 200) {
    // Put back before every frame, so that no movement of the character counts as leaving the
    // point and restarts the budget.
    d.actor->transform().SetPosition({0, 0, 3.6f});
    r = step();
    ++frames;
  }
  EXPECT_EQ(r, AIResultType::Failure);
  EXPECT_GE(frames, 60) << "a full second after the new arrival";
  EXPECT_LE(frames, 62);
}

TEST_F(CoverActions, LeaveCoverLeavesAndFinishes) {
  Cover& crate = Low("Crate", {0, 0, 4});
  Bake();
  auto take = std::make_shared<TakeCover>();
  take->Cover = Value(&crate.gameObject());
  AIController& d = Drive(take, {0, 0, 0});
  for (int i = 0; i < 600 && !Record(d).HasFinished; ++i) Frame();
  auto* actor = d.GetComponent<Actor>();
  ASSERT_EQ(actor->GetCover(), &crate);
  // Takes the graph away once the cover is reached, so that from here only the direct call below
  // tells the actor what to do.
  d.Brain = nullptr;
  LeaveCover leave;
  ActionState v;
  EXPECT_EQ(leave.Update(*d.State, 0, v).Type, AIResultType::Finish);
  // The action finishes in the call itself, while the actor gets a few frames to actually give up
  // the cover.
  Frames(3);
  EXPECT_EQ(actor->GetCover(), nullptr);
}

}  // namespace
}  // namespace Ostrim::AI
