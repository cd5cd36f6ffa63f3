// Weapon actions on a real humanoid carrying a pistol, a rifle and its fists.
#include <gtest/gtest.h>

#include "ai_graph/actions/weapons.h"
#include "characters/actors/weapon_description.h"
#include "characters/player/character_inventory.h"
#include "characters/weapons/weapons.h"
#include "tests/ai_graph/actions/action_fixture.h"

namespace Ostrim::AI {
namespace {

using test::ActionTest;

// Each test calls an action's Update by hand with the state and values held in Direct, so no graph
// runs around it. The values are the action's memory between updates. A test that starts a new
// action clears them first where leftovers could matter.
class Weapons : public ActionTest {
 protected:
  // Updates the action once a frame until it leaves Hold; the last result.
  AIResult Run(BaseAction& a, Direct& d, int maxFrames = 600, int* frames = nullptr) {
    // If the frame limit runs out, r is still the last Hold, so a stuck action fails the caller's
    // check on Type instead of looping forever.
    AIResult r;
    int i = 0;
    // The scene advances only after a Hold. The count is therefore the number of updates that
    // held, and 0 means the action ended on its very first update.
    for (; i < maxFrames; ++i) {
      r = a.Update(*d.state, 0, d.values);
      if (r.Type != AIResultType::Hold) break;
      Frame();
    }
    if (frames) *frames = i;
    return r;
  }
  // Gives null when the weapon in hand has no gun part, as with fists, so a caller checks the
  // result before using it.
  static BaseGun* GunOf(Direct& d) {
    WeaponDescription w = d.actor->Weapon();
    return w.Gun();
  }
  // A default ArmGun ends with the rifle in hand. The check is an EXPECT because gtest's ASSERT
  // macros return from the function and need it to be void. The values are cleared so that the
  // next action starts as if newly entered.
  Direct ArmedWithRifle() {
    Direct d = Plain({0, 0, 0});
    Frame();
    ArmGun arm;
    EXPECT_EQ(Run(arm, d).Type, AIResultType::Finish);
    d.values = {};
    return d;
  }
};

TEST_F(Weapons, ArmGunByTypeGivenTypeOnlyAndFallback) {
  Direct d = Plain({0, 0, 0});
  Frame();
  ArmGun pistol;
  pistol.Weapon = Value(WeaponType::Pistol);
  int frames = 0;
  EXPECT_EQ(Run(pistol, d, 600, &frames).Type, AIResultType::Finish);
  EXPECT_GT(frames, 0);  // held until equipped
  ASSERT_NE(GunOf(d), nullptr);
  EXPECT_EQ(GunOf(d)->Type, WeaponType::Pistol);
  EXPECT_TRUE(d.actor->IsEquipped());

  ArmGun shotgunOnly;
  shotgunOnly.Weapon = Value(WeaponType::Shotgun);
  shotgunOnly.GivenTypeOnly = Value(true);
  // One update is enough: with no shotgun carried and the type made binding, the action fails at
  // once and waits for no equip animation.
  EXPECT_EQ(shotgunOnly.Update(*d.state, 0, d.values).Type, AIResultType::Failure);
  ArmGun shotgunAny;
  shotgunAny.Weapon = Value(WeaponType::Shotgun);
  d.values = {};
  EXPECT_EQ(Run(shotgunAny, d).Type, AIResultType::Finish);
  EXPECT_EQ(GunOf(d)->Type, WeaponType::Pistol);  // the first gun of the inventory

  // The pistol is in hand and is also the first gun of the inventory, so ending with the rifle
  // shows that the default type was honoured and that this was not the fallback.
  ArmGun rifle;
  d.values = {};
  EXPECT_EQ(Run(rifle, d).Type, AIResultType::Finish);
  EXPECT_EQ(GunOf(d)->Type, WeaponType::Rifle);

  // Without an inventory only the gun in hand is left.
  eng::DestroyImmediate(d.actor->GetComponent<CharacterInventory>());
  // With the rifle in hand, the request for a pistol still finishes and leaves the rifle there.
  // Once GivenTypeOnly is set, the same request fails.
  ArmGun pistolAgain;
  pistolAgain.Weapon = Value(WeaponType::Pistol);
  d.values = {};
  EXPECT_EQ(Run(pistolAgain, d).Type, AIResultType::Finish);
  EXPECT_EQ(GunOf(d)->Type, WeaponType::Rifle);
  pistolAgain.GivenTypeOnly = Value(true);
  EXPECT_EQ(pistolAgain.Update(*d.state, 0, d.values).Type, AIResultType::Failure);
}

TEST_F(Weapons, ArmMeleeMatchesThroughEitherPart) {
  Direct d = Plain({0, 0, 0});
  Frame();
  ArmMelee fist;
  EXPECT_EQ(Run(fist, d).Type, AIResultType::Finish);
  WeaponDescription w = d.actor->Weapon();
  ASSERT_TRUE(w.HasMelee());
  EXPECT_EQ(w.RightMelee()->Type, WeaponType::Fist);
  ArmMelee machete;
  machete.Weapon = Value(WeaponType::Machete);
  machete.GivenTypeOnly = Value(true);
  EXPECT_EQ(machete.Update(*d.state, 0, d.values).Type, AIResultType::Failure);
  // Hit and Block accept bare fists, so both hold on their first update. After the Disarm below,
  // the same Hit fails because no melee weapon is left in hand.
  Hit hit;
  EXPECT_EQ(hit.Update(*d.state, 0, d.values).Type, AIResultType::Hold);
  Block block;
  EXPECT_EQ(block.Update(*d.state, 0, d.values).Type, AIResultType::Hold);
  Fire fire;
  EXPECT_EQ(fire.Update(*d.state, 0, d.values).Type, AIResultType::Failure);  // fists are no gun
  ArmAnyGun any;
  EXPECT_EQ(any.Update(*d.state, 0, d.values).Type, AIResultType::Hold);  // one frame, untested
  EXPECT_EQ(Run(any, d).Type, AIResultType::Finish);
  EXPECT_NE(GunOf(d), nullptr);
  Disarm disarm;
  EXPECT_EQ(Run(disarm, d).Type, AIResultType::Finish);
  EXPECT_TRUE(d.actor->IsUnequipped());
  EXPECT_EQ(hit.Update(*d.state, 0, d.values).Type, AIResultType::Failure);
}

TEST_F(Weapons, ArmMeleeFindsAFistInTheRightHandBehindAMacheteInTheLeft) {
  Direct d = Plain({0, 0, 0});
  // Builds one part of the pair as an inactive child of the actor. The pair stores plain pointers
  // to these objects, so they have to stay alive for the whole test.
  auto melee = [&](const char* name, WeaponType type) -> eng::GameObject& {
    auto& go = eng::GameObject::Create(name);
    go.transform().SetParent(&d.actor->transform(), false);
    go.SetActive(false);
    go.AddComponent<MeleeWeapon>().Type = type;
    return go;
  };
  WeaponDescription pair;
  pair.LeftItem = &melee("Machete", WeaponType::Machete);
  pair.RightItem = &melee("Right Fist", WeaponType::Fist);
  // Only the guns and the pair: no bare fist to fall back on.
  auto& weapons = d.actor->GetComponent<CharacterInventory>()->Weapons;
  // The erase has to come before the pair is added. The pair has no gun either, and this filter
  // would remove it along with the fists.
  std::erase_if(weapons, [](WeaponDescription& w) { return !w.Gun(); });
  weapons.push_back(pair);
  Frame();
  // The fist is asked for first and is found through the right part. The machete is then found
  // through the left part while the same pair is already in hand.
  for (WeaponType want : {WeaponType::Fist, WeaponType::Machete}) {
    SCOPED_TRACE(static_cast<int>(want));
    ArmMelee arm;
    arm.Weapon = Value(want);
    arm.GivenTypeOnly = Value(true);
    d.values = {};
    EXPECT_EQ(Run(arm, d).Type, AIResultType::Finish);
    WeaponDescription w = d.actor->Weapon();
    EXPECT_TRUE(w.IsTheSame(pair)) << "the pair, through its right part or its left";
  }
}

TEST_F(Weapons, FireWithAutoReloadOnAndOff) {
  Direct d = ArmedWithRifle();
  BaseGun* gun = GunOf(d);
  ASSERT_NE(gun, nullptr);
  gun->LoadedBulletsLeft = 0;
  Fire fire;
  fire.Target = Value(eng::Vec3(0, 1, 20));
  fire.AutoReload = Value(false);
  EXPECT_EQ(fire.Update(*d.state, 0, d.values).Type, AIResultType::Failure);
  fire.AutoReload = Value(true);
  EXPECT_EQ(fire.Update(*d.state, 0, d.values).Type, AIResultType::Hold);
  // A few frames let the reload that Fire asked for show up on the actor before the flag is read.
  Frames(3);
  EXPECT_TRUE(d.actor->IsReloading());
  // The full magazine is the sign that the reload is over. The limit of 600 frames ends the loop
  // if that never happens.
  for (int i = 0; i < 600 && gun->LoadedBulletsLeft < content::kRifleMagazine; ++i) {
    fire.Update(*d.state, 0, d.values);
    Frame();
  }
  for (int i = 0; i < 60; ++i) {
    fire.Update(*d.state, 0, d.values);
    Frame();
  }
  EXPECT_LT(gun->LoadedBulletsLeft, content::kRifleMagazine);  // firing again
}

TEST_F(Weapons, BurstFireDefaultsGiveFourBurstsAndAnEmptyMagazineIsReloaded) {
  Direct d = ArmedWithRifle();
  BaseGun* gun = GunOf(d);
  gun->BulletInventory = -1;
  // Eight shots a burst: the second burst empties these ten mid-way.
  gun->LoadedBulletsLeft = 10;
  // The previous magazine level is kept so that shots can be counted from its drops, frame by
  // frame.
  int prevLoaded = gun->LoadedBulletsLeft;
  BurstFire burst;
  burst.Target = Value(eng::Vec3(0, 1, 20));
  int bursts = 0, last = 0, fired = 0;
  bool reloaded = false;
  AIResult r;
  for (int i = 0; i < 60 * 30; ++i) {
    r = burst.Update(*d.state, 0, d.values);
    // Count rises by one when a burst starts and by one when it ends, so it is odd during a burst.
    // A step from even to odd marks a new burst, and four bursts leave it at 8.
    if (d.values.Count % 2 == 1 && last % 2 == 0) ++bursts;
    last = d.values.Count;
    reloaded = reloaded || d.actor->IsReloading();
    if (r.Type != AIResultType::Hold) break;
    Frame();
    // Only drops are added. A reload raises the level, and adding plain differences would cancel
    // the shots fired before it.
    if (gun->LoadedBulletsLeft < prevLoaded) fired += prevLoaded - gun->LoadedBulletsLeft;
    prevLoaded = gun->LoadedBulletsLeft;
  }
  EXPECT_EQ(r.Type, AIResultType::Finish);
  EXPECT_FALSE(r.Values);
  EXPECT_EQ(bursts, 4);
  EXPECT_EQ(d.values.Count, 8);
  EXPECT_TRUE(reloaded);
  EXPECT_GT(fired, 10);  // bursts three and four fire from the reloaded magazine

  d.values = {};
  // A Count of zero still gives one whole burst, which moves the counter from 0 to 2.
  burst.Count = Value(0.0f);
  int frames = 0;
  const AIResult once = Run(burst, d, 600, &frames);
  EXPECT_EQ(once.Type, AIResultType::Finish) << frames << " " << d.values.Count << " " << gun->LoadedBulletsLeft;
  EXPECT_EQ(d.values.Count, 2);
  // With nothing loaded and nothing in reserve there is nothing to reload from, so the first
  // update fails instead of holding.
  gun->LoadedBulletsLeft = 0;
  gun->BulletInventory = 0;
  d.values = {};
  EXPECT_EQ(burst.Update(*d.state, 0, d.values).Type, AIResultType::Failure);
}

TEST_F(Weapons, ReloadAtThreeAndAtZeroLoaded) {
  Direct d = ArmedWithRifle();
  BaseGun* gun = GunOf(d);
  gun->LoadedBulletsLeft = 3;
  Reload reload;
  EXPECT_EQ(reload.Update(*d.state, 0, d.values).Type, AIResultType::Success);
  // Two frames pass before the check, so a reload that had merely been queued would show. With
  // three rounds left, Reload reports Success and starts nothing.
  Frames(2);
  EXPECT_FALSE(d.actor->IsReloading());
  EXPECT_EQ(gun->LoadedBulletsLeft, 3);
  gun->LoadedBulletsLeft = 0;
  EXPECT_EQ(Run(reload, d).Type, AIResultType::Success);
  EXPECT_EQ(gun->LoadedBulletsLeft, content::kRifleMagazine);
}

TEST_F(Weapons, ThrowGrenadeThrowsOncePerEntry) {
  Direct d = Plain({0, 0, 0});
  Frame();
  ThrowGrenade t;
  t.Target = Value(eng::Vec3(0, 0, 10));
  EXPECT_EQ(t.Update(*d.state, 0, d.values).Type, AIResultType::Hold);
  EXPECT_TRUE(d.values.IsThrowing);
  Frame();
  // The actor's 0.5 s throw timer counts as throwing: no early "Attack".
  EXPECT_EQ(t.Update(*d.state, 0, d.values).Type, AIResultType::Hold);
  // The values are kept from the updates above. IsThrowing is still set in them, so this run waits
  // for the throw under way to end and begins no second one.
  EXPECT_EQ(Run(t, d).Type, AIResultType::Success);
}

}  // namespace
}  // namespace Ostrim::AI
