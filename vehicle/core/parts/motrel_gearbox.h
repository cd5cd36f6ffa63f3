#pragma once
// The gearbox: multiplies the clutch's torque by the engaged gear's ratio (negated in reverse,
// nothing in Park, Neutral or during a shift) and splits it equally over the active
// differentials. Automatic and Automatic_DNRP choose gears themselves; Manual leaves it to the
// shift operations. A shift is a passage of shiftingTime seconds through Neutral.
//
// currentGear always indexes gearRatios: every writer (shifts, OverrideGear) clamps it into
// 0..count-1 (reverse uses index 0, as first gear does).
#include <vector>

#include "engine/core/routine.h"
#include "vehicle/core/motrel_component.h"
#include "vehicle/core/motrel_output.h"

class Motrel_Gearbox : public Motrel_Component, public IMotrel_OutputReceiver {
  ENG_COMPONENT(Motrel_Gearbox)
 public:
  Motrel_Gearbox() = default;
  Motrel_Gearbox(const Motrel_Gearbox&) = default;

  enum class TransmissionType { Manual = 0, Automatic = 1, Automatic_DNRP = 2 };
  struct CurrentGearState {
    enum class GearState { Park = 0, InReverseGear = 1, Neutral = 2, InForwardGear = 3 };
    GearState gearState = GearState::InForwardGear;
  };
  using GearState = CurrentGearState::GearState;
  enum class SemiAutomaticDNRPGear { D = 0, N = 1, R = 2, P = 3 };

  bool overrideGear = false;  // an outside writer (replay) sets gear and state
  std::vector<float> gearRatios{4.35f, 2.5f, 1.66f, 1.23f, 1.0f, 0.85f};
  std::vector<float> gearRPMs;
  int currentGear = 0;  // index into gearRatios; 0 is first gear, also in reverse
  float gearInput = 0;  // 1 while a gear is engaged
  bool forceToNGear = false, forceToRGear = false;
  CurrentGearState currentGearState;
  GearState defaultGearState = GearState::InForwardGear;
  std::vector<float> targetSpeeds;  // km/h at the red line per gear
  float shiftingTime = 0.2f;
  bool shiftingNow = false;
  bool dontShiftTimer = true;
  float lastTimeShifted = 0;  // time left before the automatic may shift again
  TransmissionType transmissionType = TransmissionType::Automatic;
  SemiAutomaticDNRPGear automaticGearSelector = SemiAutomaticDNRPGear::D;
  float shiftThreshold = 0.8f;
  float shiftUpRPM = 5500;
  float shiftDownRPM = 2750;
  float receivedTorqueAsNM = 0, producedTorqueAsNM = 0;
  Motrel_Output output;  // beside the torque it carries: the step writes both, then calls the event
  Motrel_Event_Output outputEvent;

  // Listener of the clutch's output event.
  void ReceiveOutput(Motrel_Output o) override { receivedTorqueAsNM = o.NM; }

  virtual void ShiftUp();
  virtual void ShiftDown();
  virtual void ShiftReverse();  // only at 20 km/h forward speed or less
  virtual void ShiftToGear(int gear);
  virtual void ShiftToN();  // toggles Neutral / InForwardGear at once
  // Replay entry: sets gear (clamped into the gear table) and state directly.
  void OverrideGear(int gear, GearState state);

  // Speed (km/h) at the red line in each gear, computed afresh from the controller's
  // maximumSpeed; TargetSpeed(i) is one entry of it without the array.
  const std::vector<float>& TargetSpeeds();
  float TargetSpeed(int gear) const;
  // maxEngineRPM / ratio per gear.
  const std::vector<float>& GearRPMs();
  // The standard ratio set for 1..8 gears (template editing); other counts are refused.
  void InitGears(int count);

  // The ratio of the current gear (1 with an empty gear table).
  float CurrentRatio() const;

  void Reload() override;
  int ExecutionOrder() const override { return MotrelOrder::Gearbox; }
  void Update() override;
  void FixedUpdate() override;

 private:
  bool SelectorBlocks(SemiAutomaticDNRPGear needed) const;
  void StartShift(int gear);
  eng::Routine ShiftTo(int gear);
  void Automatic();
  int ClampGear(int g) const;
};
