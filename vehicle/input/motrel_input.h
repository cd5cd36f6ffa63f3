#pragma once
// The per-vehicle input filter. Each frame it takes the input manager's shared record while
// the vehicle is player-controlled, clamps it, and shapes it for this vehicle: automatic
// reverse (an automatic gearbox engages reverse when the brake is held at rest, and brake and
// throttle then swap), throttle cut while shifting, counter-steering against sideways slip of
// the front wheels, a steering limiter against sliding steered wheels, and a speed-dependent
// steering curve. The car controller copies the six results into its player inputs.
//
// It also carries out the input manager's discrete events (lights, assists, engine, gears,
// trailer, recording) on this vehicle, but only while the player controls it, so an event
// reaches only the player's vehicle.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "vehicle/core/motrel_component.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/input/motrel_inputs.h"

class Motrel_InputManager;

class Motrel_Input : public Motrel_Component {
  ENG_COMPONENT(Motrel_Input)
 public:
  Motrel_Input() = default;
  // A copy starts with its own zero record and finds the manager again.
  Motrel_Input(const Motrel_Input& o)
      : Motrel_Component(o),
        overridePlayerInputs(o.overridePlayerInputs),
        overrideExternalInputs(o.overrideExternalInputs),
        steeringCurve(o.steeringCurve),
        steeringLimiter(o.steeringLimiter),
        counterSteering(o.counterSteering),
        counterSteerFactor(o.counterSteerFactor),
        autoReverse(o.autoReverse),
        inverseThrottleBrakeOnReverse(o.inverseThrottleBrakeOnReverse),
        cutThrottleWhenShifting(o.cutThrottleWhenShifting),
        applyBrakeOnDisable(o.applyBrakeOnDisable),
        applyHandBrakeOnDisable(o.applyHandBrakeOnDisable) {}

  // The manager's record is not taken while set.
  bool overridePlayerInputs = false;
  // The vehicle stages after clamping are skipped while set.
  bool overrideExternalInputs = false;
  // The record in use: the manager's (shared), one handed to OverrideInputs, or a zero one.
  std::shared_ptr<Motrel_Inputs> inputs = std::make_shared<Motrel_Inputs>();

  // The filtered inputs, 0..1 except steering (-1..1 before the steering stages).
  float throttleInput = 0;
  float steerInput = 0;
  float brakeInput = 0;
  float handbrakeInput = 0;
  float clutchInput = 0;
  float nosInput = 0;

  // Steering multiplier by absolute speed in km/h; an empty curve leaves steering alone.
  eng::AnimationCurve steeringCurve{{0, 1, 0, 0}, {100, 0.2f, 0, 0}, {200, 0.15f, 0, 0}};
  bool steeringLimiter = true;
  bool counterSteering = true;
  float counterSteerFactor = 0.5f;
  bool autoReverse = true;
  bool inverseThrottleBrakeOnReverse = true;
  bool cutThrottleWhenShifting = true;
  // Read by the car controller while the vehicle cannot be controlled.
  bool applyBrakeOnDisable = false;
  bool applyHandBrakeOnDisable = true;

  // The controller's canControl / externalControl of the previous frame.
  bool oldCanControl = false, oldExternalControl = false;

  bool overrideInternalInputs() const { return overridePlayerInputs; }
  void SetOverrideInternalInputs(bool v) { overridePlayerInputs = v; }

  // The input manager, found (or created) through its singleton on first use, then cached.
  Motrel_InputManager* MotrelInputManager();

  void OverrideInputs(std::shared_ptr<Motrel_Inputs> overridedInputs);
  void DisableOverrideInputs() { overridePlayerInputs = false; }
  // A fresh zero record and the six filtered values at 0.
  virtual void ResetInputs();
  void Reload() override { ResetInputs(); }

  int ExecutionOrder() const override { return MotrelOrder::Part; }
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  using TransmissionType = Motrel_Gearbox::TransmissionType;
  using SemiAutomaticDNRPGear = Motrel_Gearbox::SemiAutomaticDNRPGear;

  void VehicleControlledInputs();
  bool IsControllableByPlayer();
  void Inform(const std::string& text);
  void Subscribe(bool on);

  void OnPressedIndicatorLights();
  void OnPressedRightIndicatorLights();
  void OnPressedLeftIndicatorLights();
  void OnPressedHighBeamLights();
  void OnPressedLowBeamLights();
  void OnSteeringHelper();
  void OnTractionHelper();
  void OnAngularDragHelper();
  void OnABS();
  void OnESP();
  void OnTCS();
  void OnStopEngine();
  void OnStartEngine();
  void OnGearShiftedUp();
  void OnGearShiftedDown();
  void OnGearShiftedTo(int gear);
  void OnGearShiftedToN();
  void OnGearToggle(TransmissionType type);
  void OnAutomaticGear(SemiAutomaticDNRPGear gear);
  void OnTrailerDetach();
  void OnRecord();
  void OnReplay();

  eng::Transient<eng::Ref<Motrel_InputManager>> inputManager_;
  eng::Transient<bool> subscribed_;
};
