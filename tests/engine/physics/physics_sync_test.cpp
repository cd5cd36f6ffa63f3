// What the physics step remembers between steps (a wheel's body, a collider without a body, the
// order bodies are written in, the last pose written, a constraint's rotations) must follow the
// scene as soon as it changes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/physics_test.h"

using namespace eng;

namespace {

class SyncTest : public patrol::test::PhysicsTest {
 protected:
  void Ground() {
    auto& g = GameObject::Create("Ground");
    g.transform().SetPosition(Vec3(0, -0.5f, 0));
    g.AddComponent<BoxCollider>().size = Vec3(100, 1, 100);
  }
};

// The wheel carries the body it hangs under, and a body that loses it drops onto its box.
TEST_F(SyncTest, WheelMovedToAnotherBodyHoldsThatOne) {
  Ground();
  Rigidbody& a = Body("A", Vec3(0, 0.4f, 0), 50);
  Rigidbody& b = Body("B", Vec3(5, 0.25f, 0), 50);
  for (Rigidbody* r : {&a, &b}) r->SetFreezeRotation(true);
  auto& wheelGo = GameObject::Create("Wheel");
  wheelGo.transform().SetParent(&a.transform(), false);
  auto& w = wheelGo.AddComponentWith<WheelCollider>([](WheelCollider& c) {
    c.center = Vec3(0, 0.2f, 0);
    c.radius = 0.4f;
    c.suspensionDistance = 0.4f;
  });
  Steps(50);
  EXPECT_EQ(w.attachedRigidbody(), &a);
  EXPECT_NEAR(a.transform().position().y, 0.4f, 0.03f) << "on the spring's target";
  EXPECT_NEAR(b.transform().position().y, 0.25f, 0.03f) << "on its box";

  wheelGo.transform().SetParent(&b.transform(), false);
  EXPECT_EQ(w.attachedRigidbody(), &b);
  Steps(100);
  EXPECT_NEAR(a.transform().position().y, 0.25f, 0.03f) << "dropped onto its box";
  EXPECT_NEAR(b.transform().position().y, 0.4f, 0.03f) << "lifted by the wheel";
}

TEST_F(SyncTest, WheelFindsABodyAddedOrRemovedAboveIt) {
  Rigidbody& top = Body("Top", Vec3(0, 5, 0));
  auto& mid = GameObject::Create("Mid");
  mid.transform().SetParent(&top.transform(), false);
  auto& wheelGo = GameObject::Create("Wheel");
  wheelGo.transform().SetParent(&mid.transform(), false);
  auto& w = wheelGo.AddComponent<WheelCollider>();
  Steps(1);
  EXPECT_EQ(w.attachedRigidbody(), &top);
  auto& near = mid.AddComponent<Rigidbody>();
  EXPECT_EQ(w.attachedRigidbody(), &near) << "a body added between them";
  Steps(1);
  Destroy(&near);
  EXPECT_EQ(w.attachedRigidbody(), &top) << "a body on its way out no longer counts";
  Steps(1);
  EXPECT_EQ(w.attachedRigidbody(), &top);
  wheelGo.transform().SetParent(nullptr, true);
  EXPECT_EQ(w.attachedRigidbody(), nullptr) << "taken out from under every body";
}

// A body destroyed on the spot, even after the wheel looked it up while it was on its way out.
TEST_F(SyncTest, WheelLetsGoOfABodyDestroyedImmediately) {
  for (bool requestedFirst : {false, true}) {
    Engine::Reset();
    Rigidbody& top = Body("Top", Vec3(0, 5, 0));
    auto& wheelGo = GameObject::Create("Wheel");
    wheelGo.transform().SetParent(&top.transform(), false);
    auto& w = wheelGo.AddComponent<WheelCollider>();
    Steps(1);
    ASSERT_EQ(w.attachedRigidbody(), &top);
    auto& near = wheelGo.AddComponent<Rigidbody>();
    ASSERT_EQ(w.attachedRigidbody(), &near);
    if (requestedFirst) {
      Destroy(&near);
      EXPECT_EQ(w.attachedRigidbody(), &top);
    }
    DestroyImmediate(&near);
    EXPECT_EQ(w.attachedRigidbody(), &top) << (requestedFirst ? "requested, then destroyed" : "destroyed at once");
    Steps(1);
    EXPECT_EQ(w.attachedRigidbody(), &top);
  }
}

// A static collider remembers it has no body; a body added above it or a move under one counts.
TEST_F(SyncTest, ColliderWithoutABodyFindsOneAddedOrMovedUnder) {
  auto& holder = GameObject::Create("Holder");
  auto& wall = GameObject::Create("Wall");
  wall.transform().SetParent(&holder.transform(), false);
  wall.AddComponent<BoxCollider>().size = Vec3(1);
  auto& col = *wall.GetComponent<BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(col.attachedRigidbody(), nullptr);

  Rigidbody& added = holder.AddComponentWith<Rigidbody>([](Rigidbody& r) { r.SetIsKinematic(true); });
  EXPECT_EQ(col.attachedRigidbody(), &added) << "before any step";
  Steps(1);
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.rigidbody, &added);

  auto& loose = GameObject::Create("Loose");
  loose.transform().SetPosition(Vec3(20, 0, 0));
  auto& looseCol = loose.AddComponent<BoxCollider>();
  EXPECT_EQ(looseCol.attachedRigidbody(), nullptr);
  loose.transform().SetParent(&holder.transform(), true);
  EXPECT_EQ(looseCol.attachedRigidbody(), &added);
}

// A dynamic body put under another one after the bodies were first written must still be
// written after its new parent, whichever of the two was made first.
TEST_F(SyncTest, BodyReparentedUnderAFallingOneStaysWhereItsSimulationPutsIt) {
  for (bool childFirst : {true, false}) {
    Engine::Reset();
    Rigidbody* child = nullptr;
    Rigidbody* parent = nullptr;
    if (childFirst) child = &Body("Child", Vec3(5, 10, 0));
    parent = &Body("Parent", Vec3(0, 10, 0));
    if (!childFirst) child = &Body("Child", Vec3(5, 10, 0));
    child->SetUseGravity(false);
    Steps(1);
    child->transform().SetParent(&parent->transform(), true);
    Steps(40);
    EXPECT_LT(parent->transform().position().y, 8.5f) << "the parent falls";
    EXPECT_LT(Distance(child->transform().position(), Vec3(5, 10, 0)), 1e-3f)
        << (childFirst ? "child made first" : "parent made first") << ": not carried by the parent";
  }
}

// An awake body that did not move is not written again; a teleport or a push still moves it.
TEST_F(SyncTest, AwakeBodyAtRestKeepsItsTransformUntilMovedOrPushed) {
  Rigidbody& r = Body("Floating", Vec3(0, 10, 0));
  r.SetUseGravity(false);
  Steps(2);
  ASSERT_FALSE(r.IsSleeping());
  const uint64_t version = r.transform().poseVersion();
  Steps(3);
  EXPECT_EQ(r.transform().poseVersion(), version) << "nothing to write";
  EXPECT_EQ(r.transform().position(), Vec3(0, 10, 0));

  r.transform().SetPosition(Vec3(3, 10, 0));
  Steps(3);
  EXPECT_LT(Distance(r.transform().position(), Vec3(3, 10, 0)), 1e-5f) << "teleported, stays there";
  r.SetVelocity(Vec3(0, 0, 5));
  Steps(10);
  EXPECT_NEAR(r.transform().position().z, 5 * 10 * kDt, 0.01f);
  EXPECT_NEAR(r.transform().position().x, 3, 1e-5f);
}

// Rotation offsets and the rest rotation edited after the constraint ran take effect.
// A solid on a child object moves inside its body when the child moves, also on a body that
// had solids only on its own object until that child joined.
TEST_F(SyncTest, SolidJoiningABodyMovesInsideIt) {
  Rigidbody& body = Body("Body", Vec3(0, 5, 0));
  body.SetUseGravity(false);
  body.SetConstraints(RigidbodyConstraints::FreezeAll);
  Steps(1);
  auto rayDownAt = [](float x) {
    RaycastHit hit;
    return Physics::Raycast(Vec3(x, 20, 0), Vec3(0, -1, 0), hit) ? hit.collider->gameObject().name() : std::string();
  };
  auto& child = GameObject::Create("Child");
  child.transform().SetParent(&body.transform(), false);
  child.AddComponent<BoxCollider>().size = Vec3(0.5f);
  Steps(1);
  child.transform().SetLocalPosition(Vec3(3, 0, 0));
  Steps(1);
  EXPECT_EQ(rayDownAt(3), "Child") << "moved with its transform";
  EXPECT_EQ(rayDownAt(0), "Body");
  child.transform().SetLocalPosition(Vec3(-3, 0, 0));
  Steps(1);
  EXPECT_EQ(rayDownAt(-3), "Child") << "and again";
  EXPECT_EQ(rayDownAt(3), "") << "gone from where it was";
}

TEST_F(SyncTest, ParentConstraintFollowsEditedRotations) {
  auto& src = GameObject::Create("Source");
  src.transform().SetRotation(FromEuler(0, 30, 0));
  auto& follower = GameObject::Create("Follower");
  auto& pc = follower.AddComponentWith<ParentConstraint>(
      [&](ParentConstraint& c) { c.AddSource(ConstraintSource{&src.transform(), 1}); });
  Frame();
  EXPECT_NEAR(Angle(follower.transform().rotation(), FromEuler(0, 30, 0)), 0, 0.01f);
  pc.SetRotationOffset(0, Vec3(0, 45, 0));
  Frame();
  EXPECT_NEAR(Angle(follower.transform().rotation(), FromEuler(0, 75, 0)), 0, 0.01f);
  pc.SetRotationOffset(0, Vec3(0, -45, 0));
  Frame();
  EXPECT_NEAR(Angle(follower.transform().rotation(), FromEuler(0, -15, 0)), 0, 0.01f);

  pc.weight = 0;  // the rest pose alone
  pc.rotationAtRest = Vec3(0, 10, 0);
  Frame();
  EXPECT_NEAR(Angle(follower.transform().rotation(), FromEuler(0, 10, 0)), 0, 0.01f);
  pc.rotationAtRest = Vec3(20, 0, 0);
  Frame();
  EXPECT_NEAR(Angle(follower.transform().rotation(), FromEuler(20, 0, 0)), 0, 0.01f);
}

}  // namespace
