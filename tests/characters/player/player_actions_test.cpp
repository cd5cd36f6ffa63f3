// The officer's actions from the player's controls: climbing and vaulting, walking into a
// cover, punching, aiming and firing, and the one-frame wishes across pauses.
#include <gtest/gtest.h>

#include "characters/actors/alerts.h"
#include "characters/cover/cover.h"
#include "characters/health/character_health.h"
#include "characters/weapons/weapons.h"
#include "engine/core/ops.h"
#include "tests/characters/player/player_fixture.h"

namespace patrol::test {
namespace {

using eng::input::TouchKit;
using Mode = Ostrim::ThirdPersonController::Mode;

class PlayerActionTest : public PlayerTest {
 protected:
  // The stick axes are set through static calls and do not belong to the fixture object, so they
  // are centered here before the base class tears down.
  void TearDown() override {
    Stick(0, 0);
    PlayerTest::TearDown();
  }
  // Runs frames until done() holds and returns how many it took: 0 if it already held, -1 if it
  // never did. The condition is tested once more after the last frame, so a limit of 10 can return
  // 10. Callers therefore check for a result of at least 0.
  template <class F>
  int Until(F&& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return i;
      Frame();
    }
    return done() ? maxFrames : -1;
  }
  // Finds the officer's weapon of the given type, or returns an empty description, which IsNull()
  // reports. The search works on a copy of each entry, but the copy still refers to the item the
  // officer carries, so changes to its Gun or MeleeWeapon affect the real weapon.
  static Ostrim::WeaponDescription Slot(const Rig& r, Ostrim::WeaponType type) {
    for (const auto& w : r.motor->Weapons) {
      Ostrim::WeaponDescription copy = w;
      if (auto* c = copy.Component(); c && c->Type == type) return copy;
    }
    return {};
  }
};

TEST_F(PlayerActionTest, TheClimbButtonClimbsOrVaultsByTheObstaclesHeight) {
  Ground(30);
  struct Case {
    const char* name;
    float height, depth;
    bool vault;
  };
  // A thin rail of 1 m is crossed, while a 1.6 m platform with 3 m of depth has room to stand on
  // and is climbed.
  const Case cases[] = {{"a rail is vaulted", 1.0f, 0.3f, true}, {"a platform is climbed", 1.6f, 3.0f, false}};
  float x = -10;
  for (const Case& c : cases) {
    x += 10;
    content::BuildCover(c.name, {x, 0, 0}, 3, c.height, c.depth, 0);
    // Starts half a metre before the near face, which lies at -depth / 2: z = -0.65 for the rail
    // and -2 for the platform. The cases stand 10 m apart in x so that neither obstacle is in
    // reach of the other.
    Rig r = Officer({x, 0, -c.depth / 2 - 0.5f}, 0);
    Frames(10);
    r.camera->Horizontal = 0;
    Stick(0, 1);
    Frame();
    TouchKit::TapButton("Climb");
    ASSERT_GE(Until([&] { return r.motor->IsClimbingOrVaulting(); }, 10), 0) << c.name;
    EXPECT_EQ(r.motor->IsVaulting(), c.vault) << c.name;
    EXPECT_EQ(r.camera->State(), "Climb") << c.name;
    // The stick is let go once the climb has begun, so the final position comes from the climb
    // itself and not from walking on afterwards.
    Stick(0, 0);
    ASSERT_GE(Until([&] { return !r.motor->IsClimbingOrVaulting(); }, 180), 0) << c.name;
    Frames(30);
    const eng::Vec3 p = r.motor->transform().position();
    if (c.vault) EXPECT_GT(p.z, c.depth / 2) << c.name << ": landed beyond";
    else EXPECT_NEAR(p.y, c.height, 0.1f) << c.name << ": stands on top";
    // Both officers would read the same touch controls, so the finished one is switched off before
    // the next case presses them.
    r.object->SetActive(false);
  }
}

TEST_F(PlayerActionTest, ADoubleTapTowardAClimbableObstacleClimbsInsteadOfRolling) {
  Ground();
  content::BuildCover("Rail", {0, 0, 0}, 3, 1.0f, 0.3f, 0);
  Rig r = Officer({0, 0, -0.65f}, 0);
  Frames(10);
  r.camera->Horizontal = 0;
  // Two taps four frames apart would normally be a roll. Half a metre from the rail's near face
  // the climb must win, and no roll may be left pending behind it.
  TouchKit::TapButton("RollForward");
  Frames(4);
  TouchKit::TapButton("RollForward");
  ASSERT_GE(Until([&] { return r.motor->IsClimbingOrVaulting(); }, 10), 0);
  EXPECT_FALSE(r.motor->IsRolling() || r.motor->IsIntendingToRoll());
}

TEST_F(PlayerActionTest, WalkingUpToACoverTakesItAfterTheEnterDelayOnly) {
  Ground();
  content::BuildCover("Crate", {0, 0, 2}, 3, 1.0f, 1.0f, 0);
  Rig r = Officer({0, 0, 0}, 0);
  Frames(10);
  r.camera->Horizontal = 0;
  Stick(0, 1);
  const int reach = Until([&] { return r.motor->PotentialCover() != nullptr; }, 240);
  ASSERT_GE(reach, 0) << "the crate comes within reach";
  // Pushing stops as soon as the cover is in reach, so the officer stands still while the delay
  // runs and has to take the cover without further input.
  Stick(0, 0);
  const int delayFrames = static_cast<int>(r.controller->CoverEnterDelay * 60);
  // Brackets the delay from both sides: two frames short of it there must be no cover yet, and
  // within the ten frames after that there must be. A delay of 0.5 s, for example, would be
  // checked at frame 28 and again up to frame 38.
  Frames(delayFrames - 2);
  EXPECT_FALSE(r.motor->IsInCover()) << "not before the delay";
  ASSERT_GE(Until([&] { return r.motor->IsInCover(); }, 10), 0) << "taken once the delay has run";
  EXPECT_TRUE(r.motor->IsInLowCover());
  Frames(20);
  EXPECT_EQ(r.controller->CurrentMode(), Mode::Cover);
  EXPECT_TRUE(r.motor->IsLow());

  // Leaving the low cover does not keep the officer crouched.
  r.controller->AutoTakeCover = false;
  // Automatic cover is switched off first, because the officer still stands beside the crate and
  // could take it again. The crouch that came with the low cover must be dropped at once, before
  // another frame runs.
  r.motor->InputLeaveCover();
  EXPECT_FALSE(r.motor->HasCrouchCover());
  Frames(30);
  EXPECT_FALSE(r.motor->IsInCover());
  EXPECT_FALSE(r.motor->IsCrouching());
}

TEST_F(PlayerActionTest, APunchLandsOncePerMomentWithItsId) {
  Ground();
  Rig r = Officer({0, 0, 0}, 0);
  auto& dummy = Spawn({0, 0, 1.1f}, 1, 180);
  Frames(10);
  const Ostrim::WeaponDescription fist = Slot(r, Ostrim::WeaponType::Fist);
  ASSERT_FALSE(fist.IsNull());
  r.controller->InputEquip(fist);
  auto* melee = fist.RightItem->GetComponent<Ostrim::MeleeWeapon>();
  // Both conditions are needed: IsEquipped alone could still refer to a weapon held before the
  // fist was asked for.
  ASSERT_GE(Until([&] { return r.motor->IsEquipped && r.motor->EquippedWeapon().IsTheSame(fist); }, 120), 0);
  Frames(30);
  auto* health = dummy.GetComponent<Ostrim::CharacterHealth>();
  const float before = health->Health;

  // The whole attack is played through from the button, so its animation must report exactly one
  // moment. Health is compared for equality with a single Damage subtracted, which a double hit
  // would break.
  TouchKit::TapButton("Melee");
  ASSERT_GE(Until([&] { return r.motor->IsPerformingMelee(); }, 20), 0);
  EXPECT_EQ(r.motor->MeleeId(), 1);
  ASSERT_GE(Until([&] { return !r.motor->IsPerformingMelee(); }, 90), 0);
  EXPECT_EQ(melee->Strikes(), 1);
  EXPECT_EQ(melee->LastTarget(), &dummy.gameObject());
  EXPECT_FLOAT_EQ(health->Health, before - melee->Damage);

  // A repeated moment of the same id strikes nothing more; a new attack strikes again.
  r.motor->InputMeleeAttackStart(7);
  r.motor->InputMeleeMoment(7, 0);
  r.motor->InputMeleeMoment(7, 0);
  EXPECT_EQ(melee->Strikes(), 2);
  r.motor->InputMeleeAttackEnd();
  r.motor->InputMeleeAttackStart(7);
  r.motor->InputMeleeMoment(7, 0);
  EXPECT_EQ(melee->Strikes(), 3) << "ids start over with each attack";
  r.motor->InputMeleeAttackEnd();
  r.motor->InputMeleeMoment(8, 0);
  EXPECT_EQ(melee->Strikes(), 3) << "no moment outside an attack";
}

TEST_F(PlayerActionTest, AimingFiresUntilEmptyAndThenReloads) {
  Ground();
  Rig r = Officer({0, 0, 0}, 0);
  Frames(10);
  const Ostrim::WeaponDescription pistol = Slot(r, Ostrim::WeaponType::Pistol);
  r.controller->InputEquip(pistol);
  auto* gun = pistol.RightItem->GetComponent<Ostrim::Gun>();
  ASSERT_GE(Until([&] { return r.motor->WeaponEquipState() == Ostrim::WeaponEquipState::Equipped; }, 120), 0);
  gun->LoadedBulletsLeft = 2;
  // Taken before the first shot, since the reload draws on this reserve and the final total is
  // compared with it.
  const int spare = gun->BulletInventory;
  // The pistol fires once per pull.
  for (int i = 0; i < 40 && gun->LoadedBulletsLeft > 0; ++i) {
    // Holds the trigger for five frames and releases it for five, so a new pull begins at frames
    // 0, 10, 20 and 30. That leaves two pulls more than the two bullets need.
    TouchKit::SetButton("Fire", i % 10 < 5);
    Frame();
  }
  ASSERT_EQ(gun->LoadedBulletsLeft, 0);
  EXPECT_EQ(r.controller->CurrentMode(), Mode::Aim);
  TouchKit::SetButton("Fire", true);
  ASSERT_GE(Until([&] { return r.motor->IsLoadingMagazine(); }, 30), 0) << "fire on an empty gun reloads";
  TouchKit::SetButton("Fire", false);
  ASSERT_GE(Until([&] { return !r.motor->IsLoadingMagazine(); }, 180), 0);
  EXPECT_EQ(gun->LoadedBulletsLeft, gun->MagazineSize);
  // Two bullets were loaded and two were fired, so the total must equal the original spare count.
  // Reloading only moves bullets: with 40 spare and a magazine of 12, it would end as 12 loaded
  // and 28 spare.
  EXPECT_EQ(gun->TotalBulletsLeft(), spare + 2 - 2) << "the magazine came out of the spare bullets";
}

TEST_F(PlayerActionTest, AGrenadeInHandShowsItsFlightAndIsThrownAlongIt) {
  Ground(30);
  // The preview markers are set on the template, so the controller has them from the moment the
  // officer is created.
  Rig r = Officer({0, 0, 0}, 0, [](eng::GameObject& t) {
    auto* c = t.GetComponent<Ostrim::ThirdPersonController>();
    c->PathPreview = &eng::GameObject::CreateTemplate("PathMarker");
    c->ExplosionPreview = &eng::GameObject::CreateTemplate("BlastMarker");
  });
  Frames(10);
  r.camera->Horizontal = 0;
  struct Angle {
    float pitch, expect;
  };
  // Looking up raises the throw and looking down lowers it, with 45 degrees as the steepest seen
  // either way. ThrowAngle() follows the input directly, so no frame is needed between the rows.
  for (const Angle& a : {Angle{15, 15}, Angle{-40, 45}, Angle{80, -45}}) {
    r.controller->GrenadeVerticalAngleInput = a.pitch;
    EXPECT_FLOAT_EQ(r.controller->ThrowAngle(), a.expect) << "camera pitch " << a.pitch;
  }
  TouchKit::SetButton("Grenade", true);
  ASSERT_GE(Until([&] { return r.controller->CurrentMode() == Mode::Grenade; }, 10), 0);
  TouchKit::SetButton("Grenade", false);
  Frames(3);
  const auto path = r.controller->GrenadePathPoints();
  ASSERT_GE(path.size(), 2u);
  // The last point of the path is where the grenade comes down, and the blast marker must sit
  // exactly there. The value is copied so it can still be compared after the throw, when the
  // previews are gone.
  const eng::Vec3 landing = path.back();
  EXPECT_GT(landing.z, 3) << "thrown ahead, along the camera";
  ASSERT_NE(r.controller->ExplosionPreviewInstance(), nullptr);
  EXPECT_NEAR(eng::Distance(r.controller->ExplosionPreviewInstance()->transform().position(), landing), 0, 1e-3f);
  ASSERT_NE(r.controller->PathPreviewInstance(), nullptr);

  TouchKit::TapButton("Fire");
  ASSERT_GE(Until([&] { return r.motor->HasThrown(); }, 90), 0);
  Frames(2);
  EXPECT_EQ(r.controller->ExplosionPreviewInstance(), nullptr) << "the previews go with the grenade";
  EXPECT_NEAR(r.motor->GrenadeTarget().z, landing.z, 0.5f) << "the throw follows the previewed flight";
}

TEST_F(PlayerActionTest, AWishGivenWhilePausedDoesNotFireOnResume) {
  Ground();
  Rig r = Officer({0, 0, 0}, 0);
  Frames(10);
  r.motor->InputCrouch();
  r.motor->InputTakeCover();
  // A frame with no time in it still has to use up the wishes. If they survived, the officer would
  // crouch in the first running frame after the pause.
  Frame(0);
  EXPECT_FALSE(r.motor->WantsToCrouch());
  EXPECT_FALSE(r.motor->WantsToTakeCover());
  Frames(5);
  EXPECT_FALSE(r.motor->IsCrouching());
}

}  // namespace
}  // namespace patrol::test

namespace patrol::test {
namespace {

TEST_F(PlayerActionTest, AGunAgainstAWallHoldsItsFire) {
  Ground();
  // The wall is centered at z = 0.7 and 0.2 thick, so its near face is 0.6 m ahead, too close for
  // the pistol to be held out.
  content::BuildStaticBox("Wall", {0, 1.5f, 0.7f}, {4, 3, 0.2f});
  Rig r = Officer({0, 0, 0}, 0);
  Frames(10);
  r.controller->InputEquip(Slot(r, Ostrim::WeaponType::Pistol));
  ASSERT_GE(Until([&] { return r.motor->WeaponEquipState() == Ostrim::WeaponEquipState::Equipped; }, 120), 0);
  auto* gun = r.motor->ActiveWeapon().Gun();
  const int loaded = gun->LoadedBulletsLeft;
  Frames(3);
  EXPECT_TRUE(r.motor->IsWeaponBlocked());
  EXPECT_FALSE(r.motor->IsWeaponReady());
  // The aim point lies beyond the wall and the magazine is untouched, so the blocked weapon is
  // what must stop this shot.
  r.motor->SetAimTarget({0, 1.4f, 10});
  r.motor->InputFire();
  Frame();
  EXPECT_EQ(gun->LoadedBulletsLeft, loaded) << "no shot into the wall";

  r.object->transform().SetPosition({0, 0, -2});
  Frames(3);
  EXPECT_FALSE(r.motor->IsWeaponBlocked()) << "free once stepped back";
}

}  // namespace
}  // namespace patrol::test
