/*
 * Drives a character's motor frame by frame in a small physics world and checks how it handles
 * gaits, crouching, jumps, a heavy weapon, ledges, slopes, death and pauses. A test typically lays
 * ground, spawns a character, runs some frames to let it settle, then gives Input wishes and reads
 * the motor, its capsule or its rigidbody. A plain movement or crouch wish lasts a single frame,
 * so the loops give it again before each Frame(). Durations become frame counts at 60 frames a
 * second.
 */
#include <gtest/gtest.h>

#include "characters/actors/characters.h"
#include "tests/characters/character_fixture.h"

namespace patrol::test {
namespace {

using Ostrim::CharacterMotor;
using Ostrim::CharacterMovement;

// One row of the gait table: the requested magnitude, the permissions and crouch wish that may
// change it, and the ground speed that should come out.
struct SpeedCase {
  const char* name;
  float magnitude;
  bool canRun, canSprint, crouch;
  float expected;
};

class MotorSpeedTest : public CharacterTest, public ::testing::WithParamInterface<SpeedCase> {};

// Speed is measured as distance over exactly one second, so the Flat distance between a and b can
// be compared with the expected speed directly. The 8 % margin scales with the gait, leaving slow
// gaits as tight a check as fast ones.
TEST_P(MotorSpeedTest, MovesAtTheClipSpeedOfItsGait) {
  const SpeedCase c = GetParam();
  Ground();
  auto& m = Spawn({0, 0, 0});
  m.CanRun = c.canRun;
  m.CanSprint = c.canSprint;
  Frames(10);
  // Runs s seconds as s * 60 frames, so 1.5 gives 90. Both wishes come before Frame() because the
  // update inside it consumes them; giving them once outside the loop would stop the walk after
  // one frame.
  auto step = [&](double s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) {
      if (c.crouch) m.InputCrouch();
      m.InputMovement(CharacterMovement({0, 0, 1}, c.magnitude));
      Frame();
    }
  };
  // The run-up is kept out of the measurement, since the character starts from rest and would
  // otherwise lower the average.
  step(1.5);
  const eng::Vec3 a = m.transform().position();
  step(1.0);
  const eng::Vec3 b = m.transform().position();
  EXPECT_NEAR(Flat(a, b), c.expected, c.expected * 0.08f) << c.name;
  EXPECT_NEAR(b.x, 0, 0.05f);
  EXPECT_NEAR(b.y, 0, 0.1f) << "stays on the ground";
  EXPECT_EQ(m.IsCrouching(), c.crouch);
}

// Magnitudes 0.5, 1 and 2 ask for walk, run and sprint. A missing permission lowers the request to
// the next allowed gait: 2.0 without CanSprint becomes a run, while 2.0 without CanRun becomes a
// walk even though CanSprint is set.
INSTANTIATE_TEST_SUITE_P(
    Gaits, MotorSpeedTest,
    ::testing::Values(SpeedCase{"walk", 0.5f, true, true, false, content::kHumanoidWalkSpeed},
                      SpeedCase{"run", 1.0f, true, true, false, content::kHumanoidRunSpeed},
                      SpeedCase{"sprint", 2.0f, true, true, false, content::kHumanoidSprintSpeed},
                      SpeedCase{"sprint without CanSprint runs", 2.0f, true, false, false, content::kHumanoidRunSpeed},
                      SpeedCase{"sprint without CanRun walks", 2.0f, false, true, false, content::kHumanoidWalkSpeed},
                      SpeedCase{"crouched walk", 0.5f, true, true, true, content::kHumanoidCrouchSpeed}));

// The capsule has to shrink from the top. Its bottom is center.y - height / 2, and with the
// expected center that is 0 for any CrouchHeight: a height of 1.2, for instance, would put the
// center at 0.6 and the bottom at 0.
TEST_F(CharacterTest, CrouchLowersTheCapsuleAndStandingRestoresIt) {
  Ground();
  auto& m = Spawn({0, 0, 0});
  auto* capsule = m.GetComponent<eng::CapsuleCollider>();
  for (int i = 0; i < 60; ++i) {
    m.InputCrouch();
    Frame();
  }
  EXPECT_TRUE(m.IsCrouching());
  EXPECT_NEAR(capsule->height, m.CrouchHeight, 0.01f);
  EXPECT_NEAR(capsule->center.y, 1.0f - (2.0f - m.CrouchHeight) / 2, 0.01f) << "feet stay in place";
  Frames(60);
  EXPECT_FALSE(m.IsCrouching()) << "crouch is a one-frame wish";
  EXPECT_NEAR(capsule->height, 2.0f, 0.01f);
}

// The jump is wished once and followed for two seconds, long enough to land again. Counting the
// events catches a second takeoff or a repeated landing report, which the final state alone would
// not show.
TEST_F(CharacterTest, JumpLeavesTheGroundAndLandsOnTheProbe) {
  Ground();
  auto& m = Spawn({0, 0, 0});
  int jumped = 0, landed = 0;
  m.Jumped->Add([&] { ++jumped; });
  m.Landed->Add([&] { ++landed; });
  Frames(20);
  m.InputJump(0, 0);
  // Height and ground contact are sampled after each frame because both are back at their resting
  // values by the end.
  float top = 0;
  bool wasAirborne = false;
  for (int i = 0; i < 120; ++i) {
    Frame();
    top = std::max(top, m.transform().position().y);
    wasAirborne |= !m.IsGrounded();
  }
  EXPECT_EQ(jumped, 1);
  EXPECT_TRUE(wasAirborne);
  // v²/2g with the jump strength 6 and gravity 10 is 1.8; the early frames lose a little.
  EXPECT_GT(top, 1.2f);
  EXPECT_LT(top, 2.5f);
  EXPECT_EQ(landed, 1);
  EXPECT_TRUE(m.IsGrounded());
  EXPECT_FALSE(m.IsJumping());
  EXPECT_NEAR(m.transform().position().y, 0, 0.1f);
}

// The body starts at angle 0 and the jump asks for 90, so takeoff has to wait for the turn. The
// wish is repeated until the Jumped handler records a frame; -1 means no jump yet, and if it stays
// -1 after 30 frames the assertion fails too.
TEST_F(CharacterTest, JumpTurnsTowardItsAngleBeforeTakingOff) {
  Ground();
  auto& m = Spawn({0, 0, 0});
  Frames(20);
  int jumpedAtFrame = -1;
  float angleAtJump = 0;
  m.Jumped->Add([&] {
    jumpedAtFrame = static_cast<int>(eng::Time::frameCount());
    angleAtJump = m.BodyAngle();
  });
  const int start = static_cast<int>(eng::Time::frameCount());
  for (int i = 0; i < 30 && jumpedAtFrame < 0; ++i) {
    m.InputJump(90, 1);
    Frame();
  }
  ASSERT_GT(jumpedAtFrame, start + 1) << "the body first turns";
  // DeltaAngle gives the shortest signed difference, so the check also holds if the body angle is
  // reported a full turn away from 90.
  EXPECT_LE(std::fabs(eng::DeltaAngle(angleAtJump, 90)), 10.0f);
}

TEST_F(CharacterTest, HeavyWeaponIgnoresJumpAndRollAndCapsMovementAtWalking) {
  Ground();
  auto& launcher = eng::GameObject::Create("Launcher");
  Ostrim::WeaponDescription w;
  w.RightItem = &launcher;
  w.IsHeavy = true;
  // A motor created wishing for a weapon starts with it in hand.
  eng::GameObject* tmpl = &content::BuildHumanoidTemplate();
  // The weapon has to be on the template before Instantiate, as the new motor takes its starting
  // equip state from it. Set afterwards, it would not give the immediate Equipped state asserted
  // below.
  tmpl->GetComponent<CharacterMotor>()->Weapon = w;
  auto& carrier = *eng::Instantiate(*tmpl, {0, 0, 0}, eng::QuatIdentity()).GetComponent<CharacterMotor>();
  ASSERT_EQ(carrier.WeaponEquipState(), Ostrim::WeaponEquipState::Equipped);
  ASSERT_TRUE(carrier.IsHeavyEquipped());

  Frames(10);
  carrier.InputJump(0, 0);
  carrier.InputRoll(0);
  Frames(30);
  EXPECT_FALSE(carrier.IsJumping());
  EXPECT_FALSE(carrier.IsRolling() || carrier.IsIntendingToRoll());
  EXPECT_LT(carrier.transform().position().y, 0.1f);

  const eng::Vec3 a = carrier.transform().position();
  // A sprint of magnitude 2 is requested and must come back as 0.5, the walking magnitude. The
  // distance covered in the two seconds is halved to get a speed, with 5 % allowed over the walk.
  Hold(carrier, CharacterMovement({0, 0, 1}, 2.0f), 2.0);
  EXPECT_NEAR(carrier.Movement().Magnitude, 0.5f, 1e-4f);
  EXPECT_LT(Flat(a, carrier.transform().position()) / 2.0f, content::kHumanoidWalkSpeed * 1.05f);
}

TEST_F(CharacterTest, MovementRequestLastsOneFrameUnlessItHasAMinimumDuration) {
  Ground();
  auto& m = Spawn({0, 0, 0});
  Frames(10);
  // Without a third argument the request has no minimum duration, so it shows in the first frame
  // and is gone in the second.
  m.InputMovement(CharacterMovement({0, 0, 1}, 1));
  Frame();
  EXPECT_TRUE(m.Movement().IsMoving());
  Frame();
  EXPECT_FALSE(m.Movement().IsMoving()) << "consumed by the update that used it";

  // Half a second is 30 frames at 60 a second; two frames either way are allowed for where the
  // timer starts and ends.
  m.InputMovement(CharacterMovement({0, 0, 1}, 1, 0.5f));
  int movingFrames = 0;
  for (int i = 0; i < 60; ++i) {
    Frame();
    if (m.Movement().IsMoving()) ++movingFrames;
    // A stop request cannot cut a held movement short.
    m.InputMovement(CharacterMovement());
  }
  EXPECT_NEAR(movingFrames, 30, 2);
}

TEST_F(CharacterTest, StepOffALedgeFallsOnlyWhenTheDropExceedsTheFallThreshold) {
  for (float drop : {1.5f, 3.0f}) {
    // Each drop gets a fresh engine, so the boxes and character of the first pass cannot affect
    // the second. The actor layers are defined again after the reset and before anything is built
    // on them.
    eng::Engine::Reset();
    content::DefineActorLayers();
    // Boxes are placed by their center, so the half metre of thickness is subtracted to put the
    // top at -drop. The ledge's top is at 0 and it ends at z = 0, one metre ahead of the spawn
    // point.
    content::BuildStaticBox("Low", {0, -0.5f - drop, 0}, {40, 1, 40});
    content::BuildStaticBox("Ledge", {0, -0.5f, -5}, {4, 1, 10});
    auto& m = Spawn({0, 0, -1});
    Frames(10);
    bool fell = false, airborne = false;
    for (int i = 0; i < 120; ++i) {
      m.InputMovement(CharacterMovement({0, 0, 1}, 1));
      Frame();
      fell |= m.IsFalling();
      airborne |= !m.IsGrounded();
    }
    EXPECT_TRUE(airborne) << drop;
    // Both drops leave the ground, but only one deeper than FallThreshold may count as a fall. The
    // flags are gathered over the whole walk since they clear on landing.
    EXPECT_EQ(fell, drop > m.FallThreshold) << drop;
    EXPECT_NEAR(m.transform().position().y, -drop, 0.1f) << "lands on the lower ground";
    EXPECT_FALSE(m.IsFalling());
  }
}

TEST_F(CharacterTest, StandingOnASlopeDoesNotSlideAndSteepSlopesSlowTheClimb) {
  // A 25-degree ramp and a 43-degree ramp, both rising toward +z.
  auto ramp = [](const char* name, float x, float angle) {
    auto& r = content::BuildStaticBox(name, {x, -2, 0}, {4, 4, 30});
    r.transform().SetRotation(eng::AngleAxis(-angle, eng::vec3::right));
    return &r;
  };
  ramp("Gentle", 0, 25);
  ramp("Steep", 10, 43);
  // The ramps are rotated after they were built, so physics must take over the new transforms
  // before the raycasts below look for their surface.
  eng::Physics::SyncTransforms();
  auto surface = [](float x) {
    eng::RaycastHit hit;
    EXPECT_TRUE(eng::Physics::Raycast({x, 20, 0}, eng::vec3::down, hit, 40));
    return hit.point;
  };
  auto& still = Spawn(surface(0) + eng::Vec3{0, 0.05f, 0});
  Frames(30);
  const eng::Vec3 rest = still.transform().position();
  Seconds(2);
  EXPECT_TRUE(still.IsGrounded());
  EXPECT_LT(eng::Distance(rest, still.transform().position()), 0.1f);

  auto& climber = Spawn(surface(10) + eng::Vec3{0, 0.05f, 0});
  Frames(30);
  float speed = 0;
  for (int i = 0; i < 90; ++i) {
    climber.InputMovement(CharacterMovement({0, 0, 1}, 1));
    Frame();
    // Overwritten each frame, so only the settled speed of the last one is compared: on the
    // 43-degree ramp, half the running speed.
    speed = eng::Magnitude(climber.GetComponent<eng::Rigidbody>()->velocity());
  }
  EXPECT_NEAR(speed, content::kHumanoidRunSpeed * 0.5f, 0.25f);
}

TEST_F(CharacterTest, SetPlayerToIdleTellsTheAnimationWhetherToStandUp) {
  Ground();
  auto& m = Spawn({0, 0, 0});
  auto* anim = m.GetComponent<eng::Animator>();
  Frames(5);
  // The animator value is read straight after the call, with no frame between. It is 1 for a
  // standing character and 0 for one that is crouching at that moment.
  m.SetPlayerToIdle();
  EXPECT_FLOAT_EQ(anim->GetFloat("CrouchToStand"), 1);
  for (int i = 0; i < 5; ++i) {
    m.InputCrouch();
    Frame();
  }
  m.SetPlayerToIdle();
  EXPECT_FLOAT_EQ(anim->GetFloat("CrouchToStand"), 0);
}

TEST_F(CharacterTest, ReEnabledMotorStartsFromAnImmediateIdleWithThePendingTurnApplied) {
  Ground();
  auto& m = Spawn({0, 0, 0});
  Frames(5);
  // The target lies due east, which is a body angle of 90. A single frame only starts the turn, so
  // part of it is still pending when the motor is switched off.
  m.SetBodyTarget({100, 1.4f, 0});
  Frame();
  m.SetEnabled(false);
  const float parkedYaw = m.BodyAngle();
  Frames(10);
  EXPECT_NEAR(m.BodyAngle(), parkedYaw, 1e-3f) << "a disabled motor does nothing";
  // Enabling raises the immediate-idle flag, and the first update clears it and completes the rest
  // of the turn at once instead of easing into it.
  m.SetEnabled(true);
  EXPECT_TRUE(m.needsImmediateIdle());
  Frame();
  EXPECT_FALSE(m.needsImmediateIdle());
  EXPECT_NEAR(m.BodyAngle(), 90, 3.0f);
}

TEST_F(CharacterTest, DeathUnregistersTheCharacterAndResurrectionBringsItBack) {
  Ground();
  auto& m = Spawn({0, 0, 0});
  auto* actor = m.GetComponent<Ostrim::Actor>();
  int died = 0, back = 0;
  m.Died->Add([&] { ++died; });
  m.Resurrected->Add([&] { ++back; });
  Frame();
  EXPECT_EQ(Ostrim::Characters::Count(), 1);
  // Damage clears both alive flags at once, while the Died event, the removal from Characters and
  // the switch of the capsule to a trigger are checked only after the next frame. Healing runs the
  // same path backwards.
  m.GetComponent<Ostrim::CharacterHealth>()->Deal(500);
  EXPECT_FALSE(m.IsAlive);
  EXPECT_FALSE(actor->IsAlive());
  EXPECT_EQ(died, 0) << "reported by the next update";
  Frame();
  EXPECT_EQ(died, 1);
  EXPECT_EQ(Ostrim::Characters::Count(), 0);
  EXPECT_TRUE(m.GetComponent<eng::CapsuleCollider>()->isTrigger);
  m.GetComponent<Ostrim::CharacterHealth>()->Heal(10);
  Frame();
  EXPECT_TRUE(actor->IsAlive());
  EXPECT_EQ(back, 1);
  EXPECT_EQ(Ostrim::Characters::Count(), 1);
  EXPECT_FALSE(m.GetComponent<eng::CapsuleCollider>()->isTrigger);
}

TEST_F(CharacterTest, PausedFramesLeaveTheCharacterAlone) {
  Ground();
  auto& m = Spawn({0, 0, 0});
  Frames(10);
  eng::Time::SetTimeScale(0);
  for (int i = 0; i < 10; ++i) {
    m.InputMovement(CharacterMovement({0, 0, 1}, 1));
    Frame();
  }
  const eng::Vec3 v = m.GetComponent<eng::Rigidbody>()->velocity();
  // With a time scale of 0 the frame's delta is zero, and a velocity worked out by dividing by it
  // would turn into NaN and spread to the position.
  EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z));
  EXPECT_NEAR(m.transform().position().z, 0, 1e-3f);
}

}  // namespace
}  // namespace patrol::test
