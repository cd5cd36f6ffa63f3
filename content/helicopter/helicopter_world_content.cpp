/*
 * Builds what the helicopter meets in its test scene and logs how the flight goes. The enemy and
 * its missile are templates registered by name. PlaceHelicopterEnemy loads the enemy by its name,
 * and the enemy's builder loads the missile by its own, so RegisterHelicopterWorldContent has to
 * run before an enemy is placed. Pickups, obstacles and ground are created directly in the scene,
 * and the ground also sets the navigation bake to the enemy's size. The reporter holds no link to
 * any of these: it looks up the helicopter, tank, guns and radar afresh through their static
 * instances.
 */
#include "content/helicopter/helicopter_world_content.h"

#include <string>

#include "aircraft_traffic/helicopter/enemy_ai.h"
#include "aircraft_traffic/helicopter/gasoline.h"
#include "aircraft_traffic/helicopter/gun_controller.h"
#include "aircraft_traffic/helicopter/gyroscope_view_controller.h"
#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "aircraft_traffic/helicopter/missile_script.h"
#include "aircraft_traffic/helicopter/radar_system.h"
#include "content/helicopter/helicopter_content.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace content {
namespace {

using namespace Rotavel;
using eng::Vec3;

// The position is relative to the parent, so offsets add up along a chain: turret 1.9, launcher
// 0.5 and firing point 0.4 put the firing point 2.8 above the root.
eng::GameObject& Part(eng::GameObject& parent, const char* name, const Vec3& localPosition) {
  eng::GameObject& go = eng::GameObject::CreateTemplate(name);
  go.transform().SetParent(&parent.transform(), false);
  go.transform().SetLocalPosition(localPosition);
  return go;
}

// A piece that falls loose at the break-up: its collider is off and its body kinematic until then.
eng::Collider& LoosePiece(eng::GameObject& piece, const Vec3& size, float mass) {
  auto& box = piece.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& c) { c.size = size; });
  // The piece's box overlaps the vehicle's main box, so the two should not be enabled together.
  box.SetEnabled(false);
  piece.AddComponentWith<eng::Rigidbody>([mass](eng::Rigidbody& r) {
    r.SetMass(mass);
    r.SetIsKinematic(true);
    // Gravity is off as well, so a piece that has just stopped being kinematic would hang in place
    // until gravity is turned on too.
    r.SetUseGravity(false);
  });
  return box;
}

// The inner braces take the number of decimals from the second argument: Fixed(12.34f, 1) gives
// "12.3".
std::string Fixed(float v, int decimals) { return fmt::format("{:.{}f}", v, decimals); }

// Once a second: the flight, the weapons, the instruments; and a line for each hit taken.
class HelicopterTestReporter final : public eng::Component {
  ENG_COMPONENT(HelicopterTestReporter)
  void Start() override { StartRoutine(Report()); }
  // Compares health on each frame, so a hit is logged when it happens rather than at the next
  // report.
  void Update() override {
    HelicopterController* heli = HelicopterController::Instance();
    if (!heli) {
      // The flag is never cleared, so this line appears once in the reporter's life, even if
      // another helicopter turns up later.
      if (!gone_) eng::Log::Info("[HelicopterTest] the helicopter is gone");
      gone_ = true;
      return;
    }
    // The second test drops the first frame, when lastHealth_ is still 1e9: with health 100, 1e9
    // is above 1000100 and nothing is logged. A later fall from 100 to 90 passes both tests. A
    // rise in health fails the first one.
    if (heli->Health < lastHealth_ && lastHealth_ <= heli->Health + 1e6f) eng::Log::Infof("[HelicopterTest] helicopter hit: health {:.0f}", heli->Health);
    lastHealth_ = heli->Health;
  }

 private:
  eng::Routine Report() {
    while (true) {
      // The wait comes first in the loop, so the continue below still pauses for a second instead
      // of spinning within one frame.
      co_await eng::Wait(1.0f);
      HelicopterController* heli = HelicopterController::Instance();
      if (!heli || !heli->HelicopterModel) continue;
      eng::Rigidbody& body = *heli->HelicopterModel;
      const Gasoline* tank = Gasoline::Instance();
      const GunController* guns = GunController::Instance();
      std::string attitude = "-";
      // Both angle texts must be set, or the attitude stays "-"; the vertical one is reported as
      // pitch and the horizontal one as roll.
      if (auto* gyro = eng::FindObjectOfType<GyroscopeViewController>(); gyro && gyro->VerticalAngle && gyro->HorisontalAngle)
        attitude = "pitch " + gyro->VerticalAngle->text + " roll " + gyro->HorisontalAngle->text;
      // Entries whose object is gone are skipped. Of the rest, listed counts them all and shown
      // those whose blip exists and is switched on, so shown never exceeds listed.
      int shown = 0, listed = 0;
      if (RadarSystem* radar = RadarSystem::Instance()) {
        for (const auto& [object, map] : radar->TargetList) {
          if (!object) continue;
          ++listed;
          if (map.TargetPoint && map.TargetPoint->gameObject().activeSelf()) ++shown;
        }
      }
      eng::Log::Infof(
          "[HelicopterTest] height {} m, speed {} m/s, fuel {}, ammo {}/{}, health {}, {}, radar {} of {} blips",
          Fixed(body.position().y, 1), Fixed(eng::Magnitude(body.velocity()), 1), tank ? Fixed(tank->CurrentFuel, 0) : "-",
          guns ? std::to_string(guns->Ammo_Machinegun) : "-", guns ? std::to_string(guns->Ammo_Missile) : "-",
          Fixed(heli->Health, 0), attitude, shown, listed);
    }
  }
  float lastHealth_ = 1e9f;  // none seen yet
  bool gone_ = false;
};

eng::GameObject& BuildEnemyMissile() {
  // Built under its own name, so the changes below go to a separate template and leave the
  // helicopter's own missile as it is.
  eng::GameObject& root = BuildHelicopterMissileTemplate(kHelicopterEnemyMissileTemplate);
  if (auto* m = root.GetComponent<MissileScript>()) {
    m->isEnemyMissile = true;
    m->DamagePower = 10;  // ten hits bring the helicopter down
  }
  return root;
}

}  // namespace

eng::GameObject& BuildHelicopterEnemyMissileTemplate() { return BuildEnemyMissile(); }

// The root carries the agent, the AI and the whole-vehicle box, while the loose pieces hang below
// it as children with bodies of their own.
eng::GameObject& BuildHelicopterEnemyTemplate() {
  eng::GameObject& root = eng::GameObject::CreateTemplate(kHelicopterEnemyTemplate);
  root.SetTag("Enemy");
  auto& agent = root.AddComponentWith<eng::NavMeshAgent>([](eng::NavMeshAgent& a) {
    a.SetSpeed(4);
    a.SetAngularSpeed(90);
    a.SetStoppingDistance(2);
    // Radius and height match the agent size that PlacePatrolField bakes the mesh for. Change them
    // together, or the vehicle's edges may cut into obstacles.
    a.SetRadius(1.5f);
    a.SetHeight(2.5f);
  });
  (void)agent;
  // The whole vehicle while it is in one piece.
  auto& main = root.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) {
    // Centre 1.25 and height 2.5 make the box span 0 to 2.5, so the root's origin is at ground
    // level.
    c.center = {0, 1.25f, 0};
    c.size = {3, 2.5f, 5};
  });

  eng::GameObject& hull = Part(root, "Hull", {0, 0.7f, 0});
  eng::Collider& hullBox = LoosePiece(hull, {3, 1.4f, 5}, 400);
  eng::GameObject& turret = Part(root, "Turret", {0, 1.9f, 0});
  eng::Collider& turretBox = LoosePiece(turret, {1.8f, 0.8f, 2}, 120);
  // A child of the turret, so turning the turret swings the launcher and its firing point with it.
  eng::GameObject& launcher = Part(turret, "Launcher", {0, 0.5f, 0.6f});
  eng::Collider& launcherBox = LoosePiece(launcher, {0.8f, 0.5f, 2}, 40);
  // This is 0.4 in front of the launcher's box and, at 2.8 above the root, 0.3 over the top of the
  // main box, so a missile starts outside both.
  eng::GameObject& firingPoint = Part(launcher, "Firing_Point", {0, 0.4f, 1.4f});
  eng::GameObject& marker = Part(root, "Marker", {0, 5, 0});

  root.AddComponentWith<EnemyAI>([&](EnemyAI& e) {
    e.Health = 100;
    e.Range = 200;
    e.Firing_Interval = 5;
    e.EnemyMissile = eng::Resources::Load<eng::GameObject>(kHelicopterEnemyMissileTemplate);
    e.Firing_Point = &firingPoint.transform();
    // This is the turret, not the object named "Launcher".
    e.MissileLauncher = &turret.transform();
    e.Accuracy = 5;
    e.SpritePointer = &marker;
    e.MainCollider = &main;
    // The loose pieces' boxes, which start disabled; the main box is kept apart in MainCollider.
    e.colliders = {&hullBox, &turretBox, &launcherBox};
    e.isPatrolling = true;
  });
  root.AddComponentWith<RadarItem>([](RadarItem& r) { r.TargetType = RadarTargetType::Enemy; });
  return root;
}

// Both the loaded template and the copy's EnemyAI are dereferenced without a test, so the template
// must be registered and must keep that component.
EnemyAI& PlaceHelicopterEnemy(const char* name, const Vec3& at, const std::vector<Vec3>& patrol) {
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(kHelicopterEnemyTemplate);
  eng::GameObject& enemy = eng::Instantiate(*tpl, at, eng::QuatIdentity());
  enemy.SetName(name);
  EnemyAI& ai = *enemy.GetComponent<EnemyAI>();
  int n = 0;
  for (const Vec3& p : patrol) {
    // Points are scene objects of their own, not children of the enemy, or they would move along
    // with it. Numbering starts at 1: an enemy "A" with two points gets A_PatrolPoint1 and
    // A_PatrolPoint2. An empty list adds none, though isPatrolling stays true from the template.
    eng::GameObject& point = eng::GameObject::Create(std::string(name) + "_PatrolPoint" + std::to_string(++n));
    point.transform().SetPosition(p);
    ai.PatrollingPoints.emplace_back(&point.transform());
  }
  return ai;
}

eng::GameObject& PlaceHelicopterPickup(const char* name, CollactableType type, const Vec3& at) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetPosition(at);
  go.AddComponentWith<eng::SphereCollider>([](eng::SphereCollider& c) {
    c.radius = 5;  // generous: a pickup is flown through, not landed on
    c.isTrigger = true;
  });
  // Any type other than the two tested gets the missile amount, so a new kind of pickup needs its
  // own case here.
  const int amount = type == CollactableType::Gasoline         ? kPickupFuel
                     : type == CollactableType::AmmoMachinegun ? kPickupGunRounds
                                                                : kPickupMissiles;
  go.AddComponentWith<CollactableScript>([&](CollactableScript& c) {
    c.collactableType = type;
    c.Amount = amount;
    c.audioClip = &eng::AudioClip::Create("PickupChime", 0.6f);
  });
  go.AddComponentWith<RadarItem>([type](RadarItem& r) {
    // The radar has one type for both kinds of ammunition, so gun rounds and missiles are marked
    // alike.
    r.TargetType = type == CollactableType::Gasoline ? RadarTargetType::Collactable_Gas : RadarTargetType::Collactable_Ammo;
  });
  return go;
}

// The given point is the centre of the sphere, so a rock placed at ground height is half buried.
eng::GameObject& PlaceRadarRock(const Vec3& at) {
  eng::GameObject& rock = eng::GameObject::Create("Rock");
  rock.isStatic = true;
  rock.navigationStatic = true;
  rock.transform().SetPosition(at);
  rock.AddComponentWith<eng::SphereCollider>([](eng::SphereCollider& c) { c.radius = 4; });
  rock.AddComponentWith<RadarItem>([](RadarItem& r) { r.TargetType = RadarTargetType::Rock; });
  return rock;
}

eng::GameObject& PlaceRadarBuilding(const Vec3& at) {
  eng::GameObject& building = eng::GameObject::Create("Building");
  building.isStatic = true;
  building.navigationStatic = true;
  // Raised by half its height of 30, so the given point is the middle of the building's foot.
  building.transform().SetPosition(at + Vec3(0, 15, 0));
  building.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {16, 30, 16}; });
  building.AddComponentWith<RadarItem>([](RadarItem& r) { r.TargetType = RadarTargetType::Building; });
  return building;
}

// Starts from the current build settings and changes three of them, keeping the others. They are
// shared rather than tied to this field, so they must be set before the bake and also apply to
// later ones.
eng::GameObject& PlacePatrolField(const Vec3& centre, float size) {
  // Coarse voxels are plenty for open ground and keep the bake short.
  eng::NavMeshBuildSettings nav = eng::NavMesh::buildSettings();
  nav.voxelSize = 0.5f;
  nav.agentRadius = 1.5f;
  nav.agentHeight = 2.5f;
  eng::NavMesh::SetBuildSettings(nav);
  eng::GameObject& field = eng::GameObject::Create("PatrolField");
  field.isStatic = true;
  field.navigationStatic = true;
  field.SetTag("Ground");
  // The slab is 1 thick, so lowering it by half puts its top at the centre's height: for y = 0 it
  // spans -1 to 0.
  field.transform().SetPosition(centre + Vec3(0, -0.5f, 0));
  field.AddComponentWith<eng::BoxCollider>([size](eng::BoxCollider& c) { c.size = {size, 1, size}; });
  return field;
}

void PlaceHelicopterReporter() { eng::GameObject::Create("HelicopterTestReporter").AddComponent<HelicopterTestReporter>(); }

void RegisterHelicopterWorldContent() {
  // The enemy's builder loads this name, so the two registrations belong together.
  eng::Resources::RegisterTemplate(kHelicopterEnemyMissileTemplate, []() -> eng::GameObject& { return BuildEnemyMissile(); });
  eng::Resources::RegisterTemplate(kHelicopterEnemyTemplate, []() -> eng::GameObject& { return BuildHelicopterEnemyTemplate(); });
}

}  // namespace content
