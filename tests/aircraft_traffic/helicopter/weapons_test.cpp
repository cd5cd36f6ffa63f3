// Machine gun and missiles: triggers, intervals, ammunition, the empty-weapon interstitial and
// refill, pickups, bullet and missile impacts, homing and splash damage.
#include <string>

#include "aircraft_traffic/helicopter/bullet_script.h"
#include "aircraft_traffic/helicopter/missile_script.h"
#include "engine/audio/audio.h"
#include "engine/input/devices.h"
#include "engine/ui/event_system.h"
#include "tests/aircraft_traffic/helicopter/heli_fixture.h"

namespace {

using namespace ht;
using namespace Rotavel;
using eng::Vec3;

int AliveNamed(const std::string& name) {
  int n = 0;
  // Skips objects already marked for destruction, as CountAlive does, but matches by name, which
  // suits effects that have no script type to search for.
  for (eng::GameObject* g : eng::AllSceneObjects()) n += (g->name() == name && !g->destroyRequested()) ? 1 : 0;
  return n;
}

// The launcher test takes index 0 as the first missile fired and index 1 as the second, so it
// relies on the search returning them in order of creation.
std::vector<MissileScript*> Missiles() { return eng::FindObjectsOfType<MissileScript>(true); }

// The order is Arm, then changes to counts and settings, then Start. A count changed after Start
// no longer alters what a reload gives back.
class HeliWeapons : public HeliTest {
 protected:
  // Settings and counts may be changed before the first frame (the refill amounts are the
  // counts at the first frame).
  void Arm(ControllerType scheme = ControllerType::KeyboardMouse) {
    rig = Spawn(scheme, HelicopterGameType::Arcade);
    guns = rig.guns;
  }
  void Start() { Frame(kStep); }
  Rig rig;
  GunController* guns = nullptr;
};

TEST_F(HeliWeapons, HeldMachineGunButtonFiresAtTheIntervalAndCountsDown) {
  Arm();
  // Four steps make 0.08 s, still short of 0.09, so a shot falls on every fifth step, or every 0.1
  // s.
  guns->Machinegun_Firing_Interval = 0.09f;
  // Created before the buttons are pressed by name through the UI.
  eng::ui::EventSystem::FindOrCreate();
  Start();
  EXPECT_EQ(rig.hud->Text_Ammo_Machinegun->text, "240");
  EXPECT_EQ(rig.hud->Text_Ammo_Missile->text, "20");

  ASSERT_TRUE(eng::ui::Press("Button_Machinegun"));
  EXPECT_EQ(rig.hud->isFiringUpdate, 1);
  Steps(50);  // 1 s: a shot every fifth step
  EXPECT_EQ(guns->Ammo_Machinegun, 230);
  EXPECT_EQ(rig.hud->Text_Ammo_Machinegun->text, "230");
  // The rounds live for 3 s, so all those fired within this second are still there.
  EXPECT_EQ(CountAlive<BulletScript>(), 10);
  EXPECT_EQ(eng::AudioLog::Count("MachinegunShot"), 10);
  ASSERT_TRUE(eng::ui::Release("Button_Machinegun"));
  EXPECT_EQ(rig.hud->isFiringUpdate, 0);
  // Another 0.4 s would bring about four more shots if the release had not stopped the gun.
  Steps(20);
  EXPECT_EQ(guns->Ammo_Machinegun, 230);

  // Rounds leave the nose at 100 m/s and are gone after 3 s.
  BulletScript* round = eng::FindObjectsOfType<BulletScript>().back();
  // The helicopter spawns without rotation, so its nose points along z and the whole speed shows
  // in that component.
  EXPECT_NEAR(round->GetComponent<eng::Rigidbody>()->velocity().z, 100, 0.5f);
  Fly(3);
  EXPECT_EQ(CountAlive<BulletScript>(), 0);
}

TEST_F(HeliWeapons, MissilesAlternateLaunchersOnePerStepAtIntervalZeroThenTheEmptyPullAsksForOneAd) {
  // Created before the helicopter, so the manager's slot is taken by the recording type; the cast
  // on the next line depends on that.
  eng::GameObject::Create("GameManager").AddComponent<RecordingGameManager>();
  auto* gm = static_cast<RecordingGameManager*>(GameManager::instance());
  Arm();
  // Set before Start, so 4 is both the load and the amount that the reload brings back.
  guns->Ammo_Missile = 4;
  guns->Missile_Firing_Interval = 0;
  Start();

  rig.hud->Click_Button_Missle_Down();
  Steps(1);
  ASSERT_EQ(Missiles().size(), 1u);
  EXPECT_GT(Missiles()[0]->transform().position().x, 1) << "the first shot takes the second launcher";
  EXPECT_TRUE(guns->Particle_Missile_Firing_Explosion[1]->isPlaying());
  EXPECT_FALSE(guns->Particle_Missile_Firing_Explosion[0]->isPlaying());
  Steps(1);
  ASSERT_EQ(Missiles().size(), 2u);
  EXPECT_LT(Missiles()[1]->transform().position().x, -1);
  // Two more steps fire the last two missiles. The display changes to "AD" with the last shot,
  // before anything has asked for an interstitial.
  Steps(2);
  EXPECT_EQ(guns->Ammo_Missile, 0);
  EXPECT_EQ(rig.hud->Text_Ammo_Missile->text, "AD");
  EXPECT_EQ(eng::AudioLog::Count("MissileLaunch"), 4);
  EXPECT_EQ(gm->interstitials, 0);

  Steps(1);  // the pull on the empty launcher
  EXPECT_EQ(gm->interstitials, 1);
  EXPECT_TRUE(guns->ReloadingMissileAmmo);
  // The 0.8 s held here and the 0.25 s after the release add up to just past the one second a
  // reload takes.
  Steps(40);  // held through most of the second: nothing more
  EXPECT_EQ(gm->interstitials, 1);
  EXPECT_EQ(eng::AudioLog::Count("MissileLaunch"), 4);
  // Released before the reload ends; a button still held would fire again at once and the count
  // would not stay at 4.
  rig.hud->Click_Button_Guns_Up();
  Fly(0.25);
  EXPECT_FALSE(guns->ReloadingMissileAmmo);
  EXPECT_EQ(guns->Ammo_Missile, 4);
  EXPECT_EQ(rig.hud->Text_Ammo_Missile->text, "4");

  // The next empty period asks again.
  for (int i = 0; i < 5; ++i) guns->Fire_Missile();  // one step: only one fires
  EXPECT_EQ(guns->Ammo_Missile, 3);
  guns->Ammo_Missile = 0;
  // No step has passed since the last shot, yet the empty pull is counted: the interval holds back
  // shots, not the request. The second pull finds the reload already running and adds nothing.
  guns->Fire_Missile();
  guns->Fire_Missile();
  EXPECT_EQ(gm->interstitials, 2);
}

TEST_F(HeliWeapons, EmptyGunRefillsWithoutAGameplayControllerAndAPickupMeanwhileIsLost) {
  Arm();
  // Two rounds also become the refill amount, which is what makes the lost pickup visible at the
  // end.
  guns->Ammo_Machinegun = 2;
  guns->Machinegun_Firing_Interval = 0;
  Start();
  guns->Fire_MachineGun();
  // Even at interval zero one step allows one shot, so a step has to pass before the second round
  // can leave.
  Steps(1);
  guns->Fire_MachineGun();
  EXPECT_EQ(rig.hud->Text_Ammo_Machinegun->text, "AD");
  Steps(1);
  guns->Fire_MachineGun();  // empty: no controller to ask, the refill still comes
  EXPECT_TRUE(guns->ReloadingGunAmmo);
  eng::AudioClip& clip = eng::AudioClip::Create("AmmoPickup", 0.4f);
  guns->Add_Ammo_MachineGun(50, &clip);
  // The pickup counts at once, 0 + 50, and replaces the "AD" text although the reload is still
  // running.
  EXPECT_EQ(guns->Ammo_Machinegun, 50);
  EXPECT_EQ(rig.hud->Text_Ammo_Machinegun->text, "50");
  EXPECT_EQ(rig.hud->Text_Ammo_Machinegun->color, eng::Color(0, 1, 0, 1));
  Steps(1);
  EXPECT_EQ(eng::AudioLog::Count("AmmoPickup"), 1);
  guns->Fire_MachineGun();  // still reloading: nothing
  EXPECT_EQ(guns->Ammo_Machinegun, 50);
  Fly(1);
  // The reload sets the count to the starting amount instead of adding to it: 2, not 52.
  EXPECT_EQ(guns->Ammo_Machinegun, 2);
  EXPECT_EQ(rig.hud->Text_Ammo_Machinegun->text, "2");

  guns->Add_Ammo_Missile(5, &clip);  // no upper bound
  EXPECT_EQ(guns->Ammo_Missile, 25);
  EXPECT_EQ(rig.hud->Text_Ammo_Missile->color, eng::Color(0, 1, 0, 1));
}

TEST_F(HeliWeapons, MouseFiresOnlyInTheKeyboardScheme) {
  for (ControllerType scheme : {ControllerType::KeyboardMouse, ControllerType::Mobile}) {
    // The second scheme needs a fresh scene; Arm then replaces the rig pointers left from the
    // first pass.
    eng::Engine::Reset();
    Arm(scheme);
    guns->Machinegun_Firing_Interval = 0.09f;
    guns->Missile_Firing_Interval = 0.1f;
    Start();
    const bool keyboard = scheme == ControllerType::KeyboardMouse;
    eng::input::InputDevices::PressMouseButton(0);
    Steps(10);
    eng::input::InputDevices::ReleaseMouseButton(0);
    // Ten steps at one shot every fifth step make two rounds, 240 - 2 = 238.
    EXPECT_EQ(guns->Ammo_Machinegun, keyboard ? 238 : 240);
    eng::input::InputDevices::PressMouseButton(1);
    Steps(10);
    EXPECT_EQ(guns->Ammo_Missile, 20) << "a missile leaves on the release";
    eng::input::InputDevices::ReleaseMouseButton(1);
    Steps(2);
    EXPECT_EQ(guns->Ammo_Missile, keyboard ? 19 : 20);
  }
}

// --- impacts ---

class HeliImpacts : public HeliWeapons {
 protected:
  // Launches a shot without the gun, so ammunition and intervals play no part. The direction must
  // have length 1, or the speed would be scaled with it.
  eng::GameObject& Shot(const char* tpl, const Vec3& at, const Vec3& dir, float speed) {
    eng::GameObject& go = eng::Instantiate(*eng::Resources::Load<eng::GameObject>(tpl), at, eng::LookRotation(dir));
    go.GetComponent<eng::Rigidbody>()->SetVelocity(dir * speed);
    return go;
  }
  eng::GameObject& Missile(const Vec3& at, const Vec3& dir, bool enemy = false) {
    eng::GameObject& go = Shot(content::kHelicopterMissileTemplate, at, dir, 120);
    // Set after the missile is created but before its first frame, so the flag is in place when
    // the missile starts to fly.
    go.GetComponent<MissileScript>()->isEnemyMissile = enemy;
    return go;
  }
  // Kinematic, so it hangs in place until a hit frees it; a cleared kinematic flag is how the
  // tests see that it was knocked loose.
  eng::GameObject& Crate(const Vec3& at) {
    eng::GameObject& c = eng::GameObject::Create("Crate");
    c.SetTag("Collapsable");
    c.transform().SetPosition(at);
    c.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {2, 2, 2}; });
    c.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& r) { r.SetIsKinematic(true); });
    return c;
  }
  eng::GameObject& Wall(const Vec3& at, const char* tag = "Untagged") {
    eng::GameObject& w = eng::GameObject::Create("Wall");
    w.SetTag(tag);
    w.transform().SetPosition(at);
    // Only 1 m thick, while a missile covers 2.4 m in one frame of kStep, so a hit on it also
    // shows that fast shots do not skip through thin things.
    w.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {6, 6, 1}; });
    return w;
  }
  std::vector<int>& Hits(eng::GameObject& enemy) { return enemy.GetComponent<TargetEnemy>()->hits; }
};

TEST_F(HeliImpacts, BulletKnocksLooseThingsOverDamagesEnemiesAndPassesTheHelicopter) {
  Arm();
  Start();
  // A Ref turns null once its object is destroyed, so it can be tested later where a plain
  // reference could not.
  eng::Ref<eng::GameObject> crate = &Crate({0, 3, 20});
  eng::GameObject& enemy = Enemy({10, 3, 20});
  eng::GameObject& own = Wall({-10, 3, 20}, "Helicopter");
  Shot(content::kHelicopterBulletTemplate, {0, 3, 5}, {0, 0, 1}, 100);
  Shot(content::kHelicopterBulletTemplate, {10, 3, 5}, {0, 0, 1}, 100);
  eng::Ref<eng::GameObject> passing = &Shot(content::kHelicopterBulletTemplate, {-10, 3, 5}, {0, 0, 1}, 100);
  // The three lanes lie 10 m apart and the targets 15 m ahead, so each round meets its own target
  // after about 0.15 s.
  Fly(0.5);
  eng::Rigidbody* thrown = crate->GetComponent<eng::Rigidbody>();
  EXPECT_FALSE(thrown->isKinematic());
  EXPECT_TRUE(thrown->useGravity());
  EXPECT_EQ(Hits(enemy), std::vector<int>{5});
  // One for the crate and one for the enemy; passing through the helicopter's collider leaves no
  // hit effect.
  EXPECT_EQ(AliveNamed("HelicopterBulletHit"), 2);
  EXPECT_EQ(CountAlive<BulletScript>(), 1);
  EXPECT_TRUE(passing) << "the helicopter's own colliders do not stop its rounds";
  Fly(10);
  EXPECT_FALSE(crate) << "knocked-over things go after 10 s";
  EXPECT_FALSE(passing);
  EXPECT_EQ(AliveNamed("HelicopterBulletHit"), 0);
  EXPECT_TRUE(own.activeSelf());
}

TEST_F(HeliImpacts, MissileOnTheGroundDamagesEveryEnemyColliderWithin15) {
  Arm();
  Start();
  eng::GameObject& near = Enemy({10, 1, 60});
  eng::GameObject& far = Enemy({0, 1, 80});
  // Its second collider is added below. Damage is dealt per collider, so this one enemy is hit
  // twice for 25.
  eng::GameObject& twoPart = Enemy({-8, 1, 60});
  twoPart.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
    b.center = {0, 2, 0};
    b.size = {1, 1, 1};
  });
  // Falls 30 m at 120 m/s and strikes (0, 0, 60) after about 0.25 s. The near enemy is 10 m from
  // there, the far one 20 m.
  eng::Ref<eng::GameObject> missile = &Missile({0, 30, 60}, {0, -1, 0});
  // Taken while the missile exists, so that the smoke found later can be shown to be the same
  // object, detached, and not a new one.
  eng::Transform* trail = missile->GetComponent<MissileScript>()->particle_following.get();
  Fly(0.5);
  EXPECT_FALSE(missile);
  EXPECT_EQ(Hits(near), std::vector<int>{25});
  EXPECT_TRUE(Hits(far).empty());
  EXPECT_EQ(Hits(twoPart), (std::vector<int>{25, 25}));
  EXPECT_EQ(AliveNamed("HelicopterMissileExplosion"), 1);
  // The smoke stays behind on its own and fades.
  eng::GameObject* smoke = eng::GameObject::Find("Smoke");
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(&smoke->transform(), trail);
  EXPECT_EQ(smoke->transform().parent(), nullptr);
  Fly(2);
  EXPECT_EQ(eng::GameObject::Find("Smoke"), nullptr);
}

TEST_F(HeliImpacts, MissileOnAnUntaggedWallOnlyExplodesAndFliesOn) {
  Arm();
  Start();
  // Less than 5 m from the point of impact, well inside the 15 m that splash damage reaches on the
  // ground, so an empty hit list shows that this wall triggers no splash.
  eng::GameObject& enemy = Enemy({4, 3, 42});
  Wall({0, 3, 40});
  eng::Ref<eng::GameObject> missile = &Missile({0, 3, 10}, {0, 0, 1});
  Fly(0.5);
  EXPECT_EQ(AliveNamed("HelicopterMissileExplosion"), 1);
  EXPECT_TRUE(missile);
  EXPECT_TRUE(Hits(enemy).empty());
  // Together with the 0.5 s before, this passes the 4 s lifetime, so the missile is removed by age
  // and not by the wall.
  Fly(4);
  EXPECT_FALSE(missile) << "4 s after arming";
}

TEST_F(HeliImpacts, MissileOnALooseThingThrowsBodiesWithin10ButNotTheHelicopter) {
  Arm();
  Start();
  eng::Ref<eng::GameObject> hit = &Crate({0, 1.5f, 8});
  // 5 m from the crate that is hit, inside the blast radius; the next one is 17 m away and must
  // stay kinematic.
  eng::Ref<eng::GameObject> beside = &Crate({0, 1.5f, 13});
  eng::Ref<eng::GameObject> away = &Crate({0, 1.5f, 25});
  eng::Ref<eng::GameObject> missile = &Missile({-30, 1.5f, 8}, {1, 0, 0});
  Fly(0.5);
  EXPECT_FALSE(missile);
  EXPECT_FALSE(beside->GetComponent<eng::Rigidbody>()->isKinematic());
  EXPECT_TRUE(away->GetComponent<eng::Rigidbody>()->isKinematic());
  // Bodies thrown by the blast are removed after 10 s, like the one struck directly; the crate out
  // of reach remains.
  Fly(10);
  EXPECT_FALSE(hit);
  EXPECT_FALSE(beside);
  EXPECT_TRUE(away);
  // The helicopter stands at the origin, about 8 m from the impact and so inside the radius, yet
  // it must not be cleared away with the crates.
  EXPECT_NE(HelicopterController::Instance(), nullptr);
}

TEST_F(HeliImpacts, SelfAimingMissileTurnsToTheEnemyInItsCone) {
  Arm();
  rig.settings->MissilesAutoAim = true;
  Start();
  eng::GameObject& inCone = Enemy({30, 3, 60});  // 27 degrees off the nose
  eng::Ref<eng::GameObject> missile = &Missile({0, 3, 0}, {0, 0, 1});
  // A tenth of a second is enough to see the turn begin: the nose has swung toward positive x
  // while the speed stays at 120, so steering changes the direction only.
  Steps(5);
  EXPECT_FALSE(missile->GetComponent<eng::Rigidbody>()->useGravity());
  EXPECT_NEAR(glm::length(missile->GetComponent<eng::Rigidbody>()->velocity()), 120, 0.5f);
  EXPECT_GT(missile->transform().forward().x, 0.05f);
  Fly(2);
  EXPECT_FALSE(missile);
  EXPECT_EQ(Hits(inCone), std::vector<int>{25});
}

TEST_F(HeliImpacts, SelfAimingMissileWithNothingInItsConeFliesStraightWithoutGravityFor6s) {
  Arm();
  rig.settings->MissilesAutoAim = true;
  Start();
  eng::GameObject& outside = Enemy({60, 3, 30});  // 63 degrees off
  eng::Ref<eng::GameObject> missile = &Missile({0, 3, 0}, {0, 0, 1});
  // One second at 120 m/s; x and y must hold to a centimetre, which rules out both steering and
  // falling.
  Fly(1);
  const Vec3 p = missile->transform().position();
  EXPECT_NEAR(p.x, 0, 0.01f);
  EXPECT_NEAR(p.y, 3, 0.01f);
  EXPECT_NEAR(p.z, 120, 3);
  // Brings the flight to 5.9 s, just short of the limit, and the next 0.4 s takes it past.
  Fly(4.9);
  EXPECT_TRUE(missile);
  Fly(0.4);
  EXPECT_FALSE(missile);
  EXPECT_TRUE(Hits(outside).empty());

  // Without self-aiming a missile falls and lives 4 s.
  rig.settings->MissilesAutoAim = false;
  // Launched from 300 m so that it cannot reach the ground within its 4 s and end early on impact.
  eng::Ref<eng::GameObject> plain = &Missile({0, 300, 0}, {0, 0, 1});
  Fly(1);
  // Free fall drops it about 4.9 m in the first second, to roughly 295.
  EXPECT_LT(plain->transform().position().y, 297);
  Fly(3.3);
  EXPECT_FALSE(plain);
}

TEST_F(HeliImpacts, EnemyMissileCountsOnlyTheGroundAndTheHelicopter) {
  Arm();
  rig.settings->MissilesAutoAim = true;  // never steers an enemy missile
  Start();
  Wall({0, 6, 40});
  // Directly in the path of the second missile, so its empty hit list covers a direct strike as
  // well as splash.
  eng::GameObject& bystander = Enemy({20, 3, 40});
  eng::Ref<eng::GameObject> walled = &Missile({0, 6, 10}, {0, 0, 1}, true);
  eng::Ref<eng::GameObject> atEnemy = &Missile({20, 3, 10}, {0, 0, 1}, true);
  // Kept up after bouncing off, so that they do not reach the ground meanwhile.
  walled->GetComponent<eng::Rigidbody>()->SetUseGravity(false);
  atEnemy->GetComponent<eng::Rigidbody>()->SetUseGravity(false);
  // Both targets are 30 m ahead and are reached after about 0.25 s; the missiles outlive the
  // contact and leave no explosion.
  Fly(0.5);
  EXPECT_TRUE(walled);
  EXPECT_TRUE(atEnemy);
  EXPECT_EQ(AliveNamed("HelicopterMissileExplosion"), 0);
  EXPECT_TRUE(Hits(bystander).empty());

  eng::Ref<eng::GameObject> atHeli = &Missile({-30, 1.5f, 0}, {1, 0, 0}, true);
  Fly(0.5);
  EXPECT_FALSE(atHeli);
  // One hit takes off 25. The ground strike below lands 50 m away and must leave the value
  // unchanged.
  EXPECT_FLOAT_EQ(rig.heli->Health, 75);
  // The first explosion of this test, since the wall and the bystander caused none.
  EXPECT_EQ(AliveNamed("HelicopterMissileExplosion"), 1);
  eng::Ref<eng::GameObject> atGround = &Missile({50, 20, 0}, {0, -1, 0}, true);
  Fly(0.5);
  EXPECT_FALSE(atGround);
  EXPECT_FLOAT_EQ(rig.heli->Health, 75);
}

}  // namespace
