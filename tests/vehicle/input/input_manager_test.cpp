// The input manager: the shared record from keys, pads and mobile controls, the discrete
// action events, overrides, the singleton across scene loads, and the saved rebinds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/registry.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/input/devices.h"
#include "tests/support/engine_test.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_input_actions.h"
#include "vehicle/input/motrel_input_manager.h"
#include "vehicle/input/motrel_mobile_inputs.h"
#include "vehicle/input/motrel_rebind_save_load.h"

namespace {

using eng::input::InputDevice;
using eng::input::InputDevices;
using eng::input::KeyCode;

class InputManagerTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
  }
  // Asking for the instance is what puts the manager in place, so some tests call this for that
  // effect alone, before they press keys or subscribe.
  Motrel_InputManager& Manager() { return *Motrel_InputManager::Instance(); }
  eng::input::InputActionAsset& Asset() { return *Motrel_InputActions::Instance()->inputActions; }
  // Looks the record up again on each call, so it follows the manager if an override swaps the
  // object.
  const Motrel_Inputs& Record() { return *Manager().GetInputs(); }
};

TEST_F(InputManagerTest, KeyboardFillsTheSharedRecordWithoutClamping) {
  Motrel_InputManager& m = Manager();
  // Taken once, before any key is down. The checks read through this pointer, so they pass only if
  // the manager keeps writing into the same object.
  auto record = m.GetInputs();
  InputDevices::PressKey(KeyCode::W);
  InputDevices::PressKey(KeyCode::A);
  InputDevices::PressKey(KeyCode::Space);
  InputDevices::PressKey(KeyCode::X);
  Frame();
  EXPECT_EQ(m.GetInputs(), record) << "the record object is kept";
  EXPECT_FLOAT_EQ(record->throttleInput, 1);
  EXPECT_FLOAT_EQ(record->brakeInput, 0);
  EXPECT_FLOAT_EQ(record->steerInput, -1);
  EXPECT_FLOAT_EQ(record->handbrakeInput, 1);
  EXPECT_FLOAT_EQ(record->clutchInput, 1);

  InputDevices::ReleaseKey(KeyCode::W);
  InputDevices::ReleaseKey(KeyCode::A);
  // The arrow key is a second binding for the brake, next to the S key used in other tests. Space
  // and X are still held here; only W and A were let go.
  InputDevices::PressKey(KeyCode::DownArrow);
  InputDevices::PressKey(KeyCode::F);
  Frame();
  EXPECT_FLOAT_EQ(record->throttleInput, 0);
  EXPECT_FLOAT_EQ(record->steerInput, 0);
  EXPECT_FLOAT_EQ(record->brakeInput, 1);
  EXPECT_FLOAT_EQ(record->nosInput, 1);
}

TEST_F(InputManagerTest, GamepadGivesAnalogValuesAndOrbit) {
  Manager();
  InputDevice& pad = InputDevices::AddGamepad(eng::input::GamepadFamily::DualSense);
  InputDevices::SetControl(pad, "rightTrigger", 0.4f);
  InputDevices::SetControl(pad, "leftTrigger", 0.25f);
  // Steering takes the x of the left stick, while the right stick fills both axes of mouseInput.
  // The results equal the values put in, so triggers and sticks arrive unscaled.
  InputDevices::SetStick(pad, "leftStick", {0.6f, -0.3f});
  InputDevices::SetStick(pad, "rightStick", {-0.5f, 0.2f});
  Frame();
  EXPECT_FLOAT_EQ(Record().throttleInput, 0.4f);
  EXPECT_FLOAT_EQ(Record().brakeInput, 0.25f);
  EXPECT_FLOAT_EQ(Record().steerInput, 0.6f);
  EXPECT_FLOAT_EQ(Record().mouseInput.x, -0.5f);
  EXPECT_FLOAT_EQ(Record().mouseInput.y, 0.2f);
}

// Every discrete action raises its event once per press, with the argument of the table.
TEST_F(InputManagerTest, DiscreteActionsRaiseTheirEvents) {
  Manager();
  std::vector<std::string> heard;
  // The text is copied into the returned handler, which outlives the call to note. The list is
  // captured by reference, so all handlers append to the same one and their order can be compared.
  auto note = [&heard](std::string s) { return [&heard, s] { heard.push_back(s); }; };
  using M = Motrel_InputManager;
  M::OnStartEngine.Add(note("engine"));
  M::OnPressedLowBeamLights.Add(note("low"));
  M::OnPressedHighBeamLights.Add(note("high"));
  M::OnPressedRightIndicatorLights.Add(note("right"));
  M::OnPressedLeftIndicatorLights.Add(note("left"));
  M::OnPressedIndicatorLights.Add(note("all"));
  M::OnGearShiftedUp.Add(note("up"));
  M::OnGearShiftedDown.Add(note("down"));
  M::OnGearShiftedToN.Add(note("N"));
  M::OnTrailerDetach.Add(note("trailer"));
  M::OnChangedCamera.Add(note("camera"));
  M::OnRecord.Add(note("record"));
  M::OnReplay.Add(note("replay"));
  // This event carries an argument, so it needs its own handler. Putting the number into the text
  // lets the table check it: key 1 gives gear 0, key 6 gives gear 5 and R gives gear -1.
  M::OnGearShiftedTo.Add([&heard](int g) { heard.push_back("gear " + std::to_string(g)); });

  const std::vector<std::pair<KeyCode, std::string>> cases = {
      {KeyCode::I, "engine"},       {KeyCode::L, "low"},          {KeyCode::K, "high"},
      {KeyCode::E, "right"},        {KeyCode::Q, "left"},         {KeyCode::Z, "all"},
      {KeyCode::LeftShift, "up"},   {KeyCode::LeftControl, "down"}, {KeyCode::N, "N"},
      {KeyCode::T, "trailer"},      {KeyCode::C, "camera"},       {KeyCode::F5, "record"},
      {KeyCode::F6, "replay"},      {KeyCode::Alpha1, "gear 0"},  {KeyCode::Alpha6, "gear 5"},
      {KeyCode::R, "gear -1"},
  };
  for (auto& [key, expected] : cases) {
    heard.clear();
    InputDevices::PressKey(key);
    // The key stays down for three frames and is then released for two, yet exactly one entry is
    // expected: neither holding nor letting go may raise the event again.
    Frames(3);
    InputDevices::ReleaseKey(key);
    Frames(2);
    EXPECT_EQ(heard, std::vector<std::string>{expected}) << expected;
  }
}

TEST_F(InputManagerTest, LookBackAndHoldOrbitFollowPressAndRelease) {
  Manager();
  std::vector<bool> lookBack, orbit;
  Motrel_InputManager::OnLookBackCamera.Add([&](bool s) { lookBack.push_back(s); });
  Motrel_InputManager::OnHoldOrbitCamera.Add([&](bool s) { orbit.push_back(s); });
  InputDevices::PressKey(KeyCode::B);
  InputDevices::PressMouseButton(1);
  // Both controls are held for two frames and report true once; the release adds a single false.
  // The events mark changes of state, not frames.
  Frames(2);
  EXPECT_EQ(lookBack, std::vector<bool>{true});
  EXPECT_EQ(orbit, std::vector<bool>{true});
  InputDevices::ReleaseKey(KeyCode::B);
  InputDevices::ReleaseMouseButton(1);
  Frames(2);
  EXPECT_EQ(lookBack, (std::vector<bool>{true, false}));
  EXPECT_EQ(orbit, (std::vector<bool>{true, false}));
}

TEST_F(InputManagerTest, RaiseOperationsReachEverySubscriberInOrder) {
  Motrel_InputManager& m = Manager();
  m.ABS();  // no subscriber: nothing happens
  std::vector<int> order;
  Motrel_InputManager::OnABS.Add([&] { order.push_back(1); });
  Motrel_InputManager::OnABS.Add([&] { order.push_back(2); });
  m.ABS();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // Starts at D, different from the R that is sent, so the check cannot pass unless the handler
  // ran.
  Motrel_Gearbox::SemiAutomaticDNRPGear got = Motrel_Gearbox::SemiAutomaticDNRPGear::D;
  Motrel_InputManager::OnAutomaticGear.Add([&](Motrel_Gearbox::SemiAutomaticDNRPGear g) { got = g; });
  m.AutomaticGear(Motrel_Gearbox::SemiAutomaticDNRPGear::R);
  EXPECT_EQ(got, Motrel_Gearbox::SemiAutomaticDNRPGear::R);
}

TEST_F(InputManagerTest, OverrideKeepsTheGivenRecordUntilReleased) {
  Motrel_InputManager& m = Manager();
  auto given = std::make_shared<Motrel_Inputs>(0.3f, 0, 0, 0, 0, 0, 0, 0);
  m.OverrideInputs(given);
  // S stays down to the end of the test. That gives the later checks their meaning: a brake of 0
  // means the keys are shut out, and 1 means they are read again.
  InputDevices::PressKey(KeyCode::S);
  Frames(2);
  EXPECT_EQ(m.GetInputs(), given);
  EXPECT_FLOAT_EQ(given->throttleInput, 0.3f);
  EXPECT_FLOAT_EQ(given->brakeInput, 0) << "keys do not reach an overridden record";

  // Passing null does not end the override. S is still held and the brake still reads 0; only
  // DisableOverrideInputs gives the record back to the keys.
  m.OverrideInputs(nullptr);
  Frame();
  ASSERT_TRUE(m.GetInputs()) << "a missing record is replaced by a zero one";
  EXPECT_FLOAT_EQ(m.GetInputs()->brakeInput, 0);

  m.DisableOverrideInputs();
  Frame();
  EXPECT_FLOAT_EQ(m.GetInputs()->brakeInput, 1);
}

TEST_F(InputManagerTest, MobileControlsDriveAndLeaveClutchAndOrbitAlone) {
  Motrel_InputManager& m = Manager();
  InputDevices::PressKey(KeyCode::X);
  InputDevices::MoveMouse({4, 0});
  Frame();
  // Remembered so that the end of the test can show the mobile path does not write the orbit
  // value.
  const float orbitX = Record().mouseInput.x;
  EXPECT_FLOAT_EQ(Record().clutchInput, 1);

  Motrel_RuntimeSettings::MotrelSettingsInstance()->mobileControllerEnabled = true;
  Frame();
  EXPECT_FLOAT_EQ(Record().clutchInput, 1) << "no mobile controls: the record is left as it was";

  auto& mobile = eng::GameObject::Create("MobileInputs").AddComponent<Motrel_MobileInputs>();
  mobile.SetEnabled(false);  // holds the values below instead of combining its (absent) controls
  mobile.throttleInput = 0.7f;
  mobile.brakeInput = 0.1f;
  mobile.steerInput = -0.4f;
  mobile.ebrakeInput = 1;
  mobile.nosInput = 0.5f;
  // Changes the keyboard against the expected result: were it still read, the clutch would drop to
  // 0 and the throttle would be 1 in place of 0.7.
  InputDevices::ReleaseKey(KeyCode::X);
  InputDevices::PressKey(KeyCode::W);
  Frames(2);
  EXPECT_FLOAT_EQ(Record().throttleInput, 0.7f);
  EXPECT_FLOAT_EQ(Record().brakeInput, 0.1f);
  EXPECT_FLOAT_EQ(Record().steerInput, -0.4f);
  EXPECT_FLOAT_EQ(Record().handbrakeInput, 1);
  EXPECT_FLOAT_EQ(Record().nosInput, 0.5f);
  EXPECT_FLOAT_EQ(Record().clutchInput, 1);
  EXPECT_FLOAT_EQ(Record().mouseInput.x, orbitX);
  (void)m;
}

TEST_F(InputManagerTest, ALaterCopyDestroysItselfAndTheFirstKeepsWorking) {
  // Both scenes bring a manager of their own, so loading the second one meets the instance that
  // was kept from the first.
  eng::SceneManager::Register("InputManagerTest_A", -1, [] {
    eng::GameObject::Create("Motrel_InputManager").AddComponent<Motrel_InputManager>();
  });
  eng::SceneManager::Register("InputManagerTest_B", -1, [] {
    eng::GameObject::Create("Motrel_InputManager").AddComponent<Motrel_InputManager>();
  });
  eng::SceneManager::LoadSceneNow("InputManagerTest_A");
  Motrel_InputManager* first = Motrel_InputManager::Instance();
  int raised = 0;
  Motrel_InputManager::OnChangedCamera.Add([&] { ++raised; });

  eng::SceneManager::LoadSceneNow("InputManagerTest_B");
  // A frame passes before the count, giving the later copy time to remove itself.
  Frame();
  EXPECT_EQ(eng::FindObjectsOfType<Motrel_InputManager>().size(), 1u);
  EXPECT_EQ(Motrel_InputManager::Instance(), first);
  InputDevices::TapKey(KeyCode::C);
  Frames(2);
  EXPECT_EQ(raised, 1) << "one press, heard once, by the first manager's subscriptions";
  InputDevices::PressKey(KeyCode::W);
  Frame();
  EXPECT_FLOAT_EQ(first->GetInputs()->throttleInput, 1);
}

TEST_F(InputManagerTest, WithoutTheActionAssetTheRecordStaysAsItWas) {
  // The asset is taken away before the manager is first asked for, so it has no actions to work
  // with from its start.
  Motrel_InputActions::Instance()->inputActions = nullptr;
  Motrel_InputManager& m = Manager();
  // A marker value no key would give. A normal pass would reset it to 0, since no throttle key is
  // down, and would set the brake to 1 for S.
  m.GetInputs()->throttleInput = 0.25f;
  InputDevices::PressKey(KeyCode::S);
  int raised = 0;
  Motrel_InputManager::OnChangedCamera.Add([&] { ++raised; });
  InputDevices::TapKey(KeyCode::C);
  Frames(2);
  EXPECT_FLOAT_EQ(m.GetInputs()->throttleInput, 0.25f);
  EXPECT_FLOAT_EQ(m.GetInputs()->brakeInput, 0);
  EXPECT_EQ(raised, 0);
}

// --- saved rebinds ---

class RebindTest : public InputManagerTest {
 protected:
  void SetUp() override {
    InputManagerTest::SetUp();
    // The process id and the test name keep tests that run side by side out of each other's
    // folder. It is emptied before use in case an earlier run left files there, and must exist
    // before the store is opened in it.
    dir_ = std::filesystem::temp_directory_path() /
           ("vinput_rebinds_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    eng::SettingsStore::Open((dir_ / "settings.db").string());
  }
  void TearDown() override {
    // The reverse of SetUp: the store is closed while its file still exists, then the folder goes.
    eng::SettingsStore::Close();
    std::filesystem::remove_all(dir_);
    InputManagerTest::TearDown();
  }
  // The throttle is the first action of the first map. It is looked up on each call because a
  // reference kept across Engine::Reset would point into the old asset.
  eng::input::InputAction& Throttle() { return Asset().actionMap(0)[0]; }
  std::filesystem::path dir_;
};

TEST_F(RebindTest, ASavedOverrideSurvivesARestart) {
  Manager();
  Throttle().ApplyBindingOverride(0, "<Keyboard>/g");
  Motrel_RebindSaveLoad::Save();
  EXPECT_TRUE(eng::SettingsStore::HasKey("rebinds"));

  // The override now lives only in the store. The empty overridePath checked next proves that the
  // rebinding seen later comes from Load and not from memory.
  eng::Engine::Reset();  // the process starts again on the same store
  Manager();
  EXPECT_EQ(Throttle().bindings()[0].overridePath, "") << "a fresh asset has no override";
  EXPECT_TRUE(Motrel_RebindSaveLoad::Load());
  InputDevices::PressKey(KeyCode::G);
  Frame();
  EXPECT_FLOAT_EQ(Record().throttleInput, 1);
  // G is let go first, so a throttle of 0 with W down can only mean that W no longer drives it.
  InputDevices::ReleaseKey(KeyCode::G);
  InputDevices::PressKey(KeyCode::W);
  Frame();
  EXPECT_FLOAT_EQ(Record().throttleInput, 0) << "W was rebound to G";
}

TEST_F(RebindTest, MalformedOrEmptyTextChangesNothing) {
  Manager();
  // Set in memory and never saved, this override must outlast each failed load. A loader that
  // cleared the bindings before it had checked the text would lose it.
  Throttle().ApplyBindingOverride(0, "<Keyboard>/g");
  for (const char* stored : {"{not json", "{\"bindings\": 3}", "{\"bindings\": [{\"action\": 1}]}", ""}) {
    eng::SettingsStore::SetString("rebinds", stored);
    // Emptied on each round, so the line count below belongs to this one load.
    eng::Log::ClearCapture();
    EXPECT_FALSE(Motrel_RebindSaveLoad::Load()) << stored;
    EXPECT_EQ(Throttle().bindings()[0].overridePath, "<Keyboard>/g") << stored;
    EXPECT_EQ(eng::SettingsStore::GetString("rebinds"), stored) << "the stored text is kept";
    // Wrapping stored in std::string makes the comparison look at the text; two plain char
    // pointers would compare addresses.
    EXPECT_EQ(eng::Log::Contains("could not be read"), std::string(stored) != "") << stored;
    // One line says it, with the reason: not one from the asset and another from the loader.
    EXPECT_EQ(eng::Log::Captured().size(), std::string(stored) != "" ? 1u : 0u) << stored;
  }
}

}  // namespace
