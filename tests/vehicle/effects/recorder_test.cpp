// Recording the police car and replaying clips into its input, gearbox, lights and body.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/vehicle/core/vehicle_fixture.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/body/motrel_recorder.h"
#include "vehicle/core/motrel.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/input/motrel_input.h"

namespace {

using Mode = Motrel_Recorder::RecorderMode;
using Clip = Motrel_Recorder::RecordedClip;

class RecorderTest : public dt::DrivetrainTest {
 protected:
  Motrel_CarController& Car() {
    car_ = &SpawnCar();
    car_->gameObject().SetName("PoliceCar");
    Steps(5);
    rec_ = car_->OtherAddonsManager()->Recorder();
    EXPECT_NE(rec_, nullptr);
    return *car_;
  }
  bool Overridden() {
    Motrel_Input* in = car_->Inputs();
    return in->overridePlayerInputs && in->overrideExternalInputs && car_->Gearbox()->overrideGear;
  }
  bool Released() {
    Motrel_Input* in = car_->Inputs();
    return !in->overridePlayerInputs && !in->overrideExternalInputs && !car_->Gearbox()->overrideGear;
  }
  // n samples of throttle 0.7 in third gear with the low beams, starting at (10, 0.6, 10).
  static Clip Drive(int n) {
    Clip c;
    c.recordName = "Test";
    for (int i = 0; i < n; ++i) {
      Motrel_Recorder::VehicleInput in;
      in.throttleInput = 0.7f;
      in.steerInput = -0.2f;
      in.currentGear = 2;
      in.lowBeamHeadLightsOn = true;
      in.indicatorsLeft = i % 2 == 0;
      c.inputs.push_back(in);
      c.transforms.push_back({{10, 0.6f, 10.0f + i}, eng::FromEuler(0, 30, 0)});
      c.rigids.push_back({{0, 0, 3}, {0, 0.1f, 0}});
    }
    return c;
  }
  Motrel_CarController* car_ = nullptr;
  Motrel_Recorder* rec_ = nullptr;
};

TEST_F(RecorderTest, ThreeStepsMakeAClipNamedByTheLibraryCountAndTheVehicle) {
  Car();
  Motrel_Records* library = Motrel_Records::Instance();
  ASSERT_NE(library, nullptr);
  Motrel::StartStopRecord(car_);
  EXPECT_EQ(rec_->mode, Mode::Record);
  Steps(3);
  Motrel::StartStopRecord(car_);
  EXPECT_EQ(rec_->mode, Mode::Neutral);
  ASSERT_TRUE(rec_->recorded);
  EXPECT_EQ(rec_->recorded->recordName, "0_PoliceCar");
  EXPECT_EQ(rec_->recorded->inputs.size(), 3u);
  EXPECT_EQ(rec_->recorded->transforms.size(), 3u);
  EXPECT_EQ(rec_->recorded->rigids.size(), 3u);
  EXPECT_EQ(rec_->recorded->inputs[0].gearState, Motrel_Gearbox::GearState::InForwardGear);
  ASSERT_EQ(library->records.size(), 1u);
  EXPECT_EQ(library->records[0].recordName, "0_PoliceCar");

  // Stopped recordings reach nothing; the next recording starts empty.
  rec_->Record();
  Steps(2);
  rec_->Stop();
  EXPECT_EQ(rec_->Inputs->size(), 2u);
  Steps(2);
  EXPECT_EQ(rec_->Inputs->size(), 2u);
  rec_->Record();
  EXPECT_TRUE(rec_->Inputs->empty());
  Steps(1);
  rec_->Record();
  EXPECT_EQ(library->records.size(), 2u);
  EXPECT_EQ(library->records[1].recordName, "1_PoliceCar");
  EXPECT_EQ(rec_->recorded->inputs.size(), 1u);
}

TEST_F(RecorderTest, ReplayPlacesTheCarOnceThenDrivesItByTheSamples) {
  Motrel_CarController& car = Car();
  Clip clip = Drive(6);
  eng::Log::ClearCapture();
  Motrel::StartStopReplay(&car, &clip);
  EXPECT_TRUE(eng::Log::Contains("Replaying record Test"));
  EXPECT_EQ(rec_->mode, Mode::Play);
  EXPECT_TRUE(Overridden());
  EXPECT_NEAR(eng::Distance(car.transform().position(), eng::Vec3(10, 0.6f, 10)), 0, 1e-4);
  // The first samples are applied at once.
  EXPECT_FLOAT_EQ(car.Inputs()->inputs->throttleInput, 0.7f);
  EXPECT_EQ(car.Gearbox()->currentGear, 2);
  EXPECT_TRUE(car.Lights()->lowBeamHeadlights);
  EXPECT_TRUE(car.Lights()->indicatorsLeft);
  Steps(1);
  EXPECT_FALSE(car.Lights()->indicatorsLeft);  // the lights follow the clip
  EXPECT_EQ(car.Gearbox()->currentGear, 2);    // the automatic gearbox does not shift it
  Steps(1);
  EXPECT_FLOAT_EQ(car.throttleInput_P, 0.7f);  // the player's inputs do not reach it
  EXPECT_TRUE(Overridden());
  Steps(5);
  EXPECT_EQ(rec_->mode, Mode::Neutral);
  EXPECT_TRUE(Released());
  // Later pose samples are not applied: the car moves by its replayed velocities.
  EXPECT_GT(car.transform().position().z, 10);
}

TEST_F(RecorderTest, PlayDuringReplayStopsItAndReloadHandsTheCarBack) {
  Motrel_CarController& car = Car();
  Clip clip = Drive(50);
  rec_->Play(&clip);
  Steps(2);
  rec_->Play();
  EXPECT_EQ(rec_->mode, Mode::Neutral);
  EXPECT_TRUE(Released());
  Steps(3);
  EXPECT_TRUE(Released());

  // Off and on again within a step: only the new replay's routines run.
  rec_->Play();
  rec_->Play();
  rec_->Play();
  Steps(1);
  EXPECT_EQ(rec_->mode, Mode::Play);

  // Switched off mid-replay: the player gets the car back.
  rec_->SetEnabled(false);
  EXPECT_EQ(rec_->mode, Mode::Neutral);
  EXPECT_TRUE(Released());
  Steps(2);
  EXPECT_TRUE(Released());
  rec_->SetEnabled(true);

  // An empty clip ends within the call; no clip does nothing.
  Clip empty;
  rec_->Play(&empty);
  EXPECT_EQ(rec_->mode, Mode::Neutral);
  EXPECT_TRUE(Released());
  rec_->Play(nullptr);
  EXPECT_EQ(rec_->mode, Mode::Neutral);
  (void)car;
}

}  // namespace

namespace {

class BareRecorderTest : public patrol::test::EngineTest {};

// Without a gearbox the samples say forward gear; without the library the clip is still the
// replay clip, with a warning.
TEST_F(BareRecorderTest, RecordsWithoutGearboxOrLibrary) {
  eng::Time::SetFixedDeltaTime(0.02f);
  vt::CarSpec spec;
  spec.hub = true;
  vt::Car car = vt::MakeCar(spec);
  eng::GameObject& go = vt::ChildOf(car.cc->OtherAddonsManager()->gameObject(), "Recorder");
  Motrel_Recorder& rec = go.AddComponent<Motrel_Recorder>();
  ASSERT_EQ(car.cc->OtherAddonsManager()->Recorder(), &rec);
  // No library this run (the vehicle content registers it again for the other tests).
  eng::Resources::RegisterAsset("Motrel_Records", [] { return std::shared_ptr<eng::Asset>(); });
  ASSERT_EQ(Motrel_Records::Instance(), nullptr);
  eng::Log::ClearCapture();
  rec.Record();
  Frames(2, 0.02f);
  rec.Record();
  EXPECT_TRUE(eng::Log::Contains("Motrel_Records is missing"));
  ASSERT_TRUE(rec.recorded);
  EXPECT_EQ(rec.recorded->recordName, "0_Car");
  ASSERT_EQ(rec.recorded->inputs.size(), 2u);
  EXPECT_EQ(rec.recorded->inputs[0].gearState, Motrel_Gearbox::GearState::InForwardGear);
  rec.Play();
  EXPECT_EQ(rec.mode, Mode::Play);
}

}  // namespace
