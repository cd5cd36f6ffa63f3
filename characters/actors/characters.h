#pragma once
// Registry of the living character motors, and the main (human-controlled) player.
#include <vector>

#include "engine/core/component.h"

namespace Ostrim {

class CharacterMotor;
class BaseActor;

struct Character {
  bool IsValid = false;
  eng::Ref<eng::GameObject> Object;
  eng::Ref<CharacterMotor> Motor;
  eng::Ref<BaseActor> Actor;

  // Viewport position in the main camera; (0,0,0) without an object or a camera.
  eng::Vec3 ViewportPoint() const;
  // On screen, with a margin (a fraction of the screen height) around the edges.
  bool IsInSight(float margin) const;
};

struct Characters {
  static Character& MainPlayer();
  static void Register(CharacterMotor* motor);
  static void Unregister(CharacterMotor* motor);
  static bool Contains(const CharacterMotor* motor);
  // Builds and keeps a record on first request for an object not registered yet.
  static Character Get(eng::GameObject* object);
  // An index out of range answers an invalid record.
  static Character Get(int index);
  static int Count();
  static std::vector<Character> AllAlive();
};

}  // namespace Ostrim
