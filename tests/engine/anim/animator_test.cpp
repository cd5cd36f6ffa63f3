/*
 * Runs an Animator on small controllers built in code and checks its states, triggers, root
 * motion, events, parameters, layers, bones and IK values after a known number of frames. Make
 * hands the controller to the animator while the component is being added, so a test can read the
 * current state before a frame has run. Calls such as Play, CrossFadeInFixedTime and
 * SetLayerWeight show their result at once, while triggers, transitions, events and root motion
 * need Frame or Frames. The two helper components sit on the animator's own object and record what
 * it sends them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "tests/support/engine_test.h"

namespace {

using eng::Animator;
using eng::AnimatorConditionMode;
using eng::GameObject;
using eng::RuntimeAnimatorController;
using eng::Vec3;

// Receives animation events by name.
class StepListener final : public eng::Component {
  ENG_COMPONENT(StepListener)
  std::vector<float> steps;
  std::vector<double> times;
  int landed = 0;
  void Footstep(float side) {
    steps.push_back(side);
    // The engine clock is kept with the argument, so a test can tell in which frame the event
    // arrived and not just that it did.
    times.push_back(eng::Time::time());
  }
  void Land() { ++landed; }
};
// The registered names are the strings the test puts into its animation events, so renaming a
// method means changing those events too.
ENG_OP(StepListener, Footstep);
ENG_OP(StepListener, Land);

// Takes over root motion, as a character motor does.
class MotionTaker final : public eng::Component {
  ENG_COMPONENT(MotionTaker)
  int calls = 0;
  Vec3 total{0};
  // Only adds up the deltas and leaves the transform alone, so any movement of the object in the
  // test must come from the animator. It needs an Animator on the same object.
  void OnAnimatorMove() {
    ++calls;
    total += GetComponent<Animator>()->deltaPosition();
  }
};
ENG_OP(MotionTaker, OnAnimatorMove);

// Compares by component with a tolerance, because turning a vector by an angle such as 90 degrees
// leaves small rounding errors.
void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class AnimatorTest : public patrol::test::EngineTest {
 protected:
  // One eighth of a second is exact in binary, so sums of frames land precisely on boundaries: 4
  // frames are 0.5 s and 8 are 1 s. A step like 0.1 could fall just short of an event or exit
  // point.
  static constexpr float kDt = 0.125f;

  // Idle (loop) -> Jump on trigger "Jump"; Jump (0.5 s, no loop) -> Idle at its end;
  // Idle -> Walk while "Speed" > 0.1, Walk -> Idle below; Walk moves 2 m/s forward.
  RuntimeAnimatorController& Locomotion() {
    auto& c = RuntimeAnimatorController::Create("Officer");
    c.AddFloat("Speed").AddTrigger("Jump").AddTrigger("Hit").AddBool("IsDead").AddInt("MeleeType", 0);
    auto& idle = c.AddState("Idle", 1.0f, true);
    // The false switches the exit time off, so the 1 after it has no effect and the trigger alone
    // takes the animator out of Idle, in the next frame.
    idle.transitions.push_back({"Jump", {{AnimatorConditionMode::If, "Jump", 0}}, false, 1, true, 0});
    idle.transitions.push_back({"Walk", {{AnimatorConditionMode::Greater, "Speed", 0.1f}}, false, 1, true, 0});
    auto& jump = c.AddState("Jump", 0.5f, false);
    // No conditions, only an exit time of 1.0, the full length. At 0.5 s that is 4 frames after
    // Jump was entered.
    jump.transitions.push_back({"Idle", {}, true, 1.0f, true, 0});
    auto& walk = c.AddState("Walk", 1.0f, true);
    walk.rootVelocity = Vec3(0, 0, 2);
    // Uses the same threshold as the way in: a Speed of 1 holds Walk, and the default of 0 sends
    // it back to Idle.
    walk.transitions.push_back({"Idle", {{AnimatorConditionMode::Less, "Speed", 0.1f}}, false, 1, true, 0});
    return c;
  }

  Animator& Make(RuntimeAnimatorController& c, const char* name = "Officer") {
    GameObject& go = GameObject::Create(name);
    return go.AddComponentWith<Animator>([&](Animator& a) { a.SetRuntimeAnimatorController(&c); });
  }
};

TEST_F(AnimatorTest, TriggersAreConsumedOnce) {
  Animator& a = Make(Locomotion());
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  a.SetTrigger("Jump");
  EXPECT_TRUE(a.GetBool("Jump"));
  Frame(kDt);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Jump"));
  EXPECT_FALSE(a.GetBool("Jump"));

  // Jump runs to its end and returns to Idle; the used trigger does not fire it again.
  Frames(4, kDt);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  // A Jump fired again in the first of these frames would still be running in the fourth, so a
  // trigger left set would show here.
  Frames(4, kDt);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));

  // A trigger no transition takes is dropped after one evaluation.
  a.SetTrigger("Hit");
  Frame(kDt);
  EXPECT_FALSE(a.GetBool("Hit"));

  // A trigger set in Jump (where no transition uses it) does not wait for Idle.
  a.SetTrigger("Jump");
  Frame(kDt);
  ASSERT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Jump"));
  a.SetTrigger("Jump");
  // Jump ends after 4 frames. Had the second trigger waited, a new Jump begun in the fifth frame
  // would still be running in the eighth.
  Frames(8, kDt);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));

  // Set and reset before a frame runs, so no evaluation ever sees the trigger.
  a.SetTrigger("Jump");
  a.ResetTrigger("Jump");
  Frame(kDt);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, RootMotionMovesTheObject) {
  Animator& a = Make(Locomotion());
  a.applyRootMotion = true;
  a.transform().SetEulerAngles(Vec3(0, 90, 0));  // facing +x
  a.SetFloat("Speed", 1);
  Frame(kDt);  // Idle -> Walk
  ASSERT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Walk"));
  // Taken after the frame that switches to Walk, so the distance measured covers whole frames of
  // walking only.
  const Vec3 start = a.transform().position();
  Frames(8, kDt);
  // 8 frames of 0.125 s at 2 m/s give 2 m. The velocity is set along the object's own z axis, and
  // the yaw of 90 degrees turns it to world x; deltaPosition and velocity are in world space as
  // well.
  ExpectNear(a.transform().position() - start, Vec3(2, 0, 0));
  ExpectNear(a.deltaPosition(), Vec3(0.25f, 0, 0));
  ExpectNear(a.velocity(), Vec3(2, 0, 0));

  // Without applyRootMotion the deltas are still reported, but nothing moves.
  a.applyRootMotion = false;
  const Vec3 here = a.transform().position();
  Frames(4, kDt);
  ExpectNear(a.transform().position(), here);
  ExpectNear(a.deltaPosition(), Vec3(0.25f, 0, 0));

  // Animator speed scales the motion; a disabled animator reports none.
  a.applyRootMotion = true;
  a.speed = 0.5f;
  // 1 s at 2 m/s and half speed gives 1 m, measured from the position held while root motion was
  // off.
  Frames(8, kDt);
  ExpectNear(a.transform().position() - here, Vec3(1, 0, 0));
  a.SetEnabled(false);
  // No frame runs after disabling, so the last delta must be cleared by the disabling or by the
  // getter, not by the next update.
  ExpectNear(a.deltaPosition(), Vec3(0));
}

TEST_F(AnimatorTest, OnAnimatorMoveTakesOverRootMotion) {
  auto& c = RuntimeAnimatorController::Create("Turner");
  auto& turn = c.AddState("Turn", 1.0f, true);
  turn.rootVelocity = Vec3(0, 0, 1);
  turn.rootAngularVelocity = Vec3(0, 90, 0);
  Animator& a = Make(c);
  auto& taker = a.gameObject().AddComponent<MotionTaker>();
  a.applyRootMotion = true;
  Frames(8, kDt);
  EXPECT_EQ(taker.calls, 8);
  // 1 m/s for 1 s. The sum stays straight along z because the turn is not applied to the object
  // either; otherwise the later deltas would point sideways.
  ExpectNear(taker.total, Vec3(0, 0, 1));
  ExpectNear(a.transform().position(), Vec3(0));  // the handler chose not to move it

  // With the handler gone the animator applies position and turn itself.
  eng::Destroy(&taker);
  // Lets the removal of the handler go through before the yaw is sampled, so the second measured
  // below belongs to the animator alone.
  Frame(kDt);
  const float yaw = a.transform().eulerAngles().y;
  Frames(8, kDt);
  EXPECT_NEAR(eng::DeltaAngle(yaw, a.transform().eulerAngles().y), 90, 0.5f);
  // The object turns while it moves, so its path bends: 1 m along a quarter circle ends about 0.9
  // m from its start. The bound is loose for that reason.
  EXPECT_GT(eng::Magnitude(a.transform().position()), 0.5f);
}

TEST_F(AnimatorTest, EventAtHalfWayCallsItsOperation) {
  auto& c = RuntimeAnimatorController::Create("Walker");
  // The first state added is the one the animator starts in, so Walk runs without a call to Play.
  auto& walk = c.AddState("Walk", 1.0f, true);
  walk.events.push_back({0.5f, "Footstep", std::any(1.0f)});
  auto& land = c.AddState("Land", 1.0f, false);
  land.events.push_back({0.0f, "Land", {}});
  land.events.push_back({1.0f, "Land", {}});
  Animator& a = Make(c);
  auto& listener = a.gameObject().AddComponent<StepListener>();

  Frames(3, kDt);  // 0.375
  EXPECT_TRUE(listener.steps.empty());
  Frame(kDt);  // 0.5
  ASSERT_EQ(listener.steps.size(), 1u);
  EXPECT_FLOAT_EQ(listener.steps[0], 1.0f);
  EXPECT_DOUBLE_EQ(listener.times[0], 0.5);
  // From 0.5 s to 1.5 s the looping state passes its halfway point once more, exactly in the last
  // of these frames.
  Frames(8, kDt);  // once per cycle
  EXPECT_EQ(listener.steps.size(), 2u);
  EXPECT_DOUBLE_EQ(listener.times[1], 1.5);

  // A non-looping state fires its start and end events once each.
  a.Play("Land");
  // 2 s for a state of 1 s: the second half checks that the end event does not repeat while the
  // state stays at its end.
  Frames(16, kDt);
  EXPECT_EQ(listener.landed, 2);

  // An event nobody receives warns once.
  c.layers[0].FindState("Walk")->events.push_back({0.25f, "Unheard", {}});
  eng::Log::ClearCapture();
  a.Play("Walk", 0, 0);
  Frames(16, kDt);
  EXPECT_EQ(eng::Log::Count("'Unheard'"), 1);
}

TEST_F(AnimatorTest, PlayCrossFadeAndStateInfo) {
  Animator& a = Make(Locomotion());
  a.Play("Walk", 0, 0.25f);
  auto info = a.GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Walk"));
  EXPECT_TRUE(info.IsName("Base Layer.Walk"));
  EXPECT_FALSE(info.IsName("Idle"));
  EXPECT_EQ(info.shortNameHash, Animator::StringToHash("Walk"));
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.25f);
  EXPECT_FLOAT_EQ(info.length, 1.0f);

  // With Speed at its default of 0, the transition from Walk to Idle would be met in the next
  // frame and disturb the fade.
  a.SetFloat("Speed", 1);  // keep Walk
  // The fade lasts two frames. Until it ends, Walk stays the current state and Jump is the next
  // one.
  a.CrossFadeInFixedTime("Jump", 0.25f);
  EXPECT_TRUE(a.IsInTransition(0));
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Walk"));
  EXPECT_TRUE(a.GetNextAnimatorStateInfo(0).IsName("Jump"));
  Frame(kDt);
  EXPECT_TRUE(a.IsInTransition(0));
  Frame(kDt);
  EXPECT_FALSE(a.IsInTransition(0));
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Jump"));
  // Jump has been advancing during the fade: 0.25 s of its 0.5 s length is 0.5.
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);

  // Playing the state already running keeps its time unless one is given.
  a.Play("Jump");
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  a.Play("Jump", 0, 0);
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);

  eng::Log::ClearCapture();
  a.Play("Fly");
  a.Play("Fly");
  EXPECT_EQ(eng::Log::Count("'Fly'"), 1);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Jump"));
}

TEST_F(AnimatorTest, ParametersDampingDefaultsAndUnknownNames) {
  Animator& a = Make(Locomotion());
  // Damped values approach the target without jumping to it.
  float last = 0;
  // Ten steps of 1/60 s cover about 0.17 s, longer than the damping time of 0.1 s, so the value
  // should be past halfway while still rising in each step.
  for (int i = 0; i < 10; ++i) {
    a.SetFloat("Speed", 1.0f, 0.1f, 1.0f / 60.0f);
    const float v = a.GetFloat("Speed");
    EXPECT_GT(v, last);
    EXPECT_LE(v, 1.0f);
    last = v;
  }
  EXPECT_GT(last, 0.5f);

  // Written by hash and read by name, so both must lead to the same parameter.
  const int id = Animator::StringToHash("MeleeType");
  a.SetInteger(id, 4);
  EXPECT_EQ(a.GetInteger("MeleeType"), 4);
  a.SetBool("IsDead", true);

  eng::Log::ClearCapture();
  a.SetFloat("Nope", 1);
  a.SetFloat("Nope", 2);
  a.SetFloat("MeleeType", 2);  // wrong type
  EXPECT_EQ(eng::Log::Count("'Nope' does not exist"), 1);
  EXPECT_EQ(a.GetInteger("MeleeType"), 4);
  EXPECT_FLOAT_EQ(a.GetFloat("Nope"), 0);

  // Re-enabling returns to the defaults unless the state is kept.
  a.SetEnabled(false);
  a.SetEnabled(true);
  EXPECT_FALSE(a.GetBool("IsDead"));
  EXPECT_EQ(a.GetInteger("MeleeType"), 0);
  a.keepAnimatorStateOnDisable = true;
  a.SetBool("IsDead", true);
  a.SetEnabled(false);
  a.SetEnabled(true);
  EXPECT_TRUE(a.GetBool("IsDead"));
  // Rebind restores the defaults even though keepAnimatorStateOnDisable is still true.
  a.Rebind();
  EXPECT_FALSE(a.GetBool("IsDead"));
}

TEST_F(AnimatorTest, SpeedParameterLayersBonesAndIK) {
  auto& c = RuntimeAnimatorController::Create("Rider");
  c.AddFloat("MovementSpeed", 0.5f);
  auto& move = c.AddState("Move", 1.0f, true);
  move.speedParameter = "MovementSpeed";
  move.rootVelocity = Vec3(0, 0, 4);
  auto& arms = c.AddLayer("Arms", 0);
  arms.ikPass = true;
  c.AddState("Aim", 1.0f, true, 1);
  Animator& a = Make(c);
  a.applyRootMotion = true;
  Frames(8, kDt);
  // The parameter's default of 0.5 scales both time and motion: 1 s at 4 m/s gives 2 m and half a
  // cycle.
  ExpectNear(a.transform().position(), Vec3(0, 0, 2));
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);

  EXPECT_EQ(a.layerCount(), 2);
  EXPECT_EQ(a.GetLayerIndex("Arms"), 1);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 0);
  // Weights are clamped to 1 at the top, and the base layer keeps weight 1 whatever is set.
  a.SetLayerWeight(1, 3);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 1);
  a.SetLayerWeight(0, 0);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(0), 1);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(1).IsName("Arms.Aim"));

  // Bones are found by the avatar's names; another avatar names other bones.
  GameObject& hips = GameObject::Create("mixamorig:Hips");
  hips.transform().SetParent(&a.transform());
  GameObject& foot = GameObject::Create("mixamorig:LeftFoot");
  foot.transform().SetParent(&hips.transform());
  EXPECT_EQ(a.GetBoneTransform(eng::HumanBodyBones::LeftFoot), nullptr);
  auto& avatar = eng::Avatar::Create("OfficerAvatar");
  avatar.SetBone(eng::HumanBodyBones::LeftFoot, "mixamorig:LeftFoot").SetBone(eng::HumanBodyBones::Hips, "mixamorig:Hips");
  a.SetAvatar(&avatar);
  EXPECT_TRUE(a.isHuman());
  EXPECT_EQ(a.GetBoneTransform(eng::HumanBodyBones::LeftFoot), &foot.transform());
  EXPECT_EQ(a.GetBoneTransform(eng::HumanBodyBones::Head), nullptr);
  auto& other = eng::Avatar::Create("Civilian");
  // LeftFoot points to the hips on purpose: a lookup remembered from the first avatar would still
  // return the foot and fail.
  other.SetBone(eng::HumanBodyBones::LeftFoot, "mixamorig:Hips");
  a.SetAvatar(&other);
  EXPECT_EQ(a.GetBoneTransform(eng::HumanBodyBones::LeftFoot), &hips.transform());

  a.SetIKPosition(eng::AvatarIKGoal::RightHand, Vec3(1, 2, 3));
  a.SetIKPositionWeight(eng::AvatarIKGoal::RightHand, 2);
  EXPECT_EQ(a.GetIKPosition(eng::AvatarIKGoal::RightHand), Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(a.GetIKPositionWeight(eng::AvatarIKGoal::RightHand), 1);
}

TEST_F(AnimatorTest, ExitTimeTransitionsOfLoopingStatesFireEachCycle) {
  auto& c = RuntimeAnimatorController::Create("Combo");
  c.AddBool("Again");
  auto& a1 = c.AddState("Attack", 1.0f, true);
  a1.transitions.push_back({"Recover", {{AnimatorConditionMode::If, "Again", 0}}, true, 0.75f, true, 0});
  c.AddState("Recover", 1.0f, true);
  Animator& a = Make(c);
  Frames(7, kDt);  // 0.875: past the exit point without the condition
  a.SetBool("Again", true);
  // The exit points lie at 0.75, 1.75 and so on. A plain check for time past 0.75 would leave
  // Attack in the first frame after Again is set.
  Frames(6, kDt);  // 1.625: not yet at the next cycle's exit point
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Attack"));
  Frame(kDt);  // 1.75
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Recover"));
}

}  // namespace
