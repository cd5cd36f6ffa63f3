/*
 * Keeps a record for each registered character motor, in a list for index access and a map for
 * look-up by scene object, plus one for the main player. Register builds a fresh record and writes
 * it to both containers. Look-up by object also fills the map on a miss, so the map can hold
 * objects that are not in the list. The Character methods at the end place a record's object in
 * the main camera's view.
 */
#include "characters/actors/characters.h"

#include <unordered_map>

#include "characters/actors/base_actor.h"
#include "characters/motor/character_motor.h"
#include "characters/player/player_input.h"
#include "engine/core/event.h"
#include "engine/render/camera.h"

namespace Ostrim {

namespace {
struct Registry {
  Character main;
  std::vector<Character> list;
  std::unordered_map<const eng::GameObject*, Character> map;
  Registry() {
    eng::detail::RegisterStaticReset(this, [this] {
      main = Character{};
      list.clear();
      map.clear();
    });
  }
};
Registry& R() {
  static Registry r;
  return r;
}

Character MakeRecord(CharacterMotor* motor) {
  Character c;
  c.IsValid = true;
  c.Object = &motor->gameObject();
  c.Motor = motor;
  c.Actor = motor->GetComponent<BaseActor>();
  return c;
}

bool HasPlayerInput(const eng::GameObject& g) {
  for (auto& c : g.components())
    if (dynamic_cast<const IPlayerInput*>(c.get())) return true;
  return false;
}
}  // namespace

Character& Characters::MainPlayer() { return R().main; }

void Characters::Register(CharacterMotor* motor) {
  if (!motor) return;
  auto& r = R();
  Character rec = MakeRecord(motor);
  r.map[&motor->gameObject()] = rec;
  // The first registered motor whose object has player input becomes the main player; later ones
  // do not replace it while its object is set.
  if (!r.main.Object && HasPlayerInput(motor->gameObject())) r.main = rec;
  for (auto& c : r.list) {
    if (c.Motor.get() == motor) {
      // Registering again refreshes the record in place, so the character keeps its index and is
      // not listed twice.
      c = rec;
      return;
    }
  }
  r.list.push_back(rec);
}

void Characters::Unregister(CharacterMotor* motor) {
  if (!motor) return;
  auto& r = R();
  r.map.erase(&motor->gameObject());
  for (auto it = r.list.begin(); it != r.list.end(); ++it) {
    if (it->Motor.get() == motor) {
      r.list.erase(it);
      break;
    }
  }
}

bool Characters::Contains(const CharacterMotor* motor) {
  for (auto& c : R().list)
    if (c.Motor.get() == motor) return true;
  return false;
}

Character Characters::Get(eng::GameObject* object) {
  if (!object) return {};
  auto& r = R();
  auto it = r.map.find(object);
  // A record made for an object without a motor has no Object and fails this test. Such an object
  // is examined again on the next call, so a motor added later is found.
  if (it != r.map.end() && it->second.Object.get() == object) return it->second;
  Character c;
  if (auto* motor = object->GetComponent<CharacterMotor>()) c = MakeRecord(motor);
  r.map[object] = c;
  return c;
}

Character Characters::Get(int index) {
  auto& l = R().list;
  if (index < 0 || index >= static_cast<int>(l.size())) return {};
  return l[static_cast<size_t>(index)];
}

int Characters::Count() { return static_cast<int>(R().list.size()); }

// Returns copies, so the caller may register or unregister characters while going through the
// result.
std::vector<Character> Characters::AllAlive() {
  std::vector<Character> out;
  for (auto& c : R().list)
    if (c.IsValid && c.Motor && c.Motor->IsAlive) out.push_back(c);
  return out;
}

eng::Vec3 Character::ViewportPoint() const {
  eng::Camera* cam = eng::Camera::main();
  if (!Object || !cam) return eng::vec3::zero;
  return cam->WorldToViewportPoint(Object->transform().position());
}

bool Character::IsInSight(float margin) const {
  eng::Camera* cam = eng::Camera::main();
  if (!Object || !cam) return false;
  const eng::Vec3 p = ViewportPoint();
  const float w = static_cast<float>(eng::Screen::width());
  // The margin is a share of the screen height, rescaled here so that it covers as many pixels
  // sideways. At 1920 by 1080, a margin of 0.1 is 108 pixels, which makes 0.05625 of the width.
  const float h = margin * static_cast<float>(eng::Screen::height()) / (w > 0 ? w : 1);
  // A point behind the camera can still have x and y within range, so its depth must be positive
  // too.
  return p.x >= -h && p.x <= 1 + h && p.y >= -margin && p.y <= 1 + margin && p.z > 0;
}

}  // namespace Ostrim
