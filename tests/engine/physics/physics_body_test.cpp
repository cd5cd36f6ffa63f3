// Rigid bodies: falling and resting, force modes, pose both ways, freezes, centre of mass.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "tests/support/engine_test.h"

using namespace eng;

namespace {

// Checks rigid bodies by building them in a live engine, advancing a counted number of fixed
// frames and comparing velocity and pose with values worked out by hand. The fixture supplies the
// floor, the boxes and the stepping. Order matters throughout: forces and transform edits show up
// in the body only after the next step, while velocity and pose setters count from the moment they
// are called. Where a test resets the engine midway, it builds new bodies and leaves the earlier
// references alone.
class BodyTest : public patrol::test::EngineTest {
 protected:
  // Expected values are computed from this, on the rule that one frame of this length runs exactly
  // one physics step.
  static constexpr float kDt = 0.02f;
  // The 1 m thick slab is centred at y = -0.5, so its top is y = 0 and a unit box at rest has its
  // centre at 0.5.
  GameObject& Ground() {
    auto& g = GameObject::Create("Ground");
    g.transform().SetPosition(Vec3(0, -0.5f, 0));
    g.AddComponentWith<BoxCollider>([](BoxCollider& b) { b.size = Vec3(100, 1, 100); });
    return g;
  }
  Rigidbody& Box(const Vec3& at, float mass = 1, Vec3 size = Vec3(1)) {
    auto& o = GameObject::Create("Box");
    o.transform().SetPosition(at);
    o.AddComponentWith<BoxCollider>([&](BoxCollider& b) { b.size = size; });
    return o.AddComponentWith<Rigidbody>([&](Rigidbody& rb) { rb.SetMass(mass); });
  }
  void Steps(int n) { Frames(n, kDt); }
};

TEST_F(BodyTest, BoxFallsAndRestsOnTheGround) {
  Ground();
  Rigidbody& rb = Box(Vec3(0, 3, 0));
  // After 0.2 s the box moves at about 1.96 m/s and has dropped only some 0.2 m, so it is still
  // well clear of the ground.
  Steps(10);
  EXPECT_LT(rb.transform().position().y, 3.0f);
  EXPECT_LT(rb.velocity().y, -1.0f);
  // The 2.5 m drop takes about 0.7 s; these 3 s leave time to settle.
  Steps(150);
  EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.05f);
  // A body without gravity floats.
  Rigidbody& floating = Box(Vec3(5, 3, 0));
  floating.SetUseGravity(false);
  Steps(20);
  EXPECT_NEAR(floating.transform().position().y, 3.0f, 1e-4f);
}

TEST_F(BodyTest, ForceModesScaleWithMassAsTheyShould) {
  struct Case {
    ForceMode mode;
    float mass;
    float expectedDv;  // after one step of dt with a push of 10 along x
  };
  // Force gives push x dt / mass (10 x 0.02 / 4 = 0.05), Acceleration drops the mass (0.2),
  // Impulse drops dt (10 / 4 = 2.5) and VelocityChange drops both (10).
  const Case cases[] = {
      {ForceMode::Force, 1, 10 * kDt},        {ForceMode::Force, 4, 10 * kDt / 4},
      {ForceMode::Acceleration, 1, 10 * kDt}, {ForceMode::Acceleration, 4, 10 * kDt},
      {ForceMode::Impulse, 1, 10},            {ForceMode::Impulse, 4, 2.5f},
      {ForceMode::VelocityChange, 1, 10},     {ForceMode::VelocityChange, 4, 10},
  };
  for (const Case& c : cases) {
    // Every case puts its box at the same point, so each needs an empty world or the boxes would
    // overlap and push each other.
    Engine::Reset();
    Rigidbody& rb = Box(Vec3(0, 10, 0), c.mass);
    rb.SetUseGravity(false);
    Steps(1);
    rb.AddForce(Vec3(10, 0, 0), c.mode);
    EXPECT_FLOAT_EQ(rb.velocity().x, 0) << "applied at the step, not at once";
    Steps(1);
    EXPECT_NEAR(rb.velocity().x, c.expectedDv, 1e-4f) << static_cast<int>(c.mode) << " mass " << c.mass;
  }
}

TEST_F(BodyTest, TorqueModesAndRelativeForces) {
  Rigidbody& rb = Box(Vec3(0, 10, 0), 2);
  rb.SetUseGravity(false);
  // Damping would take a share of the 3 rad/s in the step that applies it, more than the 1e-4
  // tolerance allows.
  rb.SetAngularDrag(0);
  Steps(1);
  rb.AddTorque(Vec3(0, 3, 0), ForceMode::VelocityChange);
  Steps(1);
  EXPECT_NEAR(rb.angularVelocity().y, 3, 1e-4f);
  // A relative force follows the body's rotation: yawed 90 degrees, local forward is world +x.
  Engine::Reset();
  Rigidbody& r2 = Box(Vec3(0, 10, 0));
  r2.SetUseGravity(false);
  r2.transform().SetRotation(FromEuler(0, 90, 0));
  Steps(1);
  r2.AddRelativeForce(Vec3(0, 0, 5), ForceMode::VelocityChange);
  Steps(1);
  EXPECT_NEAR(r2.velocity().x, 5, 1e-3f);
  EXPECT_NEAR(r2.velocity().z, 0, 1e-3f);
  // Off-centre push spins it; the point velocity sees the spin.
  r2.AddForceAtPosition(Vec3(0, 0, 1), r2.worldCenterOfMass() + Vec3(1, 0, 0), ForceMode::Impulse);
  Steps(1);
  // The torque is (1, 0, 0) x (0, 0, 1) = (0, -1, 0), hence a negative spin about y.
  EXPECT_LT(r2.angularVelocity().y, -0.1f);
  Vec3 pv = r2.GetPointVelocity(r2.worldCenterOfMass() + Vec3(1, 0, 0));
  Vec3 expected = r2.velocity() + glm::cross(r2.angularVelocity(), Vec3(1, 0, 0));
  EXPECT_NEAR(glm::length(pv - expected), 0, 1e-4f);
}

TEST_F(BodyTest, KinematicFollowsTransformAndDynamicWritesIt) {
  Rigidbody& kin = Box(Vec3(0, 5, 0));
  kin.SetIsKinematic(true);
  Steps(5);
  EXPECT_NEAR(kin.transform().position().y, 5, 1e-5f) << "kinematic bodies do not fall";
  kin.transform().SetPosition(Vec3(3, 5, 0));
  Steps(1);
  EXPECT_NEAR(kin.position().x, 3, 1e-5f);
  // A dynamic body teleported by its transform keeps its velocity.
  Rigidbody& dyn = Box(Vec3(10, 5, 0));
  dyn.SetUseGravity(false);
  dyn.SetVelocity(Vec3(1, 0, 0));
  Steps(5);
  float x = dyn.transform().position().x;
  // The velocity counts in all five steps: 5 x 0.02 s at 1 m/s is 0.1 m.
  EXPECT_NEAR(x, 10 + 5 * kDt, 1e-3f);
  dyn.transform().SetPosition(Vec3(20, 5, 0));
  Steps(1);
  // The step starts from the new place and adds one step of travel, giving 20.02; had the edit
  // been overwritten by the body's own pose, x would be 10.12.
  EXPECT_NEAR(dyn.transform().position().x, 20 + kDt, 1e-3f);
  EXPECT_NEAR(dyn.velocity().x, 1, 1e-4f);
  // Pose setters act at once, on the body and the transform.
  dyn.SetPosition(Vec3(0, 7, 0));
  EXPECT_NEAR(dyn.transform().position().y, 7, 1e-5f);
  EXPECT_NEAR(dyn.position().y, 7, 1e-5f);
  dyn.MoveRotation(FromEuler(0, 45, 0));
  EXPECT_NEAR(Angle(dyn.transform().rotation(), FromEuler(0, 45, 0)), 0, 0.01f);
}

// A frozen axis of the body's own frame stays put while the body turns about the others, even
// for a long, narrow body whose centre of mass lies outside its shape (a motorbike's).
TEST_F(BodyTest, FrozenRollHoldsWhileTheBodyYawsAndPitches) {
  Rigidbody& rb = Box(Vec3(0, 5, 0), 230, Vec3(0.5f, 0.7f, 1.7f));
  rb.SetUseGravity(false);
  rb.SetAngularDrag(0);
  // The half height is 0.35, so this point lies 0.25 below the underside of the box.
  rb.SetCenterOfMass(Vec3(0, -0.6f, 0));
  rb.SetConstraints(RigidbodyConstraints::FreezeRotationZ);
  rb.transform().SetRotation(FromEuler(0, 30, 0));
  Steps(1);
  rb.SetAngularVelocity(Vec3(0.05f, 1.0f, 0));  // turning, nose dipping slightly
  float worst = 0;
  for (int i = 0; i < 25; ++i) {
    Steps(1);
    const float roll = ToEuler(rb.rotation()).z;
    // Folds the angle to its distance from zero, so a roll of 359.7 counts as 0.3 and not as a
    // near full turn.
    worst = std::max(worst, std::min(roll, 360 - roll));
  }
  EXPECT_LT(worst, 0.5f);
}

TEST_F(BodyTest, FreezesDragAndMaxAngularVelocity) {
  Ground();
  Rigidbody& rb = Box(Vec3(0, 3, 0));
  rb.SetConstraints(RigidbodyConstraints::FreezePositionY);
  Steps(20);
  EXPECT_NEAR(rb.transform().position().y, 3, 1e-4f);
  // Constraints are replaced, not added to: the Y freeze ends here, so gravity has to be switched
  // off as well.
  rb.SetConstraints(RigidbodyConstraints::FreezeRotation);
  rb.SetUseGravity(false);
  rb.AddTorque(Vec3(5, 5, 5), ForceMode::VelocityChange);
  Steps(3);
  EXPECT_NEAR(glm::length(rb.angularVelocity()), 0, 1e-4f);
  EXPECT_NEAR(Angle(rb.transform().rotation(), QuatIdentity()), 0, 0.01f);
  // Only the body's own z axis frozen: yaw is free, roll is not.
  rb.SetConstraints(RigidbodyConstraints::FreezeRotationZ);
  // At this yaw the body's z axis lies along world x, which tells a freeze in the body's frame
  // from one about world z: the latter would let the roll torque below through.
  rb.transform().SetRotation(FromEuler(0, 90, 0));
  rb.SetAngularDrag(0);
  Steps(1);
  rb.SetAngularVelocity(Vec3(0, 1, 0));
  Steps(5);
  EXPECT_NEAR(rb.angularVelocity().y, 1, 1e-3f);
  rb.AddRelativeTorque(Vec3(0, 0, 10), ForceMode::VelocityChange);
  Steps(2);
  Vec3 localW = glm::inverse(rb.rotation()) * rb.angularVelocity();
  EXPECT_NEAR(localW.z, 0, 1e-4f);
  // Drag slows as 1 / (1 + drag dt) per step; spin is capped.
  Rigidbody& d = Box(Vec3(20, 5, 0));
  d.SetUseGravity(false);
  d.SetDrag(1);
  d.SetVelocity(Vec3(10, 0, 0));
  Steps(1);
  // 10 / 1.02 is about 9.804.
  EXPECT_NEAR(d.velocity().x, 10 / (1 + kDt), 1e-3f);
  d.SetMaxAngularVelocity(2);
  d.AddTorque(Vec3(0, 50, 0), ForceMode::VelocityChange);
  Steps(1);
  EXPECT_LE(glm::length(d.angularVelocity()), 2.0001f);
}

TEST_F(BodyTest, CentreOfMassFollowsCollidersUntilSet) {
  auto& o = GameObject::Create("Body");
  o.AddComponentWith<BoxCollider>([](BoxCollider& b) {
    b.center = Vec3(0, 0, 1);
    b.size = Vec3(1);
  });
  auto& child = GameObject::Create("Child");
  child.transform().SetParent(&o.transform());
  child.transform().SetLocalPosition(Vec3(0, 0, -1));
  // This box has no Rigidbody on its own object, so it attaches to the one on its parent and
  // counts towards that body's centre of mass.
  child.AddComponent<BoxCollider>();
  Rigidbody& rb = o.AddComponentWith<Rigidbody>([](Rigidbody& r) { r.SetUseGravity(false); });
  Steps(1);
  EXPECT_NEAR(glm::length(rb.centerOfMass()), 0, 1e-4f) << "two equal boxes at +1 and -1";
  EXPECT_EQ(child.GetComponent<BoxCollider>()->attachedRigidbody(), &rb);
  rb.SetCenterOfMass(Vec3(0, -0.5f, 0));
  EXPECT_NEAR(rb.centerOfMass().y, -0.5f, 1e-5f);
  EXPECT_NEAR(rb.worldCenterOfMass().y, -0.5f, 1e-4f);
  EXPECT_NEAR(rb.position().y, 0, 1e-4f) << "moving the centre of mass does not move the body";
}

TEST_F(BodyTest, SleepWakeAndExplosion) {
  Ground();
  Rigidbody& rb = Box(Vec3(0, 0.5f, 0));
  rb.Sleep();
  Steps(2);
  EXPECT_TRUE(rb.IsSleeping());
  rb.WakeUp();
  EXPECT_FALSE(rb.IsSleeping());
  // Explosion below and to the side: pushed away and upward, nothing beyond the radius.
  Rigidbody& far = Box(Vec3(50, 0.5f, 0));
  // The blast point is 2 m from the first box and 52 m from the second, against a radius of 10. It
  // is level with both centres, so the upward speed comes from the argument of 1.
  rb.AddExplosionForce(500, Vec3(-2, 0.5f, 0), 10, 1, ForceMode::Impulse);
  far.AddExplosionForce(500, Vec3(-2, 0.5f, 0), 10, 1, ForceMode::Impulse);
  Steps(1);
  EXPECT_GT(rb.velocity().x, 1);
  EXPECT_GT(rb.velocity().y, 0);
  EXPECT_NEAR(far.velocity().x, 0, 1e-2f);
}

TEST_F(BodyTest, WorldGoesAwayWithTheEngine) {
  Box(Vec3(0, 1, 0));
  Steps(1);
  EXPECT_NE(PhysicsWorld::Existing(), nullptr);
  Engine::Reset();
  EXPECT_EQ(PhysicsWorld::Existing(), nullptr);
  EXPECT_FLOAT_EQ(Physics::gravity().y, -9.81f);
  // Set before the new box exists, and still in force when it is stepped: one step gives -0.02
  // m/s, where the default would give about -0.196.
  Physics::SetGravity(Vec3(0, -1, 0));
  Rigidbody& rb = Box(Vec3(0, 10, 0));
  Steps(1);
  EXPECT_NEAR(rb.velocity().y, -1 * kDt, 1e-4f);
}

}  // namespace
