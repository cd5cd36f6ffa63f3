#pragma once
// Geometry and smoothing helpers shared by the actor package.
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace Ostrim {

class DarkZone;
class LightZone;
class GrassZone;

struct Util {
  // Shared buffers of overlap and ray queries (results are valid until the next query).
  static constexpr int kMaxColliders = 256;
  static constexpr int kMaxHits = 256;
  static std::span<eng::Collider*> Colliders();
  static std::span<eng::RaycastHit> Hits();

  // The fraction of the way a smoothed value moves toward its target this frame:
  // 1 - e^(-2 * rate * frame time), clamped to 0..1.
  static float LerpFraction(float rate);
  static void Lerp(eng::Vec3& value, const eng::Vec3& target, float rate);
  static float Lerp(float value, float target, float rate);
  static void LerpAngle(float& value, float target, float rate);
  static void Lerp(eng::Quat& value, const eng::Quat& target, float rate);

  // Degrees from +Z of the horizontal part, negative when x is negative; 0 for zero length.
  static float HorizontalAngle(const eng::Vec3& v);
  static eng::Vec3 HorizontalVector(float angle);
  // Distance between a and b, ignoring the height difference when the slope between them is
  // below maxVerticalAngle degrees.
  static float HorizontalDistance(const eng::Vec3& a, const eng::Vec3& b, float maxVerticalAngle);

  // The point of segment a-b closest to p, projected horizontally (clamped to the ends).
  static eng::Vec3 FindClosestToPath(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& p);
  static float DistanceToSegment(const eng::Vec3& p, const eng::Vec3& a, const eng::Vec3& b);
  static eng::Vec3 VectorToSegment(const eng::Vec3& p, const eng::Vec3& a, const eng::Vec3& b);

  // True when a sphere of `radius` swept from origin along direction for `distance` meets no
  // solid geometry or character other than the colliders of `ignore` (its object and children).
  static bool IsFree(const eng::GameObject* ignore, const eng::Vec3& origin, const eng::Vec3& direction,
                     float distance, float radius = 0.3f);

  // The nearest point where a ray from origin toward target (over their distance, static
  // geometry, triggers ignored) meets a collider not belonging to `ignore`'s object, farther
  // than minDistance from origin; target itself when there is none.
  static eng::Vec3 GetClosestStaticHit(const eng::Vec3& origin, const eng::Vec3& target, float minDistance,
                                       const eng::GameObject* ignore);

  // View distance after the zones the viewer stands in: dark and grass zones can only lower it,
  // light zones can only raise it.
  // Zones that have gone away are skipped.
  static float GetViewDistance(float viewDistance, const std::vector<eng::Ref<DarkZone>>& dark,
                               const std::vector<eng::Ref<LightZone>>& light,
                               const std::vector<eng::Ref<GrassZone>>& grass, bool isAlerted);
};

}  // namespace Ostrim
