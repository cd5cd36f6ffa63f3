// The shared conventions and the movement actions on real characters.
#include <gtest/gtest.h>

#include "ai_graph/actions/movement.h"
#include "tests/ai_graph/actions/action_fixture.h"

namespace Ostrim::AI {
namespace {

using namespace test;
using namespace ActionUtil;

// These helpers are plain functions of their arguments, so the test needs no fixture or character.
TEST(ActionConventions, SpeedFactorAndArrival) {
  EXPECT_FLOAT_EQ(SpeedFactor(CharacterSpeed::Walk), 0.5f);
  EXPECT_FLOAT_EQ(SpeedFactor(CharacterSpeed::Run), 1.0f);
  EXPECT_FLOAT_EQ(SpeedFactor(CharacterSpeed::Sprint), 2.0f);
  EXPECT_FLOAT_EQ(SpeedFactor(static_cast<CharacterSpeed>(7)), 1.0f) << "any other number runs";
  struct Row {
    eng::Vec3 point;
    bool arrived;
  };
  // Arrival needs less than 0.3 across and at most 1 in height, up or down. The two are judged
  // apart: 0.2 by 0.2 is about 0.283 and arrives, 0.25 by 0.25 is about 0.354 and does not.
  // Exactly 0.3 across is too far, while exactly 1 in height still counts.
  const std::vector<Row> rows = {
      {{0, 0, 0}, true},      {{0.29f, 0, 0}, true},  {{0.3f, 0, 0}, false}, {{0.2f, 0, 0.2f}, true},
      {{0.25f, 0, 0.25f}, false}, {{0, 1.0f, 0}, true}, {{0, 1.01f, 0}, false}, {{0, -1.2f, 0}, false},
  };
  for (const Row& r : rows) EXPECT_EQ(HasArrived(eng::Vec3(0), r.point), r.arrived) << r.point.x << "," << r.point.y << "," << r.point.z;
}

class Movement : public ActionTest {};

TEST_F(Movement, FacingLooksAheadAlongItsDirectionOrLeavesTheBodyAlone) {
  Direct d = Plain({0, 0, 0});
  Frame();
  const eng::Vec3 before = d.actor->BodyLookTarget();
  FaceAlong(*d.state, Value(CharacterFacing::None), {0, 0, 1});
  EXPECT_EQ(d.actor->BodyLookTarget(), before) << "no facing gives no look input";
  struct Row {
    Value facing;
    eng::Vec3 look;
  };
  // The look point lies 100 from the actor at the origin. A vector facing gives only its
  // direction, so a length of 5 still ends at 100. Right leads to -x here, whereas
  // Direction::Right in Move leads to +x, so the two must not be swapped.
  const std::vector<Row> rows = {
      {Value(CharacterFacing::Front), {0, 0, 100}},
      {Value(CharacterFacing::Back), {0, 0, -100}},
      // As the graphs were authored: Left is (f.z, f.y, -f.x), which is +x for a forward of +z.
      {Value(CharacterFacing::Left), {100, 0, 0}},
      {Value(CharacterFacing::Right), {-100, 0, 0}},
      {Value(eng::Vec3(5, 0, 0)), {100, 0, 0}},
  };
  for (const Row& r : rows) {
    FaceAlong(*d.state, r.facing, {0, 0, 1});
    const eng::Vec3 t = d.actor->BodyLookTarget();
    EXPECT_NEAR(t.x, r.look.x, 1e-3f);
    EXPECT_NEAR(t.z, r.look.z, 1e-3f);
  }
}

TEST_F(Movement, MoveWithNoDistanceFinishesAtOnce) {
  Direct d = Plain({0, 0, 0});
  Move m;
  // Nothing covered already meets a distance of 0, so the first Update finishes without a frame
  // having run.
  m.Distance = Value(0.0f);
  m.Enter(*d.state, 0, d.values);
  EXPECT_EQ(m.Update(*d.state, 0, d.values).Type, AIResultType::Finish);
}

TEST_F(Movement, MoveAgainstAWallStopsCoveringGroundAndHolds) {
  // The near face is at z = 1.75, so the distance of 5 cannot be covered.
  content::BuildStaticBox("Wall", {0, 1, 2}, {6, 2, 0.5f});
  auto move = std::make_shared<Move>();
  move->Distance = Value(5.0f);
  AIController& d = Drive(move, {0, 0, 0});
  Seconds(2.5);
  // Taken once the actor has had time to reach the wall. Another second of pushing may add at most
  // 0.05, because Covered counts ground gained and not the movement asked for.
  const float covered = Record(d).Values.Covered;
  EXPECT_GT(covered, 0.5f) << "it walked up to the wall";
  Seconds(1.0);
  EXPECT_NEAR(Record(d).Values.Covered, covered, 0.05f);
  // Being blocked is neither success nor failure: the node stays current until something else
  // moves the layer on.
  EXPECT_FALSE(Record(d).HasFinished);
  EXPECT_EQ(d.State->GetCurrentNode(0), node);
}

TEST_F(Movement, MoveCoversItsDistanceAlongTheDirectionThenFinishes) {
  auto move = std::make_shared<Move>();
  move->Direction = Value(Ostrim::Direction::Right);
  move->Speed = Value(CharacterSpeed::Run);
  move->Distance = Value(2.0f);
  AIController& d = Drive(move, {0, 0, 0});
  Seconds(4);
  EXPECT_TRUE(Record(d).HasFinished);
  EXPECT_GE(Record(d).Values.Covered, 2.0f);
  EXPECT_GT(At(d).x, 1.8f) << "right of a character facing +z is +x";
}

TEST_F(Movement, MoveTowardsItsOwnPositionGivesAZeroMovementAndNeverEnds) {
  Direct d = Plain({3, 0, 3});
  MoveTowards m;
  // The offset to the target is zero, and normalising it would give NaN. The node must send a zero
  // direction instead, and it keeps holding because no ground is covered.
  m.Position = Value(d.position());
  m.Enter(*d.state, 0, d.values);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m.Update(*d.state, 0, d.values).Type, AIResultType::Hold);
    EXPECT_EQ(d.motor().InputMovementValue().Direction, eng::Vec3(0));
    Frame();
  }
  EXPECT_FLOAT_EQ(d.values.Covered, 0);
}

TEST_F(Movement, MoveDistanceFromCountsOnlyItsOwnWayAwayFromAPointThatFollows) {
  // The point sits 1 behind the actor and is carried along with it.
  Direct d = Plain({0, 0, 0});
  MoveDistanceFrom m;
  m.Distance = Value(3.0f);
  m.Enter(*d.state, 0, d.values);
  for (int i = 0; i < 30; ++i) {
    // The point is moved before each Update, so the gap to it stays at 1. Progress measured by
    // that gap would never grow.
    m.Position = Value(d.position() - eng::Vec3(0, 0, 1));
    m.Update(*d.state, 0, d.values);
    EXPECT_NEAR(d.motor().InputMovementValue().Direction.z, 1, 1e-4f);
    Frame();
  }
  EXPECT_NEAR(d.values.Covered, d.position().z, 0.05f) << "progress is the actor's own displacement";
}

TEST_F(Movement, MoveToArrivesWithinOneOfHeightAndBelowPointThreeAcross) {
  struct Row {
    eng::Vec3 offset;
    AIResultType result;
  };
  // The first row is too high, the third too far across, and the second is within both limits
  // although it is off in both.
  const std::vector<Row> rows = {
      {{0, 1.2f, 0}, AIResultType::Hold},
      {{0.2f, 0.9f, 0}, AIResultType::Finish},
      {{0, 0, 0.35f}, AIResultType::Hold},
  };
  for (const Row& r : rows) {
    Direct d = Plain({0, 0, 0});
    MoveTo m;
    m.Position = Value(d.position() + r.offset);
    EXPECT_EQ(m.Update(*d.state, 0, d.values).Type, r.result) << r.offset.x << "," << r.offset.y << "," << r.offset.z;
    // Checked for every row, so the move target and walking speed are set even when the node
    // finishes at once.
    EXPECT_TRUE(d.actor->HasMoveTarget());
    EXPECT_FLOAT_EQ(d.actor->MoveSpeed(), 0.5f);
    // Every row uses the origin, so the character is destroyed and a frame is run before the next
    // one is placed there.
    eng::Destroy(d.actor->gameObject());
    Frame();
  }
}

TEST_F(Movement, MaintainDistanceStaysInItsBandAndClosesInFastWhenFar) {
  struct Row {
    float distance;
    bool moveTo;
    float speed;
    bool stepsAway;
  };
  // At 1.5 the actor stands still, and at 0.5 it steps back. At 4 it runs and at 10 it sprints. At
  // 0 there is no direction to step away in, so it stays.
  const std::vector<Row> rows = {
      {1.5f, false, 0, false}, {0.5f, false, 0, true}, {4, true, 1.0f, false},
      {10, true, 2.0f, false}, {0, false, 0, false},
  };
  // These characters are not destroyed between rows, so each starts 12 further along x, clear of
  // the others.
  float x = -30;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.distance);
    Direct d = Plain({x, 0, 0});
    x += 12;
    Frame();
    MaintainDistance m;
    const eng::Vec3 target = d.position() + eng::Vec3(0, 0, r.distance);
    m.Position = Value(target);
    EXPECT_EQ(m.Update(*d.state, 0, d.values).Type, AIResultType::Hold);
    EXPECT_EQ(d.actor->HasMoveTarget(), r.moveTo);
    if (r.moveTo) {
      EXPECT_FLOAT_EQ(d.actor->MoveSpeed(), r.speed);
      EXPECT_EQ(d.actor->MoveTarget(), target);
    }
    // Stepping back goes straight to the motor as movement input, while closing in uses a move
    // target. That is why the rows that approach expect no input here.
    const CharacterMovement& mv = d.motor().InputMovementValue();
    if (r.stepsAway) {
      EXPECT_NEAR(mv.Direction.z, -1, 1e-4f);
      EXPECT_FLOAT_EQ(mv.Magnitude, 0.5f);
    } else {
      EXPECT_FALSE(mv.IsMoving()) << "no movement inside the band or on the point itself";
    }
  }
}

TEST_F(Movement, CrouchAsksEveryFrameUntilTheLayerLeaves) {
  AIController& d = Drive(std::make_shared<Crouch>(), {0, 0, 0});
  Frames(10);
  auto* motor = d.GetComponent<CharacterMotor>();
  EXPECT_TRUE(motor->IsCrouching());
  // Nothing asks the character to stand up. It rises because the crouch request is no longer
  // renewed.
  d.Brain = nullptr;  // the graph stops: no node runs any more
  Seconds(1);
  EXPECT_FALSE(motor->IsCrouching());
}

}  // namespace
}  // namespace Ostrim::AI
