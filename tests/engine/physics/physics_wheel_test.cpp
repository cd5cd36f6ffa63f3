// The physics wheel on a test car: acceleration with matching rpm, braking, steering, skidding.
#include <gtest/gtest.h>

#include <functional>

#include "content/test_scenes/physics_test_car.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "tests/support/engine_test.h"

using namespace eng;
using content::TestCarDriver;

namespace {

class WheelTest : public patrol::test::EngineTest {
 protected:
  static constexpr float kDt = 0.02f;
  void Steps(int n) { Frames(n, kDt); }
  TestCarDriver& Car(PhysicMaterial* ground = nullptr) {
    content::BuildTestGround(2000, ground);
    TestCarDriver& d = content::BuildPhysicsTestCar(Vec3(0, 0.6f, 0));
    Steps(100);  // settle on the springs
    return d;
  }
};

TEST(WheelFrictionCurveTest, TwoSegmentsFlatBeyondTheAsymptote) {
  WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  struct Row {
    float slip, value, tol;
  };
  const Row rows[] = {{0, 0, 1e-6f},     {0.4f, 1, 1e-6f},  {-0.4f, 1, 1e-6f}, {0.8f, 0.5f, 1e-6f},
                      {5, 0.5f, 1e-6f},  {0.6f, 0.75f, 1e-6f}, {0.2f, 0.875f, 1e-5f}};
  for (const Row& r : rows) EXPECT_NEAR(c.Evaluate(r.slip), r.value, r.tol) << r.slip;
  // Zero slope at the extremum and the asymptote: values just around them barely move.
  EXPECT_NEAR(c.Evaluate(0.399f), 1, 1e-6f);
  EXPECT_NEAR(c.Evaluate(0.801f), 0.5f, 1e-6f);
  EXPECT_NEAR(c.Evaluate(0.799f), 0.5f, 1e-4f);
}

TEST_F(WheelTest, RestsAtTheSpringTargetWithTheWeightShared) {
  TestCarDriver& d = Car();
  float total = 0;
  for (auto& w : d.wheels) {
    EXPECT_TRUE(w->isGrounded());
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    total += hit.force;
    EXPECT_NEAR(w->state().compression, 0.1f, 0.01f) << "half of 0.2 m travel";
    Vec3 p;
    Quat q;
    w->GetWorldPose(p, q);
    EXPECT_NEAR(p.y, w->radius, 0.02f) << "the wheel centre sits a radius above the ground";
  }
  EXPECT_NEAR(total, 1400 * 9.81f, 1400 * 9.81f * 0.03f);
  EXPECT_NEAR(glm::length(d.body->velocity()), 0, 0.02f);
}

TEST_F(WheelTest, FullThrottleAcceleratesWithRpmMatchingGroundSpeed) {
  TestCarDriver& d = Car();
  d.throttle = 1;
  Steps(250);  // 5 s
  float v = d.SpeedKmh();
  EXPECT_GT(v, 25) << "400 N*m on two 0.34 m wheels: about 1.7 m/s^2";
  EXPECT_LT(v, 40);
  EXPECT_NEAR(d.WheelSpeedKmh() / v, 1.0f, 0.04f);
  // Driven wheels slip a little forward, free ones hardly at all.
  WheelHit rear, front;
  ASSERT_TRUE(d.wheels[2]->GetGroundHit(rear));
  ASSERT_TRUE(d.wheels[0]->GetGroundHit(front));
  EXPECT_GT(rear.forwardSlip, 0.005f);
  EXPECT_LT(rear.forwardSlip, 0.15f);
  EXPECT_LT(std::fabs(front.forwardSlip), 0.01f);
  EXPECT_NEAR(d.body->transform().position().x, 0, 0.05f) << "straight ahead";
}

TEST_F(WheelTest, FullBrakeStopsTheCarAndHoldsIt) {
  TestCarDriver& d = Car();
  d.throttle = 1;
  Steps(250);
  d.throttle = 0;
  d.brake = 1;
  float z0 = d.body->transform().position().z;
  float v0 = d.SpeedKmh() / 3.6f;
  Steps(250);
  EXPECT_NEAR(d.SpeedKmh(), 0, 0.2f);
  for (auto& w : d.wheels) EXPECT_NEAR(w->rpm(), 0, 1);
  float dist = d.body->transform().position().z - z0;
  // 3000 N*m on all four wheels can lock them; decelerating between 0.5 g and 1 g.
  EXPECT_GT(dist, v0 * v0 / (2 * 9.81f * 1.05f));
  EXPECT_LT(dist, v0 * v0 / (2 * 9.81f * 0.45f));
  Steps(100);
  EXPECT_NEAR(d.SpeedKmh(), 0, 0.05f) << "no creeping while braked";
}

TEST_F(WheelTest, SteeringTurnsTheCar) {
  TestCarDriver& d = Car();
  d.cruiseKmh = 30;
  Steps(200);
  d.steer = 0.5f;
  Steps(150);
  Vec3 fwd = d.body->transform().forward();
  EXPECT_GT(fwd.x, 0.5f) << "positive steer turns right (toward +x)";
  EXPECT_GT(d.body->angularVelocity().y, 0.1f);
  WheelHit hit;
  ASSERT_TRUE(d.wheels[0]->GetGroundHit(hit));
  EXPECT_LT(std::fabs(hit.sidewaysSlip), 0.35f) << "dry grip: a gentle turn stays below the extremum";
  EXPECT_GT(d.SpeedKmh(), 20);
}

TEST_F(WheelTest, LowFrictionGroundMakesItSlide) {
  // At 40 km/h the car gets a yaw kick: dry tyres catch it, on ice it keeps sliding.
  float turned = 0;
  auto slipAfterKick = [&](float friction) {
    Engine::Reset();
    PhysicMaterial* mat = nullptr;
    if (friction > 0) {
      mat = &Engine::Get().NewAsset<PhysicMaterial>("Ice");
      mat->dynamicFriction = mat->staticFriction = friction;
    }
    TestCarDriver& d = Car(mat);
    d.throttle = 1;
    while (d.SpeedKmh() < 40) Steps(1);
    d.throttle = 0;
    Vec3 heading = d.body->transform().forward();
    d.body->AddTorque(Vec3(0, 0.8f, 0), ForceMode::VelocityChange);
    float maxSlip = 0;
    for (int i = 0; i < 100; ++i) {
      Steps(1);
      for (int k = 2; k < 4; ++k) {
        WheelHit h;
        if (d.wheels[k]->GetGroundHit(h)) maxSlip = std::max(maxSlip, std::fabs(h.sidewaysSlip));
      }
    }
    turned = Angle(heading, d.body->transform().forward());
    return maxSlip;
  };
  float dry = slipAfterKick(0);
  float dryTurn = turned;
  float icy = slipAfterKick(0.1f);
  float icyTurn = turned;
  EXPECT_LT(dry, 0.35f) << "dry: the tyres hold";
  EXPECT_GT(icy, 0.5f) << "ice: the rear slides beyond the curve's asymptote";
  EXPECT_GT(icyTurn, 2 * dryTurn) << "and the car keeps rotating";
}

TEST_F(WheelTest, SceneLogsTheSpeedOnceASecond) {
  content::RegisterPhysicsTestScene();
  SceneManager::LoadSceneNow("PhysicsTest");
  Log::ClearCapture();
  Seconds(6.05, kDt);
  EXPECT_EQ(Log::Count("km/h"), 6);
  EXPECT_TRUE(Log::Contains("speed "));
}

// The ground ray takes the nearest collider a wheel may stand on: past its own body, triggers,
// layers the matrix or the collider's excludeLayers keep apart, and with a hull (tested by
// Bullet) and boxes (tested exactly) both in line.
TEST_F(WheelTest, GroundIsTheNearestColliderTheWheelMayStandOn) {
  Layers::Define(23, "WheelGroundIgnored");
  Layers::Define(24, "WheelGroundWheel");
  const int ignored = Layers::NameToLayer("WheelGroundIgnored"), wheelLayer = Layers::NameToLayer("WheelGroundWheel");
  Physics::IgnoreLayerCollision(ignored, wheelLayer);
  auto box = [](const char* name, float y, int layer = 0) -> BoxCollider& {
    auto& g = GameObject::Create(name);
    g.transform().SetPosition(Vec3(0, y, 0));
    g.SetLayer(layer);
    return g.AddComponentWith<BoxCollider>([](BoxCollider& b) { b.size = Vec3(2, 0.1f, 2); });
  };
  // The ray runs down from y = 3 to y = 1.5.
  auto& car = GameObject::Create("Body");
  car.transform().SetPosition(Vec3(0, 3, 0));
  auto& rb = car.AddComponent<Rigidbody>();
  rb.SetUseGravity(false);
  rb.SetConstraints(RigidbodyConstraints::FreezeAll);  // the springs must not lift it off
  auto& own = GameObject::Create("Own");
  own.transform().SetParent(&car.transform(), false);
  own.transform().SetLocalPosition(Vec3(0, -0.2f, 0));
  own.AddComponentWith<BoxCollider>([](BoxCollider& b) { b.size = Vec3(3, 0.1f, 3); });
  auto& wo = GameObject::Create("Wheel");
  wo.SetLayer(wheelLayer);
  wo.transform().SetParent(&car.transform(), false);
  auto& wheel = wo.AddComponentWith<WheelCollider>([](WheelCollider& w) {
    w.radius = 0.5f;
    w.suspensionDistance = 1;
  });
  box("Trigger", 2.8f).isTrigger = true;
  box("Excluding", 2.7f).excludeLayers = LayerMask::FromLayer(wheelLayer);
  box("IgnoredLayer", 2.6f, ignored);
  auto& hull = GameObject::Create("Hull");
  hull.transform().SetPosition(Vec3(0, 2.3f, 0));
  hull.AddComponentWith<MeshCollider>([](MeshCollider& m) {
    for (int i = 0; i < 8; ++i)
      m.vertices.emplace_back((i & 1) ? 1 : -1, (i & 2) ? 0.05f : -0.05f, (i & 4) ? 1 : -1);
  });
  box("Near", 2.0f);
  box("Far", 1.7f);
  struct Row {
    const char* off;  // taken away before this row
    const char* ground;
    float top;
  };
  const Row rows[] = {{nullptr, "Hull", 2.35f}, {"Hull", "Near", 2.05f}, {"Near", "Far", 1.75f}, {"Far", nullptr, 0}};
  for (const Row& r : rows) {
    if (r.off) GameObject::Find(r.off)->SetActive(false);
    Steps(1);
    WheelHit hit;
    if (!r.ground) {
      EXPECT_FALSE(wheel.isGrounded()) << "nothing left in reach";
      EXPECT_FALSE(wheel.GetGroundHit(hit));
      continue;
    }
    ASSERT_TRUE(wheel.GetGroundHit(hit)) << r.ground;
    EXPECT_EQ(hit.collider->gameObject().name(), r.ground);
    EXPECT_NEAR(hit.point.y, r.top, 0.02f) << r.ground;  // Bullet keeps a margin round hulls
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f) << r.ground;
  }
}

// The step keeps what it found for each wheel (its body, its layer) between steps: each must
// follow a move to another body, a body added nearer the wheel and a change of the wheel's layer.
TEST_F(WheelTest, StepFollowsTheWheelsBodyAndLayer) {
  Layers::Define(25, "WheelFollowBoxes");
  Layers::Define(26, "WheelFollowBlind");
  const int boxes = Layers::NameToLayer("WheelFollowBoxes"), blind = Layers::NameToLayer("WheelFollowBlind");
  Physics::IgnoreLayerCollision(boxes, blind);
  // Two bodies, each with a box under the wheel; the wheel's ray skips its own body's box.
  auto body = [&](const char* name, float boxY) -> GameObject& {
    auto& g = GameObject::Create(name);
    g.transform().SetPosition(Vec3(0, 3, 0));
    auto& rb = g.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetConstraints(RigidbodyConstraints::FreezeAll);
    auto& box = GameObject::Create(name);
    box.SetLayer(boxes);
    box.transform().SetParent(&g.transform(), false);
    box.transform().SetLocalPosition(Vec3(0, boxY - 3, 0));
    box.AddComponentWith<BoxCollider>([](BoxCollider& b) { b.size = Vec3(2, 0.1f, 2); });
    return g;
  };
  GameObject& a = body("A", 2.5f);
  GameObject& b = body("B", 2.2f);
  auto& wo = GameObject::Create("Wheel");
  wo.transform().SetParent(&a.transform(), false);
  auto& wheel = wo.AddComponentWith<WheelCollider>([](WheelCollider& w) {
    w.radius = 0.5f;
    w.suspensionDistance = 1;
  });
  struct Row {
    const char* what;
    std::function<void()> change;
    const char* ground;  // null: not grounded
  };
  const Row rows[] = {
      {"on A", [] {}, "B"},
      {"moved to B", [&] { wo.transform().SetParent(&b.transform()); }, "A"},
      {"own body added", [&] {
         auto& rb = wo.AddComponent<Rigidbody>();
         rb.SetUseGravity(false);
         rb.SetConstraints(RigidbodyConstraints::FreezeAll);
       }, "A"},
      {"blind layer", [&] { wo.SetLayer(blind); }, nullptr},
      {"layer back", [&] { wo.SetLayer(0); }, "A"},
  };
  for (const Row& r : rows) {
    r.change();
    Steps(1);
    WheelHit hit;
    if (!r.ground) {
      EXPECT_FALSE(wheel.GetGroundHit(hit)) << r.what;
      continue;
    }
    ASSERT_TRUE(wheel.GetGroundHit(hit)) << r.what;
    EXPECT_EQ(hit.collider->gameObject().name(), r.ground) << r.what;
  }
}

}  // namespace
