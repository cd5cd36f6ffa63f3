#pragma once
// Record and replay of a vehicle.
//
// While recording, each physics step appends one input, one pose and one velocity sample;
// the second Record() saves them as a clip named "<count>_<vehicle>" in the process-wide
// library "Motrel_Records" and makes it the replay clip. Replay places the vehicle at the
// first pose and then feeds one sample per physics step to the vehicle's input, gearbox,
// lights and body, with the player's inputs and the gearbox logic overridden; it ends with
// the shorter of its two routines and hands control back.
//
// Beyond the plain toggle: starting a replay stops routines still running from an earlier
// one; a Reload (the part switched off or on) during a replay also hands control back; a
// recording without a gearbox stores forward gear; without a library the clip is still kept
// as the replay clip and a warning is logged.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "vehicle/core/motrel_component.h"
#include "vehicle/core/parts/motrel_gearbox.h"

class Motrel_Recorder : public Motrel_Component {
  ENG_COMPONENT(Motrel_Recorder)
 public:
  enum class RecorderMode { Neutral = 0, Play = 1, Record = 2 };

  struct VehicleInput {
    float throttleInput = 0, brakeInput = 0, steerInput = 0, handbrakeInput = 0, clutchInput = 0, nosInput = 0;
    int direction = 1;
    int currentGear = 0;
    Motrel_Gearbox::GearState gearState = Motrel_Gearbox::GearState::InForwardGear;
    bool NGear = false;
    bool lowBeamHeadLightsOn = false, highBeamHeadLightsOn = false;
    bool indicatorsLeft = false, indicatorsRight = false, indicatorsAll = false;
  };
  struct VehicleTransform {
    eng::Vec3 position{0};
    eng::Quat rotation{1, 0, 0, 0};
  };
  struct VehicleVelocity {
    eng::Vec3 velocity{0};
    eng::Vec3 angularVelocity{0};
  };
  struct RecordedClip {
    std::string recordName = "New Record";
    std::vector<VehicleInput> inputs;
    std::vector<VehicleTransform> transforms;
    std::vector<VehicleVelocity> rigids;
    RecordedClip() = default;
    RecordedClip(std::vector<VehicleInput> i, std::vector<VehicleTransform> t, std::vector<VehicleVelocity> r,
                 std::string name)
        : recordName(std::move(name)), inputs(std::move(i)), transforms(std::move(t)), rigids(std::move(r)) {}
  };

  Motrel_Recorder() = default;
  Motrel_Recorder(const Motrel_Recorder&) = default;

  std::shared_ptr<RecordedClip> recorded;
  eng::Transient<std::vector<VehicleInput>> Inputs;
  eng::Transient<std::vector<VehicleTransform>> Transforms;
  eng::Transient<std::vector<VehicleVelocity>> Rigidbodies;
  RecorderMode mode = RecorderMode::Neutral;

  void Record();
  void Play();
  // Replays a copy of clip (nothing without one).
  void Play(RecordedClip* clip);
  void Stop();
  void SaveRecord();
  void OverrideVehicle(bool state);
  // Scene-data reset: a default clip when there is none, named after the vehicle while it
  // still carries the default name.
  void Reset();

  void Reload() override;
  void Start() override;
  void FixedUpdate() override;

 private:
  eng::Routine Replay(std::shared_ptr<RecordedClip> clip);
  eng::Routine Revel(std::shared_ptr<RecordedClip> clip);
  void StopReplayRoutines();
  void EndReplay();
  eng::Transient<eng::RoutineHandle> replay_, revel_;
};

// The process-wide record library (a resource; nothing is written to disk).
class Motrel_Records : public eng::Asset {
  ENG_ASSET(Motrel_Records)
 public:
  std::vector<Motrel_Recorder::RecordedClip> records;
  // The asset "Motrel_Records" from the resources, cached; null when missing.
  static Motrel_Records* Instance();
};
