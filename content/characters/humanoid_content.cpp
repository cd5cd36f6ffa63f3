#include "content/characters/humanoid_content.h"

#include <string>
#include <vector>

#include "characters/actors/actor.h"
#include "characters/actors/layers.h"
#include "characters/health/character_health.h"
#include "characters/motor/character_motor.h"
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics.h"

namespace content {

void DefineActorLayers() {
  // Layer numbers are fixed by the actor package; a name is only given to an unnamed layer.
  const std::pair<int, const char*> names[] = {{Ostrim::Layers::kCoverLayer, "Cover"},
                                               {Ostrim::Layers::kScopeLayer, "Scope"},
                                               {Ostrim::Layers::kCharacterLayer, "Character"},
                                               {Ostrim::Layers::kZonesLayer, "Zones"}};
  for (auto& [index, name] : names)
    if (eng::Layers::LayerToName(index).empty()) eng::Layers::Define(index, name);
}

eng::RuntimeAnimatorController& BuildHumanoidController() {
  using eng::AnimatorConditionMode;
  auto& c = eng::RuntimeAnimatorController::Create("HumanoidController");
  for (const char* f : {"Speed", "MovementSpeed", "MovementX", "MovementZ", "Rotation", "SmoothRotation", "ArmLift",
                        "JumpSpeed", "CrouchToStand", "GetHitAngle"})
    c.AddFloat(f);
  c.parameters[0].defaultFloat = 1;
  for (const char* b : {"IsDead", "IsGrounded", "IsFalling", "IsCrouching", "IsMirrored", "IsUsingWeapon",
                        "GetHitMove"})
    c.AddBool(b);
  c.AddInt("MeleeType");
  c.AddInt("GetHitType");
  for (const char* t : {"Jump", "Fall", "Roll", "ImmediateIdle", "ImmediateAim", "Resurrect", "Hit", "ComboHit",
                        "EndMelee", "GetHit", "CancelGetHit", "SuccessfulBlock", "LoadMagazine", "TakeGrenade"})
    c.AddTrigger(t);

  struct Loco {
    const char* name;
    float speed;
    bool crouch;
    float lo, hi;
  };
  const std::vector<Loco> loco = {{"Idle", 0, false, -1, 0.1f},
                                  {"Walk", kHumanoidWalkSpeed, false, 0.1f, 0.75f},
                                  {"Run", kHumanoidRunSpeed, false, 0.75f, 1.5f},
                                  {"Sprint", kHumanoidSprintSpeed, false, 1.5f, 100},
                                  {"CrouchIdle", 0, true, -1, 0.1f},
                                  {"CrouchWalk", kHumanoidCrouchSpeed, true, 0.1f, 100}};
  auto cond = [](AnimatorConditionMode m, const char* p, float t = 0) { return eng::AnimatorCondition{m, p, t}; };
  for (const auto& l : loco) c.AddState(l.name, 1.0f, true).rootVelocity = {0, 0, l.speed};
  auto& layer = c.layers[0];
  for (auto& state : layer.states) {
    for (const auto& to : loco) {
      if (to.name == state.name) continue;
      eng::AnimatorStateTransition t;
      t.destination = to.name;
      t.duration = 0.1f;
      t.conditions = {cond(AnimatorConditionMode::Greater, "MovementSpeed", to.lo),
                      cond(AnimatorConditionMode::Less, "MovementSpeed", to.hi),
                      cond(to.crouch ? AnimatorConditionMode::If : AnimatorConditionMode::IfNot, "IsCrouching")};
      state.transitions.push_back(t);
    }
  }
  auto& jump = c.AddState("Jump", 0.8f, false);
  jump.transitions.push_back({"Idle", {cond(AnimatorConditionMode::If, "IsGrounded")}, true, 0.9f, true, 0.1f});
  auto& fall = c.AddState("Fall", 1.0f, true);
  fall.transitions.push_back({"Idle", {cond(AnimatorConditionMode::If, "IsGrounded")}, false, 1, true, 0.1f});
  auto& roll = c.AddState("Roll", 0.7f, false);
  roll.rootVelocity = {0, 0, 3.5f};
  roll.events.push_back({0.95f, "InputEndRoll", {}});
  roll.transitions.push_back({"Idle", {}, true, 1.0f, true, 0.1f});
  c.AddState("Dead", 1.0f, false).transitions.push_back(
      {"Idle", {cond(AnimatorConditionMode::IfNot, "IsDead")}, false, 1, true, 0.2f});

  auto any = [&](const char* dest, std::vector<eng::AnimatorCondition> conds, float duration) {
    eng::AnimatorStateTransition t;
    t.destination = dest;
    t.conditions = std::move(conds);
    t.duration = duration;
    t.canTransitionToSelf = false;
    c.layers[0].anyStateTransitions.push_back(t);
  };
  any("Dead", {cond(AnimatorConditionMode::If, "IsDead")}, 0.2f);
  any("Jump", {cond(AnimatorConditionMode::If, "Jump")}, 0.1f);
  any("Fall", {cond(AnimatorConditionMode::If, "Fall")}, 0.2f);
  any("Roll", {cond(AnimatorConditionMode::If, "Roll")}, 0.1f);
  any("Idle", {cond(AnimatorConditionMode::If, "ImmediateIdle")}, 0.0f);
  c.layers[0].defaultState = "Idle";
  return c;
}

eng::GameObject& BuildHumanoidTemplate() {
  auto& go = eng::GameObject::CreateTemplate(kHumanoidTemplate);
  go.SetLayer(Ostrim::Layers::kCharacterLayer);
  // The motor sets the body's velocity itself; ground friction would only eat into it.
  auto& slick = eng::Engine::Get().NewAsset<eng::PhysicMaterial>("HumanoidFrictionless");
  slick.dynamicFriction = slick.staticFriction = 0;
  slick.frictionCombine = eng::PhysicMaterialCombine::Minimum;
  go.AddComponentWith<eng::CapsuleCollider>([&](eng::CapsuleCollider& c) {
    c.sharedMaterial = &slick;
    c.radius = 0.3f;
    c.height = 2.0f;
    c.center = {0, 1, 0};
  });
  auto& body = go.AddComponent<eng::Rigidbody>();
  body.SetMass(70);
  body.SetUseGravity(false);  // the motor applies its own gravity
  body.SetFreezeRotation(true);
  auto& anim = go.AddComponent<eng::Animator>();
  anim.SetRuntimeAnimatorController(&BuildHumanoidController());
  go.AddComponent<Ostrim::CharacterHealth>();
  go.AddComponent<Ostrim::CharacterMotor>();
  go.AddComponent<Ostrim::Actor>();
  return go;
}

eng::GameObject& SpawnHumanoid(const eng::Vec3& position, int side, float yaw) {
  eng::GameObject* tmpl = eng::Resources::Load<eng::GameObject>(kHumanoidTemplate);
  if (!tmpl) tmpl = &BuildHumanoidTemplate();
  auto& go = eng::Instantiate(*tmpl, position, eng::AngleAxis(yaw, eng::vec3::up));
  if (auto* a = go.GetComponent<Ostrim::Actor>()) a->Side = side;
  return go;
}

eng::GameObject& BuildStaticBox(const char* name, const eng::Vec3& center, const eng::Vec3& size) {
  auto& go = eng::GameObject::Create(name);
  go.transform().SetPosition(center);
  go.SetLayer(Ostrim::Layers::kGeometryLayer);
  go.navigationStatic = true;
  go.isStatic = true;
  go.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& b) { b.size = size; });
  return go;
}

void BuildActorsTestScene() {
  DefineActorLayers();
  BuildStaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
  BuildStaticBox("Wall", {0, 1, 0}, {6, 2, 1});
  auto& officer = SpawnHumanoid({0, 0, -6}, 0);
  officer.SetName("Officer");
  auto& suspect = SpawnHumanoid({0, 0, 6}, 1, 180);
  suspect.SetName("Suspect");
}

void RegisterCharacterContent() {
  DefineActorLayers();
  eng::Resources::RegisterTemplate(kHumanoidTemplate, []() -> eng::GameObject& { return BuildHumanoidTemplate(); });
  eng::SceneManager::Register("ActorsTest", -1, [] { BuildActorsTestScene(); });
}

}  // namespace content
