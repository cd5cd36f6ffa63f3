/*
 * Builds the characters of the game in code: their animator, body, weapons, effects and cover, and
 * the ActorsTest scene that exercises them. RegisterCharacterContent names the layers and
 * registers the humanoid and grenade templates along with the scene. SpawnHumanoid copies the
 * humanoid template, which already carries its animator controller, three weapons and grenade. The
 * scene builder lays out the covers first, then spawns two opposing actors and gives each a route,
 * a drill and a reporter. State, trigger, event and object names are plain strings that must agree
 * across these functions.
 */
#include "content/characters/humanoid_content.h"

#include "content/characters/enemy_display_content.h"
#include "content/characters/search_content.h"
#include "characters/actors/waypoints.h"
#include "content/characters/actors_drill.h"
#include "content/characters/character_reporter.h"

#include <string>
#include <vector>

#include "characters/actors/actor.h"
#include "characters/actors/layers.h"
#include "characters/effects/character_effects.h"
#include "characters/effects/gun_effects.h"
#include "characters/health/character_health.h"
#include "characters/cover/cover.h"
#include "characters/motor/character_motor.h"
#include "characters/player/character_inventory.h"
#include "characters/weapons/weapons.h"
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics.h"

namespace content {

namespace {
// A short-lived effect (flash, shell, dust, sound) the effect pool copies; named so a run's
// object list shows what was spawned.
eng::GameObject& EffectTemplate(const char* name) {
  // Looks the name up first, so guns and characters asking for the same effect use one template
  // instead of making duplicates.
  if (auto* existing = eng::Resources::Load<eng::GameObject>(name)) return *existing;
  return eng::GameObject::CreateTemplate(name);
}

// The muzzle is an empty child placed muzzleForward ahead of the gun's origin; the effects use it
// as their aim point.
void AddGunEffects(eng::GameObject& gun, float muzzleForward) {
  auto& muzzle = eng::GameObject::Create("Muzzle");
  muzzle.transform().SetParent(&gun.transform(), false);
  muzzle.transform().SetLocalPosition({0, 0.05f, muzzleForward});
  gun.AddComponentWith<Ostrim::GunEffects>([&](Ostrim::GunEffects& fx) {
    fx.Aim = &muzzle;
    fx.Fire = &EffectTemplate("FxMuzzleFlash");
    fx.Shell = &EffectTemplate("FxShell");
    fx.Eject = &EffectTemplate("FxEject");
    fx.EmptyFire = &EffectTemplate("FxEmptyClick");
    fx.Pump = &EffectTemplate("FxPump");
  });
}
}  // namespace

void DefineActorLayers() {
  // Layer numbers are fixed by the actor package; a name is only given to an unnamed layer.
  const std::pair<int, const char*> names[] = {{Ostrim::Layers::kCoverLayer, "Cover"},
                                               {Ostrim::Layers::kScopeLayer, "Scope"},
                                               {Ostrim::Layers::kCharacterLayer, "Character"},
                                               {Ostrim::Layers::kZonesLayer, "Zones"}};
  for (auto& [index, name] : names)
    if (eng::Layers::LayerToName(index).empty()) eng::Layers::Define(index, name);
}

// Layer 0 moves the whole body and layer 1 plays weapon and grenade actions for the arms. States
// are added before the transitions that search for them by name.
eng::RuntimeAnimatorController& BuildHumanoidController() {
  using eng::AnimatorConditionMode;
  auto& c = eng::RuntimeAnimatorController::Create("HumanoidController");
  for (const char* f : {"Speed", "MovementSpeed", "MovementX", "MovementZ", "Rotation", "SmoothRotation", "ArmLift",
                        "JumpSpeed", "CrouchToStand", "GetHitAngle", "CoverDirection", "CoverHeight", "ClimbHeight",
                        "ThrowAngle"})
    c.AddFloat(f);
  // Index 0 is "Speed", the first float added above. Its default is 1, so the order of that list
  // matters.
  c.parameters[0].defaultFloat = 1;
  for (const char* b : {"IsDead", "IsGrounded", "IsFalling", "IsCrouching", "IsMirrored", "IsUsingWeapon",
                        "GetHitMove", "IsWeaponReady", "IsAlternateUse", "IsBlocking", "IsInCover", "IsInLowCover",
                        "IsInTallCoverBack", "IsInTallLeftCover", "IsVault", "HasGrenade"})
    c.AddBool(b);
  for (const char* i : {"MeleeType", "GetHitType", "GunType", "Tool"}) c.AddInt(i);
  // Each trigger here that shares its name with an arm action starts that action, so the two lists
  // must be kept in step.
  for (const char* t : {"Jump", "Fall", "Roll", "ImmediateIdle", "ImmediateAim", "Resurrect", "Hit", "ComboHit",
                        "EndMelee", "GetHit", "CancelGetHit", "SuccessfulBlock", "LoadMagazine", "TakeGrenade",
                        "Equip", "Unequip", "LoadBullet", "Pump", "ThrowGrenade", "Climb", "Arrest", "Pointing",
                        "BallThrow"})
    c.AddTrigger(t);

  struct Loco {
    const char* name;
    float speed;
    bool crouch;
    float lo, hi;
  };
  // The lo and hi columns are bands of MovementSpeed, and they repeat for standing and crouching.
  // A speed of 1.0 while standing fits only Run (0.75 to 1.5); the same speed while crouched fits
  // only CrouchWalk.
  const std::vector<Loco> loco = {{"Idle", 0, false, -1, 0.1f},
                                  {"Walk", kHumanoidWalkSpeed, false, 0.1f, 0.75f},
                                  {"Run", kHumanoidRunSpeed, false, 0.75f, 1.5f},
                                  {"Sprint", kHumanoidSprintSpeed, false, 1.5f, 100},
                                  {"CrouchIdle", 0, true, -1, 0.1f},
                                  {"CrouchWalk", kHumanoidCrouchSpeed, true, 0.1f, 100}};
  auto cond = [](AnimatorConditionMode m, const char* p, float t = 0) { return eng::AnimatorCondition{m, p, t}; };
  for (const auto& l : loco) c.AddState(l.name, 1.0f, true).rootVelocity = {0, 0, l.speed};
  auto& layer = c.layers[0];
  // Only the six locomotion states exist at this point, so each gets five transitions to the
  // others. States added later are not linked here.
  for (auto& state : layer.states) {
    for (const auto& to : loco) {
      if (to.name == state.name) continue;
      eng::AnimatorStateTransition t;
      t.destination = to.name;
      t.duration = 0.1f;
      // Both comparisons are strict, so a speed of exactly 0.75 matches neither Walk nor Run and
      // the current state simply carries on. The last condition leaves movement in cover to the
      // cover states.
      t.conditions = {cond(AnimatorConditionMode::Greater, "MovementSpeed", to.lo),
                      cond(AnimatorConditionMode::Less, "MovementSpeed", to.hi),
                      cond(to.crouch ? AnimatorConditionMode::If : AnimatorConditionMode::IfNot, "IsCrouching"),
                      cond(AnimatorConditionMode::IfNot, "IsInCover")};
      state.transitions.push_back(t);
    }
  }
  // Moving in a cover: sideways along its face, or stepping back out of it.
  struct CoverMove {
    const char* name;
    eng::Vec3 velocity;
    AnimatorConditionMode mode;
    const char* axis;
    float threshold;
  };
  // Sideways moves read MovementX and the step back reads MovementZ, each past a threshold of 0.3
  // so that a slight lean of the input does not start one.
  const CoverMove coverMoves[] = {
      {"CoverWalkLeft", {-kHumanoidCoverSpeed, 0, 0}, AnimatorConditionMode::Less, "MovementX", -0.3f},
      {"CoverWalkRight", {kHumanoidCoverSpeed, 0, 0}, AnimatorConditionMode::Greater, "MovementX", 0.3f},
      {"CoverStepBack", {0, 0, -kHumanoidWalkSpeed}, AnimatorConditionMode::Less, "MovementZ", -0.3f}};
  std::vector<std::string> fromForCover;
  for (const auto& l : loco) fromForCover.push_back(l.name);
  // All three cover states are created before they are linked, because each is also a source for
  // the other two.
  for (const auto& m : coverMoves) {
    c.AddState(m.name, 1.0f, true).rootVelocity = m.velocity;
    fromForCover.push_back(m.name);
  }
  for (const auto& m : coverMoves) {
    // Nine states can lead into a cover move, and skipping the move itself leaves eight
    // transitions for each.
    for (const auto& from : fromForCover) {
      if (from == m.name) continue;
      eng::AnimatorStateTransition t;
      t.destination = m.name;
      t.duration = 0.1f;
      t.conditions = {cond(AnimatorConditionMode::If, "IsInCover"),
                      cond(AnimatorConditionMode::Greater, "MovementSpeed", 0.1f), cond(m.mode, m.axis, m.threshold)};
      c.layers[0].FindState(from)->transitions.push_back(t);
    }
    auto* state = c.layers[0].FindState(m.name);
    // Two separate transitions give an either-or: leaving the cover or stopping each returns to
    // Idle. Both conditions in one transition would have to hold together.
    state->transitions.push_back({"Idle", {cond(AnimatorConditionMode::IfNot, "IsInCover")}, false, 1, true, 0.1f});
    state->transitions.push_back(
        {"Idle", {cond(AnimatorConditionMode::Less, "MovementSpeed", 0.1f)}, false, 1, true, 0.1f});
  }
  // Climbing onto and vaulting over covers; the motor moves the body, these only time it.
  auto& climb = c.AddState("Climb", kHumanoidClimbDuration, false);
  climb.tag = "Climb";
  // With no conditions and an exit time of 1.0, the state returns to Idle by itself once the clip
  // has played through.
  climb.transitions.push_back({"Idle", {}, true, 1.0f, true, 0.1f});
  auto& vault = c.AddState("Vault", kHumanoidVaultDuration, false);
  vault.tag = "Vault";
  vault.transitions.push_back({"Idle", {}, true, 1.0f, true, 0.1f});
  auto& jump = c.AddState("Jump", 0.8f, false);
  // The exit time holds the jump for 0.9 of its 0.8 s, about 0.72 s, so still being grounded at
  // take-off does not end it at once.
  jump.transitions.push_back({"Idle", {cond(AnimatorConditionMode::If, "IsGrounded")}, true, 0.9f, true, 0.1f});
  auto& fall = c.AddState("Fall", 1.0f, true);
  // No exit time here: a fall may end at any moment, as soon as the ground is reached.
  fall.transitions.push_back({"Idle", {cond(AnimatorConditionMode::If, "IsGrounded")}, false, 1, true, 0.1f});
  auto& roll = c.AddState("Roll", 0.7f, false);
  // At 3.5 units per second over 0.7 s, a full roll travels about 2.45 units at normal speed.
  roll.rootVelocity = {0, 0, 3.5f};
  // Fires at 0.95 of the state, before the exit at 1.0, so the end of the roll is announced while
  // the state is still playing.
  roll.events.push_back({0.95f, "InputEndRoll", {}});
  roll.transitions.push_back({"Idle", {}, true, 1.0f, true, 0.1f});
  // Melee: a punch, and a second one chained in its combo window. Each strike's events carry
  // its id (scan and moment events: id × 10 + hand, the right hand being 0).
  struct Strike {
    const char* name;
    const char* start;
    int id;
  };
  // The ids become 10 and 20 in the scan and moment events, both for the right hand, while the
  // start event carries the bare 1 or 2.
  for (const Strike& k : {Strike{"Punch", "InputMeleeAttackStart", 1}, Strike{"ComboPunch", "InputMeleeComboStart", 2}}) {
    auto& st = c.AddState(k.name, kHumanoidPunchDuration, false);
    st.tag = "Melee";
    st.events.push_back({0.02f, k.start, k.id});
    // The event times must stay in this order: the scan opens at 0.25, the strike's moment at 0.4
    // and the combo check at 0.5 fall inside it, and it closes at 0.6 before the attack ends at
    // 0.95.
    st.events.push_back({0.25f, "InputBeginMeleeScan", k.id * 10});
    st.events.push_back({0.4f, "InputMeleeMoment", k.id * 10});
    st.events.push_back({0.5f, "InputMeleeComboCheck", {}});
    st.events.push_back({0.6f, "InputEndMeleeScan", k.id * 10});
    st.events.push_back({0.95f, "InputMeleeAttackEnd", {}});
    st.transitions.push_back({"Idle", {}, true, 1.0f, true, 0.05f});
  }
  // The only way out of Dead in this state's own list is IsDead being cleared.
  c.AddState("Dead", 1.0f, false).transitions.push_back(
      {"Idle", {cond(AnimatorConditionMode::IfNot, "IsDead")}, false, 1, true, 0.2f});

  auto any = [&](const char* dest, std::vector<eng::AnimatorCondition> conds, float duration) {
    eng::AnimatorStateTransition t;
    t.destination = dest;
    t.conditions = std::move(conds);
    t.duration = duration;
    // Keeps a condition that stays true, such as IsDead, from restarting its own state over and
    // over.
    t.canTransitionToSelf = false;
    c.layers[0].anyStateTransitions.push_back(t);
  };
  any("Dead", {cond(AnimatorConditionMode::If, "IsDead")}, 0.2f);
  any("Jump", {cond(AnimatorConditionMode::If, "Jump")}, 0.1f);
  any("Fall", {cond(AnimatorConditionMode::If, "Fall")}, 0.2f);
  any("Punch", {cond(AnimatorConditionMode::If, "Hit")}, 0.05f);
  any("ComboPunch", {cond(AnimatorConditionMode::If, "ComboHit")}, 0.05f);
  any("Idle", {cond(AnimatorConditionMode::If, "EndMelee")}, 0.05f);
  any("Roll", {cond(AnimatorConditionMode::If, "Roll")}, 0.1f);
  // Climb and Vault share one trigger and IsVault picks between them, so the bool has to be right
  // by the time the trigger is set.
  any("Climb", {cond(AnimatorConditionMode::If, "Climb"), cond(AnimatorConditionMode::IfNot, "IsVault")}, 0.05f);
  any("Vault", {cond(AnimatorConditionMode::If, "Climb"), cond(AnimatorConditionMode::If, "IsVault")}, 0.05f);
  // A blend time of zero makes this a cut, unlike the other ways back to Idle.
  any("Idle", {cond(AnimatorConditionMode::If, "ImmediateIdle")}, 0.0f);
  c.layers[0].defaultState = "Idle";

  // Arms: weapon changes, reloads and grenades play over the locomotion, which keeps moving.
  auto& arms = c.AddLayer("Arms", 1);
  // Resting in Empty leaves the arms without an action until a trigger arrives.
  arms.defaultState = "Empty";
  struct Action {
    const char* name;
    float length;
    std::vector<std::pair<float, const char*>> events;
    const char* tag;
  };
  // Event times are fractions of the state's length: Equip lasts 0.5 s, so the weapon is grabbed
  // at 0.2 s and the equip finishes at 0.45 s. The events come before the end, as the state then
  // goes back to Empty.
  const std::vector<Action> actions = {
      {"Equip", 0.5f, {{0.4f, "InputGrabWeapon"}, {0.9f, "InputFinishEquip"}}, ""},
      {"Unequip", 0.4f, {{0.9f, "InputUnequip"}}, ""},
      {"LoadMagazine", kHumanoidMagazineLoadDuration, {{0.95f, "InputEndMagazineLoad"}}, ""},
      {"LoadBullet", 0.5f, {{0.95f, "InputEndBulletLoad"}}, ""},
      {"Pump", 0.4f, {{0.95f, "InputEndPump"}}, ""},
      {"ThrowGrenade", 0.6f, {{0.5f, "InputThrow"}}, "Grenade"}};
  c.AddState("Empty", 1.0f, true, 1);
  // Loops for as long as HasGrenade is set, so the grenade can be held for any length of time
  // before the throw.
  c.AddState("HoldGrenade", 1.0f, true, 1).transitions.push_back(
      {"Empty", {cond(AnimatorConditionMode::IfNot, "HasGrenade")}, false, 1, true, 0.1f});
  for (const auto& a : actions) {
    auto& st = c.AddState(a.name, a.length, false, 1);
    st.tag = a.tag;
    for (const auto& [at, fn] : a.events) st.events.push_back({at, fn, {}});
    st.transitions.push_back({"Empty", {}, true, 1.0f, true, 0.05f});
  }
  auto armsAny = [&](const char* dest, const char* trigger) {
    eng::AnimatorStateTransition t;
    t.destination = dest;
    t.conditions = {cond(AnimatorConditionMode::If, trigger)};
    t.duration = 0.05f;
    t.canTransitionToSelf = false;
    c.layers[1].anyStateTransitions.push_back(t);
  };
  // The action's name serves as both state and trigger, which is why the two have to be spelled
  // alike.
  for (const auto& a : actions) armsAny(a.name, a.name);
  armsAny("HoldGrenade", "TakeGrenade");
  return c;
}

// Builds from scratch without asking the resources for its own name, because the registered
// factory calls it. The parts are put together as children, so that a spawned copy comes with its
// weapons.
eng::GameObject& BuildHumanoidTemplate(const char* name) {
  auto& go = eng::GameObject::CreateTemplate(name);
  go.SetLayer(Ostrim::Layers::kCharacterLayer);
  // The motor sets the body's velocity itself; ground friction would only eat into it.
  auto& slick = eng::Engine::Get().NewAsset<eng::PhysicMaterial>("HumanoidFrictionless");
  slick.dynamicFriction = slick.staticFriction = 0;
  // Taking the smaller of two frictions lets the zero win against whatever surface the body
  // touches.
  slick.frictionCombine = eng::PhysicMaterialCombine::Minimum;
  go.AddComponentWith<eng::CapsuleCollider>([&](eng::CapsuleCollider& c) {
    c.sharedMaterial = &slick;
    c.radius = 0.3f;
    c.height = 2.0f;
    // Half the height of 2 puts the capsule's bottom at the origin, so an object's position is
    // where its feet stand.
    c.center = {0, 1, 0};
  });
  auto& body = go.AddComponent<eng::Rigidbody>();
  body.SetMass(70);
  body.SetUseGravity(false);  // the motor applies its own gravity
  // Keeps collisions from tipping the capsule over.
  body.SetFreezeRotation(true);
  auto& anim = go.AddComponent<eng::Animator>();
  anim.SetRuntimeAnimatorController(&BuildHumanoidController());
  go.AddComponent<Ostrim::CharacterHealth>();
  auto& motor = go.AddComponent<Ostrim::CharacterMotor>();
  // A holstered pistol among the owned weapons; hands start empty until one is equipped.
  auto& pistol = BuildPistol();
  pistol.transform().SetParent(&go.transform(), false);
  pistol.transform().SetLocalPosition({0.25f, 1.35f, 0.35f});
  // Owned weapons stay inactive as children until they are equipped.
  pistol.SetActive(false);
  Ostrim::WeaponDescription holstered;
  holstered.RightItem = &pistol;
  motor.Weapons.push_back(holstered);
  auto& rifle = BuildRifle();
  rifle.transform().SetParent(&go.transform(), false);
  rifle.transform().SetLocalPosition({0.2f, 1.3f, 0.45f});
  rifle.SetActive(false);
  Ostrim::WeaponDescription slung;
  slung.RightItem = &rifle;
  // The order of the pushes fixes the slots: pistol 0, rifle 1, fist 2.
  motor.Weapons.push_back(slung);
  auto& fist = eng::GameObject::Create("Fist");
  fist.transform().SetParent(&go.transform(), false);
  fist.transform().SetLocalPosition({0.3f, 1.2f, 0.3f});
  fist.SetActive(false);
  // Fists are an ordinary weapon entry, so they are chosen and reported through the same list as
  // the guns.
  fist.AddComponentWith<Ostrim::MeleeWeapon>([](Ostrim::MeleeWeapon& m) {
    m.Type = Ostrim::WeaponType::Fist;
    m.Damage = kFistDamage;
  });
  Ostrim::WeaponDescription bare;
  bare.RightItem = &fist;
  motor.Weapons.push_back(bare);
  // Taken after the last push, so that the inventory receives all three weapons; one added to the
  // motor later has to be added here as well.
  go.AddComponent<Ostrim::CharacterInventory>().Weapons = motor.Weapons;
  go.AddComponentWith<Ostrim::CharacterEffects>([](Ostrim::CharacterEffects& fx) {
    fx.Step = &EffectTemplate("FxStep");
    fx.Land = &EffectTemplate("FxLand");
    fx.Jump = &EffectTemplate("FxJump");
    fx.Hurt = &EffectTemplate("FxHurt");
    fx.Hit = &EffectTemplate("FxBloodHit");
    fx.BigHit = &EffectTemplate("FxBigBloodHit");
    fx.Block = &EffectTemplate("FxBlock");
    fx.Death = &EffectTemplate("FxDeath");
    fx.Resurrection = &EffectTemplate("FxResurrection");
  });
  // Both hands refer to the same grenade template.
  motor.Grenade.Right = motor.Grenade.Left = &BuildGrenadeTemplate();
  go.AddComponent<Ostrim::Actor>();
  return go;
}

// Uses the registered template when there is one and otherwise builds it on the spot. Yaw is a
// turn about the vertical axis in degrees, and side tells the teams apart.
eng::GameObject& SpawnHumanoid(const eng::Vec3& position, int side, float yaw) {
  eng::GameObject* tmpl = eng::Resources::Load<eng::GameObject>(kHumanoidTemplate);
  if (!tmpl) tmpl = &BuildHumanoidTemplate();
  auto& go = eng::Instantiate(*tmpl, position, eng::AngleAxis(yaw, eng::vec3::up));
  if (auto* a = go.GetComponent<Ostrim::Actor>()) a->Side = side;
  return go;
}

// Center is the middle of the box, not its base, and the size goes on the collider while the
// object's scale is left alone.
eng::GameObject& BuildStaticBox(const char* name, const eng::Vec3& center, const eng::Vec3& size) {
  auto& go = eng::GameObject::Create(name);
  go.transform().SetPosition(center);
  go.SetLayer(Ostrim::Layers::kGeometryLayer);
  // Marks the box for navigation, so that it counts as ground or obstacle there.
  go.navigationStatic = true;
  go.isStatic = true;
  go.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& b) { b.size = size; });
  return go;
}


namespace {
// The two guns below fill this in by position, so a field inserted or moved here silently shifts
// their numbers.
struct GunSpec {
  const char* name;
  Ostrim::WeaponType type;
  float rate;
  bool automatic;
  int magazine, spare;
  float damage, distance, error, alertRange, muzzle;
};

eng::GameObject& BuildGun(const GunSpec& g) {
  auto& go = eng::GameObject::Create(g.name);
  go.AddComponentWith<Ostrim::Gun>([&](Ostrim::Gun& gun) {
    gun.Type = g.type;
    gun.Rate = g.rate;
    gun.IsAutomatic = g.automatic;
    gun.MagazineSize = g.magazine;
    // A new gun starts with a full magazine, and the spare rounds are counted on top of it.
    gun.LoadedBulletsLeft = g.magazine;
    gun.BulletInventory = g.spare;
    gun.Damage = g.damage;
    gun.Distance = g.distance;
    gun.Error = g.error;
    gun.AlertRange = g.alertRange;
  });
  AddGunEffects(go, g.muzzle);
  return go;
}
}  // namespace

eng::GameObject& BuildPistol() {
  // After the magazine come 48 spare rounds, damage 25, distance 50, error 0.5, alert range 30 and
  // a muzzle 0.2 ahead.
  return BuildGun({"Pistol", Ostrim::WeaponType::Pistol, kPistolRate, false, kPistolMagazine, 48, 25, 50, 0.5f, 30, 0.2f});
}

eng::GameObject& BuildRifle() {
  // Against the pistol it is automatic, hits harder (30) and reaches farther (80), but has twice
  // the error and alerts over a wider range (45).
  return BuildGun({"Rifle", Ostrim::WeaponType::Rifle, kRifleRate, true, kRifleMagazine, 90, 30, 80, 1.0f, 45, 0.6f});
}

namespace {
// The registered factory builds through this; asking the resources from inside it would
// call the factory again.
eng::GameObject& MakeGrenadeTemplate() {
  auto& go = eng::GameObject::CreateTemplate(kGrenadeTemplate);
  auto& g = go.AddComponent<Ostrim::Grenade>();
  // A thrown grenade gets a timer of 3, a blast radius of 5 and damage 100.
  g.Timer = 3;
  g.ExplosionRadius = 5;
  g.Damage = 100;
  g.Bounciness = 0.4f;
  return go;
}
}  // namespace

eng::GameObject& BuildGrenadeTemplate() {
  // Prefers the registered template, so that every character shares one; building directly is the
  // fallback when nothing is registered.
  if (auto* existing = eng::Resources::Load<eng::GameObject>(kGrenadeTemplate)) return *existing;
  return MakeGrenadeTemplate();
}

// Makes up to two objects: the solid obstacle, if asked for, and a trigger box that marks it as
// cover. The returned cover belongs to the trigger box.
Ostrim::Cover& BuildCover(const char* name, const eng::Vec3& bottomCenter, float width, float height, float depth,
                          float yaw, bool solid) {
  const eng::Quat rotation = eng::AngleAxis(yaw, eng::vec3::up);
  // Callers give the middle of the base, so the box is raised by half its height: the platform,
  // 1.6 high at y 0, is centred at 0.8.
  const eng::Vec3 center = bottomCenter + eng::vec3::up * (height / 2);
  if (solid) BuildStaticBox(name, center, {width, height, depth}).transform().SetRotation(rotation);
  // The cover box is a unit box scaled to the obstacle, on the cover layer; it only marks
  // the obstacle for cover searches, so it is a trigger.
  auto& go = eng::GameObject::Create(std::string(name) + " Cover");
  go.SetLayer(Ostrim::Layers::kCoverLayer);
  go.isStatic = true;
  go.transform().SetPositionAndRotation(center, rotation);
  go.transform().SetLocalScale({width, height, depth});
  go.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
    b.size = {1, 1, 1};
    b.isTrigger = true;
  });
  return go.AddComponent<Ostrim::Cover>();
}

void BuildActorsTestCovers() {
  DefineActorLayers();
  // A slab 1 thick centred at -0.5 puts the walking surface at y 0, with 20 units of ground on
  // each side of the middle.
  BuildStaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
  // A tall wall between the two sides, usable as cover from either; crates low enough to
  // crouch behind and vault over; a platform to climb onto.
  BuildCover("Wall", {0, 0, 0}, 6, 2, 1, 0, true);
  // A second marker turned by 180 degrees on the same wall. It is not solid, because the first
  // call already made the collider.
  BuildCover("Wall", {0, 0, 0}, 6, 2, 1, 180, false);
  BuildCover("Crate West", {-5, 0, -3}, 2, 1, 0.5f, 0, true);
  BuildCover("Crate East", {5, 0, 3}, 2, 1, 0.5f, 180, true);
  BuildCover("Platform", {8, 0, -4}, 3, 1.6f, 3, 0, true);
}

void BuildActorsTestScene() {
  BuildActorsTestCovers();
  // Turned by 180 degrees, this crate is used from its positive z side, where the suspect comes
  // from; Crate West is used from the opposite side.
  Ostrim::Cover& north = BuildCover("Crate North", {-5, 0, 3}, 2, 1, 0.5f, 180, true);
  Ostrim::Cover* west = nullptr;
  // The covers built above are not returned, so this one is looked up by name. If the name
  // changed, west would stay null and the officer would go on patrolling instead of taking cover.
  for (auto* c : eng::FindObjectsOfType<Ostrim::Cover>())
    if (c->gameObject().name() == "Crate West Cover") west = c;
  // Sides 0 and 1 make the two opponents, and the suspect's yaw of 180 turns it toward the
  // officer.
  auto& officer = SpawnHumanoid({0, 0, -6}, 0);
  officer.SetName("Officer");
  auto& suspect = SpawnHumanoid({0, 0, 6}, 1, 180);
  suspect.SetName("Suspect");
  // Each walks out from behind the wall and turns toward the other's side; whoever sees the
  // other runs for the crate on its side and aims over it.
  auto drill = [](eng::GameObject& self, eng::GameObject& enemy, Ostrim::Cover* cover,
                  std::vector<Ostrim::Waypoint> route) {
    // ActorsDrill reads its patrol from this component on the same object and stands still if the
    // list is missing or empty.
    self.AddComponent<Ostrim::Waypoints>().Points = std::move(route);
    self.AddComponentWith<ActorsDrill>([&](ActorsDrill& d) {
      d.Enemy = enemy.GetComponent<Ostrim::BaseActor>();
      d.CoverTarget = cover;
    });
    self.AddComponent<CharacterReporter>();
  };
  // The officer pauses 0.5 s at the far point, walks up to z -4 and turns back without stopping,
  // over and over. The suspect mirrors this on the other side.
  drill(officer, suspect, west, {{{-6, 0, -7}, false, 0.5f}, {{-6, 0, -4}, false, 0}});
  drill(suspect, officer, &north, {{{-6, 0, 7}, false, 0.5f}, {{-6, 0, 5}, false, 0}});
  BuildEnemyDisplay(officer.GetComponent<Ostrim::BaseActor>());
  // Open ground beyond the crates: the cover corners alone leave it unsearched.
  BuildSearchZone({10, 1, 12});
}

void RegisterCharacterContent() {
  // Safe to repeat when the scene builder calls it again, since layers that already have a name
  // are skipped.
  DefineActorLayers();
  // The lambda is needed because BuildHumanoidTemplate takes a name argument, while the registry
  // calls the factory without any.
  eng::Resources::RegisterTemplate(kHumanoidTemplate, []() -> eng::GameObject& { return BuildHumanoidTemplate(); });
  // Registers MakeGrenadeTemplate and not BuildGrenadeTemplate, which would load this same name
  // and end up back in the factory.
  eng::Resources::RegisterTemplate(kGrenadeTemplate, []() -> eng::GameObject& { return MakeGrenadeTemplate(); });
  eng::SceneManager::Register("ActorsTest", -1, [] { BuildActorsTestScene(); });
}

}  // namespace content
