// Joints: holding, motions, breaking with OnJointBreak, removal, re-connection; parent constraint.
#include <gtest/gtest.h>

#include "engine/core/ops.h"
#include "engine/physics/physics.h"
#include "tests/support/engine_test.h"

using namespace eng;

namespace {

class BreakListener final : public Component {
  ENG_COMPONENT(BreakListener)
  int breaks = 0;
  float force = 0;
  void OnJointBreak(float f) {
    ++breaks;
    force = f;
  }
};
ENG_OP(BreakListener, OnJointBreak);

class JointTest : public patrol::test::EngineTest {
 protected:
  static constexpr float kDt = 0.02f;
  void Steps(int n) { Frames(n, kDt); }
  Rigidbody& Body(const char* name, const Vec3& at, float mass = 10) {
    auto& g = GameObject::Create(name);
    g.transform().SetPosition(at);
    g.AddComponent<BoxCollider>().size = Vec3(0.5f);
    return g.AddComponentWith<Rigidbody>([&](Rigidbody& r) { r.SetMass(mass); });
  }
};

TEST_F(JointTest, LockedJointHoldsAHangingBodyAndFreeMotionsLetItFall) {
  Rigidbody& anchor = Body("Anchor", Vec3(0, 10, 0));
  anchor.SetIsKinematic(true);
  Rigidbody& part = Body("Part", Vec3(0, 9, 0));
  auto& j = part.gameObject().AddComponentWith<ConfigurableJoint>([&](ConfigurableJoint& c) {
    c.connectedBody = &anchor;
    c.xMotion = c.yMotion = c.zMotion = ConfigurableJointMotion::Locked;
    c.angularXMotion = c.angularYMotion = c.angularZMotion = ConfigurableJointMotion::Locked;
  });
  Steps(50);
  EXPECT_NEAR(part.transform().position().y, 9, 0.02f);
  EXPECT_GT(j.currentForce().y, 10 * 9.81f * 0.8f) << "the joint carries the weight";
  // Moving the anchor carries the part along.
  anchor.transform().SetPosition(Vec3(1, 10, 0));
  Steps(20);
  EXPECT_NEAR(part.transform().position().x, 1, 0.05f);
  // Vertical motion freed: it slides down, limited to 0.5 m.
  j.yMotion = ConfigurableJointMotion::Limited;
  j.linearLimit.limit = 0.5f;
  Steps(60);
  EXPECT_NEAR(part.transform().position().y, 8.5f, 0.05f);
  j.yMotion = ConfigurableJointMotion::Free;
  Steps(30);
  EXPECT_LT(part.transform().position().y, 7.5f);
}

TEST_F(JointTest, OverstressedJointBreaksOnceAndIsRemoved) {
  Rigidbody& anchor = Body("Anchor", Vec3(0, 10, 0));
  anchor.SetIsKinematic(true);
  Rigidbody& part = Body("Part", Vec3(0, 9, 0), 10);
  auto& listener = part.gameObject().AddComponent<BreakListener>();
  part.gameObject().AddComponentWith<FixedJoint>([&](FixedJoint& f) {
    f.connectedBody = &anchor;
    f.breakForce = 500;  // holds the 98 N weight
  });
  Steps(20);
  EXPECT_EQ(listener.breaks, 0);
  EXPECT_NEAR(part.transform().position().y, 9, 0.02f);
  part.AddForce(Vec3(0, -2000, 0));
  Steps(3);
  EXPECT_EQ(listener.breaks, 1);
  EXPECT_GT(listener.force, 500);
  EXPECT_EQ(part.GetComponent<FixedJoint>(), nullptr) << "the joint is destroyed";
  Steps(30);
  EXPECT_LT(part.transform().position().y, 8) << "falls free";
  EXPECT_EQ(listener.breaks, 1);
}

TEST_F(JointTest, DestroyAndReconnect) {
  Rigidbody& anchor = Body("Anchor", Vec3(0, 10, 0));
  anchor.SetIsKinematic(true);
  Rigidbody& other = Body("Other", Vec3(5, 10, 0));
  other.SetIsKinematic(true);
  Rigidbody& part = Body("Part", Vec3(0, 9, 0));
  auto& j = part.gameObject().AddComponentWith<ConfigurableJoint>([&](ConfigurableJoint& c) {
    c.connectedBody = &anchor;
    c.xMotion = c.yMotion = c.zMotion = ConfigurableJointMotion::Locked;
  });
  Steps(10);
  // Re-connected at run time to a body 5 m away: held where it is now (anchor auto-configured).
  j.SetConnectedBody(&other);
  Steps(10);
  for (int i = 1; i <= 40; ++i) {
    other.MovePosition(Vec3(5, 10 + 2 * i / 40.0f, 0));
    Steps(1);
  }
  Steps(30);
  EXPECT_NEAR(part.transform().position().y, 11, 0.05f);
  // No connected body: held to the world where it is.
  j.SetConnectedBody(nullptr);
  Steps(30);
  EXPECT_NEAR(part.transform().position().y, 11, 0.05f);
  Destroy(&j);
  Steps(30);
  EXPECT_NEAR(part.transform().position().y, 10.5f, 0.05f) << "released: falls onto the anchor box below";
}

TEST_F(JointTest, ParentConstraintFollowsItsSource) {
  auto& src = GameObject::Create("Source");
  src.transform().SetPosition(Vec3(1, 2, 3));
  auto& follower = GameObject::Create("Follower");
  auto& pc = follower.AddComponentWith<ParentConstraint>([&](ParentConstraint& c) {
    c.AddSource(ConstraintSource{&src.transform(), 1});
    c.SetTranslationOffset(0, Vec3(0, 0, 1));
  });
  EXPECT_NEAR(Distance(follower.transform().position(), Vec3(1, 2, 4)), 0, 1e-4f) << "applied when switched on";
  src.transform().SetRotation(FromEuler(0, 90, 0));
  Frame();
  EXPECT_NEAR(Distance(follower.transform().position(), Vec3(2, 2, 3)), 0, 1e-4f) << "offset in the source's frame";
  EXPECT_NEAR(Angle(follower.transform().rotation(), src.transform().rotation()), 0, 0.01f);
  // Only y: the other axes keep their values.
  pc.translationAxis = Axis::Y;
  pc.rotationAxis = Axis::None;
  follower.transform().SetPosition(Vec3(9, 0, 9));
  src.transform().SetPosition(Vec3(1, 5, 3));
  Frame();
  EXPECT_NEAR(Distance(follower.transform().position(), Vec3(9, 5, 9)), 0, 1e-4f);
  pc.constraintActive = false;
  src.transform().SetPosition(Vec3(1, 7, 3));
  Frame();
  EXPECT_NEAR(follower.transform().position().y, 5, 1e-4f);
}

// With no source weight the rest pose holds, in the parent's frame; every change of the rest
// rotation, to none and back, must show at once.
TEST_F(JointTest, ParentConstraintRestRotationFollowsEachChange) {
  auto& parent = GameObject::Create("Parent");
  parent.transform().SetRotation(FromEuler(0, 30, 0));
  auto& src = GameObject::Create("Source");
  auto& follower = GameObject::Create("Follower");
  follower.transform().SetParent(&parent.transform(), false);
  auto& pc = follower.AddComponentWith<ParentConstraint>(
      [&](ParentConstraint& c) { c.AddSource(ConstraintSource{&src.transform(), 0}); });
  const Vec3 rests[] = {Vec3(0), Vec3(0, 60, 0), Vec3(20, 0, -10), Vec3(0), Vec3(-0.0f, 0, 0), Vec3(0, 60, 0)};
  for (const Vec3& rest : rests) {
    pc.rotationAtRest = rest;
    Frame();
    EXPECT_LT(Angle(follower.transform().rotation(), parent.transform().rotation() * FromEuler(rest)), 0.01f)
        << rest.x << " " << rest.y << " " << rest.z;
  }
}

// Sources edited after the start: each setter reaches what Apply reads, a new source list keeps
// the offsets of the places it reuses, and the getters give back what was set.
TEST_F(JointTest, ParentConstraintSourcesFollowEveryEdit) {
  auto& a = GameObject::Create("A");
  a.transform().SetPosition(Vec3(1, 0, 0));
  auto& b = GameObject::Create("B");
  b.transform().SetPosition(Vec3(0, 0, 10));
  b.transform().SetRotation(FromEuler(0, 90, 0));
  auto& follower = GameObject::Create("Follower");
  auto& pc = follower.AddComponentWith<ParentConstraint>([&](ParentConstraint& c) {
    c.AddSource(ConstraintSource{&a.transform(), 1});
    c.SetTranslationOffset(0, Vec3(0, 2, 0));
    c.SetRotationOffset(0, Vec3(0, 0, 30));
  });
  EXPECT_NEAR(Distance(follower.transform().position(), Vec3(1, 2, 0)), 0, 1e-4f);
  EXPECT_LT(Angle(follower.transform().rotation(), FromEuler(0, 0, 30)), 0.01f);

  pc.SetSource(0, ConstraintSource{&b.transform(), 0.5f});
  Frame();
  EXPECT_EQ(pc.GetSource(0).sourceTransform.get(), &b.transform());
  EXPECT_EQ(pc.GetSource(0).weight, 0.5f);
  EXPECT_NEAR(Distance(follower.transform().position(), Vec3(0, 2, 10)), 0, 1e-4f) << "offset kept";
  EXPECT_LT(Angle(follower.transform().rotation(), b.transform().rotation() * FromEuler(0, 0, 30)), 0.01f);

  // Back to A in the first place, B added behind it with no offsets: an even blend.
  pc.SetSources({ConstraintSource{&a.transform(), 1}, ConstraintSource{&b.transform(), 1}});
  Frame();
  ASSERT_EQ(pc.sourceCount(), 2);
  EXPECT_EQ(pc.GetTranslationOffset(0), Vec3(0, 2, 0));
  EXPECT_EQ(pc.GetRotationOffset(0), Vec3(0, 0, 30));
  EXPECT_EQ(pc.GetTranslationOffset(1), Vec3(0));
  EXPECT_NEAR(Distance(follower.transform().position(), Vec3(0.5f, 1, 5)), 0, 1e-4f);

  pc.SetSource(0, ConstraintSource{&a.transform(), 0});
  Frame();
  EXPECT_NEAR(Distance(follower.transform().position(), Vec3(0, 0, 10)), 0, 1e-4f) << "a weightless source counts for nothing";
  pc.RemoveSource(1);
  pc.SetSource(0, ConstraintSource{&a.transform(), 1});
  Frame();
  EXPECT_NEAR(Distance(follower.transform().position(), Vec3(1, 2, 0)), 0, 1e-4f);
}

// A constraint whose destruction is asked for stops at once, though the frame's pass had found
// none asked for before; its neighbours go on.
TEST_F(JointTest, AParentConstraintAskedToGoIsNotAppliedAgain) {
  auto& src = GameObject::Create("Source");
  auto follower = [&](const char* name) -> ParentConstraint& {
    return GameObject::Create(name).AddComponentWith<ParentConstraint>(
        [&](ParentConstraint& c) { c.AddSource(ConstraintSource{&src.transform(), 1}); });
  };
  ParentConstraint& a = follower("A");
  ParentConstraint& b = follower("B");
  ParentConstraint& c = follower("C");
  const Transform& bt = b.transform();
  const Transform& ct = c.transform();
  Frames(3);
  Destroy(&b);
  src.transform().SetPosition(Vec3(0, 4, 0));
  Frame();
  EXPECT_EQ(bt.position().y, 0) << "asked to go before the frame's pass";
  EXPECT_NEAR(a.transform().position().y, 4, 1e-4f);
  EXPECT_NEAR(ct.position().y, 4, 1e-4f);
  // Switched off, asked to go and switched on again within one frame: back on the list, but
  // not applied by the pass.
  c.SetEnabled(false);
  Frame();
  Destroy(&c);
  c.SetEnabled(true);
  const float before = ct.position().y;
  src.transform().SetPosition(Vec3(0, 8, 0));
  Frame();
  EXPECT_EQ(ct.position().y, before);
  EXPECT_NEAR(a.transform().position().y, 8, 1e-4f);
}

// A copy of a constraint that has run moves its own object, never the original's.
TEST_F(JointTest, ACopiedParentConstraintMovesItsOwnObject) {
  auto& src = GameObject::Create("Source");
  src.transform().SetPosition(Vec3(1, 2, 3));
  auto& follower = GameObject::Create("Follower");
  follower.AddComponentWith<ParentConstraint>(
      [&](ParentConstraint& c) { c.AddSource(ConstraintSource{&src.transform(), 1}); });
  Frame();
  GameObject& copy = Instantiate(follower);
  copy.transform().SetPosition(Vec3(50, 0, 0));
  follower.transform().SetPosition(Vec3(-50, 0, 0));
  src.transform().SetPosition(Vec3(4, 5, 6));
  Frame();
  EXPECT_NEAR(Distance(copy.transform().position(), Vec3(4, 5, 6)), 0, 1e-4f);
  EXPECT_NEAR(Distance(follower.transform().position(), Vec3(4, 5, 6)), 0, 1e-4f);
}

}  // namespace

namespace {

// A body locked to a moving parent body that is also its transform parent: it must move by
// its own simulation (held by the joint), not be carried a second time by the parent's pose.
TEST_F(JointTest, DynamicChildOfAMovingBodyIsNotCarriedTwice) {
  Rigidbody& car = Body("Car", Vec3(0, 5, 0), 1000);
  car.SetUseGravity(false);
  Rigidbody& hood = Body("Hood", Vec3(0, 6, 1));
  hood.SetUseGravity(false);
  hood.transform().SetParent(&car.transform(), true);
  hood.gameObject().AddComponentWith<ConfigurableJoint>([&](ConfigurableJoint& c) {
    c.connectedBody = &car;
    c.xMotion = c.yMotion = c.zMotion = ConfigurableJointMotion::Locked;
    c.angularXMotion = c.angularYMotion = c.angularZMotion = ConfigurableJointMotion::Locked;
  });
  Steps(2);
  car.SetVelocity(Vec3(0, 0, 20));
  hood.SetVelocity(Vec3(0, 0, 20));
  for (int i = 0; i < 50; ++i) {
    Steps(1);
    ASSERT_LT(Distance(hood.transform().localPosition(), Vec3(0, 1, 1)), 0.02f) << "step " << i;
  }
  EXPECT_NEAR(car.transform().position().z, 20 * 51 * kDt, 0.5f);
}

// Switching automatic configuration off before the first build keeps the pose it was made in.
TEST_F(JointTest, ConnectedAnchorFixedBeforeTheFirstBuild) {
  Rigidbody& base = Body("Base", Vec3(0, 10, 0));
  base.SetIsKinematic(true);
  Rigidbody& part = Body("Part", Vec3(2, 9, 0));
  part.SetUseGravity(false);
  auto& j = part.gameObject().AddComponentWith<ConfigurableJoint>([&](ConfigurableJoint& c) {
    c.connectedBody = &base;
    c.anchor = Vec3(0, 0.5f, 0);
    c.xMotion = c.yMotion = c.zMotion = ConfigurableJointMotion::Locked;
  });
  j.ConfigureConnectedAnchor();
  j.autoConfigureConnectedAnchor = false;
  EXPECT_LT(Distance(j.connectedAnchor, Vec3(2, -0.5f, 0)), 1e-5f);
  Steps(30);
  EXPECT_LT(Distance(part.transform().position(), Vec3(2, 9, 0)), 0.02f);
}

TEST(WheelColliderBounds, BoxOfTheRadiusAroundTheWheelPose) {
  Engine::Reset();
  auto& g = GameObject::Create("Wheel");
  g.transform().SetPosition(Vec3(1, 2, 3));
  auto& w = g.AddComponentWith<WheelCollider>([](WheelCollider& c) {
    c.radius = 0.4f;
    c.suspensionDistance = 0.3f;
  });
  Vec3 p;
  Quat q;
  w.GetWorldPose(p, q);
  const Bounds b = w.bounds();
  EXPECT_EQ(b.center, p);
  EXPECT_EQ(b.extents, Vec3(0.4f));
  Engine::Reset();
}

}  // namespace
