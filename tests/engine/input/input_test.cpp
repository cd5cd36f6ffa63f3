/*
 * Feeds simulated keys, gamepads, mouse, touches and acceleration through InputDevices, then
 * checks what the action system and the older Input and TouchKit calls report. Changes made to a
 * device become visible when the next frame runs, so the tests change a device, step a frame and
 * then look. Answers such as "pressed this frame" hold for that one frame, which makes the number
 * of frames between steps part of each test.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/actions.h"
#include "engine/input/devices.h"
#include "engine/input/legacy.h"
#include "tests/support/engine_test.h"

namespace {

using namespace eng;
using namespace eng::input;

// Builds one "Driving" map with a button and a two-axis action, and logs their callbacks for the
// tests to compare.
class InputTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since the asset below is created through the engine.
    EngineTest::SetUp();
    asset = &NewAssetHere();
    auto& driving = asset->AddMap("Driving");
    gearUp = &driving.AddAction("GearUp", InputActionType::Button);
    // Binding order matters: tests address these by index, 0 for the key and 1 for the gamepad
    // button.
    gearUp->AddBinding("<Keyboard>/e");
    gearUp->AddBinding("<Gamepad>/buttonNorth");
    move = &driving.AddAction("Move", InputActionType::Value, "Vector2");
    // The four keys together count as binding 0 of this action, and its display string lists them
    // in the order given here: W/S/A/D.
    move->AddComposite("2DVector")
        .With("up", "<Keyboard>/w")
        .With("down", "<Keyboard>/s")
        .With("left", "<Keyboard>/a")
        .With("right", "<Keyboard>/d");
    move->AddBinding("<Gamepad>/leftStick");
    asset->Enable();
    // All three events write to one list, so a test can check the order between them and not just
    // that each was raised.
    for (auto* ev : {&gearUp->started, &gearUp->performed, &gearUp->canceled})
      ev->Add([this](const CallbackContext& c) { phases.push_back(c.phase); });
    move->performed.Add([this](const CallbackContext& c) { moves.push_back(c.ReadValue<Vec2>()); });
  }
  InputActionAsset& NewAssetHere() { return Engine::Get().NewAsset<InputActionAsset>(); }
  InputActionAsset* asset = nullptr;
  InputAction* gearUp = nullptr;
  InputAction* move = nullptr;
  std::vector<InputActionPhase> phases;
  std::vector<Vec2> moves;
};

TEST_F(InputTest, ActionPerformsFromAKeyAndFromAGamepadStick) {
  InputDevices::PressKey(KeyCode::E);
  InputDevices::PressKey(KeyCode::W);
  InputDevices::PressKey(KeyCode::D);
  Frame();
  EXPECT_TRUE(gearUp->WasPressedThisFrame());
  EXPECT_TRUE(gearUp->IsPressed());
  // One frame carries a button press through both phases, Started first.
  EXPECT_EQ(phases, (std::vector{InputActionPhase::Started, InputActionPhase::Performed}));
  // Up and right add to (1, 1), of length about 1.414; dividing by that length gives 0.7071 on
  // each axis.
  Vec2 diag = move->ReadValue<Vec2>();
  EXPECT_NEAR(diag.x, 0.7071f, 1e-4);  // two keys make a unit diagonal
  EXPECT_NEAR(diag.y, 0.7071f, 1e-4);
  InputDevices::ReleaseKey(KeyCode::E);
  InputDevices::ReleaseKey(KeyCode::W);
  InputDevices::ReleaseKey(KeyCode::D);
  Frame();
  EXPECT_TRUE(gearUp->WasReleasedThisFrame());
  EXPECT_EQ(phases.back(), InputActionPhase::Canceled);
  EXPECT_EQ(move->ReadValue<Vec2>(), Vec2(0));

  // The keys above have already raised performed, so the list is emptied to count the stick's
  // callback alone.
  moves.clear();
  InputDevice& pad = InputDevices::AddGamepad(GamepadFamily::DualShock);
  InputDevices::SetStick(pad, "leftStick", {0.25f, -0.5f});
  Frame();
  ASSERT_EQ(moves.size(), 1u);
  // The stick value reaches the action unchanged; at a length of about 0.56 it is not stretched to
  // a unit vector as the key diagonal was.
  EXPECT_EQ(moves[0], Vec2(0.25f, -0.5f));
  EXPECT_EQ(InputSystem::current(DeviceKind::Gamepad), &pad);
  InputDevices::PressButton(pad, "buttonNorth");
  Frame();
  EXPECT_TRUE(gearUp->WasPerformedThisFrame());

  // A disabled action neither reads nor calls back.
  asset->Disable();
  InputDevices::SetStick(pad, "leftStick", {1, 0});
  Frame();
  EXPECT_EQ(moves.size(), 1u);
  EXPECT_EQ(move->ReadValue<Vec2>(), Vec2(0));
}

TEST_F(InputTest, KeyPressedAndReleasedWithinOneFrameIsSeenOnce) {
  InputDevices::TapKey(KeyCode::E);
  TouchKit::TapKey(KeyCode::Alpha7);
  TouchKit::TapButton("Jump");
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::E));  // not before the frame runs
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::E));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::E));
  // Down and up are both reported for the frame, but the held state is the one at its end, and by
  // then the key is up.
  EXPECT_FALSE(Input::GetKey(KeyCode::E));
  EXPECT_TRUE(TouchKit::GetKeyUp(KeyCode::Alpha7));
  EXPECT_TRUE(TouchKit::GetButtonDown("Jump"));
  EXPECT_TRUE(gearUp->WasPressedThisFrame());
  EXPECT_TRUE(gearUp->WasReleasedThisFrame());
  EXPECT_EQ(phases, (std::vector{InputActionPhase::Started, InputActionPhase::Performed,
                                 InputActionPhase::Canceled}));
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::E));
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::E));
  EXPECT_FALSE(TouchKit::GetKeyUp(KeyCode::Alpha7));
  EXPECT_FALSE(gearUp->WasPressedThisFrame());
  // A frame without input raises no further callbacks, so the three phases of the tap stay the
  // whole record.
  EXPECT_EQ(phases.size(), 3u);
}

TEST_F(InputTest, PageKeysHaveControlNamesAndPoll) {
  for (auto [k, name] : {std::pair{KeyCode::PageUp, "pageUp"}, std::pair{KeyCode::PageDown, "pageDown"}}) {
    // The name must convert both ways, since binding paths hold control names while polling uses
    // key codes.
    EXPECT_EQ(KeyControlName(k), name);
    EXPECT_EQ(KeyFromControlName(name), k);
    InputDevices::TapKey(k);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(k)) << name;
    EXPECT_TRUE(InputSystem::GetDevice(DeviceKind::Keyboard)->HasControl(name));
  }
}

TEST_F(InputTest, OverridesSaveReloadAndMalformedTextIsRefused) {
  gearUp->ApplyBindingOverride(0, "<Keyboard>/q");
  EXPECT_EQ(gearUp->GetBindingDisplayString(0), "Q");
  std::string saved = asset->SaveBindingOverridesAsJson();
  // Clearing the override first means that the load below has to bring "q" back by itself.
  asset->RemoveAllBindingOverrides();
  EXPECT_EQ(gearUp->GetBindingDisplayString(0), "E");

  ASSERT_TRUE(asset->LoadBindingOverridesFromJson(saved));
  EXPECT_EQ(gearUp->bindings()[0].effectivePath(), "<Keyboard>/q");
  InputDevices::TapKey(KeyCode::Q);
  Frame();
  EXPECT_TRUE(gearUp->WasPerformedThisFrame());

  // The refused texts are broken JSON, an array at the top level, an entry with no id or path, and
  // an entry whose id is a number.
  for (const char* bad : {"{not json", "[]", R"({"bindings":[{"action":"Driving/GearUp"}]})",
                          R"({"bindings":[{"action":"Driving/GearUp","id":3,"path":"<Keyboard>/z"}]})"}) {
    // Cleared on each turn, so the message found below belongs to this text and not to the one
    // before.
    Log::ClearCapture();
    EXPECT_FALSE(asset->LoadBindingOverridesFromJson(bad)) << bad;
    EXPECT_TRUE(Log::Contains("Binding overrides refused")) << bad;
    // A refused load leaves the earlier override in force instead of dropping or half replacing
    // it.
    EXPECT_EQ(gearUp->bindings()[0].effectivePath(), "<Keyboard>/q") << bad;
  }
  // A valid text replaces every override.
  EXPECT_TRUE(asset->LoadBindingOverridesFromJson(R"({"bindings":[]})"));
  EXPECT_EQ(gearUp->bindings()[0].effectivePath(), "<Keyboard>/e");
}

TEST_F(InputTest, InteractiveRebindTakesTheNextControlOrCancels) {
  int completed = 0, canceled = 0;
  gearUp->Disable();
  auto op = gearUp->PerformInteractiveRebinding(1);
  op->WithCancelingThrough("<Keyboard>/escape")
      .OnComplete([&](RebindingOperation&) { ++completed; })
      .OnCancel([&](RebindingOperation&) { ++canceled; })
      .Start();
  InputDevice& pad = InputDevices::AddGamepad(GamepadFamily::Xbox);
  InputDevices::SetStick(pad, "leftStick", {0.9f, 0});  // a stick for a button: its direction
  Frame();
  EXPECT_EQ(completed, 1);
  // The captured path names the kind of device and the stick's direction: a push of 0.9 along x
  // becomes "right".
  EXPECT_EQ(gearUp->bindings()[1].overridePath, "<Gamepad>/leftStick/right");

  auto again = gearUp->PerformInteractiveRebinding(0);
  again->WithCancelingThrough("<Keyboard>/escape").OnCancel([&](RebindingOperation&) { ++canceled; }).Start();
  InputDevices::TapKey(KeyCode::Escape);
  Frame();
  // Escape ends the operation instead of being bound. A count of 1 also shows that the first
  // rebinding did not cancel.
  EXPECT_EQ(canceled, 1);
  EXPECT_EQ(gearUp->bindings()[0].effectivePath(), "<Keyboard>/e");

  std::string layout, control;
  gearUp->ApplyBindingOverride(1, "<Gamepad>/buttonSouth");
  // The label comes from the connected Xbox pad, while layout and control return the two parts of
  // the path, "Gamepad" and "buttonSouth".
  EXPECT_EQ(gearUp->GetBindingDisplayString(1, layout, control), "A");
  EXPECT_EQ(layout, "Gamepad");
  EXPECT_EQ(control, "buttonSouth");
  EXPECT_EQ(move->GetBindingDisplayString(0), "W/S/A/D");
}

TEST_F(InputTest, LegacyAxisSmoothsKeysAndPassesSticks) {
  InputDevices::PressKey(KeyCode::D);
  Frames(7, 0.05f);  // 0.35 s at 3 units/s: full
  // 0.35 s at 3 units a second would be 1.05; the axis stops at 1.
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1);
  InputDevices::ReleaseKey(KeyCode::D);
  InputDevices::PressKey(KeyCode::A);
  Frame(0.05f);  // reversing snaps through zero
  // From 1 the value drops to 0 at once and then moves one step, 0.05 s times 3, towards -1.
  // Without the snap it would still be at 0.85.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.15f, 1e-5);
  InputDevices::ReleaseKey(KeyCode::A);
  InputDevice& pad = InputDevices::AddGamepad();
  InputDevices::SetStick(pad, "leftStick", {0, 0.1f});  // inside the dead zone
  Frame(0.05f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);
  InputDevices::SetStick(pad, "leftStick", {0, -0.6f});
  Frame(0.05f);
  // The stick's value arrives whole in one frame; key smoothing would have covered only 0.15 in
  // that time.
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), -0.6f);

  InputDevices::SetMousePosition({100, 100});
  // This frame settles the starting position, so the next one measures only the move from (100,
  // 100) to (130, 90).
  Frame();
  InputDevices::SetMousePosition({130, 90});
  Frame();
  // The move of (30, -10) is scaled by 0.1, giving 3 and -1. It is a per-frame difference, so a
  // frame without movement reads 0.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);
}

TEST_F(InputTest, TouchesReportPhasesAndDeltas) {
  InputDevices::BeginTouch(3, {10, 10});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  // GetTouch takes a position in the current list, not the finger id: finger 3 is at index 0
  // because it is the only touch.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  InputDevices::MoveTouch(3, {15, 30});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The delta is the new position minus the last frame's: (15, 30) less (10, 10).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(5, 20));
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  InputDevices::EndTouch(3);
  Frame();
  // An ended touch stays listed for one frame so that its end can be read, and is gone in the
  // next.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  // A tap inside one frame shows both phases.
  InputDevices::BeginTouch(1, {5, 5});
  // Unlike a key tap, whose down and up show in the same frame, a touch has one phase at a time,
  // so Ended is put off to the following frame.
  InputDevices::EndTouch(1);
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

  InputDevices::SetAcceleration({0.3f, -1, 0});
  Frame();
  EXPECT_FLOAT_EQ(Input::acceleration().x, 0.3f);
}

}  // namespace
