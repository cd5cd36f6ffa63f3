// What the behaviour graph relies on of the actor layer: hits delivered by name, alerts heard
// within range, listeners found when they are told, and the small queries it reads.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "characters/actors/alerts.h"
#include "characters/actors/hit.h"
#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "characters/weapons/weapons.h"
#include "engine/core/ops.h"
#include "engine/physics/collider.h"
#include "tests/characters/character_fixture.h"

namespace {

// Records what reaches a character by name and by alert.
class HitRecorder final : public eng::Component, public Ostrim::IAlertListener {
  ENG_COMPONENT(HitRecorder)
  std::vector<Ostrim::Hit> hits;
  std::vector<Ostrim::GeneratedAlert> alerts;
  void OnHit(const Ostrim::Hit& hit) { hits.push_back(hit); }
  void Hear(const Ostrim::GeneratedAlert& alert) override { alerts.push_back(alert); }
};
// Makes OnHit callable by name. Without this registration a delivered hit would not reach the
// recorder, and its list would stay empty.
ENG_OP(HitRecorder, OnHit);

class DeathCounter final : public eng::Component, public Ostrim::IHealthListener {
  ENG_COMPONENT(DeathCounter)
  int deaths = 0, revivals = 0;
  void OnDead() override { ++deaths; }
  void OnResurrect() override { ++revivals; }
};

}  // namespace

namespace patrol::test {
namespace {

using Ostrim::AlertType;
using Ostrim::CharacterHealth;
using Ostrim::CharacterMotor;
using Ostrim::Hit;
using Ostrim::HitType;

// Adds each comparison as 0 or 1, so the result is the number of alerts of that type.
int Count(const HitRecorder& r, AlertType type) {
  int n = 0;
  for (const auto& a : r.alerts) n += a.Type == type;
  return n;
}

TEST_F(CharacterTest, AShotHandsItsHitToEveryComponentOfTheObjectByName) {
  Ground();
  auto& target = Spawn({0, 0, 10});
  auto& recorder = target.gameObject().AddComponent<HitRecorder>();
  Frame();
  auto& gunObject = eng::GameObject::Create("Gun");
  gunObject.transform().SetPosition({0, 1, 0});
  auto& gun = gunObject.AddComponent<Ostrim::Gun>();
  // With no error the shot runs straight from (0, 1, 0) to the aim point and must meet the target
  // at z = 10.
  gun.Error = 0;
  gun.Damage = 30;
  ASSERT_TRUE(gun.TryFire({0, 1, 10}, false, 0));

  ASSERT_EQ(recorder.hits.size(), 1u);
  const Hit& hit = recorder.hits[0];
  EXPECT_EQ(hit.Target.get(), &target.gameObject());
  // No character was set on this gun, so the gun object itself is named as the attacker.
  EXPECT_EQ(hit.Attacker.get(), &gunObject);
  EXPECT_EQ(hit.Type, HitType::Bullet);
  EXPECT_FLOAT_EQ(hit.ReactionDelay, 0);
  // One hit reaches two components of the same object: the recorder keeps it and health drops from
  // 100 to 70.
  EXPECT_FLOAT_EQ(target.GetComponent<CharacterHealth>()->Health, 70) << "health hears the same hit";
}

TEST_F(CharacterTest, ABodyPartPassesItsHitsOnToItsCharacter) {
  Ground();
  auto& m = Spawn({0, 0, 0});
  auto& recorder = m.gameObject().AddComponent<HitRecorder>();
  auto& arm = eng::GameObject::Create("Arm");
  // The part finds its character through the transform's parents, so it must be attached before
  // the hit is delivered.
  arm.transform().SetParent(&m.transform(), false);
  arm.AddComponent<Ostrim::BodyPart>();
  auto& loose = eng::GameObject::Create("Loose");
  loose.AddComponent<Ostrim::BodyPart>();  // no character above it: the hit goes nowhere
  Frame();

  Hit hit;
  hit.Damage = 10;
  hit.Type = HitType::Melee;
  Ostrim::DeliverHit(arm, hit);
  // Must pass without effect. The single recorded hit below comes from the arm, and health falls
  // by 10 just once.
  Ostrim::DeliverHit(loose, hit);
  ASSERT_EQ(recorder.hits.size(), 1u);
  EXPECT_EQ(recorder.hits[0].Target.get(), &arm) << "the record names the part that was hit";
  EXPECT_EQ(recorder.hits[0].Type, HitType::Melee);
  EXPECT_FLOAT_EQ(m.GetComponent<CharacterHealth>()->Health, 90);
}

TEST_F(CharacterTest, AlertsReachListenersInRangeOnceAndNotBeyond) {
  Ground();
  auto& nearby = Spawn({4, 0, 0}).gameObject().AddComponent<HitRecorder>();
  auto& far = Spawn({25, 0, 0}).gameObject().AddComponent<HitRecorder>();
  auto& disabled = Spawn({-4, 0, 0}).gameObject().AddComponent<HitRecorder>();
  disabled.SetEnabled(false);
  Frame();

  // The listeners at 4 and -4 are within 10 and the one at 25 is not. The disabled one is as near
  // as the first, so only its state can keep the alert from it.
  Ostrim::Alerts::Broadcast({0, 1, 0}, 10, AlertType::Chat, false, nullptr, nullptr, true);
  ASSERT_EQ(nearby.alerts.size(), 1u);
  EXPECT_EQ(nearby.alerts[0].Type, AlertType::Chat);
  EXPECT_FLOAT_EQ(nearby.alerts[0].Range, 10);
  EXPECT_TRUE(far.alerts.empty());
  EXPECT_TRUE(disabled.alerts.empty());
  Ostrim::Alerts::Broadcast({0, 1, 0}, 0, AlertType::Chat, false, nullptr, nullptr, true);
  EXPECT_EQ(nearby.alerts.size(), 1u) << "a range of 0 is silent";
}

TEST_F(CharacterTest, GunfireHitsAndDeathsAreHeardWithTheirCause) {
  Ground();
  auto& shooter = Spawn({0, 0, 0});
  auto& victim = Spawn({0, 0, 6});
  auto& listener = Spawn({3, 0, 0}).gameObject().AddComponent<HitRecorder>();
  Frame();
  auto* gun = shooter.Weapons.at(0).RightItem->GetComponent<Ostrim::Gun>();
  // The gun needs its character for the gunfire alert to name the shooter's actor as the cause.
  gun->SetCharacter(&shooter);
  gun->Error = 0;
  // Far above a full health of 100, so this one shot kills and the hit and the death are both
  // reported.
  gun->Damage = 1000;
  // Raised to the height of the aim point and set in front of the shooter, so the shot runs level
  // along z to the victim.
  gun->transform().SetPosition({0, 1, 0.5f});
  ASSERT_TRUE(gun->TryFire({0, 1, 6}, false, 0));

  EXPECT_EQ(Count(listener, AlertType::GunFire), 1);
  // Only a lower bound: the test leaves open how many hit alerts one shot raises, while gunfire
  // and death must each be heard exactly once.
  EXPECT_GE(Count(listener, AlertType::Hit), 1);
  EXPECT_EQ(Count(listener, AlertType::Death), 1);
  for (const auto& a : listener.alerts) {
    if (a.Type == AlertType::GunFire) EXPECT_EQ(a.Actor.get(), shooter.GetComponent<Ostrim::BaseActor>());
    if (a.Type == AlertType::Death) EXPECT_EQ(a.Object.get(), &victim.gameObject());
    EXPECT_TRUE(a.IsHostile);
  }
  EXPECT_FALSE(victim.IsAlive);
}

TEST_F(CharacterTest, HealthListenersAreFoundWhenTheyAreTold) {
  Ground();
  auto& m = Spawn({0, 0, 0});
  Frame();
  auto& late = m.gameObject().AddComponent<DeathCounter>();
  auto& gone = m.gameObject().AddComponent<DeathCounter>();
  // Both counters were added after the motor woke, so a list gathered at waking would hold
  // neither. Looking them up when the motor dies finds the one and has to pass over the other.
  eng::Destroy(gone);  // deferred to the end of the frame, but already not to be told
  m.Die();
  EXPECT_EQ(late.deaths, 1) << "added after the motor woke";
  // Read before the next frame, because the component is removed at the end of this one and the
  // reference is no longer valid after that.
  EXPECT_EQ(gone.deaths, 0);
  Frame();
  m.Resurrect();
  EXPECT_EQ(late.revivals, 1);
}

TEST_F(CharacterTest, BulletCountsFuseTimeAndWeaponPresence) {
  auto& go = eng::GameObject::Create("Rifle");
  auto& gun = go.AddComponent<Ostrim::Gun>();
  struct Case { int loaded, inventory, total; };
  for (const Case& c : {Case{12, 30, 42}, Case{0, 0, 0}, Case{5, 0, 5}}) {
    gun.LoadedBulletsLeft = c.loaded;
    gun.BulletInventory = c.inventory;
    EXPECT_EQ(gun.TotalBulletsLeft(), c.total) << c.loaded << "+" << c.inventory;
  }
  // A negative inventory stands for no limit, so it must not be added to the loaded bullets: 5 +
  // -1 would give 4. The largest int keeps comparisons such as "more than n left" true.
  gun.BulletInventory = -1;
  EXPECT_EQ(gun.TotalBulletsLeft(), std::numeric_limits<int>::max()) << "endless supply";

  auto& g = eng::GameObject::Create("Grenade").AddComponent<Ostrim::Grenade>();
  g.Timer = 2;
  // The fuse counts from activation: 2 s at once, about 1.5 s after half a second. The tolerance
  // allows for time passing in whole frames.
  g.Activate(nullptr);
  EXPECT_FLOAT_EQ(g.SecondsLeft(), 2);
  Seconds(0.5);
  EXPECT_NEAR(g.SecondsLeft(), 1.5f, 0.02f);

  Ostrim::WeaponDescription w;
  w.LeftItem = &go;
  EXPECT_TRUE(w.IsNull()) << "only the right hand counts";
  auto& right = eng::GameObject::Create("Right");
  w.RightItem = &right;
  EXPECT_FALSE(w.IsNull());
  // Destroyed at once, since a deferred Destroy would leave the object in place until the end of
  // the frame. The description still refers to it and must count as empty anyway.
  eng::DestroyImmediate(&right);
  EXPECT_TRUE(w.IsNull()) << "destroyed";
}

TEST_F(CharacterTest, ClosestStaticHitSkipsTheIgnoredAndTheNear) {
  auto& own = content::BuildStaticBox("Own", {0, 1, 2}, {2, 2, 0.2f});
  content::BuildStaticBox("Wall", {0, 1, 6}, {2, 2, 0.2f});
  Frame();
  const eng::Vec3 origin{0, 1, 0}, target{0, 1, 10};
  // The boxes are 0.2 thick and centred at z = 2 and 6, so their near faces are at 1.9 and 5.9.
  // Ignoring the first box, or asking for hits beyond 3, gives 5.9.
  EXPECT_NEAR(Ostrim::Util::GetClosestStaticHit(origin, target, 0, nullptr).z, 1.9f, 0.01f);
  EXPECT_NEAR(Ostrim::Util::GetClosestStaticHit(origin, target, 0, &own).z, 5.9f, 0.01f);
  EXPECT_NEAR(Ostrim::Util::GetClosestStaticHit(origin, target, 3, nullptr).z, 5.9f, 0.01f);
  // Along x at z = 0 no box is crossed. The caller gets the target itself back, so it needs no
  // separate check for a miss.
  const eng::Vec3 open = Ostrim::Util::GetClosestStaticHit(origin, {5, 1, 0}, 0, nullptr);
  EXPECT_FLOAT_EQ(open.x, 5) << "nothing in the way gives the target";
}

TEST_F(CharacterTest, AnActorCountsAsThrowingFromItsThrowRequest) {
  Ground();
  auto& a = *Spawn({0, 0, 0}).GetComponent<Ostrim::Actor>();
  Frame();
  EXPECT_FALSE(a.IsThrowing());
  a.InputThrowGrenade({0, 0, 8});
  // Asked before a frame has run, so the request alone must count; a caller that checks in the
  // same frame would otherwise order a second throw.
  EXPECT_TRUE(a.IsThrowing()) << "during the throw timer";
  Frame();
  EXPECT_TRUE(a.IsThrowing());
}

TEST_F(CharacterTest, TheActorsTestDrillEndsWithBothSidesInCover) {
  content::BuildActorsTestScene();
  // Nobody gives orders here: in six seconds each side has to see the other, choose a cover and
  // reach it.
  Seconds(6);
  for (const char* name : {"Officer", "Suspect"}) {
    auto* a = eng::GameObject::Find(name)->GetComponent<Ostrim::Actor>();
    // The pointer must be checked before the cover state below is read as meaningful, and the name
    // tells which of the two failed.
    ASSERT_NE(a->GetCover(), nullptr) << name << " took cover on seeing its enemy";
    EXPECT_TRUE(a->Motor()->IsInLowCover()) << name;
  }
}

}  // namespace
}  // namespace patrol::test
