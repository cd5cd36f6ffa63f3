// "VehicleRecordTest" as a player runs it: record a drive from the keyboard, replay it from
// the library, and watch the HUD and the parked car's level of detail.
#include <gtest/gtest.h>

#include "content/registry.h"
#include "content/vehicle/vehicle_record_scene.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/devices.h"
#include "tests/support/engine_test.h"
#include "vehicle/audio/motrel_audio.h"
#include "vehicle/body/motrel_lod.h"
#include "vehicle/body/motrel_recorder.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/input/motrel_input.h"
#include "vehicle/ui/motrel_ui_manager.h"

namespace {

using eng::input::InputDevices;
using eng::input::KeyCode;

// Registers all content before each test, so the scene can be loaded by its name constant and then
// driven only through key presses and messages.
class RecordSceneTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterAll();
  }
  // Steps at 30 frames a second, so Run(5) is about 150 frames.
  void Run(double s) { Seconds(s, 1.0f / 30.0f); }
};

TEST_F(RecordSceneTest, RecordsADriveFromTheKeyboardAndReplaysItFromTheLibrary) {
  eng::SceneManager::LoadSceneNow(content::kVehicleRecordTestScene);
  Run(1.5);
  Motrel_CarController* car = Motrel_SceneManager::Instance()->activePlayerVehicle.get();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->gameObject().name(), "PoliceCar");
  eng::GameObject* parkedGo = eng::GameObject::Find("ParkedPoliceCar");
  ASSERT_NE(parkedGo, nullptr);
  Motrel_CarController* parked = parkedGo->GetComponent<Motrel_CarController>();
  EXPECT_EQ(parked->LOD()->currentLODLevel, 3);  // 100 m away
  // The farthest level seen here also switches the parked car's audio component off.
  EXPECT_FALSE(parked->Audio()->enabled());
  Motrel_Recorder* rec = car->OtherAddonsManager()->Recorder();
  Motrel_UIManager* hud = Motrel_UIManager::Instance();
  ASSERT_TRUE(rec && hud);

  // F5 is a toggle: this tap starts the recording and the second one, below, ends and saves it.
  InputDevices::TapKey(KeyCode::F5);
  InputDevices::PressKey(KeyCode::W);
  Run(5);
  EXPECT_EQ(rec->mode, Motrel_Recorder::RecorderMode::Record);
  EXPECT_TRUE(hud->recording->activeSelf());
  EXPECT_EQ(hud->speedText->text, std::to_string(static_cast<int>(std::lround(car->absoluteSpeed()))));
  EXPECT_EQ(hud->speedUnitText->text, "KMH");
  EXPECT_LT(parked->LOD()->currentLODLevel, 3);  // closer now
  // Emptied just before the stop, so the message found below must come from this recording.
  eng::Log::ClearCapture();
  InputDevices::TapKey(KeyCode::F5);
  InputDevices::ReleaseKey(KeyCode::W);
  Run(0.1);
  EXPECT_TRUE(eng::Log::Contains("Record saved!"));
  ASSERT_EQ(Motrel_Records::Instance()->records.size(), 1u);
  // A copy, so the comparisons after the replay do not depend on the library staying unchanged.
  const Motrel_Recorder::RecordedClip clip = Motrel_Records::Instance()->records[0];
  EXPECT_EQ(clip.recordName, "0_PoliceCar");
  // More than 200 samples from some 150 frames means that inputs are recorded more often than once
  // a frame.
  EXPECT_GT(clip.inputs.size(), 200u);
  // Reversing for two seconds moves the car on from where the recording ended, so the replay has
  // to put it back itself.
  InputDevices::PressKey(KeyCode::S);
  Run(2);
  InputDevices::ReleaseKey(KeyCode::S);

  eng::GameObject::Find("VehicleRecordTest")->SendMessage("ReplayFirstRecord");
  EXPECT_TRUE(eng::Log::Contains("Replaying record 0_PoliceCar"));
  // No frame has run since the message, so the jump to the first recorded position must happen at
  // once.
  EXPECT_NEAR(eng::Distance(car->transform().position(), clip.transforms.front().position), 0, 0.05f);
  Run(1);
  EXPECT_TRUE(hud->replaying->activeSelf());
  // At most 300 frames, or 10 s, for a clip of about 5 s: a replay that never ends fails the next
  // check and does not hang the test.
  for (int i = 0; i < 300 && rec->mode == Motrel_Recorder::RecorderMode::Play; ++i) Frame(1.0f / 30.0f);
  EXPECT_EQ(rec->mode, Motrel_Recorder::RecorderMode::Neutral);
  EXPECT_TRUE(eng::Log::Contains("[Recorder] replay of 0_PoliceCar ended"));
  EXPECT_LT(eng::Distance(car->transform().position(), clip.transforms.back().position), 2.0f);
  // The player must have the controls back once the replay is over.
  EXPECT_FALSE(car->Inputs()->overridePlayerInputs);
}

}  // namespace
