/*
 * Drives actors through spawned humanoids in a small physics world and checks what an AI relies
 * on: the registry of live actors, team and distance queries, line of sight, path walking, firing
 * and view distance. Each test builds its ground first, then walls and characters, and steps
 * frames where a result depends on an update. Searches return a count and leave the hits in
 * AIUtil's list, which is read back through Actors(). The navigation tests share a fixture that
 * adds a wall and builds the nav mesh over it.
 */
#include <gtest/gtest.h>

#include "characters/actors/actors.h"
#include "characters/actors/ai_util.h"
#include "characters/actors/sustained_bool.h"
#include "characters/actors/util.h"
#include "characters/actors/zones.h"
#include "engine/nav/nav_mesh.h"
#include "tests/characters/character_fixture.h"

namespace patrol::test {
namespace {

using Ostrim::Actor;
using Ostrim::AIUtil;
using Ostrim::BaseActor;

// The lookup is dereferenced unchecked, so the motor's object must carry an Actor.
Actor& ActorOf(Ostrim::CharacterMotor& m) { return *m.GetComponent<Actor>(); }

// Accepts every hit request, so a test item carrying it counts as a melee weapon without needing
// hit logic.
class TestMelee final : public Ostrim::BaseMelee {
  ENG_COMPONENT(TestMelee)
  bool Request() override { return true; }
};

TEST_F(CharacterTest, ActorsRegisterWhileEnabledAndAreFoundByObject) {
  Ground();
  auto& a = ActorOf(Spawn({0, 0, 0}));
  auto& b = ActorOf(Spawn({3, 0, 0}, 1));
  EXPECT_EQ(Ostrim::Actors::Count(), 2);
  EXPECT_EQ(Ostrim::Actors::Get(&b.gameObject()), &b);
  EXPECT_EQ(Ostrim::Actors::Get(1), &b);
  b.SetEnabled(false);
  EXPECT_EQ(Ostrim::Actors::Count(), 1);
  EXPECT_EQ(Ostrim::Actors::Get(&b.gameObject()), nullptr);
  b.SetEnabled(true);
  // Destroy is deferred, so a frame has to pass before the count drops. The list then closes up,
  // and b, which was at index 1, answers to index 0.
  eng::Destroy(a.gameObject());
  Frame();
  EXPECT_EQ(Ostrim::Actors::Count(), 1);
  EXPECT_EQ(Ostrim::Actors::Get(0), &b);
}

TEST_F(CharacterTest, TeamsCompareBySide) {
  Ground();
  auto& a = ActorOf(Spawn({0, 0, 0}, 1));
  auto& friendA = ActorOf(Spawn({2, 0, 0}, 1));
  auto& enemy = ActorOf(Spawn({4, 0, 0}, 2));
  using T = Ostrim::AI::ActorTeam;
  EXPECT_TRUE(AIUtil::CompareTeams(&a, &friendA, T::Friendly));
  EXPECT_FALSE(AIUtil::CompareTeams(&a, &friendA, T::Enemy));
  EXPECT_TRUE(AIUtil::CompareTeams(&a, &enemy, T::Enemy));
  EXPECT_FALSE(AIUtil::CompareTeams(&a, &enemy, T::Friendly));
  EXPECT_TRUE(AIUtil::CompareTeams(&a, &enemy, T::All));
  // A missing actor matches no side, not even All.
  for (T t : {T::All, T::Friendly, T::Enemy}) EXPECT_FALSE(AIUtil::CompareTeams(&a, nullptr, t));
}

TEST_F(CharacterTest, FindActorsWithinARadiusSkipsTheIgnoredAndTheDead) {
  Ground();
  auto& me = ActorOf(Spawn({0, 0, 0}));
  auto& near = ActorOf(Spawn({2, 0, 0}, 1));
  auto& dead = ActorOf(Spawn({0, 0, 3}, 1));
  ActorOf(Spawn({9, 0, 0}, 1));
  Frame();
  dead.Motor()->Die();
  // Within 4 of the centre stand me, near at 2 and dead at 3; the actor at 9 is out of range.
  // Ignoring me leaves one living hit, passing null brings me back for two, and counting the dead
  // also gives two.
  EXPECT_EQ(AIUtil::FindActors({0, 1, 0}, 4, &me), 1);
  EXPECT_EQ(AIUtil::Actors()[0], &near);
  EXPECT_EQ(AIUtil::FindActorsIncludingDead({0, 1, 0}, 4, &me), 2);
  EXPECT_EQ(AIUtil::FindActors({0, 1, 0}, 4, nullptr), 2);
  // From z 2.6 the dead actor is 0.4 away on the ground and near about 3.3, so a wrong filter
  // would change the answer.
  EXPECT_EQ(AIUtil::FindClosestActor({0, 1, 2.6f}, 4, &me), &near) << "the dead one is nearer";
  EXPECT_EQ(AIUtil::FindClosestActorIncludingDead({0, 1, 2.6f}, 4, &me), &dead);
}

TEST_F(CharacterTest, SightNeedsRangeFieldOfViewAndAClearLine) {
  Ground();
  content::BuildStaticBox("Wall", {0, 1.5f, 5}, {6, 3, 0.5f});
  auto& viewer = ActorOf(Spawn({0, 0, 0}));
  Frames(5);
  const eng::Vec3 behindWall{0, 1, 10};
  // Lies 45 degrees off the viewer's forward +z and about 11 away: inside half of 120 degrees,
  // outside half of 60, and beyond a range of 5.
  const eng::Vec3 beside{8, 1, 8};
  EXPECT_FALSE(AIUtil::IsInSight(viewer, behindWall, 30, 90, 1));
  EXPECT_TRUE(AIUtil::IsInSight(viewer, beside, 30, 120, 1));
  EXPECT_FALSE(AIUtil::IsInSight(viewer, beside, 30, 60, 1)) << "outside the field of view";
  EXPECT_FALSE(AIUtil::IsInSight(viewer, beside, 5, 120, 1)) << "too far";
  EXPECT_TRUE(AIUtil::IsInSight(viewer, behindWall, 30, 90, 20)) << "near targets skip the line test";
  EXPECT_FALSE(AIUtil::IsInSight(viewer, {0, 1, -10}, 30, 90, 20)) << "but not the field of view";

  // The wall's near face is at z 4.75. A target at 10 is 5.25 past the hit, more than the 0.4
  // threshold, so it is obstructed; one at 4.9 is only 0.15 past it.
  const eng::Vec3 eye{0, 1.5f, 0};
  EXPECT_TRUE(AIUtil::IsObstructed(eye, {0, 1.5f, 10}, 0.4f));
  EXPECT_FALSE(AIUtil::IsObstructed(eye, {0, 1.5f, 4.9f}, 0.4f)) << "first hit within the threshold of the target";
  EXPECT_FALSE(AIUtil::IsObstructed(eye, {0, 1.5f, 4.0f}, 0.4f)) << "first hit beyond the target";
  EXPECT_FALSE(AIUtil::IsObstructed(eye, {20, 1.5f, 0}, 0.4f));
}

// The wall must stand before the nav mesh is built, or paths would run straight through it. It
// spans x -3 to 3, so routes between negative and positive z have to pass one of its ends.
class ActorNavigationTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    Ground();
    content::BuildStaticBox("Wall", {0, 1, 0}, {6, 2, 1});
    ASSERT_TRUE(eng::NavMesh::Build());
  }
};

TEST_F(ActorNavigationTest, WalksAroundAnObstacleToItsTargetAndStopsExactlyOnIt) {
  auto& a = ActorOf(Spawn({0, 0, -5}));
  const eng::Vec3 target{0.4f, 0, 5};
  EXPECT_TRUE(a.CanMoveTo(target));
  EXPECT_TRUE(a.CanMoveToAvoiding(target, {0, 0, 0}, 2.0f)) << "the way round keeps 3.5 from the wall's middle";
  EXPECT_FALSE(a.CanMoveToAvoiding(target, {0, 0, 0}, 4.0f)) << "every way passes the wall's ends within 4";
  bool reached = false;
  float widest = 0;
  for (int i = 0; i < 60 * 15 && !reached; ++i) {
    // Renewed every frame because a request lapses otherwise. With the request this fresh, a
    // missing target after the frame means arrival, not expiry. The loop gives up after 900
    // frames.
    a.InputMoveTo(target, 1);
    Frame();
    // Absolute, since the path may round either end of the wall.
    widest = std::max(widest, std::fabs(a.transform().position().x));
    reached = !a.HasMoveTarget();
  }
  ASSERT_TRUE(reached);
  EXPECT_GT(widest, 3.0f) << "went round the 6-wide wall";
  EXPECT_LT(Flat(a.transform().position(), target), 0.05f);
}

TEST_F(ActorNavigationTest, MoveRequestsLastOneFrameAndNearbyTargetsKeepThePath) {
  auto& a = ActorOf(Spawn({-8, 0, -5}));
  Frame();
  a.InputMoveTo({8, 0, -5}, 1);
  EXPECT_TRUE(a.HasMoveTarget());
  // Later counts are compared with this one, so only replanning after the first request matters: a
  // shift of 0.2 keeps the path, a move to 9 plans once more.
  const int plans = a.planCount();
  a.InputMoveTo({8.2f, 0, -5}, 1);
  EXPECT_EQ(a.planCount(), plans) << "within 0.3 of the current target";
  a.InputMoveTo({9, 0, -5}, 1);
  EXPECT_EQ(a.planCount(), plans + 1);
  Frame();
  EXPECT_TRUE(a.HasMoveTarget()) << "used by this frame's update";
  Frame();
  EXPECT_FALSE(a.HasMoveTarget()) << "not renewed, so dropped at the end of the next update";
}

TEST_F(CharacterTest, FireUsesTheWeaponInHand) {
  Ground();
  auto& bare = ActorOf(Spawn({0, 0, 0}));
  Frame();
  bare.InputFire({0, 1, 10});
  EXPECT_FALSE(bare.Motor()->WantsToHit());
  EXPECT_FALSE(bare.Motor()->WantsToFire());

  auto& fist = eng::GameObject::Create("Fist");
  fist.AddComponent<TestMelee>();
  eng::GameObject* tmpl = &content::BuildHumanoidTemplate();
  Ostrim::WeaponDescription w;
  w.RightItem = &fist;
  // Set on the template before it is instantiated, so the copy starts with the weapon in hand.
  tmpl->GetComponent<Ostrim::CharacterMotor>()->Weapon = w;
  auto& boxer = *eng::Instantiate(*tmpl, {4, 0, 0}, eng::QuatIdentity()).GetComponent<Actor>();
  // A melee item makes the actor equipped but not armed.
  EXPECT_TRUE(boxer.IsEquipped());
  EXPECT_FALSE(boxer.IsArmed());
  boxer.InputFire({4, 1, 10});
  EXPECT_TRUE(boxer.Motor()->WantsToHit());
  boxer.InputFireAvoidFriendly();
  EXPECT_FALSE(boxer.Motor()->HasFireCondition()) << "only guns hold their fire";
}

TEST_F(CharacterTest, HealthViewAndThreatDefaults) {
  Ground();
  auto& go = content::SpawnHumanoid({0, 0, 0}, 0);
  auto& a = *go.GetComponent<Actor>();
  auto* health = go.GetComponent<Ostrim::CharacterHealth>();
  health->Deal(25);
  EXPECT_FLOAT_EQ(a.HealthFraction(), 0.75f);
  // Removed at once, so the next lines already see an actor without health; it reports itself as
  // unhurt with a huge health value.
  eng::DestroyImmediate(health);
  EXPECT_FLOAT_EQ(a.HealthFraction(), 1.0f);
  EXPECT_FLOAT_EQ(a.Health(), 1e9f);
  EXPECT_EQ(a.Threat(), nullptr);

  auto& zones = eng::GameObject::Create("Zones");
  auto& dark = zones.AddComponent<Ostrim::DarkZone>();
  dark.Type = Ostrim::ZoneType::Constant;
  dark.DefaultValue = 5;
  auto& light = zones.AddComponent<Ostrim::LightZone>();
  light.Type = Ostrim::ZoneType::Constant;
  light.Value = 20;
  auto& grass = zones.AddComponent<Ostrim::GrassZone>();
  grass.Type = Ostrim::ZoneType::Multiplier;
  grass.DefaultValue = 0.1f;
  // The view distance starts at 30. Darkness cuts it to 5, and light overrides the darkness with
  // 20. Once the light is left the 5 returns, and a single leave undoes both entries into the dark
  // zone.
  a.OnEnterDarkness(&dark);
  a.OnEnterDarkness(&dark);
  a.OnEnterLight(&light);
  a.OnEnterGrass(&grass);
  EXPECT_FLOAT_EQ(a.GetViewDistance(30, false), 20) << "grass counts only while crouching";
  a.OnLeaveLight(&light);
  EXPECT_FLOAT_EQ(a.GetViewDistance(30, false), 5);
  a.OnLeaveDarkness(&dark);
  EXPECT_FLOAT_EQ(a.GetViewDistance(30, false), 30) << "entered twice, listed once";
}

TEST(ActorUtil, GeometryHelpers) {
  using Ostrim::Util;
  // Angles run from +z towards +x and ignore height; a purely vertical vector gives 0.
  EXPECT_FLOAT_EQ(Util::HorizontalAngle({1, 5, 0}), 90);
  EXPECT_FLOAT_EQ(Util::HorizontalAngle({-1, 0, 0}), -90);
  EXPECT_FLOAT_EQ(Util::HorizontalAngle({0, 3, 0}), 0);
  EXPECT_NEAR(Util::HorizontalVector(90).x, 1, 1e-6f);
  // The nearest point is sought on the ground plane, so the height of 100 has no pull: x 5 is
  // halfway along, where the segment is at height 1. Points before the start clamp to it.
  const eng::Vec3 p = Util::FindClosestToPath({0, 0, 0}, {10, 2, 0}, {5, 100, 3});
  EXPECT_NEAR(p.x, 5, 1e-5f);
  EXPECT_NEAR(p.y, 1, 1e-5f) << "keeps the segment's height";
  EXPECT_NEAR(Util::FindClosestToPath({0, 0, 0}, {10, 0, 0}, {-5, 0, 1}).x, 0, 1e-6f);
  // A height gap of 1 is ignored, leaving 3 and 4 across for 5; a gap of 4 counts in full, with 3
  // across for 5 again.
  EXPECT_NEAR(Util::HorizontalDistance({0, 0, 0}, {3, 1, 4}, 30), 5, 1e-5f);
  EXPECT_NEAR(Util::HorizontalDistance({0, 0, 0}, {0, 4, 3}, 30), 5, 1e-5f);

  Ostrim::SustainedBool b;
  // Time adds up across calls: 0.3 is short of the 0.5 needed, 0.6 passes it, and the surplus 0.1
  // stays in the timer.
  b.Set(true, 0.3f, 0.5f);
  EXPECT_FALSE(b.Value);
  b.Set(true, 0.3f, 0.5f);
  EXPECT_TRUE(b.Value);
  EXPECT_NEAR(b.Timer, 0.1f, 1e-5f);
}

}  // namespace
}  // namespace patrol::test
