// The step walks packed lists of the world's records (colliders with an object of their own,
// bodies in the world, solved joints, the settings each collider was built from) instead of
// every record. Each list must follow colliders, bodies and joints coming, going, switching off
// and changing kind between steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/ops.h"
#include "engine/physics/world_internal.h"
#include "tests/support/physics_test.h"

using namespace eng;

namespace {

class BreakCounter final : public Component {
  ENG_COMPONENT(BreakCounter)
  int breaks = 0;
  void OnJointBreak(float) { ++breaks; }
};
ENG_OP(BreakCounter, OnJointBreak);

class BookkeepingTest : public patrol::test::PhysicsTest {
 protected:
  BoxCollider& Wall(const char* name, float x) {
    auto& g = GameObject::Create(name);
    g.transform().SetPosition(Vec3(x, 0, 0));
    return g.AddComponent<BoxCollider>();
  }
  // Height of the first surface straight below (0, 10, 0) shifted to x, or -1 for none.
  static float TopAt(float x, float z = 0) {
    RaycastHit hit;
    return Physics::Raycast(Vec3(x, 10, z), Vec3(0, -1, 0), hit, 20) ? hit.point.y : -1.0f;
  }
};

// Removing a collider moves another one's packed settings into its place; edits in place must
// still be seen for every collider left, for one switched off and on, and for one added later.
TEST_F(BookkeepingTest, EditsInPlaceAreSeenAfterCollidersComeAndGo) {
  BoxCollider& a = Wall("A", 0);
  BoxCollider& b = Wall("B", 5);
  BoxCollider& c = Wall("C", 10);
  Steps(1);
  ASSERT_NEAR(TopAt(10), 0.5f, 1e-4f);
  DestroyImmediate(&a.gameObject());
  Steps(1);
  c.size.y = 4;  // in place: no assignment tells the world
  Steps(1);
  EXPECT_NEAR(TopAt(10), 2.0f, 1e-4f) << "the collider whose record moved";
  b.size.y = 3;
  Steps(1);
  EXPECT_NEAR(TopAt(5), 1.5f, 1e-4f);

  b.SetEnabled(false);
  Steps(1);
  b.SetEnabled(true);
  BoxCollider& d = Wall("D", 15);
  Steps(1);
  b.center.y = 1;
  Steps(1);
  EXPECT_NEAR(TopAt(5), 2.5f, 1e-4f) << "switched off and on";
  d.size.y = 2;
  c.isTrigger = true;  // assigned: synced on its own, beside the edit in place
  Steps(1);
  EXPECT_NEAR(TopAt(15), 1.0f, 1e-4f) << "added after the others";
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Vec3(10, 10, 0), Vec3(0, -1, 0), hit, 20, LayerMask::Everything(),
                                QueryTriggerInteraction::Ignore));
}

// Every setting of every kind finds its own collider when assigned (each sits at its own place
// in its collider), so the next query sees it without a step.
TEST_F(BookkeepingTest, EveryAssignedSettingReachesItsCollider) {
  struct Case {
    const char* what;
    std::function<Collider&(GameObject&)> make;  // a collider whose top is at 0.5
    std::function<void(Collider&)> assign;
    float top;  // then
  };
  auto box = [](GameObject& g) -> Collider& { return g.AddComponent<BoxCollider>(); };
  auto sphere = [](GameObject& g) -> Collider& { return g.AddComponent<SphereCollider>(); };
  auto capsule = [](GameObject& g) -> Collider& {
    return g.AddComponentWith<CapsuleCollider>([](CapsuleCollider& c) { c.height = 1; });
  };
  const Case cases[] = {
      {"box size", box, [](Collider& c) { static_cast<BoxCollider&>(c).size = Vec3(1, 4, 1); }, 2},
      {"box center", box, [](Collider& c) { static_cast<BoxCollider&>(c).center = Vec3(0, 1, 0); }, 1.5f},
      {"sphere radius", sphere, [](Collider& c) { static_cast<SphereCollider&>(c).radius = 2; }, 2},
      {"sphere center", sphere, [](Collider& c) { static_cast<SphereCollider&>(c).center = Vec3(0, 1, 0); }, 1.5f},
      {"capsule height", capsule, [](Collider& c) { static_cast<CapsuleCollider&>(c).height = 4; }, 2},
      {"capsule radius", capsule, [](Collider& c) { static_cast<CapsuleCollider&>(c).radius = 1; }, 1},
      {"capsule direction", capsule, [](Collider& c) {
         auto& k = static_cast<CapsuleCollider&>(c);
         k.height = 4;
         k.direction = 0;
       }, 0.5f},
      {"capsule center", capsule, [](Collider& c) { static_cast<CapsuleCollider&>(c).center = Vec3(0, 1, 0); }, 1.5f},
      {"trigger", box, [](Collider& c) { c.isTrigger = true; }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    Collider& col = c.make(GameObject::Create("Shape"));
    Steps(1);
    ASSERT_NEAR(TopAt(0), 0.5f, 1e-4f);
    c.assign(col);
    RaycastHit hit;
    const bool found = Physics::Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit, 20, LayerMask::Everything(),
                                        QueryTriggerInteraction::Ignore);
    EXPECT_NEAR(found ? hit.point.y : -1.0f, c.top, 1e-4f);
  }
}

// A static collider that comes back, or joins later, is moved with its transform at the next
// step like the ones there from the start.
TEST_F(BookkeepingTest, MovedStaticCollidersAreSeenAfterSwitchingOffAndOn) {
  BoxCollider& a = Wall("A", 0);
  Steps(1);
  a.SetEnabled(false);
  Steps(1);
  a.SetEnabled(true);
  BoxCollider& late = Wall("Late", 20);
  Steps(1);
  a.transform().SetPosition(Vec3(0, 3, 0));
  late.transform().SetPosition(Vec3(20, 2, 0));
  Steps(1);
  EXPECT_NEAR(TopAt(0), 3.5f, 1e-4f);
  EXPECT_NEAR(TopAt(20), 2.5f, 1e-4f);

  // Turned into a trigger and back: a new object each time, still moved.
  a.isTrigger = true;
  Steps(1);
  a.isTrigger = false;
  Steps(1);
  a.transform().SetPosition(Vec3(0, 1, 0));
  Steps(1);
  EXPECT_NEAR(TopAt(0), 1.5f, 1e-4f);

  // A body switched off leaves its collider static, with an object of its own from then on.
  Rigidbody& body = Body("Body", Vec3(30, 0, 0));
  body.SetUseGravity(false);
  Steps(1);
  body.SetEnabled(false);
  Steps(1);
  body.transform().SetPosition(Vec3(30, 2, 0));
  Steps(1);
  EXPECT_NEAR(TopAt(30), 2.25f, 1e-4f);
}

// Game code moving a body is seen by the step whether the body was there all along, switched
// off and on, or turned kinematic and back.
TEST_F(BookkeepingTest, TeleportedBodiesAreSeenAfterLeavingAndRejoining) {
  Rigidbody& a = Body("A", Vec3(0, 0, 0));
  Rigidbody& b = Body("B", Vec3(5, 0, 0));
  Rigidbody& c = Body("C", Vec3(10, 0, 0));
  for (Rigidbody* r : {&a, &b, &c}) r->SetUseGravity(false);
  Steps(1);
  b.SetEnabled(false);
  c.SetIsKinematic(true);
  Steps(1);
  b.SetEnabled(true);
  Steps(1);
  c.SetIsKinematic(false);
  Steps(1);
  for (Rigidbody* r : {&a, &b, &c}) {
    Vec3 p = r->transform().position();
    r->transform().SetPosition(Vec3(p.x, 0, 4));
  }
  Steps(1);
  for (float x : {0.0f, 5.0f, 10.0f}) {
    EXPECT_NEAR(TopAt(x, 4), 0.25f, 1e-3f) << "the body at x " << x;
    EXPECT_LT(TopAt(x, 0), 0) << "nothing left where it was, x " << x;
  }
}

// Breaking is checked for every solved joint: one added after another went, and one that
// stopped being held rigidly (welded) when it became breakable.
TEST_F(BookkeepingTest, JointsBreakAfterOthersGoAndAfterAWeldLetsGo) {
  auto& ground = GameObject::Create("Ground");
  ground.transform().SetPosition(Vec3(0, -0.5f, 0));
  ground.AddComponent<BoxCollider>().size = Vec3(100, 1, 100);
  Rigidbody& anchor = Body("Anchor", Vec3(0, 10, 0));
  anchor.SetIsKinematic(true);
  auto hang = [&](const char* name, float x) -> FixedJoint& {
    Rigidbody& part = Body(name, Vec3(x, 9, 0));
    return part.gameObject().AddComponentWith<FixedJoint>([&](FixedJoint& j) { j.connectedBody = &anchor; });
  };
  FixedJoint& first = hang("First", 0);
  Steps(2);
  Destroy(&first);
  FixedJoint& second = hang("Second", 2);
  GameObject& secondObject = second.gameObject();
  auto& secondHears = secondObject.AddComponent<BreakCounter>();
  Steps(2);
  second.breakForce = 1;  // far below the part's weight
  Steps(2);
  EXPECT_EQ(secondHears.breaks, 1);
  EXPECT_EQ(secondObject.GetComponent<FixedJoint>(), nullptr);  // the broken joint is gone

  // Two dynamic bodies on a locked, unbreakable joint are welded; a finite break force puts the
  // joint back into the solver, where the top body's weight breaks it.
  Rigidbody& base = Body("Base", Vec3(5, 0.25f, 0), 50);
  Rigidbody& top = Body("Top", Vec3(5, 0.75f, 0));
  auto& weld = top.gameObject().AddComponentWith<FixedJoint>([&](FixedJoint& j) { j.connectedBody = &base; });
  auto& topHears = top.gameObject().AddComponent<BreakCounter>();
  Steps(10);
  EXPECT_EQ(topHears.breaks, 0);
  weld.breakForce = 1;
  Steps(3);
  EXPECT_EQ(topHears.breaks, 1);
}

// A body's triggers ride along as soon as the step has written the body's pose, without a
// transform sync, through every change to which triggers the body carries.
TEST_F(BookkeepingTest, ABodysTriggersFollowItAsTheyComeGoAndChangeKind) {
  Rigidbody& body = Body("Mover", Vec3(0, 5, 0));
  body.SetUseGravity(false);
  body.SetVelocity(Vec3(50, 0, 0));  // a metre a step
  auto sensor = [&](const char* name, float z, bool trigger) -> BoxCollider& {
    auto& g = GameObject::Create(name);
    g.transform().SetParent(&body.transform(), false);
    g.transform().SetLocalPosition(Vec3(0, 0, z));
    return g.AddComponentWith<BoxCollider>([&](BoxCollider& b) {
      b.isTrigger = trigger;
      b.size = Vec3(0.5f);
    });
  };
  auto found = [](const Collider& c) {
    const auto near = Physics::OverlapSphere(c.transform().position(), 0.1f, LayerMask::Everything(),
                                             QueryTriggerInteraction::Collide);
    return std::find(near.begin(), near.end(), &c) != near.end();
  };
  BoxCollider* first = nullptr;
  BoxCollider* second = nullptr;
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"a first trigger joins", [&] { first = &sensor("First", 2, true); }},
      {"a second joins", [&] { second = &sensor("Second", -2, true); }},
      {"the first turns solid", [&] { first->isTrigger = false; }},
      {"the second goes", [&] { Destroy(&second->gameObject()); second = nullptr; }},
      {"the first turns back", [&] { first->isTrigger = true; }},
      {"the first is switched off and on", [&] { first->SetEnabled(false); }},
      {"", [&] { first->SetEnabled(true); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    for (int i = 0; i < 2; ++i) {
      Steps(1);
      if (first && first->isTrigger && first->enabled()) EXPECT_TRUE(found(*first)) << what << ", step " << i;
      if (second) EXPECT_TRUE(found(*second)) << what << ", step " << i;
    }
  }
  EXPECT_GT(body.transform().position().x, 10) << "the body moved all along";
}


// A static collider or trigger resized step after step keeps its Bullet object, and its shape
// must end as the one a collider made at the final size gets: the same size, margin and box in
// the world, for each primitive, small enough for the box's margin to shrink too.
TEST_F(BookkeepingTest, AResizedPrimitiveMatchesOneMadeAtItsFinalSize) {
  struct Case {
    const char* what;
    std::function<void(GameObject&)> make;   // the collider at its first size
    std::function<void(GameObject&)> grow;   // one step's change towards the final size
  };
  auto capsule = [](int dir) {
    return [dir](GameObject& g) {
      auto& c = g.AddComponent<CapsuleCollider>();
      c.direction = dir;
      c.radius = 0.3f;
      c.height = 1.5f;
    };
  };
  auto capsuleGrow = [](GameObject& g) {
    auto& c = *g.GetComponent<CapsuleCollider>();
    c.radius += 0.05f;
    c.height += 0.4f;
  };
  const Case cases[] = {
      {"box", [](GameObject& g) { g.AddComponent<BoxCollider>().size = Vec3(1, 2, 3); },
       [](GameObject& g) { g.GetComponent<BoxCollider>()->size += Vec3(0.7f, 0, 0.1f); }},
      {"thin box", [](GameObject& g) { g.AddComponent<BoxCollider>().size = Vec3(2, 0.05f, 2); },
       [](GameObject& g) { g.GetComponent<BoxCollider>()->size.y += 0.03f; }},
      {"scaled box", [](GameObject& g) { g.AddComponent<BoxCollider>().size = Vec3(1); },
       [](GameObject& g) { g.transform().SetLocalScale(g.transform().localScale() * 1.3f); }},
      {"box center", [](GameObject& g) { g.AddComponent<BoxCollider>().size = Vec3(1); },
       [](GameObject& g) { g.GetComponent<BoxCollider>()->center.x += 0.25f; }},
      {"sphere", [](GameObject& g) { g.AddComponent<SphereCollider>().radius = 0.5f; },
       [](GameObject& g) { g.GetComponent<SphereCollider>()->radius += 0.3f; }},
      {"capsule x", capsule(0), capsuleGrow},
      {"capsule y", capsule(1), capsuleGrow},
      {"capsule z", capsule(2), capsuleGrow},
  };
  for (const Case& c : cases) {
    for (bool trigger : {false, true}) {
      Engine::Reset();
      const std::string at = std::string(c.what) + (trigger ? " trigger" : " solid");
      auto& resized = GameObject::Create("Resized");
      c.make(resized);
      resized.GetComponent<Collider>()->isTrigger = trigger;
      Steps(1);
      for (int i = 0; i < 4; ++i) {
        c.grow(resized);
        Steps(1);
      }
      // The final size from the start.
      auto& made = GameObject::Create("Made");
      c.make(made);
      made.GetComponent<Collider>()->isTrigger = trigger;
      for (int i = 0; i < 4; ++i) c.grow(made);
      Steps(1);
      auto& world = physics_detail::GetWorld();
      const physics_detail::ColliderRec& a = *world.colliders.at(resized.GetComponent<Collider>());
      const physics_detail::ColliderRec& b = *world.colliders.at(made.GetComponent<Collider>());
      ASSERT_TRUE(a.shape && b.shape && a.obj && b.obj) << at;
      ASSERT_EQ(a.shape->getShapeType(), b.shape->getShapeType()) << at;
      auto& sa = static_cast<const btConvexInternalShape&>(*a.shape);
      auto& sb = static_cast<const btConvexInternalShape&>(*b.shape);
      EXPECT_EQ(sa.getMargin(), sb.getMargin()) << at;
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(sa.getImplicitShapeDimensions()[k], sb.getImplicitShapeDimensions()[k]) << at << " axis " << k;
        EXPECT_EQ(a.obj->getWorldTransform().getOrigin()[k], b.obj->getWorldTransform().getOrigin()[k]) << at;
      }
      btVector3 minA, maxA, minB, maxB;
      a.shape->getAabb(a.obj->getWorldTransform(), minA, maxA);
      b.shape->getAabb(b.obj->getWorldTransform(), minB, maxB);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(minA[k], minB[k]) << at;
        EXPECT_EQ(maxA[k], maxB[k]) << at;
      }
    }
  }
}

}  // namespace
