/*
 * Plays the officer through simulated touch, keyboard, mouse and gamepad input and checks what
 * reaches the motor, the controller and the third-person camera. Officer() builds the character
 * and its camera from templates and returns a Rig of pointers to their parts; the tests then press
 * controls, run frames and compare positions, angles and modes. Sticks, axes and held keys keep
 * their value until changed, so a test sets them once and must release them itself when a later
 * step needs them idle. Weapons and other changes that must exist from the start go through the
 * configure callback, which runs before the officer is created.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "characters/actors/actor.h"
#include "characters/actors/characters.h"
#include "content/autoplay/on_foot_autoplay.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "tests/characters/player/player_fixture.h"

namespace patrol::test {
namespace {

using eng::input::InputDevices;
using eng::input::KeyCode;
using eng::input::TouchKit;
using Mode = Ostrim::ThirdPersonController::Mode;

// ---------------------------------------------------------------- movement

enum class Device { Touch, Keyboard, Gamepad };
// One way of pushing forward, back or sideways on one device. Angles are in degrees from +Z, so 90
// is +X, and the expected heading is the camera's yaw plus the direction of the stick.
struct MoveCase {
  const char* name;
  Device device;
  float cameraYaw;
  float h, v;          // stick (keys: the sign picks the key)
  float expectHeading;  // world heading of the walk
};

class PlayerMoveTest : public PlayerTest, public ::testing::WithParamInterface<MoveCase> {};

// Forward on the stick means away from the camera, whatever way the officer faces. The same path
// is checked for each device: the walk follows the camera's yaw, the body turns into the walk and
// the camera itself stays where it was put.
TEST_P(PlayerMoveTest, TheStickMovesTheOfficerRelativeToTheCamera) {
  const MoveCase c = GetParam();
  Ground(30);
  Rig r = Officer();
  Frames(5);
  r.camera->Horizontal = c.cameraYaw;
  switch (c.device) {
    case Device::Touch: Stick(c.h, c.v); break;
    case Device::Keyboard:
      // Keys have no strength, so only the sign of each axis matters and a zero presses nothing.
      // They stay down for the rest of the test, which keeps the officer walking through both
      // seconds.
      if (c.v > 0) InputDevices::PressKey(KeyCode::W);
      if (c.v < 0) InputDevices::PressKey(KeyCode::S);
      if (c.h > 0) InputDevices::PressKey(KeyCode::D);
      if (c.h < 0) InputDevices::PressKey(KeyCode::A);
      break;
    case Device::Gamepad: InputDevices::SetStick(InputDevices::AddGamepad(), "leftStick", {c.h, c.v}); break;
  }
  // The first second takes up the start and the turn into the new heading. Only the next one is
  // measured, so its distance is the walking speed.
  Seconds(1.0);
  const eng::Vec3 a = r.motor->transform().position();
  Seconds(1.0);
  const eng::Vec3 b = r.motor->transform().position();
  EXPECT_NEAR(Flat(a, b), content::kHumanoidWalkSpeed, 0.25f) << c.name << ": unarmed, no run button: a walk";
  EXPECT_NEAR(eng::DeltaAngle(Heading(b - a), c.expectHeading), 0, 5) << c.name;
  EXPECT_NEAR(eng::DeltaAngle(r.motor->BodyAngle(), c.expectHeading), 0, 10) << c.name << ": faces where it walks";
  EXPECT_NEAR(r.camera->Horizontal, c.cameraYaw, 1e-3f) << "walking does not turn the camera";
}

// Pulling back is a stick direction of 180, and with the camera at -90 that gives 90. Left is -90,
// and with the camera at 0 it stays -90.
INSTANTIATE_TEST_SUITE_P(
    Devices, PlayerMoveTest,
    ::testing::Values(MoveCase{"touch forward, camera east", Device::Touch, 90, 0, 1, 90},
                      MoveCase{"touch right, camera north", Device::Touch, 0, 1, 0, 90},
                      MoveCase{"touch back, camera west", Device::Touch, -90, 0, -1, 90},
                      MoveCase{"keyboard forward, camera south", Device::Keyboard, 180, 0, 1, 180},
                      MoveCase{"keyboard left, camera north", Device::Keyboard, 0, -1, 0, -90},
                      MoveCase{"gamepad forward, camera 45", Device::Gamepad, 45, 0, 1, 45}));

TEST_F(PlayerTest, ASlightlyPushedStickDoesNotMoveAWalkingOfficer) {
  Ground();
  Rig r = Officer();
  Stick(0, 0.5f);  // 0.5 x walk magnitude 0.5 stays under the motor's moving threshold
  Seconds(1.0);
  EXPECT_LT(Flat(r.motor->transform().position(), {0, 0, 0}), 0.05f);
  // The controller's own request must be below the threshold too, so the officer is not merely too
  // slow to be noticed.
  EXPECT_FALSE(r.controller->MovementInput.IsMoving());
}

// Whether the officer is armed, which buttons are held, and the magnitude and sprint state they
// should produce.
struct GaitCase {
  const char* name;
  bool armed, run, crouch;
  float magnitude;
  bool sprints;
};

class PlayerGaitTest : public PlayerTest, public ::testing::WithParamInterface<GaitCase> {};

// The run button moves the request up one gait from a base that depends on the weapon: 0.5 to 1
// with bare hands, 1 to 2 when armed. Crouching takes the sprint away, so armed with both buttons
// held the request falls back to 1. Controller and motor are both asked, as they hold the sprint
// state separately.
TEST_P(PlayerGaitTest, TheRunButtonRunsUnarmedAndSprintsArmed) {
  const GaitCase c = GetParam();
  Ground(30);
  Rig r = Officer({0, 0, 0}, 0, [&](eng::GameObject& t) {
    if (!c.armed) return;
    // The weapon becomes a child of the template and is marked as equipped there, so the officer
    // starts armed and no drawing time cuts into the second that is tested.
    auto* m = t.GetComponent<Ostrim::CharacterMotor>();
    m->Weapon = Item<TestFist>(t, "Fist");
    m->IsEquipped = true;
  });
  Stick(0, 1);
  TouchKit::SetButton("Run", c.run);
  TouchKit::SetButton("Crouch", c.crouch);
  Seconds(1.0);
  EXPECT_FLOAT_EQ(r.controller->MovementInput.Magnitude, c.magnitude) << c.name;
  EXPECT_EQ(r.controller->CurrentMode() == Mode::Sprint, c.sprints) << c.name;
  EXPECT_EQ(r.motor->IsSprinting(), c.sprints) << c.name;
  EXPECT_EQ(r.motor->IsCrouching(), c.crouch) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Gaits, PlayerGaitTest,
                         ::testing::Values(GaitCase{"unarmed walks", false, false, false, 0.5f, false},
                                           GaitCase{"unarmed run button runs", false, true, false, 1.0f, false},
                                           GaitCase{"armed runs by default", true, false, false, 1.0f, false},
                                           GaitCase{"armed run button sprints", true, true, false, 2.0f, true},
                                           GaitCase{"armed and crouched never sprints", true, true, true, 1.0f,
                                                    false}));

TEST_F(PlayerTest, JumpAndCrouchButtonsReachTheMotor) {
  Ground();
  Rig r = Officer();
  int jumped = 0;
  r.motor->Jumped->Add([&] { ++jumped; });
  // Gives the officer time to settle on the ground before the jump is asked for.
  Frames(20);
  TouchKit::TapButton("Jump");
  Frames(5);
  EXPECT_EQ(jumped, 1);
  EXPECT_TRUE(r.motor->IsJumping());
  EXPECT_NEAR(Flat(r.motor->transform().position(), {0, 0, 0}), 0, 0.05f) << "no stick: a jump in place";
  Seconds(2.0);
  EXPECT_TRUE(r.motor->IsGrounded());

  InputDevices::PressKey(KeyCode::C);
  // Half a second of holding the key must keep the crouch alive throughout. Five frames after the
  // release it has to be over, as nothing renews the wish any more.
  Frames(30);
  EXPECT_TRUE(r.motor->IsCrouching()) << "crouch is asked every frame while held";
  InputDevices::ReleaseKey(KeyCode::C);
  Frames(5);
  EXPECT_FALSE(r.motor->IsCrouching());
}

TEST_F(PlayerTest, AJumpWithTheStickPushedLeavesAlongTheStick) {
  Ground();
  Rig r = Officer();
  Frames(5);
  // With the camera turned to 90, forward on the stick means +X. The jump must carry the officer
  // that way and leave z nearly unchanged.
  r.camera->Horizontal = 90;
  Stick(0, 1);
  Frames(30);
  // Taken after half a second of walking, so the distance covers only the frames after the button
  // was pressed.
  const eng::Vec3 before = r.motor->transform().position();
  TouchKit::TapButton("Jump");
  Frames(20);
  const eng::Vec3 d = r.motor->transform().position() - before;
  EXPECT_TRUE(r.motor->IsJumping());
  EXPECT_GT(d.x, 0.5f);
  EXPECT_NEAR(d.z, 0, 0.2f);
}

// ---------------------------------------------------------------- rolls

TEST_F(PlayerTest, ARollNeedsTwoTapsWithinTheDoubleTapDelay) {
  Ground();
  Rig r = Officer();
  Frames(5);
  r.camera->Horizontal = 0;
  TouchKit::TapButton("RollLeft");
  // Thirty frames are half a second, longer than the double-tap delay, so the first tap has
  // expired by the time the second arrives.
  Frames(30);
  EXPECT_FALSE(r.motor->IsRolling() || r.motor->IsIntendingToRoll()) << "a single tap";
  TouchKit::TapButton("RollLeft");  // 0.5 s after the first: too late, starts a new count
  Frames(30);
  EXPECT_FALSE(r.motor->IsRolling() || r.motor->IsIntendingToRoll());
  // The previous tap is again half a second old, so this one only opens a new count. The tap six
  // frames later, 0.1 s on, completes the pair.
  TouchKit::TapButton("RollLeft");
  Frames(6);
  TouchKit::TapButton("RollLeft");
  Frames(2);
  // The motor may still be turning toward the roll at this point, so an intended roll counts as
  // well as one under way.
  EXPECT_TRUE(r.motor->IsRolling() || r.motor->IsIntendingToRoll());
  Seconds(0.4);
  EXPECT_NEAR(eng::DeltaAngle(r.motor->BodyAngle(), -90), 0, 15) << "rolls toward the camera's left";
}

// ---------------------------------------------------------------- weapons

TEST_F(PlayerTest, WeaponSlotsEquipFromTheInventoryAndZeroPutsAway) {
  Ground();
  Ostrim::WeaponDescription fist, gun;
  Rig r = Officer({0, 0, 0}, 0, [&](eng::GameObject& t) {
    fist = Item<TestFist>(t, "Fist");
    gun = Item<TestGun>(t, "Gun");
    auto* inv = t.GetComponent<Ostrim::CharacterInventory>();
    inv->Weapons = {fist, gun};
  });
  // The officer's own list is used for comparison, because fist and gun describe the items on the
  // template and not the copies made with the officer.
  auto& weapons = r.object->GetComponent<Ostrim::CharacterInventory>()->Weapons;
  r.motor->IsEquipped = false;

  // Slots count from 1 and 0 stands for no weapon, so slot 2 is weapons[1]. The number keys are
  // shifted by one against this: key 1 asks for slot 0 and key 2 for slot 1.
  r.input->inputWeapon(2);
  Frame();
  EXPECT_TRUE(r.motor->IsEquipped);
  EXPECT_TRUE(r.motor->Weapon.IsTheSame(weapons[1]));

  InputDevices::TapKey(KeyCode::Alpha2);  // key 2: the first slot
  Frames(2);
  EXPECT_TRUE(r.motor->Weapon.IsTheSame(weapons[0]));

  TouchKit::TapKey(KeyCode::Alpha1);  // key 1 puts the weapon away
  Frames(2);
  EXPECT_FALSE(r.motor->IsEquipped);

  // A weapon is taken in hand first, so the request for slot 3 of a two-weapon list has something
  // to put away.
  r.input->inputWeapon(1);
  Frame();
  r.input->inputWeapon(3);  // past the end of the list
  Frame();
  EXPECT_FALSE(r.motor->IsEquipped);

  // The wheel steps through the slots and wraps through "none".
  InputDevices::Scroll({0, -1});
  Frames(2);
  EXPECT_TRUE(r.motor->IsEquipped);
  EXPECT_TRUE(r.motor->Weapon.IsTheSame(weapons[1])) << "down from none wraps to the last";
  InputDevices::Scroll({0, 1});
  Frames(2);
  EXPECT_FALSE(r.motor->IsEquipped) << "up from the last wraps to none";
}

TEST_F(PlayerTest, WithoutAnInventoryOnlyPuttingAwayWorks) {
  Ground();
  Rig r = Officer({0, 0, 0}, 0, [&](eng::GameObject& t) {
    auto* m = t.GetComponent<Ostrim::CharacterMotor>();
    m->Weapon = Item<TestFist>(t, "Fist");
    m->IsEquipped = true;
    // The inventory is removed from the template, so the officer is created without one and the
    // weapon comes from the motor alone.
    eng::DestroyImmediate(t.GetComponent<Ostrim::CharacterInventory>());
  });
  // With no list to look in, slot 1 must leave the current weapon as it is. Slot 0 needs no list
  // and still works.
  r.input->inputWeapon(1);
  Frame();
  EXPECT_TRUE(r.motor->IsEquipped);
  EXPECT_FALSE(r.motor->Weapon.IsNull()) << "a positive slot does nothing";
  r.input->inputWeapon(0);
  Frame();
  EXPECT_FALSE(r.motor->IsEquipped);
}

// ---------------------------------------------------------------- melee

TEST_F(PlayerTest, AnEnemyInReachOfAFistTurnsTheOfficerAndTooCloseBacksAway) {
  Ground();
  Rig r = Officer({0, 0, 0}, 0, [&](eng::GameObject& t) {
    auto* m = t.GetComponent<Ostrim::CharacterMotor>();
    m->Weapon = Item<TestFist>(t, "Fist");
    m->IsEquipped = true;
  });
  // The enemy stands 3 m to the east and the friend 2 m to the west. Choosing by distance alone
  // would pick the friend and turn the officer the wrong way, to -90 instead of 90.
  auto& enemy = Spawn({3, 0, 0}, 1);
  Spawn({-2, 0, 0}, 0);  // a friend nearer still is no target
  Seconds(1.5);
  EXPECT_EQ(r.controller->CurrentMode(), Mode::Melee);
  EXPECT_EQ(r.controller->MeleeTarget(), enemy.GetComponent<Ostrim::BaseActor>());
  EXPECT_NEAR(eng::DeltaAngle(r.motor->BodyAngle(), 90), 0, 10) << "turned toward the enemy";
  EXPECT_EQ(r.camera->State(), "Melee");

  // Now 1 m away, the enemy is too close for the fist, and the officer must open the gap beyond
  // 1.2 m without any stick input.
  enemy.transform().SetPosition({1, 0, 0});
  Frame();
  Seconds(0.5);
  EXPECT_GT(Flat(r.motor->transform().position(), enemy.transform().position()), 1.2f) << "stepped back";

  enemy.Die();
  Seconds(0.2);
  EXPECT_NE(r.controller->CurrentMode(), Mode::Melee) << "dead enemies are no target";
}

// An enemy at 2 m is nearer than the one that triggers melee for a fist, so only the missing
// weapon keeps the officer in the default mode.
TEST_F(PlayerTest, BareHandsNeverEnterMelee) {
  Ground();
  Rig r = Officer();
  Spawn({2, 0, 0}, 1);
  Seconds(0.5);
  EXPECT_EQ(r.controller->CurrentMode(), Mode::Default);
}

// ---------------------------------------------------------------- camera

TEST_F(PlayerTest, TheCameraStartsBehindTheOfficerAndFollowsIt) {
  Ground(30);
  Rig r = Officer({2, 0, 3}, 90);
  Frame();
  EXPECT_NEAR(r.camera->Horizontal, 90, 1e-3f);
  EXPECT_FLOAT_EQ(r.camera->Vertical, 15);
  // Angle between the officer-to-camera direction and straight back, which is 90 + 180 for an
  // officer facing east. The 20 degrees allowed below leave room for the camera's place to one
  // side of the shoulder.
  auto behind = [&] {
    const eng::Vec3 to = r.camera->transform().position() - r.motor->transform().position();
    return eng::DeltaAngle(Heading(to), 90 + 180);
  };
  EXPECT_NEAR(behind(), 0, 20);
  EXPECT_GT(r.camera->transform().position().y, 2.0f) << "looking down from above the pivot";
  EXPECT_NEAR(eng::DeltaAngle(Heading(r.camera->transform().forward()), 90), 0, 5)
      << "looks the officer's way, past the shoulder";

  Stick(0, 1);
  TouchKit::SetButton("Run", true);
  // Two seconds of running must take the officer from x = 2 past 8 with the camera keeping up, so
  // a camera that lagged or stayed behind would fail the gap check.
  Seconds(2.0);
  const float gap = Flat(r.camera->transform().position(), r.motor->transform().position());
  EXPECT_GT(r.motor->transform().position().x, 8) << "ran east";
  EXPECT_NEAR(gap, 2.5f, 0.4f) << "stays at the state's distance";
  EXPECT_NEAR(behind(), 0, 20);
}

TEST_F(PlayerTest, MouseAndTouchPadOrbitTheCameraWithinItsPitchLimits) {
  Ground();
  Rig r = Officer();
  Frames(3);
  TouchKit::SetAxis("Mouse X", 10);  // one frame of pad drag
  Frame();
  // The axis keeps its value, so without this reset the camera would go on turning by the same
  // amount each frame.
  TouchKit::SetAxis("Mouse X", 0);
  Frames(2);
  EXPECT_NEAR(r.camera->Horizontal, 10 * r.input->HorizontalRotateSpeed, 1e-3f);
  Frames(30);
  const eng::Vec3 to = r.camera->transform().position() - r.motor->transform().position();
  // The yaw has changed by 20 degrees, so the camera must now stand at 200 as seen from the
  // officer, after half a second to move there.
  EXPECT_NEAR(eng::DeltaAngle(Heading(to), 20 + 180), 0, 20) << "swung round the officer";
  EXPECT_NEAR(r.motor->BodyAngle(), 0, 1) << "orbiting does not turn a standing officer";

  // The drags are far larger than the range, so Vertical has to stop exactly at its limits: a
  // negative drag ends at 45, looking down, and a positive one at -65, looking up.
  TouchKit::SetAxis("Mouse Y", -500);
  Frames(5);
  EXPECT_FLOAT_EQ(r.camera->Vertical, 45);
  TouchKit::SetAxis("Mouse Y", 500);
  Frames(5);
  EXPECT_FLOAT_EQ(r.camera->Vertical, -65);
  TouchKit::SetAxis("Mouse Y", 0);

  auto& pad = InputDevices::AddGamepad();
  InputDevices::SetStick(pad, "rightStick", {1, 0});
  const float before = r.camera->Horizontal;
  // The stick is held and not moved again, so the turn has to build up over the whole second from
  // a constant deflection.
  Seconds(1.0);
  EXPECT_GT(r.camera->Horizontal - before, 60) << "the right stick turns the camera steadily";
}

TEST_F(PlayerTest, TheMouseTurnsTheCameraOnlyWithTheCursorLockedUnlessAllowed) {
  Ground();
  Rig r = Officer();
  // With this off, mouse movement counts only while the cursor is locked. The first move must
  // leave the yaw at 0, and the second, with the cursor locked, must be the only one that adds to
  // it.
  r.input->RotateWhenUnlocked = false;
  Frames(3);
  InputDevices::MoveMouse({100, 0});
  Frames(2);
  EXPECT_FLOAT_EQ(r.camera->Horizontal, 0);
  eng::input::Cursor::SetLockState(eng::input::CursorLockMode::Locked);
  InputDevices::MoveMouse({100, 0});
  Frames(2);
  // Mouse movement is scaled by 0.1 before the rotate speed applies, so a move of 100 counts like
  // a pad drag of 10.
  EXPECT_NEAR(r.camera->Horizontal, 100 * 0.1f * r.input->HorizontalRotateSpeed, 1e-3f);
  // The lock state is set through a static call and would outlast this test, so it is put back.
  eng::input::Cursor::SetLockState(eng::input::CursorLockMode::None);
}

TEST_F(PlayerTest, AWallBehindTheOfficerPullsTheCameraIn) {
  Ground();
  Rig r = Officer();
  Frames(30);
  // The unobstructed distance is measured before the wall exists, after half a second for the
  // camera to reach its place.
  const float open = eng::Distance(r.camera->transform().position(), r.motor->transform().position());
  // The wall fills z from -1.6 to -1.4, between the officer and the camera's usual place 2.5 m
  // back. The two z checks below use these faces: in front of -1.4 with avoidance, beyond -1.6
  // without it.
  content::BuildStaticBox("Wall", {0, 1.5f, -1.5f}, {6, 3, 0.2f});
  Seconds(1.0);
  const eng::Vec3 cam = r.camera->transform().position();
  EXPECT_GT(cam.z, -1.4f) << "in front of the wall";
  EXPECT_LT(eng::Distance(cam, r.motor->transform().position()), open - 0.5f);

  r.camera->AvoidObstacles = false;
  Seconds(1.0);
  EXPECT_LT(r.camera->transform().position().z, -1.6f) << "without avoidance it sits behind the wall";
}

TEST_F(PlayerTest, TheCameraStateFollowsTheOfficer) {
  Ground();
  Rig r = Officer();
  Frames(5);
  EXPECT_EQ(r.camera->State(), "Default");
  InputDevices::PressKey(KeyCode::C);
  Seconds(1.0);
  EXPECT_EQ(r.camera->State(), "Crouch");
  // The state's name changes at once but the offset moves toward the new value over time, so it is
  // compared after a full second.
  EXPECT_NEAR(r.camera->CurrentOffset().z, r.camera->States.Crouch.Offset.z, 0.05f) << "eased into the state";
  // Crouch is released first, so the Dead state is reached from an officer that asks for nothing.
  InputDevices::ReleaseKey(KeyCode::C);
  r.motor->Die();
  Frames(3);
  EXPECT_EQ(r.camera->State(), "Dead");
}

TEST_F(PlayerTest, AShakeMovesTheViewAndSettles) {
  Ground();
  Rig r = Officer();
  Frames(5);
  r.camera->Shake(1, 0.5f);
  // A tenth of a second into a half-second shake the offset must be clearly visible. The wait
  // after it runs well past the end, so what remains has to have faded.
  Frames(6);
  EXPECT_GT(eng::Magnitude(r.camera->ShakeOffset()), 0.1f);
  Seconds(1.5);
  EXPECT_LT(eng::Magnitude(r.camera->ShakeOffset()), 0.01f);
}

// ---------------------------------------------------------------- switching control off

TEST_F(PlayerTest, TheDisablerStopsAllInput) {
  Ground();
  // Input is ignored for as long as this object is active, so an ordinary object such as an open
  // panel can serve as the switch.
  auto& disabler = eng::GameObject::Create("Panel");
  Rig r = Officer();
  r.input->Disabler = &disabler;
  // Stick and drag are held for the whole second, so control that leaked through in even part of
  // the frames would add up to movement or a turned camera.
  Stick(0, 1);
  TouchKit::SetAxis("Mouse X", 5);
  Seconds(1.0);
  EXPECT_LT(Flat(r.motor->transform().position(), {0, 0, 0}), 0.05f);
  EXPECT_FLOAT_EQ(r.camera->Horizontal, 0);
  // The stick is still pushed, so hiding the panel alone must set the officer walking. No new
  // press is needed.
  disabler.SetActive(false);
  TouchKit::SetAxis("Mouse X", 0);
  Seconds(1.0);
  EXPECT_GT(Flat(r.motor->transform().position(), {0, 0, 0}), 0.5f);
}

TEST_F(PlayerTest, AParkedOfficerTakesNoRequestsAndResumesIdle) {
  Ground();
  Rig r = Officer();
  Frames(10);
  // Park as the gameplay does for a check: idle, kinematic, motor off.
  r.motor->SetPlayerToIdle();
  r.object->GetComponent<eng::Rigidbody>()->SetIsKinematic(true);
  r.motor->SetEnabled(false);
  // Stick, crouch and jump are all used while the motor is off. None may move the officer now, and
  // none may be stored up for later.
  Stick(0, 1);
  InputDevices::PressKey(KeyCode::C);
  TouchKit::TapButton("Jump");
  Seconds(0.5);
  EXPECT_LT(Flat(r.motor->transform().position(), {0, 0, 0}), 0.01f);
  // The held controls are released before the motor comes back, so a crouch or jump seen
  // afterwards could only be a leftover request.
  Stick(0, 0);
  InputDevices::ReleaseKey(KeyCode::C);
  Frames(2);
  r.object->GetComponent<eng::Rigidbody>()->SetIsKinematic(false);
  r.motor->SetEnabled(true);
  int jumped = 0;
  // Attached only after the motor is enabled, so it counts just the jumps that happen from here
  // on.
  r.motor->Jumped->Add([&] { ++jumped; });
  Seconds(0.5);
  EXPECT_EQ(jumped, 0) << "the jump pressed while parked is gone";
  EXPECT_FALSE(r.motor->IsCrouching());
  Stick(0, 1);
  Seconds(1.0);
  EXPECT_GT(Flat(r.motor->transform().position(), {0, 0, 0}), 0.5f) << "control is back";
}

TEST_F(PlayerTest, TheOfficerIsTheMainPlayer) {
  Ground();
  Rig r = Officer();
  // A second character makes the choice meaningful; with the officer alone, the first one
  // registered would always be right.
  Spawn({4, 0, 0}, 1);
  Frame();
  EXPECT_EQ(Ostrim::Characters::MainPlayer().Object.get(), r.object);
}

// ---------------------------------------------------------------- scene and autoplay

TEST_F(PlayerTest, TheOnFootSceneWalksUnderAutoplay) {
  content::RegisterPlayerContent();
  eng::SceneManager::LoadScene("OnFootTest");
  Frames(3);
  auto* officer = eng::GameObject::Find("Officer");
  ASSERT_NE(officer, nullptr);
  EXPECT_TRUE(officer->CompareTag("Player"));
  auto* camera = eng::Camera::main();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetComponent<Ostrim::ThirdPersonCamera>()->Target.get(),
            officer->GetComponent<Ostrim::CharacterMotor>());

  auto actions = content::OnFootAutoplayActions();
  ASSERT_EQ(actions.size(), 1u);
  ASSERT_EQ(actions[0].first, "walk");
  std::string error;
  // An unknown direction must be refused with a message, and a negative duration is refused as
  // well. Neither may start a walk, which would disturb the distance measured below.
  EXPECT_FALSE(actions[0].second(nlohmann::json{{"direction", "up"}, {"seconds", 1}}, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(actions[0].second(nlohmann::json{{"direction", "left"}, {"seconds", -1}}, error));
  // The action only starts the walk and returns, and the frames that follow carry it out. Of the
  // 1.5 seconds run next, the walk takes one and the rest lets the officer come to a halt.
  ASSERT_TRUE(actions[0].second(nlohmann::json{{"direction", "right"}, {"seconds", 1.0}}, error)) << error;
  Seconds(1.5);
  const eng::Vec3 stopped = officer->transform().position();
  EXPECT_GT(stopped.x, 0.8f) << "walked to the camera's right";
  Seconds(0.5);
  EXPECT_LT(Flat(officer->transform().position(), stopped), 0.05f) << "the stick was let go";
}

}  // namespace
}  // namespace patrol::test
