/*
 * Predicts the arc of a thrown grenade and keeps the list of live ones. A target is first turned
 * into a launch angle and speed, those into a velocity, and the velocity is stepped until time,
 * buffer or motion runs out. Step holds the motion itself, bounce included. The list keeps bare
 * pointers it does not own, so a grenade must be taken off before it is destroyed.
 */
#include "characters/actors/grenade_path.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "characters/motor/character_motor.h"
#include "characters/weapons/weapons.h"
#include "engine/core/event.h"
#include "engine/physics/physics.h"

namespace Ostrim {

eng::Vec3 GrenadePath::StandingOrigin() { return {0.33f, 1.88f, 0}; }
eng::Vec3 GrenadePath::CrouchOrigin() { return {0.5f, 1.43f, 0}; }

eng::Vec3 GrenadePath::Origin(const CharacterMotor& motor, float angle, bool leftHand) {
  // The offset comes from the motor's own settings and is mirrored across x for the left hand.
  eng::Vec3 o = motor.IsInLowCover() ? motor.Grenade.CrouchOrigin : motor.Grenade.StandingOrigin;
  if (leftHand) o.x = -o.x;
  return eng::AngleAxis(angle, eng::vec3::up) * o + motor.transform().position();
}

void GrenadePath::Step(eng::Vec3& position, eng::Vec3& velocity, float dt, float gravity, float bounciness) {
  const float speed = eng::Magnitude(velocity);
  if (speed > 1e-6f) {
    const eng::Vec3 dir = velocity / speed;
    eng::RaycastHit hit;
    // The ray starts 0.1 behind the grenade so that a surface it already touches is still met: at
    // speed 10 and dt 0.02 the ray is 0.3 long. After a hit the rest of the step's travel is
    // dropped.
    if (eng::Physics::Raycast(position - dir * 0.1f, dir, hit, speed * dt + 0.1f, Layers::Mask(Layers::Geometry),
                              eng::QueryTriggerInteraction::Ignore)) {
      position = hit.point;
      velocity = eng::Reflect(velocity, hit.normal) * bounciness;
    } else {
      position += velocity * dt;
    }
  }
  velocity -= eng::vec3::up * gravity * dt;
}

namespace {
int Simulate(const eng::Vec3& start, eng::Vec3 velocity, const GrenadeDescription& d, std::span<eng::Vec3> buffer,
             float dt) {
  if (buffer.empty()) return 0;
  buffer[0] = start;
  int count = 1;
  // Time would not advance toward Duration, so only the start is written.
  if (dt <= 0) return count;
  eng::Vec3 p = start;
  float time = 0;
  while (time < d.Duration && count < static_cast<int>(buffer.size()) && eng::Magnitude(velocity) > 0.1f) {
    GrenadePath::Step(p, velocity, dt, d.Gravity, d.Bounciness);
    time += dt;
    buffer[static_cast<size_t>(count++)] = p;
  }
  return count;
}
}  // namespace

int GrenadePath::Calculate(const eng::Vec3& start, const eng::Vec3& direction, float angle, float speed,
                           const GrenadeDescription& description, std::span<eng::Vec3> buffer, float dt) {
  eng::Vec3 flat = eng::Normalized(eng::Vec3{direction.x, 0, direction.z});
  // A vertical direction has no horizontal part and falls back to +Z.
  if (eng::SqrMagnitude(flat) < 0.5f) flat = eng::vec3::forward;
  const float r = angle * eng::Deg2Rad;
  const eng::Vec3 v = (flat * std::cos(r) + eng::vec3::up * std::sin(r)) * speed;
  return Simulate(start, v, description, buffer, dt);
}

int GrenadePath::Calculate(const eng::Vec3& start, const eng::Vec3& target, float maxVelocity,
                           const GrenadeDescription& description, std::span<eng::Vec3> buffer, float dt) {
  const eng::Vec3 d = target - start;
  const float x = std::sqrt(d.x * d.x + d.z * d.z);
  const float y = d.y;
  const float g = description.Gravity;
  const float v = maxVelocity;
  float angle = 45;
  float speed = v;
  const float disc = v * v * v * v - g * (g * x * x + 2 * y * v * v);
  // With gravity 12.5, maxVelocity 10 and a level target 4 away, disc is 7500 and the steep root
  // about 75 degrees, so the throw becomes 45 degrees at about 7.07. A negative disc means the
  // target is out of reach, and 45 degrees at full speed stands.
  if (disc >= 0 && x > 1e-4f && g > 0) {
    const float steep = std::atan((v * v + std::sqrt(disc)) / (g * x)) * eng::Rad2Deg;
    if (steep > 45) {
      // Too steep: throw at 45 degrees with the speed that reaches the target, v² = g x² / (x - y).
      const float denom = x - y;  // tan(45) = 1
      if (denom > 1e-4f) speed = std::sqrt(g * x * x / (2 * 0.5f * denom));
      angle = 45;
    } else {
      angle = steep;
    }
  }
  return Calculate(start, d, angle, speed, description, buffer, dt);
}

namespace {
struct LiveGrenades {
  std::vector<Grenade*> list;
  LiveGrenades() {
    eng::detail::RegisterStaticReset(this, [this] { list.clear(); });
  }
};
LiveGrenades& L() {
  static LiveGrenades l;
  return l;
}
}  // namespace

void GrenadeList::Add(Grenade* g) {
  auto& l = L().list;
  if (g && std::find(l.begin(), l.end(), g) == l.end()) l.push_back(g);
}

void GrenadeList::Remove(Grenade* g) {
  auto& l = L().list;
  // Entries behind the removed one move down, so an index must not be kept across this call.
  l.erase(std::remove(l.begin(), l.end(), g), l.end());
}

int GrenadeList::Count() { return static_cast<int>(L().list.size()); }

Grenade* GrenadeList::Get(int index) {
  auto& l = L().list;
  if (index < 0 || index >= static_cast<int>(l.size())) return nullptr;
  return l[static_cast<size_t>(index)];
}

}  // namespace Ostrim
