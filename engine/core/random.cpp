#include "engine/core/random.h"

#include <cmath>
#include <mutex>
#include <random>

#include "engine/core/event.h"

namespace eng {

namespace {
// Fixed so that runs repeat unless someone seeds on purpose.
constexpr uint64_t kDefaultSeed = 12345;

// The engine is single-threaded by design, but background tasks may draw numbers too;
// a lock keeps the sequence well-formed for them.
struct RandomState {
  std::mutex mu;
  std::mt19937_64 gen{kDefaultSeed};

  RandomState() {
    detail::RegisterStaticReset(this, [this] {
      std::lock_guard lock(mu);
      gen.seed(kDefaultSeed);
    });
  }
  ~RandomState() { detail::UnregisterStaticReset(this); }
};

RandomState& S() {
  static RandomState s;
  return s;
}

// Registers the reset hook at start-up, so a reset reseeds even before the first draw.
[[maybe_unused]] const bool kRegistered = (S(), true);

// The following helpers expect the lock to be held.
uint64_t Bits() { return S().gen(); }
// Uniform in [0, 1) with 53 bits.
double Unit() { return static_cast<double>(Bits() >> 11) * (1.0 / 9007199254740992.0); }
// Uniform in [-1, 1).
double Signed() { return Unit() * 2.0 - 1.0; }
}  // namespace

void Random::InitState(uint64_t seed) {
  std::lock_guard lock(S().mu);
  S().gen.seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Reject the top partial block so every value is equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::lock_guard lock(S().mu);
  uint64_t r;
  do {
    r = Bits();
  } while (r >= limit);
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(r % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (!(maxInclusive > minInclusive)) return minInclusive;
  const float t = value();
  const float v = minInclusive + (maxInclusive - minInclusive) * t;
  return v > maxInclusive ? maxInclusive : (v < minInclusive ? minInclusive : v);
}

float Random::value() {
  std::lock_guard lock(S().mu);
  // 2^24 + 1 equally likely steps so both 0 and 1 can come out, each float exact.
  constexpr uint64_t kSteps = (1ull << 24) + 1;
  constexpr uint64_t limit = UINT64_MAX - UINT64_MAX % kSteps;
  uint64_t r;
  do {
    r = Bits();
  } while (r >= limit);
  return static_cast<float>(r % kSteps) / static_cast<float>(1u << 24);
}

Vec3 Random::insideUnitSphere() {
  std::lock_guard lock(S().mu);
  for (;;) {
    const double x = Signed(), y = Signed(), z = Signed();
    if (x * x + y * y + z * z <= 1.0) return Vec3(x, y, z);
  }
}

Vec3 Random::onUnitSphere() {
  std::lock_guard lock(S().mu);
  // A point uniform in the ball, pushed out to the surface, is uniform on the sphere;
  // points near the centre are dropped because their direction is too coarse.
  for (;;) {
    const double x = Signed(), y = Signed(), z = Signed();
    const double r2 = x * x + y * y + z * z;
    if (r2 <= 1.0 && r2 > 1e-6) {
      const double r = std::sqrt(r2);
      return Vec3(x / r, y / r, z / r);
    }
  }
}

Vec2 Random::insideUnitCircle() {
  std::lock_guard lock(S().mu);
  for (;;) {
    const double x = Signed(), y = Signed();
    if (x * x + y * y <= 1.0) return Vec2(x, y);
  }
}

Quat Random::rotation() {
  std::lock_guard lock(S().mu);
  // Shoemake's method: uniform over the rotation group.
  const double u1 = Unit(), u2 = Unit(), u3 = Unit();
  constexpr double kTwoPi = 6.283185307179586476925;
  const double a = std::sqrt(1.0 - u1), b = std::sqrt(u1);
  const Quat q(static_cast<float>(b * std::cos(kTwoPi * u3)), static_cast<float>(a * std::sin(kTwoPi * u2)),
               static_cast<float>(a * std::cos(kTwoPi * u2)), static_cast<float>(b * std::sin(kTwoPi * u3)));
  return glm::normalize(q);
}

}  // namespace eng
