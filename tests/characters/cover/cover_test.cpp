/*
 * Runs covers through their geometry, links to neighbours, climb decisions, AI spot choice and
 * actors entering and leaving. A cover's Forward points from its user through the cover, so at yaw
 * 0 the front edge is on the -z side and users stand beyond it. Tests of pure geometry use Box,
 * which adds no solid body; those with actors, climbing or lines of fire use Solid.
 */
#include <gtest/gtest.h>

#include "characters/actors/actor.h"
#include "characters/cover/cover.h"
#include "tests/characters/character_fixture.h"

namespace patrol::test {
namespace {

using Ostrim::AICoverUtil;
using Ostrim::Cover;
using Ostrim::CoverClimb;

class CoverTest : public CharacterTest {
 protected:
  // A cover box only (no solid geometry), at yaw 0 unless given.
  Cover& Box(const eng::Vec3& bottom, float w, float h, float d, float yaw = 0) {
    return content::BuildCover("Box", bottom, w, h, d, yaw, false);
  }
  Cover& Solid(const eng::Vec3& bottom, float w, float h, float d, float yaw = 0) {
    return content::BuildCover("Solid", bottom, w, h, d, yaw, true);
  }
  static void Near(const eng::Vec3& a, const eng::Vec3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }
};

TEST_F(CoverTest, IsTallAboveOnePointTwo) {
  struct Case {
    float height;
    bool tall;
  };
  // The limit is exclusive: 1.2 itself still counts as low.
  for (Case c : {Case{1.0f, false}, Case{1.2f, false}, Case{1.21f, true}, Case{2.0f, true}}) {
    Cover& cover = Box({0, 0, 0}, 2, c.height, 1);
    EXPECT_EQ(cover.IsTall(), c.tall) << c.height;
    EXPECT_NEAR(cover.Height(), c.height, 1e-4f);
    eng::Destroy(cover.gameObject());
  }
  // The top is at 1.5: seen from 0.5 it rises 1.0, which is low, and from 0.2 it rises 1.3, which
  // is tall.
  Cover& low = Box({0, 0, 0}, 2, 1.5f, 1);
  EXPECT_FALSE(low.CheckTall(0.5f)) << "from a raised floor the same box is low";
  EXPECT_TRUE(low.CheckTall(0.2f));
}

TEST_F(CoverTest, FrontEdgeCornersAndFront) {
  // 4 wide, 1 deep, turned to face +x: its front edge runs along z at x = -0.5.
  Cover& c = Box({0, 0, 0}, 4, 1, 1, 90);
  EXPECT_NEAR(c.Width(), 4, 1e-4f);
  EXPECT_NEAR(c.Depth(), 1, 1e-4f);
  EXPECT_NEAR(c.Angle(), 90, 1e-3f);
  Near(c.Forward(), {1, 0, 0});
  Near(c.Right(), {0, 0, -1});
  // The edge spans z from -2 to 2, so z = 1 is kept and only x moves to the edge; the height of
  // the query stays.
  Near(c.ClosestPointTo({-3, 0.4f, 1}, 0, 0), {-0.5f, 0.4f, 1});
  // The side margin 0.5 clamps z from 5 to 2 - 0.5 = 1.5, and the front margin 0.2 moves the point
  // off the edge, from x = -0.5 to -0.7.
  Near(c.ClosestPointTo({-3, 0, 5}, 0.5f, 0.2f), {-0.7f, 0, 1.5f});
  // Left is at z = +2 because Right points along -z. A positive offset moves a corner outward, as
  // in -2 - 0.5 = -2.5 below; a negative one moves it inward.
  Near(c.LeftCorner(0.3f), {-0.5f, 0.3f, 2});
  Near(c.RightCorner(0, 0.5f), {-0.5f, 0, -2.5f});
  eng::Vec3 corner;
  // The result is -1 for the left corner and 1 for the right.
  EXPECT_EQ(c.ClosestCornerTo({-1, 0, 1.9f}, corner), -1);
  EXPECT_EQ(c.ClosestCornerTo({-1, 0, 0}, corner), 1) << "the right corner wins a tie";

  EXPECT_TRUE(c.IsInFront({-2, 0, 0}, false));
  EXPECT_FALSE(c.IsInFront({-1.5f, 0, 3}, false)) << "one unit diagonally past the end";
  EXPECT_FALSE(c.IsInFront({2, 0, 0}, false)) << "behind";
  EXPECT_FALSE(c.IsInFront({-0.5f, 0, 0}, false)) << "on the front edge";
  // 0.4 past the left end is too far for a newcomer, but the same point passes when the flag says
  // the cover is already in use.
  EXPECT_FALSE(c.IsInFront({-1.5f, 0, 2.4f}, false));
  EXPECT_TRUE(c.IsInFront({-1.5f, 0, 2.4f}, true)) << "the cover one is in holds a little longer";
}

TEST_F(CoverTest, AngleTestsAgainstTheFacing) {
  Cover& c = Box({0, 0, 0}, 2, 1, 1);  // facing +z, angle 0
  struct Case {
    float angle;
    bool front, back, left, right;
  };
  // Straight ahead counts as both left and right. Angles wrap, so 350 is judged as -10: front and
  // left.
  for (Case k : {Case{0, true, false, true, true}, Case{45, true, false, false, true}, Case{-45, true, false, true, false},
                 Case{135, false, true, false, true}, Case{-170, false, true, true, false}, Case{350, true, false, true, false}}) {
    EXPECT_EQ(c.IsFront(k.angle, 0), k.front) << k.angle;
    EXPECT_EQ(c.IsBack(k.angle, 5), k.back) << k.angle;
    EXPECT_EQ(c.IsLeft(k.angle, 0), k.left) << k.angle;
    EXPECT_EQ(c.IsRight(k.angle, 0), k.right) << k.angle;
  }
  // A margin of 5 leaves 85 degrees on either side, so 89 falls out.
  EXPECT_FALSE(c.IsFront(89, 5)) << "the margin narrows the front";
  // A field of 160 reaches 80 degrees to each side: -70 is inside it and -85 is not.
  EXPECT_TRUE(c.IsFrontField(-70, 160));
  EXPECT_FALSE(c.IsFrontField(-85, 160));
}

TEST_F(CoverTest, AdjacentCoversLinkBothWaysWithinDistanceAndAngle) {
  for (float yaw : {30.0f, 150.0f}) {
    // Both layouts run in one test, so the scene is reset to keep the first pair from neighbouring
    // the second.
    eng::Engine::Reset();
    content::DefineActorLayers();
    Cover& a = Box({0, 0, 0}, 2, 1, 0.4f);
    // b's left corner 0.9 to the right of a's right corner (1, 0, -0.2).
    const eng::Quat q = eng::AngleAxis(yaw, eng::vec3::up);
    const eng::Vec3 bLeftCorner{1.9f, 0, -0.2f};
    // The box's left corner is (-1, 0, -0.2) from its bottom centre. Taking the turned corner away
    // from the wanted place keeps the gap at 0.9 for either yaw, so only the angle decides the
    // link.
    const eng::Vec3 bottom = bLeftCorner - q * eng::Vec3{-1, 0, -0.2f};
    Cover& b = Box(bottom, 2, 1, 0.4f, yaw);
    ASSERT_NEAR(eng::Distance(b.LeftCorner(0), a.RightCorner(0)), 0.9f, 1e-3f);
    Frame();
    const bool linked = yaw < 90;
    EXPECT_EQ(a.RightAdjacent() == &b, linked) << yaw;
    EXPECT_EQ(b.LeftAdjacent() == &a, linked) << yaw;
    EXPECT_EQ(a.LeftAdjacent(), nullptr);
  }
}

TEST_F(CoverTest, ClimbOrVaultByHeightDepthAndEnds) {
  Ground();
  Cover& wall = Solid({0, 0, 0}, 3, 1, 0.3f);      // thin: nothing to stand on behind its top
  Cover& platform = Solid({6, 0, 0}, 3, 1.5f, 3);  // deep: the top goes on
  Cover& tower = Solid({12, 0, 0}, 3, 3, 1);
  Cover& underBeam = Solid({-6, 0, 0}, 3, 1, 0.3f);
  // The beam's underside is at 1.8 and the wall's top at 1, which leaves a gap of 0.8.
  content::BuildStaticBox("Beam", {-6, 2.0f, 0.1f}, {3, 0.4f, 0.3f});  // just over that wall's top
  const float r = 0.3f;
  // Heights are compared with 2 for a climb and 1.2 for a vault: the wall at 1 can be vaulted, the
  // platform at 1.5 only climbed, and the tower at 3 neither.
  EXPECT_EQ(wall.GetClimbAt({0, 0, -0.5f}, r, 2, 1.2f, 1.1f), CoverClimb::Vault);
  EXPECT_EQ(platform.GetClimbAt({6, 0, -1.8f}, r, 2, 1.2f, 1.1f), CoverClimb::Climb);
  // With the vault limit raised to 1.6 the height of 1.5 would allow a vault, so here the depth of
  // 3 is what turns it into a climb.
  EXPECT_EQ(platform.GetClimbAt({6, 0, -1.8f}, r, 2, 1.6f, 1.1f), CoverClimb::Climb)
      << "low enough to vault, but the top goes on";
  EXPECT_EQ(tower.GetClimbAt({12, 0, -0.8f}, r, 2, 1.2f, 1.1f), CoverClimb::No) << "too high for both";
  EXPECT_EQ(wall.GetClimbAt({-2, 0, -0.5f}, r, 2, 1.2f, 1.1f), CoverClimb::No) << "past the left end, no neighbour";
  EXPECT_EQ(underBeam.GetClimbAt({-6, 0, -0.5f}, r, 2, 1.2f, 1.1f), CoverClimb::No) << "no headroom";
}

TEST_F(CoverTest, AIPicksFreePositionsAndJudgesCoversAgainstEnemies) {
  Ground();
  Cover& tall = Solid({0, 0, 0}, 4, 2, 1);
  Cover& low = Solid({10, 0, 0}, 4, 1, 1);
  Frame();
  // Tall: only corners count, 0.3 inward; a closed left end leaves the right one.
  eng::Vec3 p;
  tall.OpenLeft = false;
  ASSERT_TRUE(AICoverUtil::Consider(&tall, p, {-3, 0, -5}, 20, 0.5f, nullptr));
  Near(p, tall.RightCorner(tall.Bottom(), -0.3f));
  // With both ends open the left spot wins, as it is about 4.7 from the observer and the right one
  // about 6.5.
  tall.OpenLeft = true;
  ASSERT_TRUE(AICoverUtil::Consider(&tall, p, {-3, 0, -5}, 20, 0.5f, nullptr));
  Near(p, tall.LeftCorner(tall.Bottom(), -0.3f));
  EXPECT_FALSE(AICoverUtil::Consider(&tall, p, {-3, 0, -5}, 3, 0.5f, nullptr)) << "too far from the observer";

  // Low: a taken spot pushes the newcomer along, away from the observer, until the end.
  auto& other = *content::SpawnHumanoid({9, 0, -2}, 0).GetComponent<Ostrim::BaseActor>();
  const eng::Vec3 observer{7, 0, -4};
  const eng::Vec3 straight = low.ClosestPointTo(observer, 0.3f, 0);
  // A user counts at the position it registered, not where it stands: other really is at (9, 0,
  // -2), well clear of this spot.
  low.RegisterUser(other, straight);
  ASSERT_TRUE(AICoverUtil::Consider(&low, p, observer, 20, 0.4f, nullptr));
  // The straight spot is x = 8 + 0.3 = 8.3, so the newcomer gets 8.8.
  Near(p, straight + eng::Vec3{0.5f, 0, 0});
  EXPECT_TRUE(AICoverUtil::Consider(&low, p, observer, 20, 0.4f, &other)) << "its own spot is free for it";
  Near(p, straight);
  Cover& small = Solid({20, 0, 0}, 1, 1, 1);  // front edge from x 19.5 to 20.5
  auto& third = *content::SpawnHumanoid({19, 0, -3}, 0).GetComponent<Ostrim::BaseActor>();
  const eng::Vec3 fromLeft{18, 0, -4};
  small.RegisterUser(other, small.ClosestPointTo(fromLeft, 0.3f, 0));
  ASSERT_TRUE(AICoverUtil::Consider(&small, p, fromLeft, 20, 0.4f, nullptr));
  // The first spot, 19.5 + 0.3 = 19.8, is taken, which gives 20.3. Once third holds that too,
  // another 0.5 would reach 20.8, past the end at 20.5.
  EXPECT_NEAR(p.x, 20.3f, 1e-3f);
  small.RegisterUser(third, p);
  EXPECT_FALSE(AICoverUtil::Consider(&small, p, fromLeft, 20, 0.4f, nullptr)) << "walked off the end";

  // Against an enemy: a tall cover only at its corners, toward that side.
  const eng::Vec3 leftSpot = tall.LeftCorner(0, -0.1f) - tall.Forward() * 0.3f;
  EXPECT_TRUE(AICoverUtil::IsValidCoverAgainst(&tall, leftSpot, {-6, 0, 8}));
  EXPECT_FALSE(AICoverUtil::IsValidCoverAgainst(&tall, leftSpot, {6, 0, 8})) << "the enemy is on the other side";
  EXPECT_FALSE(AICoverUtil::IsValidCoverAgainst(&tall, {0, 0, -0.9f}, {0, 0, 8})) << "the middle of a tall cover";
  // Low: the angle, then a line over the top.
  EXPECT_TRUE(AICoverUtil::IsValidCoverAgainst(&low, {10, 0, -0.9f}, {10, 0, 10}));
  // The enemy is about 91 degrees off the cover's Forward, so the box is not between the two.
  EXPECT_FALSE(AICoverUtil::IsValidCoverAgainst(&low, {10, 0, -0.9f}, {20, 0, -1})) << "from the side";
  content::BuildStaticBox("Screen", {10, 2, 5}, {6, 4, 0.5f});
  EXPECT_FALSE(AICoverUtil::IsValidCoverAgainst(&low, {10, 0, -0.9f}, {10, 0, 10})) << "no line of fire";
  // The distance is about 1.8.
  EXPECT_TRUE(AICoverUtil::IsValidCoverAgainst(&low, {10, 0, -0.9f}, {10.5f, 0, 0.8f})) << "an enemy within 2";
  // The screen still stands between these points, yet the answer is yes: this check does not ask
  // for a clear line of fire.
  EXPECT_TRUE(AICoverUtil::IsValidCoverFrom(&low, {10, 0, -0.9f}, {11, 0, 10}));
}

TEST_F(CoverTest, ActorTakesKeepsAndLeavesACoverFoundNearIt) {
  Ground();
  Cover& low = Solid({0, 0, 0}, 4, 1, 0.6f);
  Cover& far = Solid({0, 0, 6}, 4, 1, 0.6f);
  auto& motor = Spawn({0.5f, 0, -0.65f});
  auto& actor = *motor.GetComponent<Ostrim::Actor>();
  int entered = 0, exited = 0;
  // Only an entry into low is counted, so taking the other cover would leave this at 0.
  motor.EnteredCover->Add([&](Cover* c) { entered += c == &low; });
  motor.ExitedCover->Add([&] { ++exited; });
  Frames(5);
  EXPECT_FALSE(motor.IsInCover()) << "not without asking";
  actor.InputTakeCover();
  Frame();
  ASSERT_TRUE(motor.IsInCover());
  EXPECT_EQ(motor.GetCover(), &low) << "the near cover, not the one 6 away";
  EXPECT_TRUE(motor.IsInLowCover());
  EXPECT_TRUE(actor.IsInLowCover());
  EXPECT_EQ(actor.GetCover(), &low) << "the actor is told";
  // The link is kept on both sides: the motor knows its cover and the cover lists its user.
  ASSERT_EQ(low.Users().size(), 1u);
  EXPECT_EQ(low.Users()[0].Actor.get(), &actor);
  EXPECT_EQ(entered, 1);
  (void)far;

  // Held against the face while idle, and kept while walking along it.
  Frames(30);
  // The face is at z = -0.3 and the capsule's radius is 0.3, so its centre rests at -0.6.
  EXPECT_NEAR(motor.transform().position().z, -0.3f - 0.3f, 0.03f) << "capsule against the face";
  for (int i = 0; i < 40; ++i) {
    motor.InputMovement(Ostrim::CharacterMovement({-1, 0, 0}, 1));
    Frame();
  }
  EXPECT_TRUE(motor.IsInCover());
  EXPECT_LT(motor.transform().position().x, 0.0f) << "moved along the cover";
  EXPECT_NEAR(motor.transform().position().z, -0.6f, 0.05f);
  EXPECT_NEAR(motor.GetComponent<eng::CapsuleCollider>()->height, 0.75f, 0.05f) << "ducked behind the low cover";

  actor.InputLeaveCover();
  Frame();
  EXPECT_FALSE(motor.IsInCover());
  EXPECT_EQ(exited, 1);
  EXPECT_EQ(actor.GetCover(), nullptr);

  // Walking away backwards drops the cover too.
  actor.InputTakeCover();
  Frame();
  ASSERT_TRUE(motor.IsInCover());
  // The frame limit makes a character that never lets go fail the check below instead of looping
  // forever.
  for (int i = 0; i < 60 && motor.IsInCover(); ++i) {
    motor.InputMovement(Ostrim::CharacterMovement({0, 0, -1}, 0.5f));
    Frame();
  }
  EXPECT_FALSE(motor.IsInCover());
  EXPECT_LT(motor.transform().position().z, -0.9f);
}

TEST_F(CoverTest, NoCoverBehindOrOutOfReach) {
  Ground();
  Solid({0, 0, 0}, 4, 1, 0.6f);
  // This one is just 0.35 from the cover, but on the side Forward points to, where no one can take
  // it.
  auto& behind = Spawn({0, 0, 0.65f});
  // This one is on the right side of the cover, but 1 past its end and 1.7 out from the front
  // edge.
  auto& away = Spawn({3, 0, -2});
  Frames(3);
  for (auto* m : {&behind, &away}) m->GetComponent<Ostrim::Actor>()->InputTakeCover();
  Frame();
  EXPECT_FALSE(behind.IsInCover());
  EXPECT_FALSE(away.IsInCover());
}

}  // namespace
}  // namespace patrol::test
