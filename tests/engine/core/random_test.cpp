#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "engine/core/event.h"

namespace eng {
namespace {

class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { Random::InitState(2024); }
  void TearDown() override { ResetProcessStatics(); }
};

std::vector<float> Draw(int n) {
  std::vector<float> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(Random::value());
    out.push_back(static_cast<float>(Random::Range(0, 1000)));
    out.push_back(Random::onUnitSphere().x);
  }
  return out;
}

TEST_F(RandomTest, SeedAndEngineResetRepeatTheSequence) {
  Random::InitState(99);
  const auto a = Draw(50);
  Random::InitState(99);
  EXPECT_EQ(Draw(50), a);
  Random::InitState(100);
  EXPECT_NE(Draw(50), a);

  // A reset returns to the default seed, wherever the sequence had got to.
  ResetProcessStatics();
  const auto fresh = Draw(50);
  Draw(7);
  ResetProcessStatics();
  EXPECT_EQ(Draw(50), fresh);
}

TEST_F(RandomTest, IntRangeExcludesMaxAndHitsEveryValue) {
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 3), 5);
  EXPECT_EQ(Random::Range(-4, -3), -4);
  struct Case {
    int lo, hi;
  };
  for (const auto& c : std::vector<Case>{{0, 6}, {-3, 2}, {10, 12}}) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = Random::Range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen.insert(v);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo) << c.lo << ".." << c.hi;
  }
  // The full span of int neither overflows nor sticks to one half.
  int negatives = 0;
  for (int i = 0; i < 1000; ++i) {
    const int v = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    negatives += v < 0;
  }
  EXPECT_GT(negatives, 400);
  EXPECT_LT(negatives, 600);
}

TEST_F(RandomTest, FloatRangeAndValue) {
  EXPECT_EQ(Random::Range(3.0f, 1.0f), 3.0f);
  EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
  double sum = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const float v = Random::value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
    const float r = Random::Range(-2.5f, 7.5f);
    ASSERT_GE(r, -2.5f);
    ASSERT_LE(r, 7.5f);
  }
  EXPECT_NEAR(sum / n, 0.5, 0.01);
}

// Fractions below match the shape: a uniform ball has 1/8 of its points within half the
// radius, a uniform disc 1/4, and a uniform sphere 1/4 of its surface above z = 0.5.
TEST_F(RandomTest, SamplersAreUniformOverTheirShapes) {
  const int n = 20000;
  int ballInner = 0, discInner = 0, sphereCap = 0;
  Vec3 sphereMean{0};
  for (int i = 0; i < n; ++i) {
    const Vec3 b = Random::insideUnitSphere();
    ASSERT_LE(Magnitude(b), 1.0f + 1e-6f);
    ballInner += Magnitude(b) < 0.5f;

    const Vec2 d = Random::insideUnitCircle();
    ASSERT_LE(glm::length(d), 1.0f + 1e-6f);
    discInner += glm::length(d) < 0.5f;

    const Vec3 s = Random::onUnitSphere();
    ASSERT_NEAR(Magnitude(s), 1.0f, 1e-5f);
    sphereCap += s.z > 0.5f;
    sphereMean += s;
  }
  EXPECT_NEAR(ballInner / double(n), 0.125, 0.01);
  EXPECT_NEAR(discInner / double(n), 0.25, 0.015);
  EXPECT_NEAR(sphereCap / double(n), 0.25, 0.015);
  EXPECT_LT(Magnitude(sphereMean / float(n)), 0.02f);
}

TEST_F(RandomTest, RotationIsUniform) {
  // For uniform rotations the turn angle has density (1 - cos a) / pi, so P(a < 90) = (pi/2 - 1) / pi.
  const int n = 20000;
  int small = 0, capped = 0;
  for (int i = 0; i < n; ++i) {
    const Quat q = Random::rotation();
    ASSERT_NEAR(glm::length(q), 1.0f, 1e-5f);
    small += Angle(QuatIdentity(), q) < 90.0f;
    capped += (q * vec3::forward).z > 0.5f;
  }
  EXPECT_NEAR(small / double(n), (kPi / 2 - 1) / kPi, 0.015);
  EXPECT_NEAR(capped / double(n), 0.25, 0.015);
}

}  // namespace
}  // namespace eng
