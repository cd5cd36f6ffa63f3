/*
 * Turns an input record into six filtered values each frame and carries out button events on the
 * vehicle's parts. Update selects the record, clamps it into the value fields and hands over to
 * VehicleControlledInputs, which shapes those fields in place but reads the unclamped record again
 * for its reverse logic. The steering stages build on one another: counter-steering, then the
 * limiter, then the speed curve. The event handlers run outside that path, between enabling and
 * disabling, and write straight to the parts concerned.
 */
#include "vehicle/input/motrel_input.h"

#include <cmath>

#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_engine.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_recorder.h"
#include "vehicle/core/parts/motrel_stability.h"
#include "vehicle/core/parts/motrel_trailer_attacher.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"
#include "vehicle/input/motrel_input_manager.h"

namespace {
const char* BoolText(bool b) { return b ? "True" : "False"; }

const char* TransmissionName(Motrel_Gearbox::TransmissionType t) {
  switch (t) {
    case Motrel_Gearbox::TransmissionType::Manual: return "Manual";
    case Motrel_Gearbox::TransmissionType::Automatic: return "Automatic";
    case Motrel_Gearbox::TransmissionType::Automatic_DNRP: return "Automatic_DNRP";
  }
  return "";
}

const char* SelectorName(Motrel_Gearbox::SemiAutomaticDNRPGear g) {
  switch (g) {
    case Motrel_Gearbox::SemiAutomaticDNRPGear::D: return "D";
    case Motrel_Gearbox::SemiAutomaticDNRPGear::N: return "N";
    case Motrel_Gearbox::SemiAutomaticDNRPGear::R: return "R";
    case Motrel_Gearbox::SemiAutomaticDNRPGear::P: return "P";
  }
  return "";
}
}  // namespace

Motrel_InputManager* Motrel_Input::MotrelInputManager() {
  if (!*inputManager_) *inputManager_ = Motrel_InputManager::Instance();
  return inputManager_->get();
}

// The record is shared, not copied, so later changes the caller makes to it take effect at the
// next Update. The override lasts until the flag is cleared, but a change of control in Update
// swaps this record for a zero one while the flag stays set.
void Motrel_Input::OverrideInputs(std::shared_ptr<Motrel_Inputs> overridedInputs) {
  inputs = std::move(overridedInputs);
  overridePlayerInputs = true;
}

// Replaces the record instead of zeroing it, because the current one may be the manager's shared
// record and clearing that would wipe the input for its other users. The override flags stay as
// they are.
void Motrel_Input::ResetInputs() {
  inputs = std::make_shared<Motrel_Inputs>();
  throttleInput = steerInput = brakeInput = handbrakeInput = clutchInput = nosInput = 0;
}

void Motrel_Input::OnEnable() {
  Motrel_Component::OnEnable();
  if (Motrel_CarController* cc = CarController()) {
    // Taking the present flags as the old ones keeps the first Update from seeing a change of
    // control that never happened.
    oldCanControl = cc->canControl;
    oldExternalControl = cc->externalControl;
  }
  Subscribe(true);
}

void Motrel_Input::OnDisable() {
  Motrel_Component::OnDisable();
  Subscribe(false);
}

void Motrel_Input::Update() {
  Motrel_CarController* cc = CarController();
  if (!cc) return;

  // A vehicle that gains or loses control starts again from zero inputs.
  if (cc->canControl != oldCanControl || cc->externalControl != oldExternalControl)
    inputs = std::make_shared<Motrel_Inputs>();
  // Remembering the flags makes the reset above happen once per change. The fresh record also lets
  // go of the manager's shared one, which a vehicle without control would otherwise keep
  // following.
  oldCanControl = cc->canControl;
  oldExternalControl = cc->externalControl;

  if (!overridePlayerInputs && cc->canControl && !cc->externalControl)
    if (Motrel_InputManager* manager = MotrelInputManager()) inputs = manager->GetInputs();

  // The clamped values go into this component's fields and leave the shared record untouched.
  // Starting from the record each frame also keeps the steering stages from adding up over frames.
  // With a null record the previous values stay.
  if (inputs) {
    clutchInput = eng::Clamp01(inputs->clutchInput);
    throttleInput = eng::Clamp01(inputs->throttleInput);
    steerInput = eng::Clamp(inputs->steerInput, -1.0f, 1.0f);
    brakeInput = eng::Clamp01(inputs->brakeInput);
    handbrakeInput = eng::Clamp01(inputs->handbrakeInput);
    nosInput = eng::Clamp01(inputs->nosInput);
  }

  if (overrideExternalInputs) return;
  VehicleControlledInputs();
}

void Motrel_Input::VehicleControlledInputs() {
  Motrel_CarController* cc = CarController();
  Motrel_Gearbox* gearbox = cc->Gearbox();
  const float speed = cc->speed;
  const float absSpeed = std::fabs(speed);
  // Raw values are kept aside because the fields are overwritten below; a null record counts as no
  // throttle and no brake.
  const float rawThrottle = inputs ? inputs->throttleInput : 0.0f;
  const float rawBrake = inputs ? inputs->brakeInput : 0.0f;

  // Speed is signed, negative when rolling backwards. At speed 1 with the brake at 0.8 the gearbox
  // goes into reverse. Holding the brake keeps the first branch taken, even when already
  // reversing, so the second cannot cancel reverse while the vehicle is still near rest. With the
  // brake eased to 0.5, reverse lasts while the speed is below -3 and gives way to gear 0 once it
  // reaches -3.
  if (gearbox && gearbox->transmissionType == TransmissionType::Automatic && autoReverse) {
    if (speed <= 3 && rawBrake >= 0.75f && !cc->shiftingNow) {
      if (!cc->reversingNow) gearbox->ShiftReverse();
    } else if (speed >= -3 && cc->reversingNow && !cc->shiftingNow) {
      gearbox->ShiftToGear(0);
    }
  }

  if (cutThrottleWhenShifting && cc->shiftingNow) throttleInput = 0;

  // In reverse the brake control drives and the throttle control brakes. The swapped values
  // are clamped like every other input.
  if (inverseThrottleBrakeOnReverse && cc->reversingNow &&
      (!gearbox || gearbox->transmissionType == TransmissionType::Automatic)) {
    // Both sides come from the raw values, since swapping through the fields would lose one of
    // them. A brake held at 1 with no throttle becomes full throttle and no brake.
    throttleInput = eng::Clamp01(rawBrake);
    brakeInput = eng::Clamp01(rawThrottle);
  }

  if (counterSteering) {
    float slip = 0;
    if (Motrel_Axle* front = cc->FrontAxle()) {
      float sum = 0;
      int n = 0;
      for (Motrel_WheelCollider* w : {front->leftWheelCollider.get(), front->rightWheelCollider.get()})
        if (w) {
          sum += w->wheelSlipAmountSideways;
          ++n;
        }
      if (n > 0) slip = sum / static_cast<float>(n);
    }
    // The correction only uses the steering travel that is left, so the sum stays within -1..1.
    // Slip 0.4 with factor 0.5 gives c = 0.2; steering of 0.5 becomes 0.5 + 0.5 * 0.2 = 0.6, while
    // full lock is not changed.
    const float c = eng::Clamp(slip * counterSteerFactor, -1.0f, 1.0f);
    steerInput += (1.0f - std::fabs(steerInput)) * c;
  }

  if (steeringLimiter && absSpeed >= 15) {
    float sum = 0;
    int n = 0;
    for (Motrel_WheelCollider* w : cc->AllWheelColliders()) {
      eng::WheelCollider* physics = w ? w->WheelCollider() : nullptr;
      // Wheels standing straight are left out so that they do not dilute the average. If no wheel
      // is turned, the average is 0 and no limit applies.
      if (!physics || std::fabs(physics->steerAngle) < 0.05f) continue;
      sum += w->wheelSlipAmountSideways;
      ++n;
    }
    const float average = n > 0 ? sum / static_cast<float>(n) : 0.0f;
    // The more the steered wheels slide, the less lock is allowed on one side. An average of 0.3
    // permits -0.7..1 and one of -0.3 permits -1..0.7. The side that stays free has the same sign
    // as the slip, which is the direction counter-steering pushes when its factor is positive.
    const float limit = 1.0f - std::fmin(std::fabs(average), 1.0f);
    if (average < 0)
      steerInput = eng::Clamp(steerInput, -1.0f, limit);
    else if (average > 0)
      steerInput = eng::Clamp(steerInput, -limit, 1.0f);
  }

  // Comes last so that it scales the corrected steering as well. With the default curve, 0.6 at
  // 100 km/h becomes 0.6 * 0.2 = 0.12.
  if (steeringCurve.length() > 0) steerInput *= steeringCurve.Evaluate(absSpeed);
}

// --- discrete events ---

bool Motrel_Input::IsControllableByPlayer() {
  Motrel_CarController* cc = CarController();
  return cc && cc->IsControllableByPlayer();
}

void Motrel_Input::Inform(const std::string& text) {
  Motrel_Settings* settings = MotrelSettings();
  if (settings && settings->useInputDebugger) Motrel_Events::OnMotrelUIInformer.Invoke(text);
}

// Calls that match the current state do nothing. Without that check a second enable would add the
// handlers twice, and a toggle run twice cancels itself. Disabling has to remove them, because the
// events are static and would keep calling this object.
void Motrel_Input::Subscribe(bool on) {
  if (on == *subscribed_) return;
  *subscribed_ = on;
  using M = Motrel_InputManager;
  using I = Motrel_Input;
  // One list serves both adding and removing, so a new event needs a single line below and cannot
  // be added without also being removed.
  auto wire = [&](auto& event, auto handler) {
    if (on)
      event.Add(this, handler);
    else
      event.Remove(this, handler);
  };
  wire(M::OnPressedIndicatorLights, &I::OnPressedIndicatorLights);
  wire(M::OnPressedRightIndicatorLights, &I::OnPressedRightIndicatorLights);
  wire(M::OnPressedLeftIndicatorLights, &I::OnPressedLeftIndicatorLights);
  wire(M::OnPressedHighBeamLights, &I::OnPressedHighBeamLights);
  wire(M::OnPressedLowBeamLights, &I::OnPressedLowBeamLights);
  wire(M::OnSteeringHelper, &I::OnSteeringHelper);
  wire(M::OnTractionHelper, &I::OnTractionHelper);
  wire(M::OnAngularDragHelper, &I::OnAngularDragHelper);
  wire(M::OnABS, &I::OnABS);
  wire(M::OnESP, &I::OnESP);
  wire(M::OnTCS, &I::OnTCS);
  wire(M::OnStopEngine, &I::OnStopEngine);
  wire(M::OnStartEngine, &I::OnStartEngine);
  wire(M::OnGearShiftedUp, &I::OnGearShiftedUp);
  wire(M::OnGearShiftedDown, &I::OnGearShiftedDown);
  wire(M::OnGearShiftedTo, &I::OnGearShiftedTo);
  wire(M::OnGearShiftedToN, &I::OnGearShiftedToN);
  wire(M::OnGearToggle, &I::OnGearToggle);
  wire(M::OnAutomaticGear, &I::OnAutomaticGear);
  wire(M::OnTrailerDetach, &I::OnTrailerDetach);
  wire(M::OnRecord, &I::OnRecord);
  wire(M::OnReplay, &I::OnReplay);
}

// Lights: each switch clears the other indicator modes so only one blinks.
void Motrel_Input::OnPressedIndicatorLights() {
  Motrel_Lights* lights = CarController() ? CarController()->Lights() : nullptr;
  if (!lights || !IsControllableByPlayer()) return;
  // The mode is flipped before the others are cleared, so a second press switches it off and
  // leaves no indicator on.
  lights->indicatorsAll = !lights->indicatorsAll;
  lights->indicatorsLeft = lights->indicatorsRight = false;
  Inform(std::string("Switched All Indicators To ") + BoolText(lights->indicatorsAll));
}

void Motrel_Input::OnPressedRightIndicatorLights() {
  Motrel_Lights* lights = CarController() ? CarController()->Lights() : nullptr;
  if (!lights || !IsControllableByPlayer()) return;
  lights->indicatorsRight = !lights->indicatorsRight;
  lights->indicatorsLeft = lights->indicatorsAll = false;
  Inform(std::string("Switched Right Indicators To ") + BoolText(lights->indicatorsRight));
}

void Motrel_Input::OnPressedLeftIndicatorLights() {
  Motrel_Lights* lights = CarController() ? CarController()->Lights() : nullptr;
  if (!lights || !IsControllableByPlayer()) return;
  lights->indicatorsLeft = !lights->indicatorsLeft;
  lights->indicatorsRight = lights->indicatorsAll = false;
  Inform(std::string("Switched Left Indicators To ") + BoolText(lights->indicatorsLeft));
}

void Motrel_Input::OnPressedHighBeamLights() {
  Motrel_Lights* lights = CarController() ? CarController()->Lights() : nullptr;
  if (!lights || !IsControllableByPlayer()) return;
  lights->highBeamHeadlights = !lights->highBeamHeadlights;
  Inform(std::string("Switched High Beam Lights To ") + BoolText(lights->highBeamHeadlights));
}

void Motrel_Input::OnPressedLowBeamLights() {
  Motrel_Lights* lights = CarController() ? CarController()->Lights() : nullptr;
  if (!lights || !IsControllableByPlayer()) return;
  lights->lowBeamHeadlights = !lights->lowBeamHeadlights;
  Inform(std::string("Switched Low Beam Lights To ") + BoolText(lights->lowBeamHeadlights));
}

// Driving assists.
#define MOTREL_ASSIST_HANDLER(Handler, field, label)                         \
  void Motrel_Input::Handler() {                                             \
    Motrel_Stability* s = CarController() ? CarController()->Stability() : nullptr; \
    if (!s || !IsControllableByPlayer()) return;                                    \
    s->field = !s->field;                                                    \
    Inform(std::string("Switched " label " To ") + BoolText(s->field));      \
  }
// The field argument is pasted in as a member name of the stability part. The label must be a
// string literal, because it is joined to the literals around it at compile time.
MOTREL_ASSIST_HANDLER(OnSteeringHelper, steeringHelper, "Steering Helper")
MOTREL_ASSIST_HANDLER(OnTractionHelper, tractionHelper, "Traction Helper")
MOTREL_ASSIST_HANDLER(OnAngularDragHelper, angularDragHelper, "Angular Drag Helper")
MOTREL_ASSIST_HANDLER(OnABS, ABS, "ABS")
MOTREL_ASSIST_HANDLER(OnESP, ESP, "ESP")
MOTREL_ASSIST_HANDLER(OnTCS, TCS, "TCS")
#undef MOTREL_ASSIST_HANDLER

// Engine.
void Motrel_Input::OnStopEngine() {
  Motrel_Engine* engine = CarController() ? CarController()->Engine() : nullptr;
  if (!engine || !IsControllableByPlayer()) return;
  engine->engineRunning = false;
  Inform("Stopped Engine");
}

void Motrel_Input::OnStartEngine() {
  Motrel_Engine* engine = CarController() ? CarController()->Engine() : nullptr;
  if (!engine || !IsControllableByPlayer()) return;
  // The text is chosen before the state changes below. This event works as a toggle: a running
  // engine is stopped, and one that is still starting is left alone.
  Inform(engine->engineRunning ? "Killing Engine" : "Starting Engine");
  if (engine->engineRunning)
    engine->engineRunning = false;
  else if (!engine->engineStarting)
    engine->StartEngine();
}

// Gears: a shift already under way is never interrupted.
void Motrel_Input::OnGearShiftedUp() {
  Motrel_Gearbox* gearbox = CarController() ? CarController()->Gearbox() : nullptr;
  if (!gearbox || !IsControllableByPlayer()) return;
  // The message after this reports the request; it is also sent when a shift under way makes the
  // gearbox skip it.
  if (!gearbox->shiftingNow) gearbox->ShiftUp();
  Inform("Shifted Up");
}

void Motrel_Input::OnGearShiftedDown() {
  Motrel_Gearbox* gearbox = CarController() ? CarController()->Gearbox() : nullptr;
  if (!gearbox || !IsControllableByPlayer()) return;
  if (!gearbox->shiftingNow) gearbox->ShiftDown();
  Inform("Shifted Down");
}

void Motrel_Input::OnGearShiftedTo(int gear) {
  Motrel_Gearbox* gearbox = CarController() ? CarController()->Gearbox() : nullptr;
  if (!gearbox || !IsControllableByPlayer()) return;
  // Reverse keeps the gearbox's own rule (only at walking speed); other gears go straight.
  if (!gearbox->shiftingNow) {
    if (gear == -1)
      gearbox->ShiftReverse();
    else
      gearbox->ShiftToGear(gear);
  }
  Inform("Shifted To: " + std::to_string(gear));
}

void Motrel_Input::OnGearShiftedToN() {
  Motrel_Gearbox* gearbox = CarController() ? CarController()->Gearbox() : nullptr;
  if (!gearbox || !IsControllableByPlayer()) return;
  if (!gearbox->shiftingNow) gearbox->ShiftToN();
  // Read after the call, so the text follows the state the gearbox is in now.
  Inform(gearbox->currentGearState.gearState == Motrel_Gearbox::GearState::Neutral ? "Shifted To N"
                                                                                   : "Shifted From N");
}

void Motrel_Input::OnGearToggle(TransmissionType type) {
  Motrel_Gearbox* gearbox = CarController() ? CarController()->Gearbox() : nullptr;
  if (!gearbox || !IsControllableByPlayer()) return;
  // Only the type changes here, no shift is requested. Leaving Automatic also ends the automatic
  // reverse and the throttle and brake swap in VehicleControlledInputs for a vehicle with a
  // gearbox.
  gearbox->transmissionType = type;
  Inform(std::string("Automatic Gearbox = ") + TransmissionName(type));
}

void Motrel_Input::OnAutomaticGear(SemiAutomaticDNRPGear gear) {
  Motrel_Gearbox* gearbox = CarController() ? CarController()->Gearbox() : nullptr;
  if (!gearbox || !IsControllableByPlayer()) return;
  // Choosing a selector position forces the matching transmission type, whichever was active
  // before.
  gearbox->transmissionType = TransmissionType::Automatic_DNRP;
  gearbox->automaticGearSelector = gear;
  Inform(std::string("Automatic Gearbox = ") + SelectorName(gear));
}

// Add-ons.
void Motrel_Input::OnTrailerDetach() {
  Motrel_OtherAddons* hub = CarController() ? CarController()->OtherAddonsManager() : nullptr;
  Motrel_TrailerAttacher* attacher = hub ? hub->TrailAttacher() : nullptr;
  if (!attacher || !IsControllableByPlayer()) return;
  // The attached check keeps a trailer that has already been let go from being detached again.
  if (Motrel_TrailerController* trailer = attacher->attachedTrailer.get(); trailer && trailer->attached)
    trailer->DetachTrailer();
  Inform("Trailer Detached");
}

void Motrel_Input::OnRecord() {
  Motrel_OtherAddons* hub = CarController() ? CarController()->OtherAddonsManager() : nullptr;
  Motrel_Recorder* recorder = hub ? hub->Recorder() : nullptr;
  if (!recorder || !IsControllableByPlayer()) return;
  recorder->Record();
  // The mode is read after Record has run, so the text tells whether recording is now on.
  Inform(recorder->mode == Motrel_Recorder::RecorderMode::Record ? "Recording Started" : "Recording Stopped");
}

void Motrel_Input::OnReplay() {
  Motrel_OtherAddons* hub = CarController() ? CarController()->OtherAddonsManager() : nullptr;
  Motrel_Recorder* recorder = hub ? hub->Recorder() : nullptr;
  if (!recorder || !IsControllableByPlayer()) return;
  recorder->Play();
  Inform(recorder->mode == Motrel_Recorder::RecorderMode::Play ? "Replaying Started" : "Replaying Stopped");
}
