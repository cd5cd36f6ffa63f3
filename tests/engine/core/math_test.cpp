/*
 * Checks rotations, angles, damped motion, curves, noise and small geometric records against
 * tables of worked answers, and sweeps wide input ranges for properties such as staying in bounds
 * or never overshooting. Vectors are compared per axis within a tolerance, while rotations are
 * compared by the angle between them, so two quaternions of opposite sign count as equal. Exact
 * equality is kept for results that must land precisely, such as arriving at a target or clamping
 * to an end. The header under test comes first, so it has to compile without help from other
 * includes.
 */
#include "engine/core/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace eng {
namespace {

// std::to_string prints six decimals, so a component such as 1e-7 shows as 0.000000 in a failure
// message.
std::string Str(const Vec3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Each axis is compared on its own, but both whole vectors are printed, so one failing axis still
// shows the full result. `tol` is an absolute difference, not a relative one.
void ExpectVecNear(const Vec3& actual, const Vec3& expected, float tol, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what << ": got " << Str(actual) << ", want " << Str(expected);
  EXPECT_NEAR(actual.y, expected.y, tol) << what << ": got " << Str(actual) << ", want " << Str(expected);
  EXPECT_NEAR(actual.z, expected.z, tol) << what << ": got " << Str(actual) << ", want " << Str(expected);
}

// Distance between angles on the circle, so 359.9999 and 0 compare as equal.
float CircleDiff(float a, float b) { return std::fabs(DeltaAngle(a, b)); }

TEST(MathFloat, DenormalsAreKeptAtRuntime) {
  // volatile keeps the compiler from folding these; flush-to-zero would make them zero.
  volatile float eps = Epsilon;
  volatile float two = 2.0f;
  EXPECT_GT(eps, 0.0f);
  // Half of the smallest denormal lies exactly between it and zero, and round-to-nearest-even
  // settles that tie at zero.
  EXPECT_EQ(eps / two, 0.0f);  // nothing smaller is representable
  EXPECT_GT(eps * two, eps);
  // The product is about 1e-40, below the smallest normal float of about 1.18e-38, so it can only
  // survive as a denormal.
  volatile float small = 1e-30f;
  volatile float scale = 1e-10f;
  EXPECT_GT(small * scale, 0.0f);  // a denormal product survives
}

// --- rotations ---

struct AxisCase {
  Vec3 euler;
  Vec3 in;
  Vec3 out;
};

TEST(MathEuler, SingleAxesAndOrderFollowTheConvention) {
  // Positive yaw turns +z toward +x; positive pitch turns +z toward -y (nose down);
  // positive roll turns +x toward +y. Roll applies first, then pitch, then yaw.
  const std::vector<AxisCase> cases = {
      {{0, 90, 0}, vec3::forward, vec3::right},
      {{0, 90, 0}, vec3::right, vec3::back},
      {{0, -90, 0}, vec3::forward, vec3::left},
      {{90, 0, 0}, vec3::forward, vec3::down},
      {{90, 0, 0}, vec3::up, vec3::forward},
      {{0, 0, 90}, vec3::right, vec3::up},
      {{0, 0, 90}, vec3::up, vec3::left},
      {{0, 180, 0}, vec3::forward, vec3::back},
      // Pitch before yaw: +x stays put under pitch, then yaw takes it to -z.
      {{90, 90, 0}, vec3::right, vec3::back},
      {{90, 90, 0}, vec3::forward, vec3::down},
      // Roll before pitch: +x rolls to +y, then pitch takes +y to +z.
      {{90, 0, 90}, vec3::right, vec3::forward},
  };
  // As an example, {90, 90, 0} on forward: pitch sends +z to -y, which lies on the yaw axis, so
  // the yaw leaves it pointing down.
  for (const auto& c : cases) {
    ExpectVecNear(FromEuler(c.euler) * c.in, c.out, 1e-5f, "euler " + Str(c.euler) + " on " + Str(c.in));
  }
}

TEST(MathEuler, ReadsBackTheSameAnglesInZeroTo360) {
  struct Case {
    Vec3 in;
    Vec3 expected;
  };
  // Expected angles are the input wrapped into 0..360, so -10 reads as 350 and 735 as 15. At the
  // poles the folded yaw is wrapped too: {90, 30, 40} gives 30 - 40 = -10, read as 350, and {-90,
  // 30, 40} gives 30 + 40 = 70.
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, 0, 0}},         {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}}, {{45, 200, 100}, {45, 200, 100}},
      {{80, 45, 300}, {80, 45, 300}}, {{-80, 359, 1}, {280, 359, 1}},
      {{0, 90, 0}, {0, 90, 0}},       {{90, 0, 0}, {90, 0, 0}},
      {{0, 0, 90}, {0, 0, 90}},       {{0, 720 + 15, 0}, {0, 15, 0}},
      {{89.9f, 30, 40}, {89.9f, 30, 40}},
      // Pitch beyond 90 reads back as the equivalent turn with pitch inside -90..90.
      {{120, 0, 0}, {60, 180, 180}},
      // Straight down or up: roll is folded into yaw (yaw - roll at +90, yaw + roll at -90).
      {{90, 30, 0}, {90, 30, 0}},     {{90, 30, 40}, {90, 350, 0}},
      {{-90, 30, 40}, {270, 70, 0}},
  };
  for (const auto& c : cases) {
    const Quat q = FromEuler(c.in);
    const Vec3 e = ToEuler(q);
    const std::string what = "euler " + Str(c.in) + " read " + Str(e);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f) << what;
      // The range is half open: a full turn must read as 0, never as 360.
      EXPECT_LT(e[i], 360.0f) << what;
      EXPECT_LT(CircleDiff(e[i], c.expected[i]), 2e-3f) << what << " axis " << i;
    }
    // The angles may differ from the input, as with {90, 30, 40} read as {90, 350, 0}, but they
    // must still describe the same rotation.
    EXPECT_LT(Angle(FromEuler(e), q), 1e-3f) << what;
  }
}

TEST(MathEuler, RoundTripsAcrossTheWholeRange) {
  // Includes angles a hair from the poles, where the decomposition is worst conditioned.
  const float pitches[] = {-89.999f, -89.9f, -60, -30, -1, 0, 0.5f, 33, 75, 89.5f, 89.99f, 90};
  // Twelve pitches, fifteen yaws and eleven rolls make 1980 combinations. ASSERT stops at the
  // first bad one instead of flooding the log.
  for (float p : pitches) {
    for (float y = -180; y <= 360; y += 37.5f) {
      for (float r = -90; r <= 360; r += 41) {
        const Quat q = FromEuler(p, y, r);
        const Vec3 e = ToEuler(q);
        for (int i = 0; i < 3; ++i) {
          ASSERT_GE(e[i], 0.0f);
          ASSERT_LT(e[i], 360.0f);
        }
        // Rotations are compared rather than angles, because a yaw of -180 rightly reads back as
        // 180 and near the poles yaw and roll trade off against each other.
        ASSERT_LT(Angle(FromEuler(e), q), 5e-3f) << p << " " << y << " " << r << " read " << Str(e);
      }
    }
  }
}

TEST(MathRotation, LookRotation) {
  struct Case {
    Vec3 forward, up;
    Vec3 wantForward, wantUp, wantRight;
  };
  // About 0.7071, the size of each component of a unit vector halfway between two axes.
  const float s = std::sqrt(0.5f);
  // Up loses its part along forward and is then normalized: {0, 1, -1} against +z becomes {0, 1,
  // 0}, and {1, 1, 0} becomes {s, s, 0}. Right is up cross forward, so that last case gives {s,
  // -s, 0}.
  const std::vector<Case> cases = {
      {vec3::forward, vec3::up, vec3::forward, vec3::up, vec3::right},
      {{0, 0, 5}, vec3::up, vec3::forward, vec3::up, vec3::right},
      {vec3::right, vec3::up, vec3::right, vec3::up, vec3::back},
      {vec3::back, vec3::up, vec3::back, vec3::up, vec3::left},
      {{1, 0, 1}, vec3::up, {s, 0, s}, vec3::up, {s, 0, -s}},
      // Up not perpendicular to forward: it is straightened, keeping its side.
      {vec3::forward, {0, 1, -1}, vec3::forward, vec3::up, vec3::right},
      {vec3::forward, {1, 1, 0}, vec3::forward, {s, s, 0}, {s, -s, 0}},
      {vec3::forward, vec3::down, vec3::forward, vec3::down, vec3::left},
      {vec3::down, vec3::forward, vec3::down, vec3::forward, vec3::right},
  };
  for (const auto& c : cases) {
    const Quat q = LookRotation(c.forward, c.up);
    const std::string what = "forward " + Str(c.forward) + " up " + Str(c.up);
    // A quaternion that is not of unit length would distort vectors instead of only turning them.
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f) << what;
    ExpectVecNear(q * vec3::forward, c.wantForward, 1e-5f, what + " forward");
    ExpectVecNear(q * vec3::up, c.wantUp, 1e-5f, what + " up");
    ExpectVecNear(q * vec3::right, c.wantRight, 1e-5f, what + " right");
  }
  // Agrees with the Euler convention.
  EXPECT_LT(Angle(LookRotation(vec3::right), FromEuler(0, 90, 0)), 1e-3f);
  // The up hint is needed to fix the roll: a pitch of 90 carries +y to +z, so forward is the
  // matching up when looking straight down.
  EXPECT_LT(Angle(LookRotation(vec3::down, vec3::forward), FromEuler(90, 0, 0)), 1e-3f);
}

TEST(MathRotation, LookRotationDegenerateInputs) {
  // A zero forward names no direction, so the expected answer is no rotation at all.
  EXPECT_LT(Angle(LookRotation(vec3::zero), QuatIdentity()), 1e-4f);
  // Forward along up (or no up at all): still a unit rotation that looks where asked.
  const std::vector<std::pair<Vec3, Vec3>> cases = {
      {vec3::up, vec3::up}, {vec3::down, vec3::up}, {{0, 3, 0}, {0, -1, 0}}, {{1, 2, 3}, vec3::zero}};
  // Only the forward axis is compared, because these inputs leave the roll around it undetermined.
  // Every forward here is non-zero, so normalizing it is valid.
  for (const auto& [f, u] : cases) {
    const Quat q = LookRotation(f, u);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    ExpectVecNear(q * vec3::forward, glm::normalize(f), 1e-5f, "forward " + Str(f) + " up " + Str(u));
  }
}

TEST(MathRotation, FromToRotateTowardsAndAngleBetweenRotations) {
  // The pairs include unequal lengths, equal directions and exact opposites. For opposites the
  // cross product is zero, so the turning axis has to be picked some other way.
  const std::vector<std::pair<Vec3, Vec3>> pairs = {{vec3::forward, vec3::right},
                                                    {{2, 0, 0}, {0, 0, 7}},
                                                    {vec3::right, vec3::left},
                                                    {vec3::up, vec3::down},
                                                    {{1, 2, 3}, {1, 2, 3}},
                                                    {{1, 2, 3}, {-3, 0.5f, 2}}};
  for (const auto& [a, b] : pairs) {
    const Quat q = FromToRotation(a, b);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    ExpectVecNear(q * glm::normalize(a), glm::normalize(b), 1e-5f, "from " + Str(a) + " to " + Str(b));
    // Reaching b is not enough: the turn must be no larger than the angle between a and b, which
    // rules out an added twist.
    EXPECT_NEAR(Angle(QuatIdentity(), q), Angle(a, b), 1e-3f);
  }

  const Quat target = FromEuler(0, 90, 0);
  const Quat step = RotateTowards(QuatIdentity(), target, 30);
  EXPECT_NEAR(Angle(QuatIdentity(), step), 30, 1e-3f);
  EXPECT_NEAR(Angle(step, target), 60, 1e-3f);
  EXPECT_LT(Angle(RotateTowards(QuatIdentity(), target, 200), target), 1e-4f);  // no overshoot

  // The difference is measured across zero: 20 degrees, not 340.
  EXPECT_NEAR(Angle(FromEuler(0, 10, 0), FromEuler(0, 350, 0)), 20, 1e-3f);
  EXPECT_NEAR(Angle(target, -target), 0, 1e-4f);  // q and -q are the same rotation
  // For so small a turn the cosine of the half angle rounds to 1 in float, so a result taken from
  // the arc cosine alone would be 0 and miss the tolerance.
  EXPECT_NEAR(Angle(QuatIdentity(), FromEuler(0, 0.01f, 0)), 0.01f, 1e-4f);
  EXPECT_NEAR(Angle(QuatIdentity(), FromEuler(180, 0, 0)), 180, 1e-3f);
}

TEST(MathRotation, SlerpTakesTheShortWay) {
  // These yaws are 20 degrees apart across zero, so halfway is yaw 0. The long way round would
  // give 180.
  const Quat a = FromEuler(0, 350, 0), b = FromEuler(0, 10, 0);
  EXPECT_LT(Angle(Slerp(a, b, 0.5f), QuatIdentity()), 1e-3f);
  EXPECT_LT(Angle(Slerp(a, b, 2.0f), b), 1e-3f);  // t clamped
  // The quaternion -b is the same rotation as b with opposite sign. Blending a and -b as they
  // stand would nearly cancel them out, so one has to be negated first.
  EXPECT_LT(Angle(Lerp(a, -b, 0.5f), QuatIdentity()), 1e-3f);
}

// --- angles ---

TEST(MathAngles, AngleAndSignedAngle) {
  struct Case {
    Vec3 from, to;
    float angle;
    // When the turn's axis has no component along up, the sign is expected to be positive. This
    // covers right to left, where the cross product is zero, and {1, 0, 0} to {1, 1e-3, 0}, where
    // it points along z.
    float signedAboutUp;
  };
  // A zero vector has no direction, and the expected angle is 0 rather than NaN. The small-angle
  // row is 0.001 radians in degrees.
  const std::vector<Case> cases = {
      {vec3::forward, vec3::right, 90, 90},  // the positive-yaw direction
      {vec3::right, vec3::forward, 90, -90},
      {vec3::right, vec3::right, 0, 0},
      {vec3::right, vec3::left, 180, 180},
      {vec3::right, {1, 0, 1}, 45, -45},
      {{3, 0, 0}, {0, 0, -0.5f}, 90, 90},
      {{1, 0, 0}, {1, 1e-3f, 0}, 0.0572958f, 0.0572958f},  // small angles stay accurate
      {vec3::zero, vec3::right, 0, 0},
      {vec3::right, vec3::zero, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string what = Str(c.from) + " -> " + Str(c.to);
    EXPECT_NEAR(Angle(c.from, c.to), c.angle, 1e-4f) << what;
    EXPECT_NEAR(SignedAngle(c.from, c.to, vec3::up), c.signedAboutUp, 1e-4f) << what;
  }
  // The sign agrees with yaw: a positive yaw gives a positive signed angle about +y.
  const Vec3 turned = FromEuler(0, 30, 0) * vec3::forward;
  EXPECT_NEAR(SignedAngle(vec3::forward, turned, vec3::up), 30, 1e-3f);
}

TEST(MathAngles, DeltaAngleWraps) {
  struct Case {
    float current, target, want;
  };
  // Whole turns are removed first: 0 to 181 gives 181 - 360 = -179, and 0 to 540 gives 540 - 360 =
  // 180.
  const std::vector<Case> cases = {
      {0, 90, 90},   {90, 0, -90},    {350, 10, 20},  {10, 350, -20}, {0, 180, 180},
      {0, -180, 180}, {0, 181, -179}, {720, 10, 10},  {-190, 170, 0}, {0, 540, 180},
      {-720.5f, 0, 0.5f}, {45, 45, 0},
  };
  for (const auto& c : cases) {
    const float d = DeltaAngle(c.current, c.target);
    EXPECT_NEAR(d, c.want, 1e-4f) << c.current << " -> " << c.target;
    // A half turn is reported as +180 whichever way it was asked for, so 0 to -180 also gives 180,
    // and -180 itself is excluded.
    EXPECT_GT(d, -180.0f);
    EXPECT_LE(d, 180.0f);
  }
}

TEST(MathAngles, LerpAngleAndMoveTowardsAngleGoTheShortWay) {
  struct Case {
    float a, b, t, want;
  };
  // The result is the start plus t times the short difference and is not wrapped: 350 to 10 at 0.5
  // gives 350 + 10 = 360, and 0 to 270 gives -45. Here t is clamped, so 2 acts as 1 and -1 as 0.
  const std::vector<Case> lerps = {{350, 10, 0.5f, 360}, {350, 10, 0.25f, 355}, {10, 350, 0.5f, 0},
                                   {0, 90, 2, 90},       {0, 90, -1, 0},        {0, 270, 0.5f, -45}};
  for (const auto& c : lerps) EXPECT_NEAR(LerpAngle(c.a, c.b, c.t), c.want, 1e-4f) << c.a << " " << c.b << " " << c.t;

  EXPECT_NEAR(MoveTowardsAngle(350, 10, 5), 355, 1e-4f);
  EXPECT_NEAR(MoveTowardsAngle(10, 350, 5), 5, 1e-4f);
  // The result is the target as given, 10, and not its unwrapped equal, 370.
  EXPECT_EQ(MoveTowardsAngle(350, 10, 30), 10);  // in reach: lands on the target exactly
}

// --- moving toward a value ---

TEST(MathMotion, MoveTowardsNeverOvershoots) {
  struct Case {
    float current, target, maxDelta, want;
  };
  const std::vector<Case> cases = {{0, 10, 3, 3}, {10, 0, 3, 7}, {0, 10, 30, 10}, {5, 5, 1, 5}, {-2, -3, 0.25f, -2.25f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(MoveTowards(c.current, c.target, c.maxDelta), c.want);

  Vec3 p = vec3::zero;
  const Vec3 target{3, 4, 0};
  int steps = 0;
  // The step limit ends the loop if the point never equals the target exactly. Seven steps of 0.7
  // cover 4.9 of the distance 5, and the eighth closes the remaining 0.1.
  while (p != target && steps < 100) {
    const Vec3 next = MoveTowards(p, target, 0.7f);
    EXPECT_LE(Distance(next, p), 0.7f + 1e-5f);
    EXPECT_LE(Distance(next, target), Distance(p, target));
    p = next;
    ++steps;
  }
  EXPECT_EQ(p, target);  // arrives exactly
  EXPECT_EQ(steps, 8);   // 5 / 0.7 rounded up
}

struct DampCase {
  float from, to, smoothTime, dt;
};

TEST(MathMotion, SmoothDampConvergesWithoutOvershoot) {
  const std::vector<DampCase> cases = {
      {0, 10, 0.3f, 1.0f / 60}, {10, -5, 0.1f, 0.02f}, {0, 1, 0.05f, 0.5f},  // dt far beyond smoothTime
      {3, 3.5f, 1.0f, 1.0f / 30}, {0, 10, 0.0f, 0.02f},                        // below the minimum smoothTime
  };
  for (const auto& c : cases) {
    // SmoothDamp keeps its velocity in `v` between calls, so one variable must serve the whole run
    // and start at rest.
    float x = c.from, v = 0;
    // Multiplying by the direction lets the same two checks serve both rising and falling cases.
    const float dir = c.to > c.from ? 1.0f : -1.0f;
    for (int i = 0; i < 2000; ++i) {
      const float next = SmoothDamp(x, c.to, v, c.smoothTime, c.dt);
      ASSERT_FALSE(std::isnan(next));
      ASSERT_GE((next - x) * dir, -1e-6f) << "moved backwards at step " << i;
      // Passing the target gets no tolerance at all, while the backward check above allows for
      // rounding.
      ASSERT_LE((next - c.to) * dir, 0.0f) << "overshot at step " << i;
      x = next;
    }
    EXPECT_NEAR(x, c.to, 1e-3f) << c.from << " -> " << c.to << " smoothTime " << c.smoothTime;
  }
}

TEST(MathMotion, SmoothDampStopsAtTheTargetWhenVelocityWouldCarryItPast) {
  // Undamped, a speed of 100 over 0.02 seconds would cover 2 units with the target only 1 away.
  // The velocity must be cleared too, or the next call would set off past the target.
  float v = 100;  // heading at the target far too fast
  const float x = SmoothDamp(0, 1, v, 0.3f, 0.02f);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(v, 0.0f);

  Vec3 vv{0, 0, 100};
  const Vec3 p = SmoothDamp(vec3::zero, {0, 0, 1}, vv, 0.3f, 0.02f);
  EXPECT_EQ(p, Vec3(0, 0, 1));
  EXPECT_EQ(vv, vec3::zero);

  float still = 0;
  // The velocity is checked as well, because one worked out as distance over dt would be 0 / 0
  // here.
  EXPECT_EQ(SmoothDamp(2, 5, still, 0.3f, 0.0f), 2.0f);  // no time, no motion
  EXPECT_FALSE(std::isnan(still));
}

TEST(MathMotion, SmoothDampRespectsMaxSpeed) {
  const float maxSpeed = 2, dt = 1.0f / 60;
  float x = 0, v = 0;
  Vec3 p = vec3::zero, pv = vec3::zero;
  // This target is 100 units away, the same distance as in the scalar run, so both runs can be
  // held to the same limits. The cap applies to the length of the step, not to each axis.
  const Vec3 target{60, 0, 80};
  for (int i = 0; i < 600; ++i) {
    const float next = SmoothDamp(x, 100, v, 0.5f, maxSpeed, dt);
    // The cap allows about 0.0333 units per step, and the factor 1.001 leaves room for float
    // rounding.
    ASSERT_LE(next - x, maxSpeed * dt * 1.001f) << "step " << i;
    x = next;
    const Vec3 pnext = SmoothDamp(p, target, pv, 0.5f, maxSpeed, dt);
    ASSERT_LE(Distance(pnext, p), maxSpeed * dt * 1.001f) << "step " << i;
    p = pnext;
  }
  // Ten seconds at up to 2 units/s: close to but not beyond 20.
  EXPECT_GT(x, 18.0f);
  EXPECT_LE(x, 20.0f);
  EXPECT_GT(Magnitude(p), 18.0f);
}

TEST(MathMotion, SmoothDampAngleGoesTheShortWay) {
  float angle = 350, v = 0;
  // An infinite maximum speed means no cap. The run lasts 6 seconds, thirty times the smoothing
  // time, which leaves ample time to settle.
  for (int i = 0; i < 300; ++i) angle = SmoothDampAngle(angle, 10, v, 0.2f, Infinity, 0.02f);
  EXPECT_NEAR(DeltaAngle(angle, 10), 0, 1e-2f);
  EXPECT_GT(angle, 350.0f);  // went up through 360, not down through 180
}

// --- scalar helpers ---

TEST(MathScalar, SmallHelpers) {
  // Zero counts as positive, negative zero included, so the result is never 0.
  EXPECT_EQ(Sign(0.0f), 1.0f);
  EXPECT_EQ(Sign(-0.0f), 1.0f);
  EXPECT_EQ(Sign(-3.0f), -1.0f);
  // An empty range would divide by zero, and 0 is expected instead.
  EXPECT_EQ(InverseLerp(2, 2, 5), 0.0f);
  EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
  EXPECT_EQ(InverseLerp(2, 4, 9), 1.0f);
  EXPECT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10.0f);
  EXPECT_EQ(LerpUnclamped(0.0f, 10.0f, 1.5f), 15.0f);
  // Negative input wraps upward, -1 + 3 = 2, where a plain fmod would leave -1.
  EXPECT_FLOAT_EQ(Repeat(-1, 3), 2);
  EXPECT_FLOAT_EQ(Repeat(7.5f, 2.5f), 0);
  // The value bounces between 0 and 2 with a period of 4: 3 folds back to 4 - 3 = 1, and 5 is 1
  // into the next period.
  EXPECT_FLOAT_EQ(PingPong(3, 2), 1);
  EXPECT_FLOAT_EQ(PingPong(5, 2), 1);
  EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Approximately(1.0f, 1.001f));
  // Near zero a purely relative tolerance would shrink to nothing, so an absolute floor is needed
  // for this to hold.
  EXPECT_TRUE(Approximately(0.0f, Epsilon));
  EXPECT_FLOAT_EQ(SmoothStep(0, 10, 0.5f), 5);
  // The eased fraction is 3 * 0.0625 - 2 * 0.015625 = 0.15625, scaled here by 10.
  EXPECT_FLOAT_EQ(SmoothStep(0, 10, 0.25f), 1.5625f);
}

TEST(MathScalar, RoundHalfEven) {
  struct Case {
    double in, want;
  };
  // Several rows defeat adding 0.5 and taking the floor: the value just below 0.5 would round up
  // to 1, and 4503599627370497 is so large that the added half itself rounds to the next even
  // number.
  const std::vector<Case> cases = {
      {0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},    {-1.5, -2}, {-2.5, -2}, {0.49999999999999994, 0},
      {2.5000000001, 3}, {2.4999999999, 2}, {-3.7, -4}, {1e15 + 0.5, 1e15}, {4503599627370497.0, 4503599627370497.0},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.want) << c.in;
  // Negative zero compares equal to zero, so only the sign bit can show that the sign was kept.
  EXPECT_TRUE(std::signbit(RoundHalfEven(-0.5)));  // -0.5 -> -0
  EXPECT_TRUE(std::signbit(RoundHalfEven(-0.2)));
  EXPECT_FALSE(std::signbit(RoundHalfEven(0.5)));

  EXPECT_EQ(RoundToInt(2.5f), 2);
  EXPECT_EQ(RoundToInt(3.5f), 4);
  EXPECT_EQ(RoundToInt(-2.5f), -2);
  EXPECT_EQ(RoundToInt(2.51f), 3);
  EXPECT_EQ(FloorToInt(-0.5f), -1);
  EXPECT_EQ(CeilToInt(-0.5f), 0);
  EXPECT_EQ(RoundToInt(1e20f), std::numeric_limits<int>::max());  // saturates instead of UB
}

// --- keyed curves ---

float Slope(const AnimationCurve& c, float t, float h = 1e-3f) { return (c.Evaluate(t + h) - c.Evaluate(t - h)) / (2 * h); }

TEST(MathCurve, HermiteBetweenKeysClampedOutside) {
  const AnimationCurve lin = AnimationCurve::Linear(0, 0, 2, 10);
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // Tangents are slopes per unit time, so a four-second segment uses them as given.
  const AnimationCurve custom{{0, 0, 0, 2}, {4, 1, 3, 0}};
  struct Case {
    const AnimationCurve* curve;
    float t, want;
  };
  // Times outside the keys give the nearest end value. Inside, ease at 0.25 is 3 * 0.0625 - 2 *
  // 0.015625 = 0.15625, and the custom case sums to 1 + 0.5 - 1.5 = 0.
  const std::vector<Case> cases = {
      {&lin, 0, 0},       {&lin, 2, 10},       {&lin, 1, 5},          {&lin, 0.5f, 2.5f},
      {&lin, -1, 0},      {&lin, 3, 10},       {&ease, 0.5f, 0.5f},   {&ease, 0.25f, 0.15625f},
      {&ease, -5, 0},     {&ease, 5, 1},       {&custom, 0, 0},       {&custom, 4, 1},
      // Hermite at s = 0.5 with dt = 4: 0.125*4*2 + 0.5*1 - 0.125*4*3
      {&custom, 2, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.want, 1e-5f) << "t " << c.t;
  // The slope is measured slightly inside the segment because the curve is flat beyond its keys.
  // With h at 0.001 both samples stay between them.
  EXPECT_NEAR(Slope(custom, 0.01f), 2, 0.05f);
  EXPECT_NEAR(Slope(custom, 3.99f), 3, 0.05f);
  EXPECT_NEAR(Slope(ease, 0.001f), 0, 0.01f);

  // With no keys the value is 0, and with a single key it is that key's value at any time.
  EXPECT_EQ(AnimationCurve().Evaluate(1), 0.0f);
  EXPECT_EQ(AnimationCurve({{1, 7, 0, 0}}).Evaluate(-3), 7.0f);
  // Infinite tangents make a step: the left value holds until the next key. Feeding them to the
  // Hermite formula would not give a finite number.
  const AnimationCurve stepped{{0, 1, 0, Infinity}, {1, 2, Infinity, 0}};
  EXPECT_EQ(stepped.Evaluate(0.9f), 1.0f);
}

TEST(MathCurve, SmoothTangentsAndAddKey) {
  // Points listed out of order are sorted.
  const AnimationCurve c = AnimationCurve::Smooth({{2, 0}, {0, 0}, {1, 1}});
  ASSERT_EQ(c.length(), 3);
  EXPECT_EQ(c.keys[0].time, 0);
  EXPECT_EQ(c.keys[2].time, 2);
  EXPECT_FLOAT_EQ(c.keys[0].outTangent, 1);   // one-sided at the ends
  EXPECT_FLOAT_EQ(c.keys[1].outTangent, 0);   // (0 - 0) / (2 - 0)
  EXPECT_FLOAT_EQ(c.keys[1].inTangent, 0);
  // The last key looks only at its left neighbour: (0 - 1) / (2 - 1).
  EXPECT_FLOAT_EQ(c.keys[2].inTangent, -1);
  EXPECT_FLOAT_EQ(c.Evaluate(1), 1);
  // The value midway is the average of the two keys plus an eighth of the tangent difference: 0.5
  // + 0.125 * (1 - 0) = 0.625.
  EXPECT_NEAR(c.Evaluate(0.5f), 0.625f, 1e-5f);
  EXPECT_NEAR(Slope(c, 1), 0, 1e-3f);

  AnimationCurve a;
  // Keys are added out of time order on purpose. The middle one comes last, so both neighbours are
  // already there when its tangent is worked out.
  a.AddKey(2, 5);
  a.AddKey(0, 1);
  a.AddKey(1, 3);
  ASSERT_EQ(a.length(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.keys[i].time, static_cast<float>(i));
  EXPECT_FLOAT_EQ(a.keys[1].outTangent, 2);  // (5 - 1) / (2 - 0)
  EXPECT_FLOAT_EQ(a.Evaluate(1), 3);
  // The last key keeps the flat tangent it got when it was alone.
  EXPECT_NEAR(a.Evaluate(1.5f), 4.25f, 1e-5f);
  a.AddKey(1, 4);  // same time: the key moves, no duplicate
  EXPECT_EQ(a.length(), 3);
  EXPECT_FLOAT_EQ(a.Evaluate(1), 4);
}

// --- noise ---

TEST(MathNoise, BoundedDeterministicContinuousAndVaried) {
  // The limits start inverted, so the first samples replace both of them.
  float lo = 1, hi = 0;
  double sum = 0;
  int n = 0;
  // The fractional steps land at varied offsets inside the cells, and the range covers negative
  // coordinates as well as positive ones.
  for (float y = -40.3f; y < 40; y += 0.731f) {
    for (float x = -40.7f; x < 40; x += 0.613f) {
      const float v = PerlinNoise(x, y);
      ASSERT_GE(v, 0.0f);
      ASSERT_LE(v, 1.0f);
      ASSERT_EQ(v, PerlinNoise(x, y));
      // A tiny step moves the value only a little (the gradients are bounded).
      ASSERT_LT(std::fabs(PerlinNoise(x + 1e-3f, y) - v), 5e-3f) << x << " " << y;
      ASSERT_LT(std::fabs(PerlinNoise(x, y + 1e-3f) - v), 5e-3f) << x << " " << y;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      sum += v;
      ++n;
    }
  }
  // A function that always returned 0.5 would pass every check in the loop, so the spread is
  // tested too.
  EXPECT_GT(hi - lo, 0.5f);
  EXPECT_NEAR(sum / n, 0.5, 0.05);
  // Continuous across lattice lines and zero too.
  for (float c : {-1.0f, 0.0f, 3.0f}) {
    EXPECT_LT(std::fabs(PerlinNoise(c - 1e-4f, 0.37f) - PerlinNoise(c + 1e-4f, 0.37f)), 2e-3f);
  }
  // Gradient noise is 0.5 on lattice points, but no cell is flat along an integer row or column.
  EXPECT_FLOAT_EQ(PerlinNoise(3, 7), 0.5f);
  // Samples sit a quarter of the way into a cell, since on the lattice point itself the value is
  // 0.5 and the check would fail. The range crosses zero to cover negative cells.
  for (int i = -20; i < 60; ++i) {
    EXPECT_GT(std::fabs(PerlinNoise(i + 0.25f, 7) - 0.5f), 1e-3f) << "row cell " << i;
    EXPECT_GT(std::fabs(PerlinNoise(-3, i + 0.25f) - 0.5f), 1e-3f) << "column cell " << i;
  }
}

// --- records ---

TEST(MathRecords, BoundsRectAndColor) {
  Bounds b({0, 0, 0}, {2, 4, 6});  // min (-1,-2,-3), max (1,2,3)
  EXPECT_EQ(b.ClosestPoint({0.5f, -1, 2}), Vec3(0.5f, -1, 2));  // inside: the point itself
  // Each axis is clamped separately: 5 to 1, -9 to -2, and 0 stays.
  EXPECT_EQ(b.ClosestPoint({5, -9, 0}), Vec3(1, -2, 0));
  EXPECT_TRUE(b.Contains({1, 2, 3}));
  EXPECT_FALSE(b.Contains({1.01f, 0, 0}));

  struct RayCase {
    Vec3 origin, dir;
    bool hit;
    float distance;
  };
  // All axes must be inside at the same time. Along (1, 3, 0) the ray reaches x = -1 after 4 units
  // of x, but by then y is 12, far above 2, so it misses.
  const std::vector<RayCase> rays = {
      {{-5, 0, 0}, vec3::right, true, 4},       {{0, 0, 0}, vec3::right, true, 0},  // inside
      {{-5, 0, 0}, vec3::left, false, 0},       {{-5, 5, 0}, vec3::right, false, 0},  // parallel, outside
      {{-5, 1.5f, 0}, vec3::right, true, 4},    {{0, 10, 0}, vec3::down, true, 8},
      {{-5, -5, 0}, glm::normalize(Vec3(1, 1, 0)), true, std::sqrt(2.0f) * 4},  // enters at the corner edge
      {{-5, 0, 0}, glm::normalize(Vec3(1, 3, 0)), false, 0},
  };
  for (const auto& r : rays) {
    float d = -1;
    EXPECT_EQ(b.IntersectRay(Ray{r.origin, r.dir}, &d), r.hit) << Str(r.origin) << " " << Str(r.dir);
    // The distance is compared only for a hit, and the table's 0 for a miss is just a filler.
    if (r.hit) {
      EXPECT_NEAR(d, r.distance, 1e-4f) << Str(r.origin);
    }
  }

  // A box of zero size still counts as a point, so the origin stays inside after growing.
  Bounds e({0, 0, 0}, {0, 0, 0});
  e.Encapsulate(Vec3(2, -1, 0));
  EXPECT_EQ(e.min(), Vec3(0, -1, 0));
  EXPECT_EQ(e.max(), Vec3(2, 0, 0));
  // This box spans -1..1 in x and y and 4..6 in z, and the union takes the lower minimum and
  // higher maximum on each axis.
  e.Encapsulate(Bounds({0, 0, 5}, {2, 2, 2}));
  EXPECT_EQ(e.min(), Vec3(-1, -1, 0));
  EXPECT_EQ(e.max(), Vec3(2, 1, 6));
  // The amount is added to the full size, 1 on each side, taking (3, 2, 6) to (5, 4, 8).
  e.Expand(2);
  EXPECT_EQ(e.size(), Vec3(5, 4, 8));
  EXPECT_TRUE(Bounds({0, 0, 0}, {2, 2, 2}).Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching
  EXPECT_FALSE(Bounds({0, 0, 0}, {2, 2, 2}).Intersects(Bounds({2.1f, 0, 0}, {2, 2, 2})));

  // The lower edges belong to the rectangle and the upper ones, 15 and 25, do not, so rectangles
  // placed side by side never share a point.
  const Rect rect{10, 20, 5, 5};
  struct PointCase {
    Vec2 p;
    bool in;
  };
  for (const auto& c : std::vector<PointCase>{{{10, 20}, true},
                                              {{14.99f, 24.99f}, true},
                                              {{15, 22}, false},
                                              {{12, 25}, false},
                                              {{9.99f, 22}, false}})
    EXPECT_EQ(rect.Contains(c.p), c.in) << c.p.x << "," << c.p.y;

  EXPECT_EQ(Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  // The blend factor is clamped to 0..1, so 3 gives the end color exactly and -1 the start.
  EXPECT_EQ(Lerp(Color::black(), Color::white(), 3), Color::white());
  EXPECT_EQ(Lerp(Color::clear(), Color::red(), -1), Color::clear());
}

TEST(MathVectors, Helpers) {
  EXPECT_EQ(Normalized(Vec3(1e-7f, 0, 0)), vec3::zero);  // no NaN
  EXPECT_EQ(ClampMagnitude(Vec3(3, 4, 0), 1), Vec3(0.6f, 0.8f, 0));
  // The normal has length 2 here, and its length must not affect the result.
  EXPECT_EQ(ProjectOnPlane(Vec3(1, 2, 3), vec3::up * 2.0f), Vec3(1, 0, 3));
  // Projecting on a zero vector would divide by its squared length, so zero is expected instead of
  // NaN.
  EXPECT_EQ(Project(Vec3(1, 2, 3), vec3::zero), vec3::zero);
  EXPECT_EQ(Reflect(Vec3(1, -1, 0), vec3::up), Vec3(1, 1, 0));
  // Direction turns at constant speed, length goes linearly.
  ExpectVecNear(Slerp(vec3::forward, vec3::right * 3.0f, 0.5f), Vec3(std::sqrt(0.5f), 0, std::sqrt(0.5f)) * 2.0f,
                1e-5f, "slerp");
  // Opposite directions still turn (through some perpendicular) rather than pass through zero.
  const Vec3 half = Slerp(vec3::right, vec3::left, 0.5f);
  // Which perpendicular is taken is left open, so only the length and the right angle to the start
  // are checked.
  EXPECT_NEAR(Magnitude(half), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::dot(half, vec3::right), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace eng
