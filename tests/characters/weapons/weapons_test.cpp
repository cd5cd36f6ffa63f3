/*
 * Drives a live character motor frame by frame and checks how its equip, reload, fire, grenade and
 * climb states follow the inputs given to it. A typical test spawns characters on the ground, lets
 * a few frames pass so they settle, gives an input and polls with a frame limit until the motor
 * reports the state wanted. Inputs only make requests: the motor acts on them as frames run, so
 * the order of input, frame and check matters. Fire has to be requested again each frame, while
 * the equip wish is stored on the motor and stays until changed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "characters/actors/grenade_path.h"
#include "characters/actors/util.h"
#include "characters/cover/cover.h"
#include "characters/weapons/weapons.h"
#include "tests/characters/character_fixture.h"

namespace patrol::test {
namespace {

using Ostrim::CharacterMotor;
using Ostrim::WeaponDescription;
using State = Ostrim::WeaponEquipState;

class MotorActionTest : public CharacterTest {
 protected:
  // The description is returned by value, but its RightItem still points at the motor's own gun
  // object. at(0) throws if the character has no weapon.
  static WeaponDescription Pistol(CharacterMotor& m) { return m.Weapons.at(0); }
  static Ostrim::Gun& GunOf(const WeaponDescription& w) { return *w.RightItem->GetComponent<Ostrim::Gun>(); }
  // Runs frames until the condition holds; answers the frames it took (-1: never).
  template <class F>
  int Until(F&& done, int maxFrames, float dt = 1.0f / 60) {
    // The condition is tested before each frame, so 0 means it already held and no frame ran. One
    // last test after the loop lets a condition met by the final frame count as maxFrames instead
    // of -1.
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return i;
      Frame(dt);
    }
    return done() ? maxFrames : -1;
  }
  // Sets the wish, then waits up to 120 frames (2 s) for it. The state alone would not do: after a
  // switch it could still be Equipped with the old weapon, so the weapon is compared too. A failed
  // ASSERT here leaves only this helper, not the calling test.
  void Equip(CharacterMotor& m, const WeaponDescription& w) {
    m.Weapon = w;
    m.IsEquipped = true;
    ASSERT_GE(Until([&] { return m.WeaponEquipState() == State::Equipped && m.EquippedWeapon().IsTheSame(w); }, 120), 0);
  }
};

TEST_F(MotorActionTest, EquipsThroughTheAnimationAndPutsAwayFirstWhenSwitching) {
  Ground();
  auto& m = Spawn({0, 0, 0});
  Frames(5);
  const WeaponDescription pistol = Pistol(m);
  EXPECT_FALSE(pistol.RightItem->activeSelf()) << "holstered";
  int started = 0, changed = 0;
  m.WeaponChangeStarted->Add([&] { ++started; });
  m.WeaponChanged->Add([&] { ++changed; });

  m.Weapon = pistol;
  m.IsEquipped = true;
  // One frame starts the reach for the weapon, yet the state stays Unequipped until the hand gets
  // to it. That is why the wait for Equipping below must take at least one frame.
  Frame();
  EXPECT_TRUE(m.IsGoingToGrabWeapon());
  EXPECT_EQ(m.WeaponEquipState(), State::Unequipped);
  ASSERT_GE(Until([&] { return m.WeaponEquipState() == State::Equipping; }, 60), 1) << "grabbed mid-animation";
  EXPECT_TRUE(pistol.RightItem->activeSelf());
  ASSERT_GE(Until([&] { return m.WeaponEquipState() == State::Equipped; }, 60), 1);
  // Each event is expected once for the whole draw, however many frames it took.
  EXPECT_EQ(started, 1);
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(m.GetComponent<Ostrim::Actor>()->IsArmed());

  // Another weapon: the pistol goes away first; the new one's equip starts a frame later.
  auto& rifle = content::BuildPistol();
  rifle.transform().SetParent(&m.transform(), false);
  // Starts inactive, as the holstered pistol was found above, so that equipping is what shows it.
  rifle.SetActive(false);
  WeaponDescription second;
  second.RightItem = &rifle;
  m.Weapon = second;
  Frame();
  EXPECT_EQ(m.WeaponEquipState(), State::Unequipping);
  int unequippedAt = -1, grabStartedAt = -1;
  // Both first occurrences are recorded in one loop, so their difference is an exact number of
  // frames: hands empty at i = 20 means the new grab must begin at i = 21. The loop ends early
  // once the second weapon is equipped.
  for (int i = 0; i < 120 && m.WeaponEquipState() != State::Equipped; ++i) {
    Frame();
    if (unequippedAt < 0 && m.WeaponEquipState() == State::Unequipped) unequippedAt = i;
    if (grabStartedAt < 0 && m.IsGoingToGrabWeapon()) grabStartedAt = i;
  }
  ASSERT_GE(unequippedAt, 0);
  EXPECT_EQ(grabStartedAt, unequippedAt + 1);
  EXPECT_FALSE(pistol.RightItem->activeSelf());
  EXPECT_TRUE(m.EquippedWeapon().IsTheSame(second));

  // Not wanting any: put away, hands empty.
  m.IsEquipped = false;
  ASSERT_GE(Until([&] { return m.WeaponEquipState() == State::Unequipped; }, 60), 1);
  EXPECT_TRUE(m.EquippedWeapon().IsNull());
  EXPECT_FALSE(rifle.activeSelf());
  m.InputFire();
  EXPECT_FALSE(m.WantsToFire()) << "bare hands do not fire";
}

TEST_F(MotorActionTest, SwitchWaitsForTheReloadAndForLanding) {
  Ground();
  auto& m = Spawn({0, 0, 0});
  Frames(5);
  const WeaponDescription pistol = Pistol(m);
  Equip(m, pistol);
  // A partly used magazine is needed, because a full gun refuses to reload.
  GunOf(pistol).LoadedBulletsLeft = 3;
  m.InputReload();
  ASSERT_TRUE(m.IsLoadingMagazine());
  m.IsEquipped = false;
  // The wish to put the gun away is given during the reload and has to wait for it. The lower
  // bound is the load time in frames less 5 of slack, so a load of 2 s would need at least 115
  // frames. A timeout gives -1 and fails the same check.
  const int waited = Until([&] { return m.WeaponEquipState() != State::Equipped; }, 200);
  EXPECT_GE(waited, static_cast<int>(content::kHumanoidMagazineLoadDuration * 60) - 5) << "after the reload";
  ASSERT_GE(Until([&] { return m.WeaponEquipState() == State::Unequipped; }, 60), 0);

  m.InputJump(0, 0);
  Frames(10);
  // The airborne check below means nothing unless the jump has really left the ground after these
  // ten frames.
  ASSERT_FALSE(m.IsGrounded());
  m.IsEquipped = true;
  Frame();
  EXPECT_FALSE(m.IsGoingToGrabWeapon()) << "not in the air";
  // The wish was set in the air and is not repeated here, so the motor must keep it and act after
  // landing.
  ASSERT_GE(Until([&] { return m.IsGrounded() && m.IsGoingToGrabWeapon(); }, 120), 0);
}

TEST_F(MotorActionTest, GunFiresAtItsRateWhileLoadedAndReloadsFromItsInventory) {
  Ground();
  auto& m = Spawn({0, 0, 0});
  auto& target = Spawn({0, 0, 10}, 1, 180);
  Frames(5);
  const WeaponDescription pistol = Pistol(m);
  auto& gun = GunOf(pistol);
  gun.IsAutomatic = true;
  gun.Rate = 5;
  // With the gun's error and the movement errors at zero, each shot goes where it is aimed, which
  // the exact damage sum below relies on.
  gun.Error = 0;
  m.AimSettings = {};
  m.AimSettings.WalkError = m.AimSettings.RunError = m.AimSettings.SprintError = 0;
  Equip(m, pistol);
  auto* health = target.GetComponent<Ostrim::CharacterHealth>();
  // Health is raised so that the target outlasts the burst and the loss can equal damage times
  // shots.
  health->Health = health->MaxHealth = 1000;
  const float before = health->Health;
  int fireStarted = 0;
  m.FireStarted->Add([&] { ++fireStarted; });

  const eng::Vec3 aim = target.transform().position() + eng::vec3::up * 1.0f;
  // Body target, aim target and trigger are given again before each frame, as a player holding the
  // button would. hold(0.5) runs 30 frames.
  auto hold = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      m.SetBodyTarget(aim);
      m.SetAimTarget(aim);
      m.InputFire();
      Frame();
    }
  };
  hold(1.0);
  // 60 frames at 5 shots a second give 5; the tolerance of 1 allows for when the first shot falls.
  EXPECT_NEAR(gun.ShotsFired(), 5, 1) << "five a second";
  EXPECT_EQ(gun.LoadedBulletsLeft, content::kPistolMagazine - gun.ShotsFired());
  // The event marks the start of a burst, not each shot in it.
  EXPECT_EQ(fireStarted, 1);
  EXPECT_NEAR(health->Health, before - gun.Damage * static_cast<float>(gun.ShotsFired()), 1e-3f) << "every shot hit";
  EXPECT_EQ(target.GetComponent<Ostrim::Actor>()->Threat(), nullptr) << "the target's threat is its own business";
  EXPECT_EQ(m.GetComponent<Ostrim::Actor>()->Threat(), target.GetComponent<Ostrim::Actor>()) << "hit another side";

  // With the first second this makes 3 s, time for about 15 shots at this rate, which must be
  // enough to empty the magazine.
  hold(2.0);
  EXPECT_EQ(gun.LoadedBulletsLeft, 0);
  EXPECT_EQ(gun.ShotsFired(), content::kPistolMagazine) << "an empty gun stops";

  // Read before the reload, so the check below can show that the inventory pays for what goes into
  // the gun: a whole magazine, since none were left.
  const int inventory = gun.BulletInventory;
  int full = 0;
  m.FullyLoaded->Add([&] { ++full; });
  m.InputReload();
  EXPECT_TRUE(m.GetComponent<Ostrim::Actor>()->IsReloading());
  hold(0.5);
  // ShotsFired is a running total that the reload does not reset, so an unchanged figure means no
  // shot was fired.
  EXPECT_EQ(gun.ShotsFired(), content::kPistolMagazine) << "no shots while reloading";
  ASSERT_GE(Until([&] { return !m.IsLoadingMagazine(); }, 120), 0);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(gun.LoadedBulletsLeft, content::kPistolMagazine);
  EXPECT_EQ(gun.BulletInventory, inventory - content::kPistolMagazine);
  m.InputReload();
  EXPECT_FALSE(m.IsLoadingMagazine()) << "a full gun does not reload";
  hold(0.5);
  EXPECT_GT(gun.ShotsFired(), content::kPistolMagazine) << "fires again";
}

TEST_F(MotorActionTest, GunHoldsFireWhileAFriendIsInTheWay) {
  Ground();
  auto& m = Spawn({0, 0, 0}, 2);
  // The friend shares side 2 and stands at z = 4, between the shooter at 0 and the aimed point at
  // z = 10.
  Spawn({0, 0, 4}, 2);
  Frames(5);
  const WeaponDescription pistol = Pistol(m);
  Equip(m, pistol);
  auto& actor = *m.GetComponent<Ostrim::Actor>();
  for (int i = 0; i < 30; ++i) {
    actor.InputFireAvoidFriendly({0, 1, 10});
    Frame();
  }
  EXPECT_EQ(GunOf(pistol).ShotsFired(), 0);
  // The same point for the same 30 frames, now without the check for friends. Shots here prove
  // that the friend held the fire before, not a gun that was unready.
  for (int i = 0; i < 30; ++i) {
    actor.InputFire({0, 1, 10});
    Frame();
  }
  EXPECT_GT(GunOf(pistol).ShotsFired(), 0);
}

TEST_F(MotorActionTest, GrenadeFliesAlongThePredictedPathAndExplodes) {
  const float dt = 0.05f;  // the prediction's own step, so the flight matches point for point
  Ground();
  auto& m = Spawn({0, 0, 0});
  auto& enemy = Spawn({1, 0, 12}, 1);
  Frames(5, dt);
  const eng::Vec3 target{0, 0, 12};
  auto& actor = *m.GetComponent<Ostrim::Actor>();
  actor.InputThrowGrenade(target);
  Frame(dt);
  EXPECT_TRUE(m.HasGrenadeOut());
  ASSERT_NE(m.GrenadeInHand(false), nullptr);
  ASSERT_GE(Until([&] { return m.IsThrowingGrenade(); }, 40, dt), 0) << "the throw follows half a second later";

  // The path the motor aimed along.
  std::vector<eng::Vec3> path(256);
  // Gravity, speed limit and step come from the motor's own grenade settings; with other values
  // the computed path would part from the real flight.
  Ostrim::GrenadeDescription d;
  d.Gravity = m.Grenade.Gravity;
  d.Duration = 3;
  const eng::Vec3 origin = Ostrim::GrenadePath::Origin(m, 0);
  const int n = Ostrim::GrenadePath::Calculate(origin, target, m.Grenade.MaxVelocity, d, path, m.Grenade.Step);
  ASSERT_GT(n, 10);
  // The motor's launch point must match the one used for the prediction, or the whole path would
  // be shifted.
  EXPECT_NEAR(eng::Distance(m.GrenadeOrigin(), origin), 0, 1e-3f);

  // Refs: the grenade destroys itself when it explodes.
  eng::Ref<eng::GameObject> flying;
  // The list gains its entry when the grenade leaves the hand, so this frame is the start of the
  // flight.
  ASSERT_GE(Until([&] { return Ostrim::GrenadeList::Count() == 1; }, 60, dt), 0);
  eng::Ref<Ostrim::Grenade> g = Ostrim::GrenadeList::Get(0);
  flying = &g->gameObject();
  EXPECT_EQ(g->Thrower(), &actor);
  EXPECT_FALSE(m.IsThrowingGrenade());
  EXPECT_TRUE(actor.IsThrowing()) << "until the animation ends";
  int checked = 0;
  eng::Vec3 landed = flying->transform().position();
  // path[0] is the launch point, so the first frame after release is compared with path[1]. The
  // reference is tested each time because the grenade may have destroyed itself.
  for (int k = 1; k < n && g && g->IsFlying(); ++k) {
    Frame(dt);
    // It may explode and go as it lands: the last place seen is where it came down.
    if (flying) landed = flying->transform().position();
    // Leaves before comparing once the flight is over, as the place of landing need not fall on a
    // point of the path.
    if (!g || !g->IsFlying()) break;
    EXPECT_NEAR(eng::Distance(landed, path[static_cast<size_t>(k)]), 0, 1e-3f) << k;
    ++checked;
  }
  // Without this the test could pass on a flight that ended before much was compared.
  EXPECT_GT(checked, 10);
  EXPECT_LT(eng::Distance(eng::Vec3{landed.x, 0, landed.z}, target), 4.0f) << "lands near the target";
  auto* health = enemy.GetComponent<Ostrim::CharacterHealth>();
  ASSERT_GE(Until([&] { return Ostrim::GrenadeList::Count() == 0; }, 100, dt), 0);
  // The enemy stands at x = 1, one unit beside the target point.
  EXPECT_LT(health->Health, health->MaxHealth) << "caught in the blast";
  EXPECT_FALSE(actor.IsThrowing());
}

TEST_F(MotorActionTest, GrenadeThrownBehindTurnsTheBodyFirst) {
  Ground();
  auto& m = Spawn({0, 0, 0});
  Frames(5);
  m.InputTakeGrenade();
  Frame();
  m.InputThrowGrenade(eng::Vec3{0, 0, -10});
  ASSERT_TRUE(m.IsThrowingGrenade());
  Frame();
  EXPECT_FALSE(m.IsInGrenadeAnimation()) << "still facing away";
  float yawAtRelease = 999;
  // The yaw is overwritten after each frame, so the value left is from the frame in which the
  // grenade first appeared in the list.
  for (int i = 0; i < 120 && Ostrim::GrenadeList::Count() == 0; ++i) {
    Frame();
    yawAtRelease = Ostrim::Util::HorizontalAngle(m.transform().forward());
  }
  ASSERT_EQ(Ostrim::GrenadeList::Count(), 1);
  // DeltaAngle takes the short way round: a yaw of -170 is 10 degrees from 180, where plain
  // subtraction would give 350.
  EXPECT_LE(std::fabs(eng::DeltaAngle(yawAtRelease, 180)), 30.0f);
}

TEST_F(MotorActionTest, ClimbsAndVaultsObstaclesOfTheRightHeight) {
  Ground();
  struct Case {
    const char* name;
    float height, depth;
    bool climbs, vault;
  };
  // Only the middle heights can be climbed. Between the two that can, the shallow crate is crossed
  // while the deep platform is stood upon.
  const Case cases[] = {{"crate is vaulted", 1.0f, 0.4f, true, true},
                        {"platform is climbed", 1.6f, 3.0f, true, false},
                        {"kerb is too low", 0.7f, 1.0f, false, false},
                        {"wall is too high", 2.5f, 1.0f, false, false}};
  float x = -12;
  for (const Case& c : cases) {
    // Obstacles from earlier rounds stay in the scene, so each case gets its own place: x = -6, 0,
    // 6 and 12.
    x += 6;
    Ostrim::Cover& cover = content::BuildCover(c.name, {x, 0, 0}, 3, c.height, c.depth, 0);
    // Puts the character 0.4 in front of the near face. For the crate of depth 0.4 the face is at
    // z = -0.2 and the character at -0.6.
    auto& m = Spawn({x, 0, -c.depth / 2 - 0.4f});
    Frames(10);
    m.InputClimbOrVault(&cover);
    Frame();
    EXPECT_EQ(m.IsClimbingOrVaulting(), c.climbs) << c.name;
    if (!c.climbs) continue;
    EXPECT_EQ(m.IsVaulting(), c.vault) << c.name;
    EXPECT_NEAR(m.ClimbHeight(), c.height, 0.05f);
    ASSERT_GE(Until([&] { return !m.IsClimbingOrVaulting(); }, 180), 0) << c.name;
    Frames(60);
    const eng::Vec3 p = m.transform().position();
    if (c.vault) {
      // For the crate, z must pass 0.4, which is 0.2 beyond its far face.
      EXPECT_GT(p.z, c.depth / 2 + 0.2f) << c.name << ": over and beyond";
      EXPECT_NEAR(p.y, 0, 0.1f) << c.name;
    } else {
      EXPECT_NEAR(p.y, c.height, 0.1f) << c.name << ": on top";
      EXPECT_GT(p.z, -c.depth / 2) << c.name;
    }
    EXPECT_TRUE(m.IsGrounded()) << c.name;
    // The collider must be on again after the move, or the character would no longer collide with
    // the world.
    EXPECT_TRUE(m.GetComponent<eng::CapsuleCollider>()->enabled());
  }
}

}  // namespace
}  // namespace patrol::test
