// Which pairs of bodies the world tests for contact at all.
#include <gtest/gtest.h>

#include "tests/support/physics_test.h"

using namespace eng;

namespace {

class EnterCounter final : public Component {
  ENG_COMPONENT(EnterCounter)
  int enters = 0;
  void OnCollisionEnter(const Collision&) override { ++enters; }
};

class FilterTest : public patrol::test::PhysicsTest {};

// Two overlapping bodies joined by a free joint: they push apart only when the joint lets its
// bodies collide, and once the joint is gone.
TEST_F(FilterTest, JointedBodiesTouchOnlyWhenTheJointEnablesCollision) {
  for (bool enable : {false, true}) {
    Engine::Reset();
    Rigidbody& base = Body("Base", Vec3(0, 5, 0));
    base.SetIsKinematic(true);
    Rigidbody& part = Body("Part", Vec3(0, 5.3f, 0));
    part.SetUseGravity(false);
    auto& hits = part.gameObject().AddComponent<EnterCounter>();
    auto& joint = part.gameObject().AddComponentWith<ConfigurableJoint>([&](ConfigurableJoint& j) {
      j.connectedBody = &base;
      j.enableCollision = enable;
    });
    Steps(10);
    const char* what = enable ? "collision enabled" : "collision disabled";
    if (enable) {
      EXPECT_GT(hits.enters, 0) << what;
      EXPECT_GT(part.transform().position().y, 5.4f) << what << ": pushed out";
      continue;
    }
    EXPECT_EQ(hits.enters, 0) << what;
    EXPECT_NEAR(part.transform().position().y, 5.3f, 1e-4f) << what << ": left overlapping";
    Destroy(&joint);
    Steps(10);
    EXPECT_GT(hits.enters, 0) << "joint gone";
    EXPECT_GT(part.transform().position().y, 5.4f) << "joint gone: pushed out";
  }
}

}  // namespace
