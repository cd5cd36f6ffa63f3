#pragma once
// Math conventions: left-handed, y up, z forward, x right; angles in degrees at every API.
// Euler angles apply z (roll), then x (pitch), then y (yaw): q = qy * qx * qz.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>
#include <limits>
#include <vector>
#include <bit>
#include <cstdint>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Mat3 = glm::mat3;

// Smallest positive (denormal) float; builds never flush denormals.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = kPi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / kPi;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

namespace vec3 {
inline const Vec3 zero{0, 0, 0};
inline const Vec3 one{1, 1, 1};
inline const Vec3 up{0, 1, 0};
inline const Vec3 down{0, -1, 0};
inline const Vec3 forward{0, 0, 1};
inline const Vec3 back{0, 0, -1};
inline const Vec3 right{1, 0, 0};
inline const Vec3 left{-1, 0, 0};
}  // namespace vec3

inline Quat QuatIdentity() { return Quat(1, 0, 0, 0); }

// --- scalar helpers ---
// Inline: called many times a frame by nearly every component.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t);          // t clamped to 0..1
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);   // clamped to 0..1; 0 when a == b
float Repeat(float t, float length);
float PingPong(float t, float length);
float Sign(float v);                            // 1 for v >= 0, else -1
bool Approximately(float a, float b);
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
float DeltaAngle(float current, float target);  // shortest signed difference, -180..180
float LerpAngle(float a, float b, float t);
float SmoothStep(float from, float to, float t);
// Critically damped spring approximation; maxSpeed caps the change, smoothTime has a minimum
// of 0.0001, and the result never overshoots the target.
float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                 float maxSpeed, float deltaTime);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed, float deltaTime);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float maxSpeed, float deltaTime);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime);
// Round half to even, as the .NET default rounding ("F0", Math.Round).
double RoundHalfEven(double v);
int RoundToInt(float v);  // half to even
int FloorToInt(float v);
int CeilToInt(float v);
// 2-D gradient noise answering 0..1 (values slightly outside may be clamped).
float PerlinNoise(float x, float y);

// --- vector helpers ---
float Angle(const Vec3& from, const Vec3& to);                          // 0..180
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);  // -180..180
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);  // t clamped
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);
Vec3 Project(const Vec3& v, const Vec3& onNormal);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
Vec3 Normalized(const Vec3& v);  // zero for tiny vectors instead of NaN
float Magnitude(const Vec3& v);
float SqrMagnitude(const Vec3& v);
float Distance(const Vec3& a, const Vec3& b);
Vec3 Scale(const Vec3& a, const Vec3& b);
Vec3 Reflect(const Vec3& dir, const Vec3& normal);
Vec3 Slerp(const Vec3& a, const Vec3& b, float t);

// --- rotations ---
Quat FromEuler(const Vec3& eulerDegrees);
Quat FromEuler(float x, float y, float z);
Vec3 ToEuler(const Quat& q);  // each component in 0..360
Quat AngleAxis(float degrees, const Vec3& axis);
Quat LookRotation(const Vec3& forward, const Vec3& up = vec3::up);
Quat FromToRotation(const Vec3& from, const Vec3& to);
Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped
Quat Lerp(const Quat& a, const Quat& b, float t);   // normalised lerp
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float Angle(const Quat& a, const Quat& b);
Quat Inverse(const Quat& q);

// --- records ---
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};
Color Lerp(const Color& a, const Color& b, float t);

// Stores a value unless the field already holds exactly it. Values set every frame are mostly
// the ones already there, and writing the same bits again would only dirty the line. Floats
// compare by their bits, so 0 against -0 (and NaNs) still store what a plain assignment would.
inline void StoreIfChanged(float& to, float v) {
  if (std::bit_cast<uint32_t>(to) != std::bit_cast<uint32_t>(v)) to = v;
}
inline void StoreIfChanged(bool& to, bool v) {
  if (to != v) to = v;
}
inline void StoreIfChanged(Color& to, const Color& v) {
  StoreIfChanged(to.r, v.r);
  StoreIfChanged(to.g, v.g);
  StoreIfChanged(to.b, v.b);
  StoreIfChanged(to.a, v.a);
}

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(const Vec2& p) const;
  bool operator==(const Rect&) const = default;
};

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // kept normalised by the maker
  Vec3 GetPoint(float d) const { return origin + direction * d; }
};

struct Bounds {
  Vec3 center{0};
  Vec3 extents{0};
  Bounds() = default;
  Bounds(const Vec3& c, const Vec3& size) : center(c), extents(size * 0.5f) {}
  Vec3 size() const { return extents * 2.0f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  void SetMinMax(const Vec3& mn, const Vec3& mx);
  void Encapsulate(const Vec3& p);
  void Encapsulate(const Bounds& b);
  void Expand(float amount);
  bool Contains(const Vec3& p) const;
  bool Intersects(const Bounds& o) const;
  Vec3 ClosestPoint(const Vec3& p) const;
  bool IntersectRay(const Ray& r, float* distance = nullptr) const;
};

// Keyed curve: cubic Hermite between keys, clamped to the end values outside the keys.
struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};
class AnimationCurve {
 public:
  std::vector<Keyframe> keys;
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> k);
  // Keys with tangents computed as a smooth curve (like an editor's auto tangents).
  static AnimationCurve Smooth(std::initializer_list<std::pair<float, float>> points);
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  void AddKey(float time, float value);  // keeps keys sorted; tangents smoothed
  float Evaluate(float t) const;         // 0 with no keys
  int length() const { return static_cast<int>(keys.size()); }
  void SmoothTangents();
};

}  // namespace eng
