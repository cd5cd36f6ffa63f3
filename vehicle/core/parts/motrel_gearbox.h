#pragma once
// The gearbox, as far as the car controller, the behaviour presets and the facade use it. The
// drivetrain completes this class.
#include <vector>

#include "vehicle/core/motrel_component.h"

class Motrel_Gearbox : public Motrel_Component {
 public:
  enum class TransmissionType { Manual = 0, Automatic = 1, Automatic_DNRP = 2 };
  struct CurrentGearState {
    enum class GearState { Park = 0, InReverseGear = 1, Neutral = 2, InForwardGear = 3 };
    GearState gearState = GearState::InForwardGear;
  };
  using GearState = CurrentGearState::GearState;
  enum class SemiAutomaticDNRPGear { D = 0, N = 1, R = 2, P = 3 };

  std::vector<float> gearRatios{4.35f, 2.5f, 1.66f, 1.23f, 1.0f, 0.85f};
  int currentGear = 0;  // index into gearRatios; 0 is first gear, also in reverse
  float gearInput = 0;  // 1 while a gear is engaged
  CurrentGearState currentGearState;
  float shiftingTime = 0.2f;
  bool shiftingNow = false;
  TransmissionType transmissionType = TransmissionType::Automatic;
  SemiAutomaticDNRPGear automaticGearSelector = SemiAutomaticDNRPGear::D;
  float shiftThreshold = 0.8f;
  float producedTorqueAsNM = 0;
  virtual void ShiftUp() = 0;
  virtual void ShiftDown() = 0;
  virtual void ShiftReverse() = 0;
  virtual void ShiftToGear(int gear) = 0;
  virtual void ShiftToN() = 0;
  int ExecutionOrder() const override { return MotrelOrder::Gearbox; }
};
