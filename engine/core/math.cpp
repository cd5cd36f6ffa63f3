/*
 * Implements the scalar, vector, rotation, box and keyed-curve arithmetic declared in the math
 * header. The functions keep no state between calls: the smoothing functions hand their velocity
 * back through a reference, and only boxes and curves hold data of their own. Degenerate input
 * such as a zero-length vector or an empty range mostly gets a defined fallback instead of a
 * division by zero. Angle work often goes through double and narrows to float at the end. Curve
 * evaluation relies on keys sorted by time, which the constructor, the factories and AddKey
 * maintain.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {
// Below this length a vector has no usable direction.
constexpr float kTinyLength = 1e-5f;
constexpr double kDeg2RadD = 3.14159265358979323846 / 180.0;
constexpr double kRad2DegD = 180.0 / 3.14159265358979323846;

// Wraps degrees to [0, 360); a value that rounds up to 360 reads as 0.
float Wrap360(double deg) {
  // The remainder keeps the sign of its input, so -90 stays -90 here and the next line lifts it to
  // 270.
  double w = std::fmod(deg, 360.0);
  if (w < 0) w += 360.0;
  float f = static_cast<float>(w);
  // A tiny negative angle such as -1e-9 becomes 359.999999999, which rounds to 360 as a float;
  // without this test the result would leave the half-open range.
  return f >= 360.0f ? 0.0f : f;
}

// Converting an out-of-range double to int is undefined behaviour, so the limits are tested first.
// Infinities land on the int limits, and NaN, which would fail both comparisons, is answered with
// 0.
int SaturatingToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Any unit vector perpendicular to the unit vector v.
Vec3 AnyPerpendicular(const Vec3& v) {
  // A vector nearly parallel to the x axis gives a cross product too short to normalise. It cannot
  // also be parallel to the y axis, so the second try succeeds: (1, 0, 0) yields (0, 0, 1).
  Vec3 p = glm::cross(v, vec3::right);
  if (glm::dot(p, p) < 1e-6f) p = glm::cross(v, vec3::up);
  return glm::normalize(p);
}
}  // namespace

// --- scalar helpers ---

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return Clamp01((v - a) / (b - a));
}

// Floor, unlike a truncating remainder, wraps negative input upwards: -30 with length 360 gives
// 330. The negated test also sends a NaN length to 0. Rounding can make the result equal to length
// itself, so do not treat it as strictly smaller.
float Repeat(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// The tolerance is relative, one millionth of the larger magnitude. The denormal floor matters
// only around zero: it keeps the strict comparison true for 0 against 0, yet 0 and 1e-10 still
// count as different.
bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

// A negative maxDelta never satisfies the arrival test, so the value then moves away from the
// target.
float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

// From 350 to 10 the raw difference -340 wraps to 20; from 10 to 350 it wraps to 340 and folds to
// -20. Exactly half a turn stays +180.
float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// The result is not wrapped: from 350 towards 10, a step of 15 gives 365. A step larger than the
// remaining difference returns target as passed in, so the value may jump by whole turns while the
// direction stays continuous.
float MoveTowardsAngle(float current, float target, float maxDelta) {
  float d = DeltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  return MoveTowards(current, current + d, maxDelta);
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

// The cubic has zero slope at both ends. From 0 to 10, t = 0.25 is reshaped to 0.15625 and gives
// 1.5625.
float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

// The caller owns velocity and must pass the same variable on each step, as it carries the
// spring's motion between calls. From 0 to 10 at rest, with smoothTime 1, no speed cap and
// deltaTime 0.5, x is 1, decay about 0.368, the result about 2.63 and the new velocity about 7.37.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // A rational approximation of exp(-x). It stays between 0 and 1 for any non-negative x, so a
  // long frame cannot make the spring blow up.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  // The spring chases a target pulled in to the capped distance, which limits speed; the real one
  // is kept in originalTarget for the arrival test.
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  // Both updates need temp built from the old velocity, so it must be computed before velocity is
  // overwritten.
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Never pass the real target: arriving there stops the motion.
  if ((originalTarget - current > 0.0f) == (out > originalTarget)) {
    out = originalTarget;
    velocity = 0.0f;
  }
  return out;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  return SmoothDamp(current, target, velocity, smoothTime, Infinity, deltaTime);
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                      float deltaTime) {
  // Moves the target to its nearest equivalent, so 350 towards 10 aims at 370 and takes the short
  // way. The returned angle can therefore exceed 360.
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& targetIn, Vec3& velocity, float smoothTime,
                float maxSpeed, float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vec3 originalTarget = targetIn;
  Vec3 change = current - targetIn;
  const float maxChange = maxSpeed * smoothTime;
  const float sqrLen = glm::dot(change, change);
  // Scales the whole offset by its length rather than clamping each component, so the speed cap
  // does not bend the path. With an infinite cap the comparison is false and the offset stays as
  // it is.
  if (sqrLen > maxChange * maxChange) change = change / std::sqrt(sqrLen) * maxChange;
  const Vec3 target = current - change;
  const Vec3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  Vec3 out = target + (change + temp) * decay;
  // A positive dot product means the step ended beyond the target along the line of approach, the
  // vector counterpart of the scalar arrival test.
  if (glm::dot(originalTarget - current, out - originalTarget) > 0.0f) {
    out = originalTarget;
    velocity = vec3::zero;
  }
  return out;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime) {
  return SmoothDamp(current, target, velocity, smoothTime, Infinity, deltaTime);
}

// Only exact ties look at parity: 2.5 has floor 2, which is even, and stays 2; 3.5 has floor 3 and
// goes to 4; -2.5 has floor -3 and goes to -2.
double RoundHalfEven(double v) {
  if (!std::isfinite(v)) return v;
  const double f = std::floor(v);
  const double frac = v - f;  // exact in binary floating point
  double r;
  if (frac < 0.5)
    r = f;
  else if (frac > 0.5)
    r = f + 1.0;
  else
    r = std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
  // Keep the sign of values that round to zero (-0.5 -> -0), as .NET does.
  return std::copysign(r, v);
}

int RoundToInt(float v) { return SaturatingToInt(RoundHalfEven(v)); }
int FloorToInt(float v) { return SaturatingToInt(std::floor(static_cast<double>(v))); }
int CeilToInt(float v) { return SaturatingToInt(std::ceil(static_cast<double>(v))); }

namespace {
// The reference permutation of classic gradient noise, repeated to avoid index wrapping.
constexpr unsigned char kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103,
    30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,
    197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174,
    20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231,
    83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143,
    54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196,
    135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124,
    123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,
    182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101,
    155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185,
    112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,
    51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176,
    115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243,
    141, 128, 195, 78,  66,  215, 61,  156, 180};

// The mask does the wrapping, so lattice index 256 reads the same entry as 0 and the noise repeats
// every 256 units on both axes.
inline int Perm(int i) { return kPerm[i & 255]; }

// The first and second derivatives vanish at 0 and 1, so neighbouring cells join without a visible
// crease.
inline double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// Eight unit gradients at 22.5 + 45k degrees. None lies on an axis, so the noise also varies
// along integer rows and columns (axis gradients leave whole cells flat there).
constexpr double kGradX[8] = {0.92387953, 0.38268343, -0.38268343, -0.92387953,
                              -0.92387953, -0.38268343, 0.38268343, 0.92387953};
constexpr double kGradY[8] = {0.38268343, 0.92387953, 0.92387953, 0.38268343,
                              -0.38268343, -0.92387953, -0.92387953, -0.38268343};
inline double Grad(int hash, double x, double y) { return kGradX[hash & 7] * x + kGradY[hash & 7] * y; }
}  // namespace

// Hashes the four corners of the cell, takes each corner gradient's dot product with the offset
// from that corner, and blends along x, then y. At whole-number coordinates the offset and both
// weights are zero, so the result there is 0.5.
float PerlinNoise(float xf, float yf) {
  const double fx = std::floor(static_cast<double>(xf));
  const double fy = std::floor(static_cast<double>(yf));
  const double x = xf - fx, y = yf - fy;
  // Wrap the lattice on 256 so huge or negative coordinates stay in the table.
  const int xi = static_cast<int>(std::fmod(fx, 256.0) + 256.0) & 255;
  // Adding 256 before the mask makes negative cells positive: -3 becomes 253, while 3 becomes 259
  // and masks back to 3.
  const int yi = static_cast<int>(std::fmod(fy, 256.0) + 256.0) & 255;
  const double u = Fade(x), v = Fade(y);
  const int aa = Perm(Perm(xi) + yi), ab = Perm(Perm(xi) + yi + 1);
  const int ba = Perm(Perm(xi + 1) + yi), bb = Perm(Perm(xi + 1) + yi + 1);
  const double x1 = Grad(aa, x, y) + u * (Grad(ba, x - 1, y) - Grad(aa, x, y));
  const double x2 = Grad(ab, x, y - 1) + u * (Grad(bb, x - 1, y - 1) - Grad(ab, x, y - 1));
  // Unit gradients keep |n| within sqrt(2)/2; scale that to the full 0..1.
  const double n = x1 + v * (x2 - x1);
  return Clamp01(static_cast<float>(0.5 + n * 0.70710678118654752));
}

// --- vector helpers ---

float Angle(const Vec3& from, const Vec3& to) {
  // Double holds the squares of very large or very small float components, which would overflow or
  // vanish in float.
  const double a2 = glm::dot(glm::dvec3(from), glm::dvec3(from));
  const double b2 = glm::dot(glm::dvec3(to), glm::dvec3(to));
  const double denom = std::sqrt(a2 * b2);
  if (denom < 1e-15) return 0.0f;
  // Rounding can push the cosine slightly past 1 for parallel vectors, and acos would then return
  // NaN.
  const double d = std::clamp(glm::dot(glm::dvec3(from), glm::dvec3(to)) / denom, -1.0, 1.0);
  return static_cast<float>(std::acos(d) * kRad2DegD);
}

// The angle is positive when the cross product points along axis: forward to right about up gives
// +90. A zero dot product counts as positive, so exactly opposite vectors give +180.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  return Angle(from, to) * Sign(glm::dot(axis, glm::cross(from, to)));
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
  const Vec3 d = target - current;
  const float sqr = glm::dot(d, d);
  // Squaring would hide the sign of a negative maxDistance, hence the separate test; such a step
  // moves away from the target. The zero check prevents a division by zero below.
  if (sqr == 0.0f || (maxDistance >= 0.0f && sqr <= maxDistance * maxDistance)) return target;
  return current + d / std::sqrt(sqr) * maxDistance;
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

// Dividing by the squared length means normal need not be a unit vector. A near-zero normal leaves
// v whole here while Project returns zero, so the two parts still add up to v.
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
  const float sqr = glm::dot(normal, normal);
  if (sqr < std::numeric_limits<float>::epsilon()) return v;
  return v - normal * (glm::dot(v, normal) / sqr);
}

Vec3 Project(const Vec3& v, const Vec3& onNormal) {
  const float sqr = glm::dot(onNormal, onNormal);
  if (sqr < std::numeric_limits<float>::epsilon()) return vec3::zero;
  return onNormal * (glm::dot(v, onNormal) / sqr);
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
  const float sqr = glm::dot(v, v);
  if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
  return v;
}

Vec3 Normalized(const Vec3& v) {
  const float m = Magnitude(v);
  return m > kTinyLength ? v / m : vec3::zero;
}

float Magnitude(const Vec3& v) { return std::sqrt(glm::dot(v, v)); }
float SqrMagnitude(const Vec3& v) { return glm::dot(v, v); }
float Distance(const Vec3& a, const Vec3& b) { return Magnitude(a - b); }
Vec3 Scale(const Vec3& a, const Vec3& b) { return a * b; }
// Unlike the projections, this needs a unit normal, since nothing divides by its length. With
// normal up, (1, -1, 0) becomes (1, 1, 0).
Vec3 Reflect(const Vec3& dir, const Vec3& normal) { return dir - 2.0f * glm::dot(normal, dir) * normal; }

Vec3 Slerp(const Vec3& a, const Vec3& b, float t) {
  // Direction turns at constant angular speed; the length is interpolated linearly.
  t = Clamp01(t);
  const float la = Magnitude(a), lb = Magnitude(b);
  // A near-zero vector has no direction to turn from or to, so the blend falls back to a straight
  // line.
  if (la < kTinyLength || lb < kTinyLength) return Lerp(a, b, t);
  const Vec3 na = a / la, nb = b / lb;
  const float angle = Angle(na, nb) * Deg2Rad;
  if (angle < 1e-6f) return Lerp(a, b, t);
  Vec3 axis = glm::cross(na, nb);
  // Opposite vectors have a vanishing cross product, and any perpendicular axis serves for the
  // half turn.
  if (glm::dot(axis, axis) < 1e-12f) axis = AnyPerpendicular(na);
  const Vec3 dir = glm::angleAxis(angle * t, glm::normalize(axis)) * na;
  return dir * LerpUnclamped(la, lb, t);
}

// --- rotations ---

Quat FromEuler(float x, float y, float z) {
  // In a quaternion product the rightmost factor acts first, so the order of the return expression
  // is what fixes roll, pitch, yaw. ToEuler relies on the same order.
  const glm::dquat qx = glm::angleAxis(x * kDeg2RadD, glm::dvec3(1, 0, 0));
  const glm::dquat qy = glm::angleAxis(y * kDeg2RadD, glm::dvec3(0, 1, 0));
  const glm::dquat qz = glm::angleAxis(z * kDeg2RadD, glm::dvec3(0, 0, 1));
  return Quat(qy * qx * qz);
}

Quat FromEuler(const Vec3& e) { return FromEuler(e.x, e.y, e.z); }

Vec3 ToEuler(const Quat& qf) {
  glm::dquat q(qf);
  // The matrix formulas below hold only for unit quaternions, so the length is divided out first.
  const double len = glm::length(q);
  if (len < 1e-12) return vec3::zero;
  q /= len;
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  // Rotation matrix entries m<row><col> of R = Ry(yaw) * Rx(pitch) * Rz(roll):
  //   m12 = -sin(pitch), m02 = sin(yaw)cos(pitch), m22 = cos(yaw)cos(pitch),
  //   m10 = cos(pitch)sin(roll), m11 = cos(pitch)cos(roll).
  const double m00 = 1 - 2 * (y * y + z * z);
  const double m02 = 2 * (x * z + w * y);
  const double m10 = 2 * (x * y + w * z);
  const double m11 = 1 - 2 * (x * x + z * z);
  const double m12 = 2 * (y * z - w * x);
  const double m20 = 2 * (x * z - w * y);
  const double m22 = 1 - 2 * (x * x + y * y);
  // Being a length, this is never negative, so pitch lies within -90..90 before wrapping and -30
  // reads as 330. Angles therefore need not survive a round trip: (100, 0, 0) comes back as (80,
  // 180, 180), the same rotation.
  const double cosPitch = std::hypot(m10, m11);
  const double pitch = std::atan2(-m12, cosPitch);  // better conditioned than asin near +-90
  double yaw, roll;
  if (cosPitch < 1e-6) {
    // Looking straight up or down: yaw and roll turn about the same axis, so yaw takes it all.
    yaw = std::atan2(-m20, m00);
    roll = 0.0;
  } else {
    yaw = std::atan2(m02, m22);
    // Roll from what remains once yaw and pitch are undone, so the three angles stay
    // consistent even where yaw alone is poorly conditioned (close to the poles).
    const glm::dquat rest = glm::inverse(glm::angleAxis(pitch, glm::dvec3(1, 0, 0))) *
                            glm::inverse(glm::angleAxis(yaw, glm::dvec3(0, 1, 0))) * q;
    // With yaw and pitch removed, only a turn about z is left, so these two entries are its sine
    // and cosine.
    const double r10 = 2 * (rest.x * rest.y + rest.w * rest.z);
    const double r00 = 1 - 2 * (rest.y * rest.y + rest.z * rest.z);
    roll = std::atan2(r10, r00);
  }
  return Vec3(Wrap360(pitch * kRad2DegD), Wrap360(yaw * kRad2DegD), Wrap360(roll * kRad2DegD));
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  const float len = Magnitude(axis);
  if (len < kTinyLength) return QuatIdentity();
  return glm::angleAxis(degrees * Deg2Rad, axis / len);
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
  const float la = Magnitude(from), lb = Magnitude(to);
  if (la < kTinyLength || lb < kTinyLength) return QuatIdentity();
  const Vec3 a = from / la, b = to / lb;
  const Vec3 half = a + b;
  const float halfLen = Magnitude(half);
  if (halfLen < 1e-6f) {
    // Opposite directions: half a turn about any perpendicular axis.
    const Vec3 axis = AnyPerpendicular(a);
    // The parts of a rotation quaternion are the cosine and sine of half the angle; for 180
    // degrees that is w = 0 and the bare unit axis.
    return Quat(0.0f, axis.x, axis.y, axis.z);
  }
  // The rotation by twice the angle between a and the half vector h: (a.h, a x h).
  const Vec3 h = half / halfLen;
  const Vec3 c = glm::cross(a, h);
  return glm::normalize(Quat(glm::dot(a, h), c.x, c.y, c.z));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float fl = Magnitude(forward);
  if (fl < kTinyLength) return QuatIdentity();
  const Vec3 z = forward / fl;
  Vec3 x = glm::cross(up, z);
  const float xl = Magnitude(x);
  // Forward along up (or no up): the shortest turn from +z keeps the result well defined.
  if (xl < kTinyLength) return FromToRotation(vec3::forward, z);
  x /= xl;
  // Rebuilding y makes the basis orthogonal even when up is tilted against forward; up only
  // decides the roll. Both factors are perpendicular unit vectors, so y needs no normalising.
  const Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(Mat3(x, y, z)));
}

Quat Slerp(const Quat& a, const Quat& bIn, float t) {
  t = Clamp01(t);
  Quat b = bIn;
  float cosTheta = glm::dot(a, b);
  if (cosTheta < 0.0f) {  // the short way round
    // A quaternion and its negation are the same rotation, so flipping one picks the shorter arc
    // without changing the end orientation.
    b = -b;
    cosTheta = -cosTheta;
  }
  // Close to parallel, the sine used as divisor below approaches zero. The cutoff corresponds to
  // rotations about 3.6 degrees apart, where a normalised straight blend is practically the same.
  if (cosTheta > 0.9995f) return glm::normalize(a * (1.0f - t) + b * t);
  const float theta = std::acos(std::min(cosTheta, 1.0f));
  const float s = std::sin(theta);
  return glm::normalize(a * (std::sin((1.0f - t) * theta) / s) + b * (std::sin(t * theta) / s));
}

Quat Lerp(const Quat& a, const Quat& bIn, float t) {
  t = Clamp01(t);
  const Quat b = glm::dot(a, bIn) < 0.0f ? -bIn : bIn;
  const Quat r = a * (1.0f - t) + b * t;
  const float len = glm::length(r);
  return len > 0.0f ? r / len : QuatIdentity();
}

float Angle(const Quat& a, const Quat& b) {
  // 2*atan2(|v|, |w|) of the relative rotation stays accurate at small angles, unlike acos.
  const glm::dquat r = glm::inverse(glm::dquat(a)) * glm::dquat(b);
  const double v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  // The absolute value treats a quaternion and its negation as equal, which keeps the result
  // within 0..180.
  return static_cast<float>(2.0 * std::atan2(v, std::fabs(r.w)) * kRad2DegD);
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // Turns the degree limit into a fraction of the whole arc: 30 of 120 degrees is 0.25. The
  // equality test above has already ruled out a zero divisor.
  const float t = std::min(1.0f, maxDegrees / angle);
  if (t >= 1.0f) return to;
  // Unclamped slerp, so a negative step turns away from the target.
  Quat b = to;
  float cosTheta = glm::dot(from, b);
  if (cosTheta < 0.0f) {
    b = -b;
    cosTheta = -cosTheta;
  }
  const float theta = std::acos(std::min(cosTheta, 1.0f));
  const float s = std::sin(theta);
  if (s < 1e-6f) return glm::normalize(from * (1.0f - t) + b * t);
  return glm::normalize(from * (std::sin((1.0f - t) * theta) / s) + b * (std::sin(t * theta) / s));
}

Quat Inverse(const Quat& q) { return glm::inverse(q); }

// --- records ---

Color Lerp(const Color& a, const Color& b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The far edges are excluded, so two rectangles sharing an edge do not both claim a point on it.
bool Rect::Contains(const Vec2& p) const {
  return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
}

void Bounds::SetMinMax(const Vec3& mn, const Vec3& mx) {
  // Extents must be set first, because center is derived from them.
  extents = (mx - mn) * 0.5f;
  center = mn + extents;
}

// A default box is a point at the origin, not an empty box. Encapsulating (4, 0, 0) in it gives
// center (2, 0, 0), so seed the box with a first point if the origin should not count.
void Bounds::Encapsulate(const Vec3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }

void Bounds::Encapsulate(const Bounds& b) {
  Encapsulate(b.center - b.extents);
  Encapsulate(b.center + b.extents);
}

// The amount is added to the full size, half on each side: Expand(2) turns a size of 1 into 3.
void Bounds::Expand(float amount) { extents += Vec3(amount * 0.5f); }

bool Bounds::Contains(const Vec3& p) const {
  const Vec3 mn = min(), mx = max();
  return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}

// Boxes overlap only if their intervals overlap on all three axes; merely touching faces count.
bool Bounds::Intersects(const Bounds& o) const {
  const Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

Vec3 Bounds::ClosestPoint(const Vec3& p) const { return glm::clamp(p, min(), max()); }

// Clips the ray against the pair of planes on each axis, keeping the latest entry and the earliest
// exit; once entry passes exit there is no hit. A box from z = 4 to z = 6 seen from the origin
// along +z gives 4. The distance is written only on a hit and is measured in lengths of direction.
bool Bounds::IntersectRay(const Ray& r, float* distance) const {
  const Vec3 mn = min(), mx = max();
  float tNear = -Infinity, tFar = Infinity;
  for (int i = 0; i < 3; ++i) {
    const float o = r.origin[i], d = r.direction[i];
    if (std::fabs(d) < 1e-12f) {
      // Parallel to this slab: a miss unless the origin lies between its planes.
      if (o < mn[i] || o > mx[i]) return false;
      continue;
    }
    float t1 = (mn[i] - o) / d, t2 = (mx[i] - o) / d;
    if (t1 > t2) std::swap(t1, t2);
    tNear = std::max(tNear, t1);
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return false;
  }
  if (tFar < 0.0f) return false;  // the box is behind the ray
  // The entry is negative when the origin is inside the box, and such a hit is reported at
  // distance 0.
  if (distance) *distance = std::max(tNear, 0.0f);
  return true;
}

// --- keyed curve ---

namespace {
bool KeyLess(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// Central difference for inner keys, one-sided at the ends.
float SmoothTangentAt(const std::vector<Keyframe>& k, size_t i) {
  const size_t n = k.size();
  if (n < 2) return 0.0f;
  const size_t lo = i == 0 ? 0 : i - 1;
  const size_t hi = i + 1 >= n ? n - 1 : i + 1;
  const float dt = k[hi].time - k[lo].time;
  // For keys (0, 0), (1, 2), (2, 2) the tangents are 2, 1 and 0. Neighbours sharing one time give
  // 0 instead of a division by zero.
  return dt > 0.0f ? (k[hi].value - k[lo].value) / dt : 0.0f;
}
}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> k) : keys(k) {
  // The binary searches in AddKey and Evaluate need this order. The stable sort keeps keys with
  // equal times in the order given.
  std::stable_sort(keys.begin(), keys.end(), KeyLess);
}

AnimationCurve AnimationCurve::Smooth(std::initializer_list<std::pair<float, float>> points) {
  AnimationCurve c;
  for (const auto& [t, v] : points) c.keys.push_back({t, v, 0, 0});
  std::stable_sort(c.keys.begin(), c.keys.end(), KeyLess);
  // Tangents depend on neighbouring keys, so they can only be computed after the sort.
  c.SmoothTangents();
  return c;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // With both tangents equal to the slope, the cubic reduces to a straight line.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve{{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}

void AnimationCurve::AddKey(float time, float value) {
  auto it = std::lower_bound(keys.begin(), keys.end(), Keyframe{time, 0, 0, 0}, KeyLess);
  if (it != keys.end() && it->time == time) {
    it->value = value;  // one key per time: a repeated time moves the key
  } else {
    // Insertion may reallocate the vector, so the iterator has to be taken anew before the index
    // is derived from it.
    it = keys.insert(it, Keyframe{time, value, 0, 0});
  }
  // Only the new key gets automatic tangents; tangents set on other keys are kept.
  const size_t i = static_cast<size_t>(it - keys.begin());
  const float tan = SmoothTangentAt(keys, i);
  keys[i].inTangent = keys[i].outTangent = tan;
}

// Overwrites the tangents of every key, including ones set by hand and the infinite ones that mark
// steps.
void AnimationCurve::SmoothTangents() {
  std::vector<float> tans(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) tans[i] = SmoothTangentAt(keys, i);
  for (size_t i = 0; i < keys.size(); ++i) keys[i].inTangent = keys[i].outTangent = tans[i];
}

float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 0.0f;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // First key after t; its predecessor starts the segment, so dt > 0.
  const auto it = std::upper_bound(keys.begin(), keys.end(), Keyframe{t, 0, 0, 0}, KeyLess);
  // The end checks above keep both iterators inside the vector: a time before the first key would
  // have no predecessor, and one at or past the last key no successor.
  const Keyframe& k1 = *it;
  const Keyframe& k0 = *(it - 1);
  // An infinite tangent marks a stepped segment: hold the start value.
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  const float dt = k1.time - k0.time;
  const float s = (t - k0.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time, so dt rescales them to the 0..1 segment. For Linear(0,
  // 0, 2, 10) at t = 0.5, s is 0.25 and the terms are 0 + 1.40625 + 1.5625 - 0.46875 = 2.5.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace eng
