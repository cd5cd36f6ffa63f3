#pragma once
// A police bike from the content template on a "street" ground, stepped one physics step per
// frame.
#include "content/gameplay/bike_content.h"
#include "content/registry.h"
#include "engine/core/component.h"
#include "engine/core/resources.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/vehicles/bike/bike_control.h"
#include "tests/support/engine_test.h"

namespace patrol::test {

class BikeFixture : public EngineTest {
 protected:
  static constexpr float kStep = 0.02f;  // one frame = one physics step

  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
  }

  void Ground() {
    eng::GameObject& g = eng::GameObject::Create("Street");
    g.SetTag(content::kStreetTag);
    g.transform().SetPosition({0, -0.5f, 0});
    g.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {400, 1, 4000}; });
  }

  BikeControl& SpawnBike(eng::Vec3 at = {0, content::kPoliceBikeRideHeight, 0}) {
    eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(content::kPoliceBikeTemplate);
    EXPECT_NE(tpl, nullptr);
    eng::GameObject& go = eng::Instantiate(*tpl, at, eng::QuatIdentity());
    BikeControl& b = *go.GetComponent<BikeControl>();
    b.activeControl = true;
    return b;
  }

  static eng::Rigidbody& Body(BikeControl& b) { return *b.GetComponent<eng::Rigidbody>(); }
  // Forward body speed that gives the bike's `speed` figure (m/s × 2.7).
  static float ForSpeed(float speed) { return speed / 2.7f; }
  void Step(int n = 1) { Frames(n, kStep); }
  // Steps with the body held at a forward velocity (m/s).
  void StepAt(BikeControl& b, float metresPerSecond, int n) {
    for (int i = 0; i < n; ++i) {
      Body(b).SetVelocity(b.transform().forward() * metresPerSecond);
      Step();
    }
  }
};

}  // namespace patrol::test
