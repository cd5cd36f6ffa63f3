/*
 * Smooths values over time, measures angles and distances on the ground plane, and answers ray and
 * sweep questions about the level. The smoothing functions all take their step from LerpFraction,
 * so they share one frame-rate behaviour. IsFree and GetClosestStaticHit write into the same
 * static hit buffer, so results read from it must be used up before either is called again.
 */
#include "characters/actors/util.h"

#include <array>
#include <cmath>

#include "characters/actors/layers.h"
#include "characters/actors/zones.h"
#include "engine/core/time.h"

namespace Ostrim {

namespace {
std::array<eng::Collider*, Util::kMaxColliders> g_colliders{};
std::array<eng::RaycastHit, Util::kMaxHits> g_hits{};
}  // namespace

std::span<eng::Collider*> Util::Colliders() { return g_colliders; }
std::span<eng::RaycastHit> Util::Hits() { return g_hits; }

float Util::LerpFraction(float rate) {
  // The exponential makes the pace independent of frame rate: with rate 5, one frame of 0.1 s
  // leaves e^-1 of the gap, and two frames of 0.05 s leave e^-0.5 twice, which is the same.
  return eng::Clamp01(1.0f - std::exp(-2.0f * rate * eng::Time::deltaTime()));
}

void Util::Lerp(eng::Vec3& value, const eng::Vec3& target, float rate) {
  value += (target - value) * LerpFraction(rate);
}

float Util::Lerp(float value, float target, float rate) {
  return value + (target - value) * LerpFraction(rate);
}

void Util::LerpAngle(float& value, float target, float rate) {
  // Moves the short way round, so value may leave 0..360: from 350 toward 10 it climbs to 370.
  value += eng::DeltaAngle(value, target) * LerpFraction(rate);
}

void Util::Lerp(eng::Quat& value, const eng::Quat& target, float rate) {
  value = eng::Slerp(value, target, LerpFraction(rate));
}

float Util::HorizontalAngle(const eng::Vec3& v) {
  if (v.x == 0 && v.z == 0) return 0;
  // With x before z, 0 degrees is +Z and 90 is +X, the convention HorizontalVector turns back into
  // a direction.
  return std::atan2(v.x, v.z) * eng::Rad2Deg;
}

eng::Vec3 Util::HorizontalVector(float angle) {
  const float r = angle * eng::Deg2Rad;
  return {std::sin(r), 0, std::cos(r)};
}

float Util::HorizontalDistance(const eng::Vec3& a, const eng::Vec3& b, float maxVerticalAngle) {
  eng::Vec3 d = b - a;
  const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
  // For points 4 apart and 3 up the slope is about 37 degrees: a limit of 45 answers 4, a limit of
  // 30 answers 5.
  const float slope = std::atan2(std::fabs(d.y), horizontal) * eng::Rad2Deg;
  if (slope < maxVerticalAngle) return horizontal;
  return eng::Magnitude(d);
}

eng::Vec3 Util::FindClosestToPath(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& p) {
  const eng::Vec2 ab{b.x - a.x, b.z - a.z};
  const eng::Vec2 ap{p.x - a.x, p.z - a.z};
  const float len2 = glm::dot(ab, ab);
  if (len2 <= 1e-12f) return a;
  // The fraction is found on the ground plane but applied to the full segment, so the result takes
  // its height from a-b and not from p.
  const float t = eng::Clamp01(glm::dot(ap, ab) / len2);
  return a + (b - a) * t;
}

eng::Vec3 Util::VectorToSegment(const eng::Vec3& p, const eng::Vec3& a, const eng::Vec3& b) {
  const eng::Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  if (len2 <= 1e-12f) return a - p;
  const float t = eng::Clamp01(glm::dot(p - a, ab) / len2);
  return a + ab * t - p;
}

float Util::DistanceToSegment(const eng::Vec3& p, const eng::Vec3& a, const eng::Vec3& b) {
  return eng::Magnitude(VectorToSegment(p, a, b));
}

bool Util::IsFree(const eng::GameObject* ignore, const eng::Vec3& origin, const eng::Vec3& direction,
                  float distance, float radius) {
  const eng::Vec3 dir = eng::Normalized(direction);
  if (eng::SqrMagnitude(dir) < 0.5f) return true;
  auto hits = Hits();
  const int n = eng::Physics::SphereCastNonAlloc(origin, radius, dir, hits, distance,
                                                 Layers::Mask(Layers::Geometry | Layers::Character),
                                                 eng::QueryTriggerInteraction::Ignore);
  for (int i = 0; i < n; ++i) {
    const eng::RaycastHit& h = hits[static_cast<size_t>(i)];
    if (!h.collider || h.collider->isTrigger) continue;
    // A sweep from within a character would otherwise be stopped by that character's own
    // colliders.
    if (ignore && h.collider->transform().IsChildOf(ignore->transform())) continue;
    return false;
  }
  return true;
}

eng::Vec3 Util::GetClosestStaticHit(const eng::Vec3& origin, const eng::Vec3& target, float minDistance,
                                    const eng::GameObject* ignore) {
  const eng::Vec3 delta = target - origin;
  const float distance = eng::Magnitude(delta);
  if (distance <= 0) return target;
  auto hits = Hits();
  const int n = eng::Physics::RaycastNonAlloc(origin, delta / distance, hits, distance, Layers::Mask(Layers::Geometry),
                                              eng::QueryTriggerInteraction::Ignore);
  const eng::RaycastHit* best = nullptr;
  for (int i = 0; i < n; ++i) {
    const eng::RaycastHit& h = hits[static_cast<size_t>(i)];
    // Only the exact object is ignored here; colliders on its children still count, unlike in
    // IsFree.
    if (!h.collider || h.collider->isTrigger || &h.collider->gameObject() == ignore) continue;
    if (h.distance <= minDistance) continue;
    if (!best || h.distance < best->distance) best = &h;
  }
  return best ? best->point : target;
}

namespace {
template <class Z>
float ZoneValue(const Z& z, float viewDistance, float value) {
  // A multiplier scales the viewer's base distance, not the running result, so zones do not
  // compound: two dark zones of 0.5 turn 20 into 10, not 5.
  return z.Type == ZoneType::Multiplier ? value * viewDistance : value;
}
}  // namespace

float Util::GetViewDistance(float viewDistance, const std::vector<eng::Ref<DarkZone>>& dark,
                            const std::vector<eng::Ref<LightZone>>& light,
                            const std::vector<eng::Ref<GrassZone>>& grass, bool isAlerted) {
  // The order decides overlaps. From a base of 20, a dark zone of 0.5 gives 10, a light zone of
  // 1.5 then lifts it to 30, and a grass zone of 0.5 brings it back to 10.
  float result = viewDistance;
  for (const auto& z : dark)
    if (z) result = std::min(result, ZoneValue(*z, viewDistance, isAlerted ? z->AlertValue : z->DefaultValue));
  for (const auto& z : light)
    if (z) result = std::max(result, ZoneValue(*z, viewDistance, z->Value));
  for (const auto& z : grass)
    if (z) result = std::min(result, ZoneValue(*z, viewDistance, isAlerted ? z->AlertValue : z->DefaultValue));
  return result;
}

}  // namespace Ostrim
