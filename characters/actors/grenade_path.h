#pragma once
// Prediction of a thrown grenade's flight, and the list of live grenades.
#include <span>

#include "engine/core/math.h"

namespace Ostrim {

class CharacterMotor;
class Grenade;

struct GrenadeDescription {
  float Gravity = 12.5f;
  float Duration = 3;  // seconds simulated
  float Bounciness = 0.4f;
};

struct GrenadePath {
  // Throw origin relative to the character (standing or low), turned by angle about up.
  static eng::Vec3 StandingOrigin();
  static eng::Vec3 CrouchOrigin();
  static eng::Vec3 Origin(const CharacterMotor& motor, float angle, bool leftHand = false);

  // One simulated step: bounces off geometry (velocity reflected and scaled by bounciness).
  static void Step(eng::Vec3& position, eng::Vec3& velocity, float dt, float gravity, float bounciness);

  // Writes the predicted positions from start (entry 0) toward target, launched at the
  // steeper ballistic angle (at most 45 degrees) that reaches it with at most maxVelocity.
  // Answers the number of entries written.
  static int Calculate(const eng::Vec3& start, const eng::Vec3& target, float maxVelocity,
                       const GrenadeDescription& description, std::span<eng::Vec3> buffer, float dt);
  // The same from a launch angle (degrees above the horizontal) and speed along direction.
  static int Calculate(const eng::Vec3& start, const eng::Vec3& direction, float angle, float speed,
                       const GrenadeDescription& description, std::span<eng::Vec3> buffer, float dt);
};

struct GrenadeList {
  static void Add(Grenade* g);
  static void Remove(Grenade* g);
  static int Count();
  static Grenade* Get(int index);
};

}  // namespace Ostrim
