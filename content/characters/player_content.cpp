#include "content/characters/player_content.h"

#include "characters/motor/character_motor.h"
#include "characters/player/character_inventory.h"
#include "characters/player/player_input.h"
#include "characters/player/third_person_camera.h"
#include "characters/player/third_person_controller.h"
#include "content/characters/character_reporter.h"
#include "content/characters/humanoid_content.h"
#include "content/gameplay/checks_content.h"
#include "engine/core/component.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"

namespace content {

eng::GameObject& BuildPlayerOfficerTemplate() {
  eng::GameObject& go = BuildHumanoidTemplate();
  go.SetName(kPlayerOfficerTemplate);
  go.SetTag("Player");
  AddPlayerProxyCollider(go, {0, 0.9f, 0}, 0.25f);  // what the civilian spawner keeps its distance from
  if (!go.GetComponent<Ostrim::CharacterInventory>()) go.AddComponent<Ostrim::CharacterInventory>();
  go.AddComponentWith<Ostrim::ThirdPersonController>([](Ostrim::ThirdPersonController& c) {
    // Markers of a grenade's predicted flight and landing while one is in hand.
    for (auto [field, name] : {std::pair{&c.PathPreview, "GrenadePathPreview"},
                               std::pair{&c.ExplosionPreview, "GrenadeExplosionPreview"}}) {
      eng::GameObject* t = eng::Resources::Load<eng::GameObject>(name);
      *field = t ? t : &eng::GameObject::CreateTemplate(name);
    }
  });
  go.AddComponentWith<Ostrim::ThirdPersonInput>([](Ostrim::ThirdPersonInput& in) {
    // Phones have no cursor to lock: the touch pad and a mouse turn the camera all the time.
    in.RotateWhenUnlocked = true;
  });
  return go;
}

eng::GameObject& SpawnPlayerOfficer(const eng::Vec3& position, float yaw) {
  eng::GameObject* tmpl = eng::Resources::Load<eng::GameObject>(kPlayerOfficerTemplate);
  if (!tmpl) tmpl = &BuildPlayerOfficerTemplate();
  eng::GameObject& go = eng::Instantiate(*tmpl, position, eng::AngleAxis(yaw, eng::vec3::up));
  go.SetName("Officer");
  return go;
}

eng::GameObject& BuildPlayerCamera(eng::GameObject& officer) {
  auto& go = eng::GameObject::Create("PlayerCamera");
  go.SetTag("MainCamera");
  go.AddComponentWith<eng::Camera>([](eng::Camera& c) { c.SetNearClipPlane(0.1f); });
  go.AddComponentWith<Ostrim::ThirdPersonCamera>([&](Ostrim::ThirdPersonCamera& cam) {
    cam.Target = officer.GetComponent<Ostrim::CharacterMotor>();
  });
  return go;
}

void BuildOnFootTestScene() {
  DefineActorLayers();
  BuildStaticBox("Ground", {0, -0.5f, 0}, {60, 1, 60});
  BuildStaticBox("Wall", {0, 1.5f, 8}, {8, 3, 0.5f});
  BuildStaticBox("Crate", {5, 0.5f, 3}, {1, 1, 1});
  BuildStaticBox("Step", {-5, 0.15f, 3}, {2, 0.3f, 2});
  // West of the start, lanes that all lead away from the camera (+z): a low barrier to take
  // cover behind, a platform to climb, a rail beyond it to vault and a dummy to punch.
  BuildCover("Barrier", {-10, 0, 4}, 3, 1.0f, 0.6f, 0);
  BuildCover("Platform", {-16, 0, 4}, 3, 1.4f, 2.0f, 0);
  BuildCover("Rail", {-16, 0, 8}, 3, 1.0f, 0.2f, 0);
  auto& dummy = SpawnHumanoid({-16, 0, 10.6f}, 1, 180);
  dummy.SetName("Dummy");
  dummy.AddComponent<CharacterReporter>();
  auto& suspect = SpawnHumanoid({-10, 0, 14}, 1, 180);
  suspect.SetName("Suspect");
  suspect.AddComponent<CharacterReporter>();
  auto& officer = SpawnPlayerOfficer({0, 0, 0});
  officer.AddComponent<CharacterReporter>();
  BuildPlayerCamera(officer);
}

void RegisterPlayerContent() {
  DefineActorLayers();
  eng::Resources::RegisterTemplate(kPlayerOfficerTemplate,
                                   []() -> eng::GameObject& { return BuildPlayerOfficerTemplate(); });
  eng::SceneManager::Register("OnFootTest", -1, [] { BuildOnFootTestScene(); });
}

}  // namespace content
