/*
 * Turns the torque stored by ReceiveOutput into the torque sent on through outputEvent, once per
 * FixedUpdate, after settling the gear state. Timed gear changes meet in StartShift, which raises
 * shiftingNow and starts the ShiftTo routine. Until that routine ends, FixedUpdate holds the state
 * in Neutral (unless overrideGear is set) and further shift requests are refused. Automatic
 * decides from the controller's road and engine speeds, and lastTimeShifted, counted down in
 * Update, spaces its shifts. ShiftToN and OverrideGear bypass this path and write the state at
 * once.
 */
#include "vehicle/core/parts/motrel_gearbox.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/parts/motrel_engine.h"

ENG_OP(Motrel_Gearbox, ReceiveOutput);
ENG_OP(Motrel_Gearbox, ShiftUp);
ENG_OP(Motrel_Gearbox, ShiftDown);
ENG_OP(Motrel_Gearbox, ShiftReverse);
ENG_OP(Motrel_Gearbox, ShiftToN);

namespace {
using GS = Motrel_Gearbox::GearState;
}

// An empty table also gives 0, so callers must test for one before indexing with the result.
int Motrel_Gearbox::ClampGear(int g) const {
  int count = static_cast<int>(gearRatios.size());
  return count > 0 ? std::clamp(g, 0, count - 1) : 0;
}

float Motrel_Gearbox::CurrentRatio() const {
  if (gearRatios.empty()) return 1;
  return gearRatios[ClampGear(currentGear)];
}

bool Motrel_Gearbox::SelectorBlocks(SemiAutomaticDNRPGear needed) const {
  return transmissionType == TransmissionType::Automatic_DNRP && automaticGearSelector != needed;
}

void Motrel_Gearbox::ShiftUp() {
  if (shiftingNow || SelectorBlocks(SemiAutomaticDNRPGear::D)) return;
  // Leaving reverse lands in first gear, index 0, whatever currentGear holds.
  if (currentGearState.gearState == GS::InReverseGear) {
    StartShift(0);
    return;
  }
  if (currentGear < static_cast<int>(gearRatios.size()) - 1) StartShift(currentGear + 1);
}

// From first gear the request passes on to ShiftReverse. Under Automatic_DNRP that step does
// nothing, because a selector in D passes the test here and fails the one for R there.
void Motrel_Gearbox::ShiftDown() {
  if (shiftingNow || SelectorBlocks(SemiAutomaticDNRPGear::D)) return;
  if (currentGear > 0)
    StartShift(currentGear - 1);
  else
    ShiftReverse();
}

void Motrel_Gearbox::ShiftReverse() {
  if (shiftingNow || SelectorBlocks(SemiAutomaticDNRPGear::R)) return;
  Motrel_CarController* car = CarController();
  float speed = car ? car->speed : 0;
  // -1 marks reverse until ShiftTo turns it into a state and index 0. Without a controller the
  // speed counts as 0, so the shift is allowed.
  if (speed <= 20) StartShift(-1);
}

// Ignores the selector and checks no range; ShiftTo clamps the index when the shift completes.
void Motrel_Gearbox::ShiftToGear(int gear) {
  if (shiftingNow) return;
  StartShift(gear);
}

void Motrel_Gearbox::ShiftToN() {
  if (shiftingNow) return;
  currentGearState.gearState =
      currentGearState.gearState == GS::Neutral ? GS::InForwardGear : GS::Neutral;
}

void Motrel_Gearbox::OverrideGear(int gear, GearState state) {
  currentGear = ClampGear(gear);
  currentGearState.gearState = state;
}

void Motrel_Gearbox::StartShift(int gear) {
  // Raised before the routine waits, so a second request in the same step is already refused.
  shiftingNow = true;
  StartRoutine(ShiftTo(gear));
}

eng::Routine Motrel_Gearbox::ShiftTo(int gear) {
  co_await eng::Wait(shiftingTime);
  lastTimeShifted = 1;
  // FixedUpdate has been writing Neutral during the wait, so the engaged state must be set again
  // here. The old currentGear stays in place until the wait is over.
  currentGearState.gearState = gear == -1 ? GS::InReverseGear : GS::InForwardGear;
  shiftingNow = false;
  currentGear = ClampGear(gear);
}

// Scales maximumSpeed by the top gear's ratio over this gear's. With ratios 4.35 to 0.85 and a
// maximumSpeed of 240, first gear gives 240 / 4.35 * 0.85, about 47, second 81.6 and the last one
// 240.
float Motrel_Gearbox::TargetSpeed(int gear) const {
  if (gearRatios.empty()) return 0;
  const Motrel_CarController* car = KnownCarController();
  float maximumSpeed = car ? car->maximumSpeed : 0;
  float ratio = gearRatios[ClampGear(gear)];
  if (ratio == 0) return 0;
  return maximumSpeed / ratio * gearRatios.back();
}

const std::vector<float>& Motrel_Gearbox::TargetSpeeds() {
  targetSpeeds.resize(gearRatios.size());
  for (size_t i = 0; i < gearRatios.size(); ++i) targetSpeeds[i] = TargetSpeed(static_cast<int>(i));
  return targetSpeeds;
}

const std::vector<float>& Motrel_Gearbox::GearRPMs() {
  Motrel_CarController* car = CarController();
  Motrel_Engine* engine = car ? car->Engine() : nullptr;
  float maxRPM = engine ? engine->maxEngineRPM : 0;
  gearRPMs.resize(gearRatios.size());
  for (size_t i = 0; i < gearRatios.size(); ++i) gearRPMs[i] = gearRatios[i] != 0 ? maxRPM / gearRatios[i] : 0;
  return gearRPMs;
}

void Motrel_Gearbox::InitGears(int count) {
  static const std::vector<float> sets[] = {
      {1},
      {2, 1},
      {2, 1.5f, 1},
      {2.86f, 1.62f, 1, 0.72f},
      {4.23f, 2.52f, 1.66f, 1.22f, 1},
      {4.35f, 2.5f, 1.66f, 1.23f, 1, 0.85f},
      {4.5f, 2.5f, 1.66f, 1.23f, 1, 0.9f, 0.8f},
      {4.6f, 2.5f, 1.86f, 1.43f, 1.23f, 1.05f, 0.9f, 0.72f},
  };
  if (count < 1 || count > 8) {
    eng::Log::Warningf("[Motrel_Gearbox] No standard ratios for {} gears; gears kept.", count);
    return;
  }
  gearRatios = sets[count - 1];
  // The new table may be shorter: index 5 becomes 3 when four gears are chosen.
  currentGear = ClampGear(currentGear);
}

void Motrel_Gearbox::Reload() {
  // A stopped ShiftTo can no longer clear shiftingNow, so the flag is reset by hand; left set, it
  // would refuse every later shift.
  StopAllRoutines();
  shiftingNow = false;
  lastTimeShifted = 0;
  currentGearState.gearState = defaultGearState;
  receivedTorqueAsNM = producedTorqueAsNM = 0;
  currentGear = 0;
  gearInput = 0;
}

void Motrel_Gearbox::Update() {
  if (lastTimeShifted > 0) lastTimeShifted -= eng::Time::deltaTime();
  lastTimeShifted = std::clamp(lastTimeShifted, 0.0f, 10.0f);
}

void Motrel_Gearbox::Automatic() {
  Motrel_CarController* car = CarController();
  if (!car || gearRatios.empty()) return;
  const float rpm = car->engineRPM;
  const float S = car->speed;
  const int k = ClampGear(currentGear);
  const bool reverse = currentGearState.gearState == GS::InReverseGear;
  const std::vector<float>& T = TargetSpeeds();

  // Both the wheel speed and the road speed must reach the threshold, so spinning wheels alone
  // cannot cause an upshift. With a target speed of 47 and a shiftThreshold of 0.8, that is about
  // 37.6.
  bool upWanted = !reverse && rpm >= shiftUpRPM && car->wheelRPM2Speed >= T[k] * shiftThreshold &&
                  S >= T[k] * shiftThreshold;
  int eligible = 0;
  // Finds the lowest gear whose target speed is still above the road speed, so a downshift can
  // skip gears. At 60, with targets of 47 and 81.6, it picks index 1.
  for (size_t i = 0; i < T.size(); ++i) {
    if (S < T[i]) {
      eligible = static_cast<int>(i);
      break;
    }
  }
  bool downWanted = k > 0 && !reverse && rpm <= shiftDownRPM && eligible != k;

  // With the timer in use, ShiftTo's value of 1 makes the automatic wait about a second after each
  // shift.
  if (!dontShiftTimer) lastTimeShifted = 0;
  if (!shiftingNow && lastTimeShifted <= 0.02f) {
    if (downWanted) ShiftToGear(eligible);
    if (upWanted) ShiftUp();  // does nothing once the downshift has begun
  }
}

void Motrel_Gearbox::FixedUpdate() {
  if (!overrideGear) {
    switch (transmissionType) {
      case TransmissionType::Automatic:
        Automatic();
        break;
      case TransmissionType::Automatic_DNRP:
        // The selector rewrites the state before Automatic runs, so that Automatic sees reverse
        // and picks no gear in it.
        switch (automaticGearSelector) {
          case SemiAutomaticDNRPGear::D: currentGearState.gearState = GS::InForwardGear; break;
          case SemiAutomaticDNRPGear::N: currentGearState.gearState = GS::Neutral; break;
          case SemiAutomaticDNRPGear::R: currentGearState.gearState = GS::InReverseGear; break;
          case SemiAutomaticDNRPGear::P: currentGearState.gearState = GS::Park; break;
        }
        Automatic();
        break;
      case TransmissionType::Manual:
        break;
    }
    if (forceToNGear) currentGearState.gearState = GS::Neutral;
    // Later lines win: reverse beats neutral when both are forced, and a running shift beats both.
    if (forceToRGear) currentGearState.gearState = GS::InReverseGear;
    // No torque passes during a shift.
    if (shiftingNow) currentGearState.gearState = GS::Neutral;
    GS s = currentGearState.gearState;
    gearInput = (s == GS::Park || s == GS::Neutral) ? 0.0f : 1.0f;
  }

  // For example, 200 NM in a gear of ratio 4.35 becomes 870 NM, and two active differentials
  // receive 435 NM each. With none active the event still fires, carrying 0.
  producedTorqueAsNM = receivedTorqueAsNM * CurrentRatio() * gearInput;
  if (currentGearState.gearState == GS::InReverseGear) producedTorqueAsNM = -producedTorqueAsNM;

  Motrel_CarController* car = CarController();
  int active = car ? car->ActiveDifferentials() : 0;
  output.NM = active > 0 ? producedTorqueAsNM / static_cast<float>(active) : 0;
  outputEvent.Invoke(output);
}
