// Ground enemies (engagement, fire, tracking, break-up, patrol) and the helicopter's pickups.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "aircraft_traffic/helicopter/collactable_script.h"
#include "aircraft_traffic/helicopter/radar_system.h"
#include "content/helicopter/helicopter_world_content.h"
#include "engine/nav/nav_agent.h"
#include "tests/aircraft_traffic/helicopter/heli_fixture.h"

namespace {

using namespace Rotavel;
using eng::Vec3;

class HeliEnemies : public ht::HeliTest {
 protected:
  // Missiles whose destruction has been requested can still be in the scene list, so they are left
  // out of the count.
  static int Missiles() {
    int n = 0;
    for (eng::GameObject* g : eng::AllSceneObjects())
      if (g->name() == content::kHelicopterEnemyMissileTemplate && !g->destroyRequested()) ++n;
    return n;
  }
  // Missiles not met before, told apart by their ids: a spent missile's memory can hold the next.
  static std::vector<eng::GameObject*> NewMissiles(std::set<uint64_t>& seen) {
    // insert reports true only for an id it has not met, so one call both returns the new missiles
    // and marks them as seen. Calling it and dropping the result therefore sets a baseline:
    // whatever is already in the air is not reported later.
    std::vector<eng::GameObject*> out;
    for (eng::GameObject* g : eng::AllSceneObjects())
      if (g->name() == content::kHelicopterEnemyMissileTemplate && seen.insert(g->instanceId()).second) out.push_back(g);
    return out;
  }
  // A frame too short for a physics step: positions hold still while the enemy decides.
  void Instant() { Frame(0.001f); }
  ht::Rig rig;
};

TEST_F(HeliEnemies, EngagedStrictlyBelowRangeFiringOncePerIntervalAndTurningTheTurret) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade);
  Steps(5);
  EnemyAI& ai = content::PlaceHelicopterEnemy("Enemy", {30, 0, 90}, {});
  // Patrolling would move the enemy and change the distance that the range check below depends on.
  ai.isPatrolling = false;
  Instant();  // its first frame
  const Vec3 heli = rig.heli->transform().position();
  // Puts the last shot far enough back that the interval cannot be what holds fire; only the range
  // decides.
  ai.LastFiring_Time = -100;  // ready to fire
  // Uses the same two positions that the next frame will see, since that frame is too short to
  // move anything. Range then equals the distance exactly, and adding 0.01 is enough to cross the
  // boundary.
  ai.Range = eng::Distance(heli, ai.transform().position());
  Instant();
  EXPECT_EQ(Missiles(), 0) << "exactly at Range: not engaged";
  ai.Range += 0.01f;
  const eng::Quat before = ai.MissileLauncher->rotation();
  std::set<uint64_t> seen;
  Instant();
  EXPECT_EQ(NewMissiles(seen).size(), 1u);
  EXPECT_GT(eng::Angle(before, ai.MissileLauncher->rotation()), 0) << "the turret turns toward the helicopter";

  // A wide range keeps the helicopter engaged all through the timing check, so only the interval
  // limits the fire.
  ai.Range = 500;
  size_t fired = 1;
  // At 0.02 s a step, 240 steps make 4.8 s and the next 20 reach 5.2 s, so the second shot must
  // fall between the two. Missiles are collected after every step, because one that flies off and
  // is destroyed would be missed by a single count at the end.
  for (int i = 0; i < 240; ++i) {  // 4.8 s
    Steps(1);
    fired += NewMissiles(seen).size();
  }
  EXPECT_EQ(fired, 1u) << "one shot per interval";
  for (int i = 0; i < 20; ++i) {
    Steps(1);
    fired += NewMissiles(seen).size();
  }
  EXPECT_EQ(fired, 2u);
}

TEST_F(HeliEnemies, MissilesAimFiveAboveTheHelicopterWithinTheAccuracyAndFlyAt120) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade);
  Steps(5);
  EnemyAI& ai = content::PlaceHelicopterEnemy("Enemy", {0, 0, 80}, {});
  ai.isPatrolling = false;
  // With no interval and a last shot in the past, every short frame fires, which gives one sample
  // of the aim per frame.
  ai.Firing_Interval = 0;
  ai.LastFiring_Time = -1;
  std::set<uint64_t> seen;
  // Angle in degrees between the missile's heading and the line from the firing point to a spot 5
  // above the helicopter.
  auto aimError = [&](eng::GameObject& m) {
    const Vec3 centre = rig.heli->transform().position() + Vec3(0, 5, 0);
    return eng::Angle(m.transform().forward(), centre - ai.Firing_Point->position());
  };
  ai.Accuracy = 10;  // no spread at all
  Instant();
  std::vector<eng::GameObject*> shots = NewMissiles(seen);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_LT(aimError(*shots[0]), 0.05f);
  // Kept for the speed check at the end. The short frames between run no physics step, so the
  // missile's velocity is read only after the full step that follows them.
  eng::Ref<eng::GameObject> first = shots[0];

  ai.Accuracy = 5;  // up to 5 off on each axis
  float widest = 0;
  for (int i = 0; i < 40; ++i) {
    ai.LastFiring_Time = -1;
    Instant();
    for (eng::GameObject* m : NewMissiles(seen)) {
      const float dist = eng::Distance(rig.heli->transform().position() + Vec3(0, 5, 0), ai.Firing_Point->position());
      // An offset of up to 5 on each of three axes is at most 5 * sqrt(3) = 8.66 long, the corner
      // of a cube. Seen from 80 away that is atan(8.66 / 80), about 6.2 degrees.
      const float bound = std::atan(5 * std::sqrt(3.0f) / dist) * eng::Rad2Deg;
      EXPECT_LE(aimError(*m), bound + 0.05f);
      widest = std::max(widest, aimError(*m));
    }
  }
  // The upper bound alone would also hold for an aim with no spread, so at least one shot has to
  // stray by more than a degree.
  EXPECT_GT(widest, 1.0f) << "the aim strays";
  Steps(1);
  ASSERT_TRUE(first);
  EXPECT_NEAR(eng::Magnitude(first->GetComponent<eng::Rigidbody>()->velocity()), 120, 1.0f);
}

TEST_F(HeliEnemies, HitsInOneStepBreakItUpOnceThenItGoesAndNeverFires) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade);
  Steps(2);
  EnemyAI& ai = content::PlaceHelicopterEnemy("Enemy", {0, 0, 60}, {});
  ai.Range = 500;
  Instant();
  RadarSystem* radar = RadarSystem::Instance();
  ASSERT_NE(radar, nullptr);
  eng::Ref<eng::GameObject> enemy = &ai.gameObject();
  ASSERT_NE(radar->BlipOf(enemy.get()), nullptr);
  // Taken before the break-up, because the radar no longer returns a blip for the enemy afterwards
  // and the object must still be checked for being switched off.
  eng::GameObject* blip = &radar->BlipOf(enemy.get())->gameObject();
  std::vector<eng::Ref<eng::GameObject>> pieces;
  // The pieces' colliders stay off while the enemy is whole. The references are gathered now to
  // follow each piece until it is destroyed.
  for (auto& c : ai.colliders) {
    EXPECT_FALSE(c->enabled());
    pieces.emplace_back(&c->gameObject());
  }
  eng::Log::ClearCapture();
  // Health starts at 100: the first hit leaves 40, the second -20 and breaks it up, the third -80.
  // Damage is still subtracted from a wreck, but the break-up runs once, as the single log line
  // shows.
  ai.GetDamage(60);
  EXPECT_FALSE(ai.isExploded);
  ai.GetDamage(60);
  ai.GetDamage(60);
  EXPECT_EQ(ai.Health, -80);
  EXPECT_TRUE(ai.isExploded);
  EXPECT_TRUE(ai.MainCollider->isTrigger);
  EXPECT_FALSE(ai.SpritePointer->activeSelf());
  for (auto& c : ai.colliders) EXPECT_TRUE(c->enabled());
  for (auto& p : pieces) {
    auto* body = p->GetComponent<eng::Rigidbody>();
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(body->useGravity());
  }
  EXPECT_EQ(radar->BlipOf(enemy.get()), nullptr);
  EXPECT_FALSE(blip->activeSelf());
  int destroyedLines = 0;
  for (const eng::LogLine& l : eng::Log::Captured()) destroyedLines += l.text.find("destroyed") != std::string::npos;
  EXPECT_EQ(destroyedLines, 1);

  std::set<uint64_t> seen;
  // Marks any missile fired while the enemy was alive, so only shots from the wreck would count
  // below.
  NewMissiles(seen);
  // The three waits end at 4.9 s, 5.2 s and 6.2 s after the break-up, one on each side of the
  // pieces' 5 s and one past the wreck's 6 s.
  Fly(4.9);
  EXPECT_TRUE(enemy);
  EXPECT_TRUE(NewMissiles(seen).empty()) << "a wreck does not fire";
  Fly(0.3);
  for (auto& p : pieces) EXPECT_FALSE(p) << "pieces go after 5 s";
  EXPECT_TRUE(enemy);
  Fly(1.0);
  EXPECT_FALSE(enemy) << "the wreck goes after 6 s";
}

class HeliPatrol : public ht::HeliTest {
 protected:
  void SetUp() override {
    HeliTest::SetUp();
    content::PlacePatrolField({0, 0, 0}, 120);
  }
};

TEST_F(HeliPatrol, DecidesAtTheFirstFrameThenEveryPeriodAndStandsStillWithoutPoints) {
  EnemyAI& ai = content::PlaceHelicopterEnemy("Enemy", {0, 0, 0}, {});
  Frame(0.02f);
  const float first = ai.LastTimeDecision;
  EXPECT_NEAR(first, 0.02f, 1e-4f);
  // The first decision falls at 0.02 s and the period is 30 s. At 29.92 s nothing may have
  // changed, and by 30.12 s the next decision must have been made, at about 30.02 s. The 0.03
  // tolerance allows for it landing a frame late.
  Fly(29.9);
  EXPECT_FLOAT_EQ(ai.LastTimeDecision, first);
  Fly(0.2);
  EXPECT_NEAR(ai.LastTimeDecision, 30.02f, 0.03f);
  EXPECT_FALSE(ai.target);
  EXPECT_LT(eng::Distance(ai.transform().position(), {0, 0, 0}), 0.5f);
}

TEST_F(HeliPatrol, WalksBetweenItsPointsAgainAfterEachArrival) {
  EnemyAI& ai = content::PlaceHelicopterEnemy("Enemy", {0, 0, 0}, {{25, 0, 0}, {-25, 0, 0}});
  ai.DecisionPeriod = 1;
  std::set<eng::Transform*> reached;
  int arrivals = 0;
  eng::Transform* walking = nullptr;
  // 90 s at 50 steps a second, enough for several walks over the 50 between the two points.
  for (int i = 0; i < 90 * 50; ++i) {
    Steps(1);
    // An arrival shows as a target that was set after the last step and is empty now. The previous
    // target is remembered in walking because the enemy has already dropped it.
    if (walking && !ai.target) {
      ++arrivals;
      reached.insert(walking);
      EXPECT_TRUE(ai.agent->isStopped());
      EXPECT_LE(eng::Distance(ai.transform().position(), walking->position()), ai.agent->stoppingDistance());
    }
    walking = ai.target.get();
  }
  EXPECT_EQ(reached.size(), 2u) << "both points";
  EXPECT_GE(arrivals, 3) << "patrols on after the first arrival";
}

TEST_F(HeliPatrol, AWreckNeitherArrivesNorDecides) {
  EnemyAI& ai = content::PlaceHelicopterEnemy("Enemy", {0, 0, 0}, {{25, 0, 0}});
  ai.DecisionPeriod = 0.5f;
  // Waits up to 10 s for the first decision to choose the point, so that the enemy is broken up
  // while walking.
  for (int i = 0; i < 500 && !ai.target; ++i) Steps(1);
  ASSERT_TRUE(ai.target);
  // Exactly the full health of 100: reaching 0 is enough to break it up.
  ai.GetDamage(100);
  const float decided = ai.LastTimeDecision;
  const Vec3 at = ai.transform().position();
  // Six decision periods, yet short of the 6 s after which the wreck is removed, so ai is still
  // valid for the checks.
  Fly(3);
  EXPECT_FLOAT_EQ(ai.LastTimeDecision, decided);
  EXPECT_TRUE(ai.target) << "no arrival is counted";
  EXPECT_LT(eng::Distance(ai.transform().position(), at), 0.5f) << "it stops where it broke up";
}

// --- pickups ---

class HeliPickups : public ht::HeliTest {
 protected:
  ht::Rig rig;
};

TEST_F(HeliPickups, EachKindRefillsItsStoreOnceForTheHelicopterOnlyAndIsGone) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade);
  Steps(5);
  // Lowered from full so that the tank's capacity does not cut the refill short.
  rig.tank->CurrentFuel = 20;
  struct Case {
    CollactableType type;
    // Read through a function because the store has to be looked at after the pickup is taken, not
    // when the table is built.
    std::function<float()> store;
    float after;
  } cases[] = {
      {CollactableType::Gasoline, [&] { return rig.tank->CurrentFuel; }, 20 + content::kPickupFuel},
      {CollactableType::AmmoMachinegun, [&] { return float(rig.guns->Ammo_Machinegun); }, 240 + content::kPickupGunRounds},
      {CollactableType::AmmoMissile, [&] { return float(rig.guns->Ammo_Missile); }, 20 + content::kPickupMissiles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // Placed inside the helicopter's body, so the trigger fires within the two steps that follow.
    eng::Ref<eng::GameObject> pickup = &content::PlaceHelicopterPickup("Pickup", c.type, rig.body->position());
    Steps(2);
    EXPECT_FLOAT_EQ(c.store(), c.after);
    EXPECT_FALSE(pickup) << "taken";
  }

  // Something else flying through leaves it.
  eng::GameObject& crate = eng::GameObject::Create("Crate");
  crate.transform().SetPosition({40, 20, 40});
  crate.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {1, 1, 1}; });
  // Without gravity the crate stays at the pickup and keeps overlapping it for all three steps.
  crate.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& r) { r.SetUseGravity(false); });
  eng::Ref<eng::GameObject> left = &content::PlaceHelicopterPickup("Pickup", CollactableType::AmmoMissile, {40, 20, 40});
  Steps(3);
  EXPECT_TRUE(left);
  EXPECT_EQ(rig.guns->Ammo_Missile, 24);

  // Two of the helicopter's colliders entering in one step: paid once.
  eng::GameObject& twice = content::PlaceHelicopterPickup("Pickup", CollactableType::AmmoMissile, {0, 100, 0});
  // The handler is called directly, twice before any frame can remove the pickup. High above the
  // helicopter, it has no other contacts. The store was at 24 after one missile pickup of 4, so 28
  // means a single payment.
  auto* script = twice.GetComponent<CollactableScript>();
  eng::Collider* heliCollider = rig.body->gameObject().GetComponent<eng::Collider>();
  script->OnTriggerEnter(*heliCollider);
  script->OnTriggerEnter(*heliCollider);
  EXPECT_EQ(rig.guns->Ammo_Missile, 28);
}

TEST_F(HeliPickups, ADeadHelicopterTakesNothingSoFuelCannotReviveIt) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade);
  Steps(5);
  // Uses up the full health, which also empties the tank. The pickup then lies inside the
  // helicopter but must neither add fuel nor vanish.
  rig.heli->GetDamage(100);
  ASSERT_EQ(rig.tank->CurrentFuel, 0);
  eng::Ref<eng::GameObject> pickup =
      &content::PlaceHelicopterPickup("Pickup", CollactableType::Gasoline, rig.body->position());
  Steps(2);
  EXPECT_EQ(rig.tank->CurrentFuel, 0);
  EXPECT_TRUE(pickup);
}

}  // namespace

namespace {

class HeliPickupsAlone : public ht::HeliTest {};

TEST_F(HeliPickupsAlone, WithoutWeaponsOrTankThePickupStaysForLater) {
  Ground();
  eng::GameObject& probe = eng::GameObject::Create("Probe");
  // The tag makes the probe count as the helicopter, although the scene holds no weapons and no
  // tank to refill. A pickup with nowhere to put its contents must stay and not be used up.
  probe.SetTag("Helicopter");
  probe.transform().SetPosition({0, 20, 0});
  probe.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.size = {1, 1, 1}; });
  probe.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& r) { r.SetUseGravity(false); });
  eng::Ref<eng::GameObject> gun = &content::PlaceHelicopterPickup("Gun", Rotavel::CollactableType::AmmoMachinegun, {0, 20, 0});
  eng::Ref<eng::GameObject> fuel = &content::PlaceHelicopterPickup("Fuel", Rotavel::CollactableType::Gasoline, {0, 20, 0});
  Steps(3);
  EXPECT_TRUE(gun);
  EXPECT_TRUE(fuel);
}

}  // namespace
