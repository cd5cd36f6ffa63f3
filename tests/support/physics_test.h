#pragma once
// Fixture for physics tests: a fresh engine, physics steps of 0.02 s and small box bodies.
#include "engine/physics/physics.h"
#include "tests/support/engine_test.h"

namespace patrol::test {

class PhysicsTest : public EngineTest {
 protected:
  static constexpr float kDt = 0.02f;
  void Steps(int n) { Frames(n, kDt); }
  // A dynamic body with a half-metre box at a world position.
  eng::Rigidbody& Body(const char* name, const eng::Vec3& at, float mass = 10) {
    auto& g = eng::GameObject::Create(name);
    g.transform().SetPosition(at);
    g.AddComponent<eng::BoxCollider>().size = eng::Vec3(0.5f);
    return g.AddComponentWith<eng::Rigidbody>([&](eng::Rigidbody& r) { r.SetMass(mass); });
  }
};

}  // namespace patrol::test
