/*
 * Samples a vehicle once per physics step and plays the samples back at the same pace. Record()
 * toggles sampling: FixedUpdate fills three parallel lists, and the second call copies them into a
 * clip. Play() places the vehicle at the first pose and starts two routines, Replay for the
 * controls and Revel for the velocities, which share the clip. Both routines test mode before each
 * sample, so setting it to Neutral ends them, and whichever finishes first ends the other.
 */
#include "vehicle/body/motrel_recorder.h"

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/input/motrel_input.h"

Motrel_Records* Motrel_Records::Instance() { return eng::Resources::Load<Motrel_Records>("Motrel_Records"); }

void Motrel_Recorder::Start() {
  Motrel_Component::Start();
  Inputs->clear();
  Transforms->clear();
  Rigidbodies->clear();
}

void Motrel_Recorder::Reset() {
  if (!recorded) recorded = std::make_shared<RecordedClip>();
  if (recorded->recordName == "New Record")
    if (auto* car = GetComponentInParent<Motrel_CarController>(true)) recorded->recordName = car->gameObject().name();
}

void Motrel_Recorder::Reload() {
  // Switched off or on in the middle of a replay: the vehicle is handed back, or the player
  // would never drive it again.
  const bool wasPlaying = mode == RecorderMode::Play;
  mode = RecorderMode::Neutral;
  if (wasPlaying) {
    StopReplayRoutines();
    OverrideVehicle(false);
  }
}

void Motrel_Recorder::OverrideVehicle(bool state) {
  Motrel_CarController* car = CarController();
  if (!car) return;
  if (Motrel_Input* input = car->Inputs()) {
    input->overridePlayerInputs = state;
    input->overrideExternalInputs = state;
  }
  if (Motrel_Gearbox* gearbox = car->Gearbox()) gearbox->overrideGear = state;
}

void Motrel_Recorder::Record() {
  if (mode == RecorderMode::Record) {
    mode = RecorderMode::Neutral;
    SaveRecord();
    return;
  }
  mode = RecorderMode::Record;
  Inputs->clear();
  Transforms->clear();
  Rigidbodies->clear();
}

void Motrel_Recorder::SaveRecord() {
  eng::Log::Info("Record saved!");
  Motrel_Records* library = Motrel_Records::Instance();
  Motrel_CarController* car = CarController();
  const std::string vehicle = car ? car->gameObject().name() : gameObject().name();
  // Taken before the clip is added, so the number equals its index in the library: for a vehicle
  // named Van the first clip is 0_Van, the next 1_Van.
  const size_t count = library ? library->records.size() : 0;
  recorded = std::make_shared<RecordedClip>(*Inputs, *Transforms, *Rigidbodies, std::to_string(count) + "_" + vehicle);
  if (library)
    library->records.push_back(*recorded);
  else
    eng::Log::Warning("Motrel_Records is missing; the record " + recorded->recordName +
                      " is kept for replay only.");
}

void Motrel_Recorder::FixedUpdate() {
  if (mode == RecorderMode::Play) {
    OverrideVehicle(true);
    return;
  }
  if (mode != RecorderMode::Record) return;
  Motrel_CarController* car = CarController();
  // A step without a car adds to none of the three lists, and a missing body adds zero velocities.
  // Either way index i means the same step in all three.
  if (!car) return;
  VehicleInput in;
  in.throttleInput = car->throttleInput_V;
  in.brakeInput = car->brakeInput_V;
  in.steerInput = car->steerInput_V;
  in.handbrakeInput = car->handbrakeInput_V;
  in.clutchInput = car->clutchInput_V;
  in.nosInput = car->nosInput_V;
  in.direction = car->direction;
  in.currentGear = car->currentGear;
  // Without a gearbox the vehicle can only be driving forward.
  Motrel_Gearbox* gearbox = car->Gearbox();
  in.gearState = gearbox ? gearbox->currentGearState.gearState : Motrel_Gearbox::GearState::InForwardGear;
  in.NGear = car->NGearNow;
  in.lowBeamHeadLightsOn = car->lowBeamLights;
  in.highBeamHeadLightsOn = car->highBeamLights;
  in.indicatorsLeft = car->indicatorsLeftLights;
  in.indicatorsRight = car->indicatorsRightLights;
  in.indicatorsAll = car->indicatorsAllLights;
  Inputs->push_back(in);
  Transforms->push_back({car->transform().position(), car->transform().rotation()});
  eng::Rigidbody* rb = car->Rigid();
  Rigidbodies->push_back({rb ? rb->velocity() : eng::Vec3(0), rb ? rb->angularVelocity() : eng::Vec3(0)});
}

void Motrel_Recorder::Play() {
  if (!recorded) return;
  if (mode == RecorderMode::Play) {
    mode = RecorderMode::Neutral;
    StopReplayRoutines();
    OverrideVehicle(false);
    return;
  }
  mode = RecorderMode::Play;
  OverrideVehicle(true);
  StopReplayRoutines();  // an earlier replay switched off and on within one step
  // The routines get their own shared pointer, so a later SaveRecord or Play(clip) can replace
  // recorded without pulling the samples from under them.
  const std::shared_ptr<RecordedClip> clip = recorded;
  *replay_ = StartRoutine(Replay(clip));
  if (!clip->transforms.empty())
    if (Motrel_CarController* car = CarController()) {
      // Body and transform both get the first pose, so physics and scene start from the same
      // place. The later poses are not used; inputs and velocities carry the vehicle on.
      if (eng::Rigidbody* rb = car->Rigid()) {
        rb->SetPosition(clip->transforms.front().position);
        rb->SetRotation(clip->transforms.front().rotation);
      }
      car->transform().SetPositionAndRotation(clip->transforms.front().position, clip->transforms.front().rotation);
    }
  *revel_ = StartRoutine(Revel(clip));
}

void Motrel_Recorder::Play(RecordedClip* clip) {
  if (!clip) return;
  // Copying detaches the replay from the caller's object, which may be an entry of the library's
  // vector and would move when records grows.
  recorded = std::make_shared<RecordedClip>(*clip);
  eng::Log::Info("Replaying record " + recorded->recordName);
  Play();
}

void Motrel_Recorder::Stop() {
  // The routines are not stopped by handle here; each sees the mode at its next step and leaves
  // through EndReplay. A recording in progress ends unsaved.
  mode = RecorderMode::Neutral;
  OverrideVehicle(false);
}

void Motrel_Recorder::StopReplayRoutines() {
  if (*replay_) StopRoutine(*replay_);
  if (*revel_) StopRoutine(*revel_);
  *replay_ = {};
  *revel_ = {};
}

// Both routines end here unless stopped by handle. The first call makes the other routine leave
// its loop; the second repeats the same writes.
void Motrel_Recorder::EndReplay() {
  mode = RecorderMode::Neutral;
  OverrideVehicle(false);
}

// clip is taken by value because the routine outlives the call that starts it; a reference to the
// caller's local pointer would dangle after a suspension.
eng::Routine Motrel_Recorder::Replay(std::shared_ptr<RecordedClip> clip) {
  for (size_t i = 0; i < clip->inputs.size() && mode == RecorderMode::Play; ++i) {
    const VehicleInput& s = clip->inputs[i];
    OverrideVehicle(true);
    Motrel_CarController* car = CarController();
    if (car) {
      if (Motrel_Input* input = car->Inputs())
        input->OverrideInputs(std::make_shared<Motrel_Inputs>(s.throttleInput, s.brakeInput, s.steerInput,
                                                              s.handbrakeInput, s.clutchInput, s.nosInput, 0, 0));
      if (Motrel_Gearbox* gearbox = car->Gearbox()) gearbox->OverrideGear(s.currentGear, s.gearState);
      if (Motrel_Lights* lights = car->Lights()) {
        lights->lowBeamHeadlights = s.lowBeamHeadLightsOn;
        lights->highBeamHeadlights = s.highBeamHeadLightsOn;
        lights->indicatorsLeft = s.indicatorsLeft;
        lights->indicatorsRight = s.indicatorsRight;
        lights->indicatorsAll = s.indicatorsAll;
      }
    }
    co_await eng::NextPhysicsStep();
  }
  EndReplay();
}

eng::Routine Motrel_Recorder::Revel(std::shared_ptr<RecordedClip> clip) {
  for (size_t i = 0; i < clip->rigids.size() && mode == RecorderMode::Play; ++i) {
    Motrel_CarController* car = CarController();
    // Without a body the step is still waited out, so the routine lasts as many steps as the clip
    // has velocity samples.
    if (eng::Rigidbody* rb = car ? car->Rigid() : nullptr) {
      rb->SetVelocity(clip->rigids[i].velocity);
      rb->SetAngularVelocity(clip->rigids[i].angularVelocity);
    }
    co_await eng::NextPhysicsStep();
  }
  EndReplay();
}
