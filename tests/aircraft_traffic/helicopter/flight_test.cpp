// Flight model, controls, rotors, HUD set-up, camera switch, joystick and fuel tank.
#include <cmath>

#include "aircraft_traffic/helicopter/heli_rotor_controller.h"
#include "engine/audio/audio.h"
#include "engine/core/scene.h"
#include "engine/input/devices.h"
#include "engine/input/legacy.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "tests/aircraft_traffic/helicopter/heli_fixture.h"

namespace {

using namespace ht;
using namespace Rotavel;
using eng::input::InputDevices;
using eng::input::KeyCode;

// Height and horizontal position come from the physics body, while yaw is in degrees from 0 to
// 360, which is why the tests compare headings through DeltaAngle. Each test assigns rig itself,
// since the control scheme, flight model and camera are chosen when it is spawned.
class HeliFlight : public HeliTest {
 protected:
  float Height() const { return rig.body->position().y; }
  float Yaw() const { return rig.body->transform().eulerAngles().y; }
  eng::Vec2 Horizontal() const { return {rig.body->position().x, rig.body->position().z}; }
  Rig rig;
};

// --- lift ---

TEST_F(HeliFlight, SpaceRaisesTheThrottleUntilTheSimulatorLiftsOffAndHoversWhereLiftMeetsWeight) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Simulator);
  Steps(5);
  EXPECT_TRUE(rig.heli->IsOnGround);
  EXPECT_NEAR(Height(), content::kHelicopterRestHeight, 0.05f);

  InputDevices::PressKey(KeyCode::Space);
  // Force is a tenth of the throttle: 50 steps give throttle 50 and force 5, below gravity's 9.81,
  // so the helicopter stays down. The next 150 steps bring it to 200 and 20, enough to lift off.
  Steps(50);  // one throttle unit per physics step
  EXPECT_FLOAT_EQ(rig.hud->slider_Propeller->value(), 50);
  EXPECT_FLOAT_EQ(rig.heli->EngineForce(), 5);
  EXPECT_FLOAT_EQ(rig.heli->EffectiveHeight, 50);
  EXPECT_TRUE(rig.heli->IsOnGround) << "5 m/s2 of lift cannot carry the weight";
  Steps(150);  // throttle 200: lift 20 at the ground
  InputDevices::ReleaseKey(KeyCode::Space);
  EXPECT_FLOAT_EQ(rig.hud->slider_Propeller->value(), 200);
  Fly(2);
  EXPECT_FALSE(rig.heli->IsOnGround);
  EXPECT_GT(Height(), 5);

  // Lift (200 - h) / 10 per kg equals gravity at h = 200 - 10 g: the height holds there.
  Fly(40);
  // 200 - 98.1 = 101.9. The height is read twice, 5 s apart, to tell hovering from passing through
  // this level on the way up or down.
  const float hover = 200 - 10 * 9.81f;
  EXPECT_NEAR(Height(), hover, 1.0f);
  EXPECT_NEAR(rig.body->velocity().y, 0, 0.2f);
  Fly(5);
  EXPECT_NEAR(Height(), hover, 1.0f);
  // The ground lies at y = 0, so the measured distance to it has to agree with the body's height.
  EXPECT_NEAR(rig.heli->DistanceToGround(), Height(), 0.05f);
  EXPECT_NEAR(rig.heli->PointToGround().y, 0, 0.01f);
  EXPECT_TRUE(rig.body->useGravity());
}

TEST_F(HeliFlight, ArcadeEasesToThreeTimesTheLiftWithGravityOff) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade);
  Steps(1);
  // Set through the HUD in one go, without holding the key for 200 steps. The height then settles
  // near 46.15, where 60 * (1 - 46.15 / 200) is again 46.15.
  rig.hud->UpdateMotorSlider(200);
  Fly(60);
  // h = 3 * 20 * (1 - h / 200)  =>  h = 60 / 1.3.
  EXPECT_NEAR(Height(), 60 / 1.3f, 0.5f);
  EXPECT_FALSE(rig.body->useGravity());
  EXPECT_FALSE(rig.heli->IsOnGround);
}

TEST_F(HeliFlight, ArcadeLiftForceBelowSixKeepsGravityOnAndTheHelicopterDown) {
  // Lift is (throttle - h) / 10, with h the rest height of 1.5 on the ground: (50 - 1.5) / 10 =
  // 4.85 falls short of 6, (100 - 1.5) / 10 = 9.85 passes it. Crossing that limit both switches
  // gravity off and lets the helicopter leave the ground.
  struct Case {
    float throttle;
    bool gravity;
    bool airborne;
  } cases[] = {
      {50, true, false},   // lift 4.85 at rest height
      {100, false, true},  // lift 9.85
  };
  for (const Case& c : cases) {
    // Each case needs a fresh world, and rig must be spawned again at once because its old
    // references belong to the one just cleared.
    eng::Engine::Reset();
    rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade);
    Steps(1);
    rig.hud->UpdateMotorSlider(c.throttle);
    Fly(10);
    EXPECT_EQ(rig.body->useGravity(), c.gravity) << c.throttle;
    EXPECT_EQ(Height() > 5, c.airborne) << c.throttle;
  }
}

TEST_F(HeliFlight, ThrottleCutToZeroBringsEitherModelDown) {
  for (HelicopterGameType type : {HelicopterGameType::Simulator, HelicopterGameType::Arcade}) {
    eng::Engine::Reset();
    rig = Spawn(ControllerType::KeyboardMouse, type);
    Steps(1);
    rig.hud->UpdateMotorSlider(200);
    Fly(15);
    // Kept to measure the fall against. It has to be well above the ground, or a drop of 2 within
    // a second would prove little.
    const float up = Height();
    ASSERT_GT(up, 20) << static_cast<int>(type);
    rig.hud->UpdateMotorSlider(0);
    // A fade height of 0 leaves the ratio of height to fade height undefined, so the test also
    // checks that the position is still a finite number after landing.
    EXPECT_FLOAT_EQ(rig.heli->EngineForce(), 0);
    EXPECT_FLOAT_EQ(rig.heli->EffectiveHeight, 0);
    Fly(1);
    EXPECT_LT(Height(), up - 2) << static_cast<int>(type);
    EXPECT_TRUE(rig.body->useGravity());
    Fly(20);
    EXPECT_TRUE(rig.heli->IsOnGround) << static_cast<int>(type);
    EXPECT_TRUE(std::isfinite(Height()));
  }
}

TEST_F(HeliFlight, ThrottleSetsEffectiveHeightEngineForceRotorsAndEnginePitch) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade);
  Steps(1);
  auto* main = rig.heli->MainRotorController.get();
  auto* tail = rig.heli->SubRotorController.get();
  ASSERT_TRUE(main && tail);
  EXPECT_EQ(main->gameObject().name(), "MainRotor");

  // Everything scales with the throttle: 120 / 10 = 12 for force, 120 * 8 = 960 for the main
  // rotor, 120 * 4 = 480 for the tail and 120 / 400 = 0.3 for the engine's pitch.
  rig.heli->MotorUpdate(120);
  EXPECT_FLOAT_EQ(rig.heli->EffectiveHeight, 120);
  EXPECT_FLOAT_EQ(rig.heli->EngineForce(), 12);
  EXPECT_FLOAT_EQ(main->RotarSpeed(), 960);
  EXPECT_FLOAT_EQ(tail->RotarSpeed(), 480);
  EXPECT_FLOAT_EQ(rig.heli->audioSource->pitch(), 0.3f);
  EXPECT_TRUE(rig.heli->Particle_Motor_Left->isPlaying());
  EXPECT_TRUE(rig.heli->Particle_Motor_Right->isPlaying());

  // The main rotor would reach 600 * 8 = 4800 and is held at 3000, while the tail's 600 * 4 = 2400
  // is still within its limit. The pitch stands at 1.2 where 600 / 400 would give 1.5.
  rig.heli->MotorUpdate(600);
  EXPECT_FLOAT_EQ(main->RotarSpeed(), 3000);  // clamped
  EXPECT_FLOAT_EQ(tail->RotarSpeed(), 2400);
  EXPECT_FLOAT_EQ(rig.heli->audioSource->pitch(), 1.2f);

  // Throttle at or below 0: the fade height drops to 0 unless it was 200 or more.
  rig.heli->EffectiveHeight = 150;
  rig.heli->MotorUpdate(-10);
  EXPECT_FLOAT_EQ(rig.heli->EffectiveHeight, 0);
  EXPECT_FLOAT_EQ(rig.heli->audioSource->pitch(), 0);
  // Starting from 250, the fade height takes the throttle itself, -10, where the start from 150
  // gave 0. The force follows the throttle as usual: -10 / 10 = -1.
  rig.heli->EffectiveHeight = 250;
  rig.heli->MotorUpdate(-10);
  EXPECT_FLOAT_EQ(rig.heli->EffectiveHeight, -10);
  EXPECT_FLOAT_EQ(rig.heli->EngineForce(), -1);
  Steps(5);  // no lift from a negative fade height, and nothing breaks
  EXPECT_TRUE(std::isfinite(Height()));
  EXPECT_TRUE(rig.heli->IsOnGround);
}

// --- keyboard and stick ---

TEST_F(HeliFlight, ThrottleKeysSpaceWinsOverShiftAndShiftLowersByTwo) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade);
  Steps(1);
  rig.hud->UpdateMotorSlider(100);
  InputDevices::PressKey(KeyCode::Space);
  InputDevices::PressKey(KeyCode::LeftShift);
  // With both keys held only Space counts: ten steps of +1 lead from 100 to 110. Once it is
  // released, Shift takes 2 a step and ten steps lead down to 90.
  Steps(10);
  EXPECT_FLOAT_EQ(rig.hud->slider_Propeller->value(), 110);
  InputDevices::ReleaseKey(KeyCode::Space);
  Steps(10);
  EXPECT_FLOAT_EQ(rig.hud->slider_Propeller->value(), 90);
  EXPECT_FLOAT_EQ(rig.heli->EngineForce(), 9);
  // 60 steps of 2 would take off 120, more than the 90 left, so the slider has to stop at its
  // lower end.
  Steps(60);
  EXPECT_FLOAT_EQ(rig.hud->slider_Propeller->value(), 0);  // the slider's own range
}

TEST_F(HeliFlight, MobileSchemeIgnoresTheThrottleKeys) {
  rig = Spawn(ControllerType::Mobile, HelicopterGameType::Arcade);
  Steps(1);
  InputDevices::PressKey(KeyCode::Space);
  Steps(10);
  EXPECT_FLOAT_EQ(rig.hud->slider_Propeller->value(), 0);
}

TEST_F(HeliFlight, YawTurnsTheHeadingAndRollsTheBody) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade);
  Steps(1);
  rig.hud->UpdateMotorSlider(200);
  Fly(8);
  // The stick is ignored on the ground, so the turn means nothing unless the helicopter is flying.
  ASSERT_FALSE(rig.heli->IsOnGround);
  const float yaw0 = Yaw();
  InputDevices::PressKey(KeyCode::D);
  Fly(3);
  // The stick value eases towards 1 while the key is held, hence limits and not exact values after
  // 3 s.
  EXPECT_GT(rig.heli->hMove.x, 0.99f);
  EXPECT_GT(rig.heli->hTurn, 2.5f);
  // DeltaAngle gives the signed shortest turn, so the result holds even when the heading passes
  // 360.
  EXPECT_GT(eng::DeltaAngle(yaw0, Yaw()), 20) << "right stick turns +z toward +x";
  EXPECT_GT(rig.heli->hTilt.x, 20);
  // Roll is the negated turn tilt.
  EXPECT_NEAR(eng::DeltaAngle(0, rig.body->transform().localEulerAngles().z), -rig.heli->hTilt.x, 0.1f);
  EXPECT_LT(glm::length(Horizontal()), 2) << "turning alone gives no forward force";
  InputDevices::ReleaseKey(KeyCode::D);
  InputDevices::PressKey(KeyCode::A);
  // Read after the keys change, so it includes the turn to the right. The left turn has to undo
  // that spin first, which is why only 5 degrees are asked of it against 20 before.
  const float yaw1 = Yaw();
  Fly(3);
  EXPECT_LT(eng::DeltaAngle(yaw1, Yaw()), -5);
}

TEST_F(HeliFlight, ForwardStickFliesAlongTheHeadingAndBackwardStickOnlyTilts) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade);
  Steps(1);
  rig.hud->UpdateMotorSlider(200);
  Fly(8);
  InputDevices::PressKey(KeyCode::S);
  // Three seconds of full backward stick tilt the nose up but must leave the helicopter within 1
  // of where it started; only a forward stick gives thrust.
  Fly(3);
  EXPECT_LT(rig.heli->hMove.y, -0.99f);
  EXPECT_LT(rig.heli->hTilt.y, -10);  // nose up
  EXPECT_LT(glm::length(Horizontal()), 1);
  InputDevices::ReleaseKey(KeyCode::S);
  InputDevices::PressKey(KeyCode::W);
  // Long enough to come near the top speed. The upper limit of 21 checks that the speed levels off
  // and does not keep growing.
  Fly(6);
  const eng::Vec3 v = rig.body->velocity();
  EXPECT_GT(v.z, 15);  // heading +z, towards the top speed of about 20 m/s
  EXPECT_LT(v.z, 21);
  EXPECT_NEAR(v.x, 0, 0.5f);
  EXPECT_GT(rig.heli->hTilt.y, 15);  // nose down
  EXPECT_NEAR(rig.body->transform().localEulerAngles().x, rig.heli->hTilt.y, 0.1f);
}

TEST_F(HeliFlight, StickOnTheGroundIsIgnoredInMobileAndKeepsItsValueOnKeyboard) {
  rig = Spawn(ControllerType::Mobile, HelicopterGameType::Arcade);
  Steps(2);
  // The joystick's values are set directly, without pointer events. They must not reach hMove on
  // the ground, and the same values must arrive unchanged once the helicopter has taken off.
  rig.stick->HorizontalValue = 0.5f;
  rig.stick->VerticalValue = 1;
  Steps(10);
  EXPECT_TRUE(rig.heli->IsOnGround);
  EXPECT_EQ(rig.heli->hMove, eng::Vec2(0, 0));
  EXPECT_LT(glm::length(Horizontal()), 0.05f);
  rig.hud->UpdateMotorSlider(200);
  Fly(5);
  ASSERT_FALSE(rig.heli->IsOnGround);
  EXPECT_EQ(rig.heli->hMove, eng::Vec2(0.5f, 1));

  eng::Engine::Reset();
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade);
  Steps(2);
  // The two schemes differ on the ground: Mobile clears the stick value, while the keyboard scheme
  // leaves it alone. A value that W could not produce shows that the key is not read and that
  // nothing is reset.
  rig.heli->hMove = {0.25f, 0};  // as last read in the air
  InputDevices::PressKey(KeyCode::W);
  Steps(10);
  EXPECT_TRUE(rig.heli->IsOnGround);
  EXPECT_EQ(rig.heli->hMove, eng::Vec2(0.25f, 0));
}

// --- rotors ---

TEST_F(HeliFlight, RotorSpinsAtLeastAtIdleAboutItsAxisKeepingItsRestAngles) {
  eng::GameObject& go = eng::GameObject::Create("Rotor");
  // Rest angles on the two axes it does not spin about, to show that the rotor writes its own
  // angle and keeps the others.
  go.transform().SetLocalEulerAngles({0, 90, 10});
  auto& rotor = go.AddComponentWith<HeliRotorController>([](HeliRotorController& r) { r.RotateAxis = Axis::X; });
  Frames(50, 0.02f);  // idle 50 deg/s for 1 s
  EXPECT_NEAR(rotor.rotateDegree, 50, 0.01f);
  rotor.SetRotarSpeed(800);
  // 20 frames of 0.02 s make 0.4 s, and 0.4 * 800 = 320. Added to 50 that is 370, which wraps to
  // 10.
  Frames(20, 0.02f);  // 320 more, wrapping past 360
  EXPECT_NEAR(rotor.rotateDegree, 10, 0.05f);
  const eng::Vec3 e = go.transform().localEulerAngles();
  EXPECT_NEAR(e.x, 10, 0.05f);
  EXPECT_NEAR(e.y, 90, 0.05f);
  EXPECT_NEAR(e.z, 10, 0.05f);

  // The direction flips but the angle goes on from 10: one second at the idle 50 degrees per
  // second gives 10 - 50 = -40, which is not wrapped up to 320.
  rotor.InverceRotate = true;
  rotor.SetRotarSpeed(-5);  // clamped to 0: idle again
  EXPECT_FLOAT_EQ(rotor.RotarSpeed(), 0);
  Frames(50, 0.02f);
  EXPECT_NEAR(rotor.rotateDegree, -40, 0.05f);  // the remainder keeps its sign
}

// --- set-up, HUD and cameras ---

TEST_F(HeliFlight, SetUpFollowsTheSchemeCameraAndPanelSwitches) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade, CameraType::Outdoor_TPS);
  // The switches have to be changed between spawning and the first frame, because that frame
  // applies them to the panels.
  rig.settings->ShowRadar = false;
  Frame(kStep);
  EXPECT_FALSE(rig.hud->joystick->activeSelf());
  EXPECT_EQ(rig.hud->button_CameraChange->GetComponentInChildren<eng::ui::Text>()->text, "Camera (C)");
  EXPECT_EQ(eng::input::Cursor::lockState(), eng::input::CursorLockMode::Locked);
  EXPECT_FALSE(eng::input::Cursor::visible());
  EXPECT_FALSE(rig.settings->cameraFPS->activeSelf());
  EXPECT_TRUE(rig.settings->cameraTPS->activeSelf());
  // The cockpit panel's place depends on the camera: 150 up for the chase view and 50 down for the
  // interior one.
  EXPECT_EQ(eng::ui::RectOf(*rig.hud->CockpitUI)->anchoredPosition(), eng::Vec2(0, 150));
  EXPECT_TRUE(rig.hud->CockpitUI->activeSelf());
  EXPECT_FALSE(rig.hud->RadarUI->activeSelf());
  EXPECT_EQ(rig.settings->GetCamera(), &rig.settings->cameraTPS->transform());
  EXPECT_EQ(eng::Camera::main(), rig.settings->cameraTPS->GetComponent<eng::Camera>());

  eng::Engine::Reset();
  // Every choice is turned round: touch controls, interior camera, radar shown and cockpit hidden.
  // Each panel is thus seen both on and off, which a fixed state could not pass.
  rig = Spawn(ControllerType::Mobile, HelicopterGameType::Arcade, CameraType::Interior_FPS);
  rig.settings->ShowCockpit = false;
  Frame(kStep);
  EXPECT_TRUE(rig.hud->joystick->activeSelf());
  EXPECT_EQ(eng::input::Cursor::lockState(), eng::input::CursorLockMode::None);
  EXPECT_TRUE(rig.settings->cameraFPS->activeSelf());
  EXPECT_FALSE(rig.settings->cameraTPS->activeSelf());
  EXPECT_EQ(eng::ui::RectOf(*rig.hud->CockpitUI)->anchoredPosition(), eng::Vec2(0, -50));
  EXPECT_FALSE(rig.hud->CockpitUI->activeSelf());
  EXPECT_TRUE(rig.hud->RadarUI->activeSelf());
  EXPECT_EQ(rig.settings->GetCamera(), &rig.settings->cameraFPS->transform());
}

TEST_F(HeliFlight, CameraSwitchesByButtonAndByKeyCWithoutChangingTheChosenCamera) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade, CameraType::Outdoor_TPS);
  // The click below is delivered through the event system, so one must exist first.
  eng::ui::EventSystem::FindOrCreate();
  Frame(kStep);
  ASSERT_TRUE(eng::ui::Click("Button_CameraChange"));
  EXPECT_TRUE(rig.settings->cameraFPS->activeSelf());
  EXPECT_FALSE(rig.settings->cameraTPS->activeSelf());
  EXPECT_EQ(eng::ui::RectOf(*rig.hud->CockpitUI)->anchoredPosition(), eng::Vec2(0, -50));
  // GetCamera goes on returning the camera chosen in the settings, even though the other one is
  // now active. Code that needs the visible view cannot rely on it.
  EXPECT_EQ(rig.settings->GetCamera(), &rig.settings->cameraTPS->transform());

  InputDevices::TapKey(KeyCode::C);
  Frame(kStep);
  Frame(kStep);
  EXPECT_FALSE(rig.settings->cameraFPS->activeSelf());
  EXPECT_TRUE(rig.settings->cameraTPS->activeSelf());
  EXPECT_EQ(eng::ui::RectOf(*rig.hud->CockpitUI)->anchoredPosition(), eng::Vec2(0, 150));

  // A button that is not interactable blocks the key as well as a direct call of its handler, so
  // the chase camera stays on after both.
  rig.hud->button_CameraChange->interactable = false;
  InputDevices::TapKey(KeyCode::C);
  Frames(2, kStep);
  rig.hud->Click_Button_CameraSwitch();
  EXPECT_TRUE(rig.settings->cameraTPS->activeSelf());

  // Enabled again, so that the control scheme is the only thing left to stop the key.
  rig.hud->button_CameraChange->interactable = true;
  rig.settings->controllerType = ControllerType::Mobile;
  InputDevices::TapKey(KeyCode::C);
  Frames(2, kStep);
  EXPECT_TRUE(rig.settings->cameraTPS->activeSelf()) << "key C belongs to the keyboard scheme";
}

TEST_F(HeliFlight, GameplayFollowCameraGetsTheCameraTarget) {
  eng::GameObject& camera = eng::GameObject::Create("HelicopterCamera");
  camera.AddComponent<StandInFollowCamera>();
  // The manager and its camera are created before the helicopter, so that they can be found when
  // its first frame hands over the camera target.
  eng::GameObject::Create("GameManager").AddComponentWith<RecordingGameManager>(
      [&](RecordingGameManager& gm) { gm.HelicopterCamera = &camera; });
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade);
  Frame(kStep);
  EXPECT_EQ(camera.GetComponent<StandInFollowCamera>()->Target.get(), rig.heli->CamTarget.get());
  // The same first frame leaves the forward force equal to the configured speed.
  EXPECT_FLOAT_EQ(rig.heli->ForwardForce, rig.heli->Speed);
}

// --- joystick ---

class HeliJoystick : public HeliTest {
 protected:
  // The frame comes before the positions are read, so that home is where the knob rests after
  // set-up. Every press and drag in these tests is given relative to it.
  void SetUp() override {
    HeliTest::SetUp();
    rig = Spawn(ControllerType::Mobile, HelicopterGameType::Arcade);
    Frame(kStep);
    base = rig.stick->JoystickBase->rectTransform();
    knob = rig.stick->Stick->rectTransform();
    home = knob->screenPosition();
  }
  // An event with nothing but a position; the press, drag and release helpers hand it straight to
  // the stick's handlers and bypass the event system.
  eng::ui::PointerEventData At(eng::Vec2 p) {
    eng::ui::PointerEventData e;
    e.position = p;
    return e;
  }
  void Press(eng::Vec2 p) {
    auto e = At(p);
    rig.stick->OnPointerDown(e);
  }
  void Drag(eng::Vec2 p) {
    auto e = At(p);
    rig.stick->OnDrag(e);
  }
  void Release() {
    // The position of the release does not matter: both parts have to return home from wherever
    // they are.
    auto e = At({0, 0});
    rig.stick->OnPointerUp(e);
  }
  Rig rig;
  eng::ui::RectTransform* base = nullptr;
  eng::ui::RectTransform* knob = nullptr;
  eng::Vec2 home{0};
};

TEST_F(HeliJoystick, SnapsUnderTheFingerDeflectsWithinRangeAndDragsTheBaseBeyondIt) {
  const eng::Vec2 press = home + eng::Vec2(20, 10);
  Press(press);
  EXPECT_EQ(base->screenPosition(), press);
  EXPECT_EQ(knob->screenPosition(), press);
  // Deflection is the offset divided by the range: 30 / 50 = 0.6 and -20 / 50 = -0.4.
  Drag(press + eng::Vec2(30, -20));  // MovementRange 50
  EXPECT_FLOAT_EQ(rig.stick->HorizontalValue, 0.6f);
  EXPECT_FLOAT_EQ(rig.stick->VerticalValue, -0.4f);

  // The base moves only by the excess, 200 - 50 = 150, which keeps the finger exactly at the edge
  // of the range.
  Drag(press + eng::Vec2(200, 0));  // 150 beyond the range: the base follows
  EXPECT_FLOAT_EQ(rig.stick->HorizontalValue, 1);
  EXPECT_FLOAT_EQ(rig.stick->VerticalValue, 0);
  EXPECT_EQ(base->screenPosition(), press + eng::Vec2(150, 0));
  // The base is already at 150, so the finger is 110 away from it and the base moves another 60,
  // to 210. Deflection is measured from the moved base, so going back to 210 reads as 0.
  Drag(press + eng::Vec2(260, 0));
  EXPECT_FLOAT_EQ(rig.stick->HorizontalValue, 1);
  EXPECT_EQ(base->screenPosition(), press + eng::Vec2(210, 0));
  Drag(press + eng::Vec2(210, 0));  // back over the moved base
  EXPECT_FLOAT_EQ(rig.stick->HorizontalValue, 0);

  Release();
  EXPECT_EQ(rig.stick->HorizontalValue, 0);
  EXPECT_EQ(rig.stick->VerticalValue, 0);
  EXPECT_EQ(knob->screenPosition(), home);
  EXPECT_EQ(base->screenPosition(), home);
}

TEST_F(HeliJoystick, WithoutMovingBaseTheStickStopsAtTheRangeOnThePermittedAxes) {
  rig.stick->MoveBase = false;
  Press(home);
  // The drag is about 141 long and is cut to a circle of radius 50, not to a square: each axis
  // gets 50 * 0.7071 = 35.36, a deflection of 0.7071.
  Drag(home + eng::Vec2(100, 100));
  EXPECT_NEAR(rig.stick->HorizontalValue, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(rig.stick->VerticalValue, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(glm::length(knob->screenPosition() - home), 50, 1e-3f);
  EXPECT_EQ(base->screenPosition(), home);
  Release();

  // With one axis permitted, the vertical 40 is dropped altogether and the horizontal part reads
  // -20 / 50 = -0.4.
  rig.stick->JoystickMoveAxis = ControlMovementDirection::Horizontal;
  Press(home);
  Drag(home + eng::Vec2(-20, 40));
  EXPECT_FLOAT_EQ(rig.stick->HorizontalValue, -0.4f);
  EXPECT_FLOAT_EQ(rig.stick->VerticalValue, 0);
  EXPECT_FLOAT_EQ(knob->screenPosition().y, home.y);
}

TEST_F(HeliJoystick, HideOnReleaseShowsTheStickOnlyWhilePressed) {
  // The fixture has already run a first frame, but hiding has to be set before it. The world is
  // therefore cleared and built again, and the knob and its home are looked up anew.
  eng::Engine::Reset();
  rig = Spawn(ControllerType::Mobile, HelicopterGameType::Arcade);
  rig.stick->HideOnRelease = true;
  rig.stick->SnapsToFinger = false;
  Frame(kStep);
  EXPECT_FALSE(rig.stick->Stick->enabled());
  EXPECT_FALSE(rig.stick->JoystickBase->enabled());
  knob = rig.stick->Stick->rectTransform();
  home = knob->screenPosition();
  Press(home + eng::Vec2(25, 0));  // no snapping: the press is a drag from the centre
  EXPECT_TRUE(rig.stick->Stick->enabled());
  // The base stays at its centre, so pressing 25 to the side counts at once as 25 / 50 = 0.5.
  EXPECT_FLOAT_EQ(rig.stick->HorizontalValue, 0.5f);
  Release();
  EXPECT_FALSE(rig.stick->Stick->enabled());
}

TEST_F(HeliJoystick, PointerDragOnTheHudReachesTheStickAndFliesTheHelicopter) {
  eng::ui::EventSystem::FindOrCreate();
  // The helicopter must be in the air before the drag, as the Mobile scheme clears the stick on
  // the ground.
  rig.hud->UpdateMotorSlider(200);
  Fly(5);
  ASSERT_FALSE(rig.heli->IsOnGround);
  // A drag of 40 spread over 4 frames, within the range of 50, so full travel reads 40 / 50 = 0.8.
  ASSERT_TRUE(eng::ui::Drag("Joystick", {0, 40}, 4));
  Frames(4, kStep);
  EXPECT_NEAR(rig.stick->VerticalValue, 0.8f, 1e-4f);
  Frame(kStep);  // the physics step reads the stick before the release of this frame
  EXPECT_NEAR(rig.heli->hMove.y, 0.8f, 1e-4f);
  EXPECT_EQ(rig.stick->VerticalValue, 0);
}

// --- fuel tank and death ---

TEST_F(HeliFlight, TankPickupCapsAtCapacityAndRefreshesTheGauge) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade);
  Frame(kStep);
  eng::AudioClip& clip = eng::AudioClip::Create("Pickup", 0.5f);
  // The tank is already full, so 100 + 30 stays at 100, but the pickup still counts and its sound
  // plays once.
  rig.tank->Add_Gassoline(30, &clip);
  EXPECT_FLOAT_EQ(rig.tank->CurrentFuel, 100);
  EXPECT_EQ(rig.tank->audioSource_Gasoline->oneShotCount(), 1);
  // The text shows whole units, rounded to 38, while the slider keeps the fraction.
  rig.tank->CurrentFuel = 37.6f;
  Steps(1);
  EXPECT_EQ(rig.hud->Text_CurrentFuel->text, "38");
  EXPECT_NEAR(rig.hud->Slider_CurrentFuel->value(), 37.6f, 1e-4f);
  // The slider shows a percentage of the capacity and not the amount: 37.6 + 12.4 = 50, and 50 of
  // 200 is 25. The gauge must be up to date right after the pickup, with no step in between.
  rig.tank->FuelCapacity = 200;
  rig.tank->Add_Gassoline(12.4f, &clip);
  EXPECT_FLOAT_EQ(rig.tank->CurrentFuel, 50);
  EXPECT_FLOAT_EQ(rig.hud->Slider_CurrentFuel->value(), 25);
  EXPECT_EQ(rig.hud->Text_CurrentFuel->text, "50");
}

TEST_F(HeliFlight, EmptyTankKillsTheThrottleSoundsTheWarningAndAPickupSilencesIt) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade);
  Frame(kStep);
  rig.hud->UpdateMotorSlider(150);
  // Below zero on purpose: the next steps must bring the fuel back to exactly 0 and treat the tank
  // as empty.
  rig.tank->CurrentFuel = -3;
  Steps(2);
  EXPECT_EQ(rig.tank->CurrentFuel, 0);
  EXPECT_EQ(rig.hud->Text_CurrentFuel->text, "0");
  eng::AudioSource& warning = *rig.tank->audioSource_Gasoline;
  EXPECT_TRUE(warning.isPlaying());
  // An empty tank ignores the new throttle. Force and fade height keep the values they got from
  // 150 and do not drop to zero.
  rig.hud->UpdateMotorSlider(280);
  EXPECT_FLOAT_EQ(rig.heli->EngineForce(), 15) << "dead throttle";
  EXPECT_FLOAT_EQ(rig.heli->EffectiveHeight, 150);

  // Refuelling works without a sound clip. It stops the warning and brings the throttle back to
  // life, so 100 gives a force of 10 again.
  rig.tank->Add_Gassoline(10, nullptr);
  EXPECT_FALSE(warning.isPlaying());
  rig.hud->UpdateMotorSlider(100);
  EXPECT_FLOAT_EQ(rig.heli->EngineForce(), 10);
}

TEST_F(HeliFlight, DeathEmptiesTheTankAndTheNextContactExplodesOnce) {
  rig = Spawn(ControllerType::KeyboardMouse, HelicopterGameType::Arcade, CameraType::Interior_FPS);
  Frame(kStep);
  rig.hud->UpdateMotorSlider(200);
  Fly(8);
  ASSERT_GT(rig.body->position().y, 20);
  // Health goes from 100 to 40, which costs no fuel. The second hit takes it to -20 and only then
  // is the tank emptied.
  rig.heli->GetDamage(60);
  EXPECT_FLOAT_EQ(rig.tank->CurrentFuel, 100);
  rig.heli->GetDamage(60);
  EXPECT_FLOAT_EQ(rig.heli->Health, -20);
  EXPECT_EQ(rig.tank->CurrentFuel, 0);
  EXPECT_FALSE(rig.hud->GasolineUI->activeSelf());
  rig.heli->GetDamage(5);  // further hits keep the tank empty
  Steps(1);
  EXPECT_EQ(rig.tank->CurrentFuel, 0);
  // Death alone leaves the game panel up; it goes with the explosion on contact.
  EXPECT_TRUE(rig.hud->GameUI->activeSelf());

  eng::Ref<eng::GameObject> body = &rig.heli->gameObject();
  // The dead throttle keeps the last force; take it away so that the helicopter falls.
  rig.heli->SetEngineForce(0);
  int explosions = 0;
  bool switchedToChase = false;
  // At most 12 s, ending as soon as the helicopter is gone. The count starts afresh each step, so
  // the value left over is the number of explosions present in the last one; a second blast from
  // repeated contacts would make it 2.
  for (int i = 0; i < 600 && body; ++i) {
    Steps(1);
    explosions = 0;
    for (eng::GameObject* g : eng::AllSceneObjects())
      if (g->name() == "HelicopterExplosion" && !g->destroyRequested()) ++explosions;
    // Sampled while the explosion is there, and only as long as both cameras still exist, because
    // either may be destroyed during the loop.
    if (explosions > 0 && rig.settings->cameraTPS && rig.settings->cameraFPS)
      switchedToChase = rig.settings->cameraTPS->activeSelf() && !rig.settings->cameraFPS->activeSelf();
  }
  EXPECT_FALSE(body) << "destroyed 0.1 s after touching the ground";
  EXPECT_EQ(explosions, 1);
  EXPECT_TRUE(switchedToChase);
  EXPECT_FALSE(rig.hud->GameUI->activeSelf());
  // The chase camera outlives the helicopter, to show the explosion.
  Steps(10);
  ASSERT_TRUE(rig.settings->cameraTPS);
  EXPECT_TRUE(rig.settings->cameraTPS->activeInHierarchy());
  EXPECT_EQ(eng::Camera::main(), rig.settings->cameraTPS->GetComponent<eng::Camera>());
}

// --- the test scene ---

TEST_F(HeliFlight, TestSceneHasTheHelicopterReadyOnTheGroundAmongLooseTargets) {
  eng::SceneManager::LoadSceneNow(content::kHelicopterTestScene);
  // One second for the helicopter to settle before its ground contact is checked.
  Steps(50);
  HelicopterController* heli = HelicopterController::Instance();
  ASSERT_NE(heli, nullptr);
  EXPECT_TRUE(heli->IsOnGround);
  EXPECT_TRUE(heli->CompareTag("Helicopter"));
  EXPECT_EQ(eng::GameObject::FindGameObjectsWithTag("Collapsable").size(), 5u);
  EXPECT_NE(eng::Camera::main(), nullptr);
  EXPECT_NE(eng::ui::EventSystem::current(), nullptr);
  // Loading and settling must not have logged a single error; the text of an offending line is
  // shown on failure.
  for (const eng::LogLine& line : eng::Log::Captured())
    EXPECT_NE(line.level, eng::LogLevel::Error) << line.text;
  eng::ui::Slider* throttle = GameCanvas::Instance()->slider_Propeller.get();
  EXPECT_FLOAT_EQ(throttle->maxValue(), content::kHelicopterThrottleMax);
  // Moves the slider itself, so the scene's own link from slider to helicopter has to carry the
  // throttle for the take-off to happen.
  throttle->SetValue(200);
  Fly(10);
  EXPECT_FALSE(heli->IsOnGround);
}

}  // namespace
