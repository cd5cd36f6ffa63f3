#pragma once
// The officer from the player template on a flat ground, behind its third-person camera.
#include "characters/actors/util.h"
#include "characters/player/character_inventory.h"
#include "characters/player/player_input.h"
#include "characters/player/third_person_camera.h"
#include "characters/player/third_person_controller.h"
#include "content/characters/player_content.h"
#include "engine/input/devices.h"
#include "engine/input/legacy.h"
#include "tests/characters/character_fixture.h"

namespace patrol::test {

// A melee-only weapon that always allows an attack.
class TestFist final : public Ostrim::BaseMelee {
  ENG_COMPONENT(TestFist)
  bool Request() override { return true; }
};

class TestGun final : public Ostrim::BaseGun {
  ENG_COMPONENT(TestGun)
  bool CanLoad() const override { return true; }
};

class PlayerTest : public CharacterTest {
 protected:
  struct Rig {
    eng::GameObject* object;
    Ostrim::CharacterMotor* motor;
    Ostrim::ThirdPersonController* controller;
    Ostrim::ThirdPersonInput* input;
    Ostrim::ThirdPersonCamera* camera;
  };

  // An item carrying the weapon component T, part of the officer template so copies keep it.
  template <class T>
  static Ostrim::WeaponDescription Item(eng::GameObject& tmpl, const char* name) {
    auto& item = eng::GameObject::Create(name);
    item.transform().SetParent(&tmpl.transform());
    item.AddComponent<T>();
    Ostrim::WeaponDescription w;
    w.RightItem = &item;
    return w;
  }

  // configure runs on the template before the officer is made from it.
  template <class F>
  Rig Officer(const eng::Vec3& p, float yaw, F&& configure) {
    auto& tmpl = content::BuildPlayerOfficerTemplate();
    configure(tmpl);
    auto& go = eng::Instantiate(tmpl, p, eng::AngleAxis(yaw, eng::vec3::up));
    auto& cam = content::BuildPlayerCamera(go);
    Rig r{&go, go.GetComponent<Ostrim::CharacterMotor>(), go.GetComponent<Ostrim::ThirdPersonController>(),
          go.GetComponent<Ostrim::ThirdPersonInput>(), cam.GetComponent<Ostrim::ThirdPersonCamera>()};
    return r;
  }
  Rig Officer(const eng::Vec3& p = {0, 0, 0}, float yaw = 0) {
    return Officer(p, yaw, [](eng::GameObject&) {});
  }

  static void Stick(float h, float v) {
    eng::input::TouchKit::SetAxis("Horizontal", h);
    eng::input::TouchKit::SetAxis("Vertical", v);
  }
  // Angle of the horizontal part of v, degrees from +Z.
  static float Heading(const eng::Vec3& v) { return Ostrim::Util::HorizontalAngle(v); }
};

}  // namespace patrol::test
