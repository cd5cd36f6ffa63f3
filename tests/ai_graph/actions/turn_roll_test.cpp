// Turning to face a direction and rolling once, with detours when the escape is blocked.
#include <gtest/gtest.h>

#include <cmath>

#include "ai_graph/actions/turn_roll.h"
#include "characters/actors/util.h"
#include "tests/ai_graph/actions/action_fixture.h"

namespace Ostrim::AI {
namespace {

using namespace test;

// Checks turning and rolling by calling the actions on a plain actor. A turn compares the look
// direction with the wanted one and gives Success when they are close, or else Hold while it asks
// the actor to look the new way. A roll works in two steps: Enter settles the heading in the
// action values, then repeated Update calls ask for the roll, note that it began and finish when
// it ends. Rolling away from a point also tries detours in Enter and marks the values invalid when
// none is free. Headings are in degrees, 0 along +z and positive towards +x.
class TurnRoll : public ActionTest {};

TEST_F(TurnRoll, TurnSucceedsWithinAboutEightDegreesAndOtherwiseLooksThatWay) {
  Direct d = Plain({0, 0, 0});
  Frame();
  d.actor->InputLook(d.position() + eng::Vec3(0, 0, 100));
  Frame();
  struct Row {
    float degrees;
    AIResultType result;
  };
  // 7 degrees passes on either side, so the sign does not matter; 10 is outside the tolerance.
  for (const Row& r : {Row{7, AIResultType::Success}, Row{-7, AIResultType::Success}, Row{10, AIResultType::Hold}}) {
    SCOPED_TRACE(r.degrees);
    Turn t;
    t.Direction = Value(Util::HorizontalVector(r.degrees));
    const AIResult result = t.Update(*d.state, 0, d.values);
    EXPECT_EQ(result.Type, r.result);
    EXPECT_TRUE(result.CanHold);
    if (r.result == AIResultType::Hold) {
      const eng::Vec3 look = d.actor->BodyLookTarget() - d.position();
      // The 10 is the angle of the single Hold row. Another row that holds at a different angle
      // would need this line to use its own.
      EXPECT_NEAR(Util::HorizontalAngle(look), 10, 0.1f) << "it looks the new way";
      // The Hold case has moved the look, so it is set back to north; any row added after it
      // counts its degrees from there.
      d.actor->InputLook(d.position() + eng::Vec3(0, 0, 100));
    }
  }
}

TEST_F(TurnRoll, TurnTowardsAndFromAPoint) {
  Direct d = Plain({0, 0, 0});
  Frame();
  d.actor->InputLook({100, 0, 0});
  TurnTowards towards;
  towards.Position = Value(eng::Vec3(5, 0, 0));
  // No frame runs after the look is set, so the new look direction counts at once.
  EXPECT_EQ(towards.Update(*d.state, 0, d.values).Type, AIResultType::Success);
  TurnFrom from;
  from.Position = Value(eng::Vec3(5, 0, 0));
  EXPECT_EQ(from.Update(*d.state, 0, d.values).Type, AIResultType::Hold);
  EXPECT_LT(d.actor->BodyLookTarget().x, -90) << "away from the point";
  // A point on the actor itself gives no direction: never done.
  towards.Position = Value(d.position());
  EXPECT_EQ(towards.Update(*d.state, 0, d.values).Type, AIResultType::Hold);
}

TEST_F(TurnRoll, RollTowardsTakesTheHeadingToThePoint) {
  Direct d = Plain({0, 0, 0});
  struct Row {
    eng::Vec3 point;
    float angle;
  };
  for (const Row& r : {Row{{0, 0, 5}, 0}, Row{{5, 0, 5}, 45}, Row{{-5, 0, 0}, -90}}) {
    RollTowards roll;
    roll.Position = Value(r.point);
    // New values for each row, so that an angle from the row before cannot pass for this one.
    ActionState v;
    roll.Enter(*d.state, 0, v);
    EXPECT_NEAR(v.Angle, r.angle, 1e-3f);
  }
}

TEST_F(TurnRoll, ARollAsksUntilTheActorRollsThenFinishesWhenItEnds) {
  Bake();
  Direct d = Plain({0, 0, 0});
  Frame();
  Roll roll;
  roll.Enter(*d.state, 0, d.values);
  EXPECT_FLOAT_EQ(d.values.Angle, 0);
  EXPECT_EQ(roll.Update(*d.state, 0, d.values).Type, AIResultType::Hold);
  // The actor is already rolling, but the action notes the start only on a later Update. Until
  // then, Hold means that the roll was asked for.
  EXPECT_FALSE(d.values.HasStarted);
  EXPECT_TRUE(d.actor->IsRolling()) << "asked to roll";
  int frames = 0;
  AIResultType r = AIResultType::Hold;
  // The frame comes before Update, so the roll moves on between checks. After 300 frames the loop
  // gives up, and the Finish check below fails.
  while (r == AIResultType::Hold && frames < 300) {
    Frame();
    r = roll.Update(*d.state, 0, d.values).Type;
    ++frames;
  }
  EXPECT_TRUE(d.values.HasStarted);
  EXPECT_EQ(r, AIResultType::Finish);
  EXPECT_FALSE(d.actor->IsRolling());
}

TEST_F(TurnRoll, ARollEnteredWhileRollingFollowsThatRollWithoutAskingAgain) {
  Bake();
  Direct d = Plain({0, 0, 0});
  Frame();
  d.actor->InputRoll(0);
  Frame();
  ASSERT_TRUE(d.actor->IsRolling());
  Roll roll;
  // Points east while the roll under way goes north, so a second request would be a different
  // roll.
  roll.Direction = Value(eng::Vec3(1, 0, 0));
  roll.Enter(*d.state, 0, d.values);
  EXPECT_EQ(roll.Update(*d.state, 0, d.values).Type, AIResultType::Hold);
  EXPECT_TRUE(d.values.HasStarted) << "the roll under way counts";
  int frames = 0;
  while (roll.Update(*d.state, 0, d.values).Type == AIResultType::Hold && frames < 300) {
    Frame();
    ++frames;
  }
  EXPECT_LT(frames, 300);
  // Leaves time for a second roll to show itself, had Update asked for one.
  Frames(5);
  EXPECT_FALSE(d.actor->IsRolling()) << "no second roll was asked for";
}

class RollFromTest : public ActionTest {
 protected:
  // Rolls from a point 2 south of the actor at the origin: the escape is due north (+z).
  Direct Escape(RollFrom& roll) {
    // A test has to place its boxes before calling this, since the bake and the choice of heading
    // in Enter both follow here.
    Bake();
    Direct d = Plain({0, 0, 0});
    Frame();
    roll.Position = Value(eng::Vec3(0, 0, -2));
    roll.Enter(*d.state, 0, d.values);
    return d;
  }
};

TEST_F(RollFromTest, TheStraightEscapeWhenItIsFree) {
  RollFrom roll;
  Direct d = Escape(roll);
  EXPECT_FLOAT_EQ(d.values.Angle, 0);
  EXPECT_FALSE(d.values.IsInvalid);
}

TEST_F(RollFromTest, ABlockedEscapeTurnsThirtyDegreesSmallerAngleFirst) {
  content::BuildStaticBox("Post", {0, 1, 1.8f}, {1, 2, 0.4f});  // across the way north, 1.3 out
  RollFrom roll;
  Direct d = Escape(roll);
  // The post reaches 0.5 to each side and begins at z 1.6, where a heading of 30 degrees is
  // already about 0.9 off the centre line. Both sides are free, and the lower value, -30, is
  // taken.
  EXPECT_FLOAT_EQ(d.values.Angle, -30);
  EXPECT_FALSE(d.values.IsInvalid);
  EXPECT_EQ(roll.Update(*d.state, 0, d.values).Type, AIResultType::Hold);
}

TEST_F(RollFromTest, InADeadEndCorridorOnlyTheOpenSideIsTaken) {
  // A corridor along x, closed to the west: only +90 (east) is free.
  content::BuildStaticBox("North", {4, 1, 0.8f}, {12, 2, 0.2f});
  // The inner faces at z 0.7 and -0.7 leave a passage 1.4 wide. The walls run from x -2 to 10, and
  // the west box closes it at x -0.9.
  content::BuildStaticBox("South", {4, 1, -0.8f}, {12, 2, 0.2f});
  content::BuildStaticBox("West", {-1, 1, 0}, {0.2f, 2, 2});
  RollFrom roll;
  Direct d = Escape(roll);
  EXPECT_FLOAT_EQ(d.values.Angle, 90);
  EXPECT_FALSE(d.values.IsInvalid);
}

TEST_F(RollFromTest, BoxedInItFinishesAtOnceWithoutRolling) {
  content::BuildStaticBox("North", {0, 1, 0.8f}, {2, 2, 0.2f});
  content::BuildStaticBox("South", {0, 1, -0.8f}, {2, 2, 0.2f});
  content::BuildStaticBox("West", {-1, 1, 0}, {0.2f, 2, 2});
  // Closes the last side, leaving a space of 1.8 by 1.4 around the actor with no free heading.
  content::BuildStaticBox("East", {1, 1, 0}, {0.2f, 2, 2});
  RollFrom roll;
  Direct d = Escape(roll);
  EXPECT_TRUE(d.values.IsInvalid);
  // An invalid choice ends the action on its first Update, before a roll is asked for. Holding
  // would wait for a roll that does not come.
  EXPECT_EQ(roll.Update(*d.state, 0, d.values).Type, AIResultType::Finish);
  EXPECT_FALSE(d.actor->IsRolling());
}

}  // namespace
}  // namespace Ostrim::AI
