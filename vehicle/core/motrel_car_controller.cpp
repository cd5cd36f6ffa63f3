/*
 * Runs three stages in a fixed order each physics step: the requested inputs, the values the parts
 * applied, then the drivetrain figures and speeds, which use the gear and clutch values from the
 * second stage. Parts may be absent: the _V inputs they feed then read zero, while the copied
 * drivetrain fields keep their last value. Outside the step, enabling the vehicle subscribes it to
 * preset changes and schedules the selected preset, and collisions are raised as events before
 * they reach the parts.
 */
#include "vehicle/core/motrel_car_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_audio.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_axles.h"
#include "vehicle/core/parts/motrel_clutch.h"
#include "vehicle/core/parts/motrel_damage.h"
#include "vehicle/core/parts/motrel_differential.h"
#include "vehicle/core/parts/motrel_engine.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/core/parts/motrel_input.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_nos.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_particles.h"
#include "vehicle/core/parts/motrel_stability.h"
#include "vehicle/core/parts/motrel_trailer_attacher.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

namespace {

// Lets the wheel loop in Drivetrain run zero times when there is no axle manager.
const std::vector<eng::Ref<Motrel_Axle>> kNoAxles;

// Mean of one axle input over the axles with the given role, read from the manager's list in
// place (no list is built per step).
float AverageOver(Motrel_Axles* manager, bool Motrel_Axle::*role, float Motrel_Axle::*field) {
  // The two member pointers pick the role flag and the input to sum, so one loop serves throttle,
  // brake, steering and handbrake.
  float sum = 0;
  int n = 0;
  if (manager)
    for (const eng::Ref<Motrel_Axle>& a : manager->Axles())
      if ((*a).*role) {
        sum += (*a).*field;
        ++n;
      }
  // The lower bound of 1 makes a vehicle with no axle in the role give 0 / 1 = 0 instead of
  // dividing by zero.
  return sum / static_cast<float>(std::clamp(n, 1, 20));
}

}  // namespace

bool Motrel_CarController::IsGrounded() {
  Motrel_Axles* manager = AxleManager();
  if (!manager) return false;
  for (const eng::Ref<Motrel_Axle>& a : manager->Axles())
    if (a->isGrounded) return true;
  return false;
}

Motrel_TrailerController* Motrel_CarController::ConnectedTrailer() {
  Motrel_OtherAddons* hub = OtherAddonsManager();
  if (!hub) return nullptr;
  Motrel_TrailerAttacher* attacher = hub->TrailAttacher();
  if (!attacher || !attacher->attachedTrailer) return nullptr;
  // The attacher can refer to a trailer that is not attached; callers get null for it.
  return attacher->attachedTrailer->attached ? attacher->attachedTrailer.get() : nullptr;
}

void Motrel_CarController::SetEngine(bool state) {
  // This writes the engine part's flag. The controller's own engineRunning is a copy and follows
  // in the next Drivetrain.
  if (Motrel_Engine* e = Engine()) e->engineRunning = state;
}

void Motrel_CarController::OnWheelDeflated() {
  if (Motrel_Audio* a = Audio()) a->DeflateWheel();
}
void Motrel_CarController::OnWheelInflated() {
  if (Motrel_Audio* a = Audio()) a->InflateWheel();
}

bool Motrel_CarController::CarriesAI() {
  Motrel_OtherAddons* hub = OtherAddonsManager();
  return hub && hub->AI();
}

void Motrel_CarController::OnEnable() {
  // Vehicles with an AI part are not announced as spawned; OnDisable applies the same test to the
  // destroyed event.
  if (!CarriesAI()) Motrel_Events::OnMotrelSpawned(this);
  // Held only while the component is enabled: OnDisable removes the same handler, so a preset
  // change does not reach a disabled vehicle.
  Motrel_Events::OnBehaviorChanged.Add(this, &Motrel_CarController::CheckBehavior);
  CheckBehavior();
  ResetVehicle();
}

void Motrel_CarController::OnDisable() {
  if (!CarriesAI()) Motrel_Events::OnMotrelDestroyed(this);
  Motrel_Events::OnBehaviorChanged.Remove(this, &Motrel_CarController::CheckBehavior);
}

// --- behaviour presets ---

void Motrel_CarController::CheckBehavior() {
  // Runs on enable and at each preset change. Nothing is scheduled when the vehicle opts out, the
  // override is off or no preset is selected.
  if (ineffectiveBehavior) return;
  Motrel_Settings* settings = MotrelSettings();
  if (!settings || !settings->overrideBehavior || !settings->SelectedBehaviorType()) return;
  StartRoutine(SetBehaviorNextStep());
}

eng::Routine Motrel_CarController::SetBehaviorNextStep() {
  // OnEnable calls ResetVehicle right after scheduling this routine, so the wait makes the preset
  // land after that reset.
  co_await eng::NextPhysicsStep();
  ApplyBehavior();
}

void Motrel_CarController::ApplyBehavior() {
  Motrel_Settings* settings = MotrelSettings();
  const Motrel_Settings::BehaviorType* preset = settings ? settings->SelectedBehaviorType() : nullptr;
  // Tested again because the selection or the opt-out may have changed during the wait.
  if (!preset || ineffectiveBehavior) return;
  const Motrel_Settings::BehaviorType& b = *preset;

  if (eng::Rigidbody* rb = Rigid()) rb->SetAngularDrag(b.angularDrag);

  if (Motrel_Stability* s = Stability()) {
    // Switches are copied from the preset, but strengths are only pulled into its range, which
    // keeps per-vehicle tuning. With limits 0.2 and 0.4, a strength of 0.3 stays and 0.5 becomes
    // 0.4. std::clamp requires each minimum to be no greater than its maximum.
    s->ABS = b.ABS;
    s->ESP = b.ESP;
    s->TCS = b.TCS;
    s->steeringHelper = b.steeringHelper;
    s->tractionHelper = b.tractionHelper;
    s->angularDragHelper = b.angularDragHelper;
    s->steerHelperStrength = std::clamp(s->steerHelperStrength, b.steeringHelperStrengthMinimum,
                                        b.steeringHelperStrengthMaximum);
    s->tractionHelperStrength = std::clamp(s->tractionHelperStrength, b.tractionHelperStrengthMinimum,
                                           b.tractionHelperStrengthMaximum);
    s->angularDragHelperStrength = std::clamp(s->angularDragHelperStrength, b.angularDragHelperMinimum,
                                              b.angularDragHelperMaximum);
  }

  if (Motrel_Input* in = Inputs()) {
    in->steeringCurve = b.steeringCurve;
    in->steeringLimiter = b.limitSteering;
    in->counterSteering = b.counterSteering;
    in->counterSteerFactor = std::clamp(in->counterSteerFactor, b.counterSteeringMinimum,
                                        b.counterSteeringMaximum);
    in->ResetInputs();
  }

  Motrel_Axles* manager = AxleManager();
  std::vector<Motrel_Axle*> axles = manager ? manager->AxleList() : std::vector<Motrel_Axle*>{};
  // With fewer than two axles this whole block is skipped, and the axle and its wheels keep their
  // own settings.
  if (axles.size() > 1) {
    const eng::Transform& root = transform();
    for (Motrel_Axle* axle : axles) {
      // Only a floor: an axle with a stronger anti-roll force keeps it.
      axle->antirollForce = std::max(axle->antirollForce, b.antiRollMinimum);
      axle->steerSpeed = std::clamp(axle->steerSpeed, b.steeringSpeedMinimum, b.steeringSpeedMaximum);
      for (Motrel_WheelCollider* w : {axle->leftWheelCollider.get(), axle->rightWheelCollider.get()}) {
        if (!w) continue;
        w->driftMode = b.driftMode;
        w->stableFrictionCurves = b.highSpeedWheelStabilizer;
        // Front or rear is decided by where the wheel sits in the vehicle's own space, not by the
        // axle's role. A z above 0 takes the _F curves; 0 or less takes the _R curves.
        if (root.InverseTransformPoint(w->transform().position()).z > 0) {
          w->SetFrictionCurvesForward(b.forwardExtremumSlip_F, b.forwardExtremumValue_F,
                                      b.forwardAsymptoteSlip_F, b.forwardAsymptoteValue_F);
          w->SetFrictionCurvesSideways(b.sidewaysExtremumSlip_F, b.sidewaysExtremumValue_F,
                                       b.sidewaysAsymptoteSlip_F, b.sidewaysAsymptoteValue_F);
        } else {
          w->SetFrictionCurvesForward(b.forwardExtremumSlip_R, b.forwardExtremumValue_R,
                                      b.forwardAsymptoteSlip_R, b.forwardAsymptoteValue_R);
          w->SetFrictionCurvesSideways(b.sidewaysExtremumSlip_R, b.sidewaysExtremumValue_R,
                                       b.sidewaysAsymptoteSlip_R, b.sidewaysAsymptoteValue_R);
        }
      }
    }
  }

  if (Motrel_Gearbox* g = Gearbox()) {
    g->shiftThreshold = b.gearShiftingThreshold;
    g->shiftingTime = std::clamp(g->shiftingTime, b.gearShiftingDelayMinimum, b.gearShiftingDelayMaximum);
  }
  if (Motrel_Differential* d = Differential()) d->differentialType = b.differentialType;
}

// --- physics step ---

void Motrel_CarController::FixedUpdate() {
  Inputs_Player();
  Inputs_Vehicle();
  Drivetrain();
}

void Motrel_CarController::Inputs_Player() {
  Motrel_Input* in = Inputs();
  if (!in) return;
  // Only canControl decides here. With externalControl set, the requests are still read from the
  // input component.
  if (canControl) {
    throttleInput_P = in->throttleInput;
    brakeInput_P = in->brakeInput;
    steerInput_P = in->steerInput;
    handbrakeInput_P = in->handbrakeInput;
    clutchInput_P = in->clutchInput;
    nosInput_P = in->nosInput;
    return;
  }
  throttleInput_P = 0;
  steerInput_P = 0;
  clutchInput_P = 0;
  nosInput_P = 0;
  // The brakes need not fall to zero with the other inputs: the input component chooses whether a
  // vehicle without control is held by the brake, the handbrake, both or neither.
  brakeInput_P = in->applyBrakeOnDisable ? 1.0f : 0.0f;
  handbrakeInput_P = in->applyHandBrakeOnDisable ? 1.0f : 0.0f;
}

void Motrel_CarController::Inputs_Vehicle() {
  // Cleared first so that a missing part reads as 0 rather than as its last value. This includes
  // gearInput_V, which starts at 1: without a gearbox, tractionWheelRPM2EngineRPM becomes 0.
  fuelInput_V = throttleInput_V = brakeInput_V = steerInput_V = handbrakeInput_V = 0;
  clutchInput_V = gearInput_V = nosInput_V = 0;

  if (Motrel_Engine* e = Engine()) fuelInput_V = e->fuelInput;
  Motrel_Axles* manager = AxleManager();
  // Only axles in the role count towards a mean: one powered axle at 0.8 beside an unpowered one
  // gives 0.8, not 0.4.
  throttleInput_V = AverageOver(manager, &Motrel_Axle::isPower, &Motrel_Axle::throttleInput);
  brakeInput_V = AverageOver(manager, &Motrel_Axle::isBrake, &Motrel_Axle::brakeInput);
  steerInput_V = AverageOver(manager, &Motrel_Axle::isSteer, &Motrel_Axle::steerInput);
  handbrakeInput_V = AverageOver(manager, &Motrel_Axle::isHandbrake, &Motrel_Axle::handbrakeInput);
  if (Motrel_Clutch* c = Clutch()) clutchInput_V = c->clutchInput;
  if (Motrel_Gearbox* g = Gearbox()) gearInput_V = g->gearInput;
  if (Motrel_OtherAddons* hub = OtherAddonsManager())
    if (Motrel_Nos* nos = hub->Nos()) nosInput_V = nos->nosInUse ? 1.0f : 0.0f;
  if (Motrel_Lights* l = Lights()) {
    lowBeamLights = l->lowBeamHeadlights;
    highBeamLights = l->highBeamHeadlights;
    indicatorsLeftLights = l->indicatorsLeft;
    indicatorsRightLights = l->indicatorsRight;
    indicatorsAllLights = l->indicatorsAll;
  }
  if (Motrel_Axle* front = FrontAxle()) steerAngle = front->steerAngle;
}

void Motrel_CarController::Drivetrain() {
  if (Motrel_Engine* e = Engine()) {
    engineStarting = e->engineStarting;
    engineRunning = e->engineRunning;
    engineRPM = e->engineRPM;
    minEngineRPM = e->minEngineRPM;
    maxEngineRPM = e->maxEngineRPM;
  }
  if (Motrel_Gearbox* g = Gearbox()) {
    currentGear = g->currentGear;
    // A gear index outside the ratio table keeps the last known ratio.
    if (currentGear >= 0 && currentGear < static_cast<int>(g->gearRatios.size()))
      currentGearRatio = g->gearRatios[static_cast<size_t>(currentGear)];
    // The last entry of the table stands for the top gear and serves maximumSpeed below.
    if (!g->gearRatios.empty()) lastGearRatio = g->gearRatios.back();
    const auto state = g->currentGearState.gearState;
    // Neutral counts as forward here, so direction alone cannot tell it from a forward gear;
    // NGearNow does.
    direction = state == Motrel_Gearbox::GearState::InReverseGear ? -1 : 1;
    shiftingNow = g->shiftingNow;
    reversingNow = state == Motrel_Gearbox::GearState::InReverseGear;
    NGearNow = state == Motrel_Gearbox::GearState::Neutral;
  }
  if (Motrel_Differential* d = Differential()) differentialRatio = d->finalDriveRatio;

  float rpmSum = 0, radiusSum = 0, slipSum = 0;
  int powered = 0;
  Motrel_Axles* manager = AxleManager();
  for (const eng::Ref<Motrel_Axle>& axle : manager ? manager->Axles() : kNoAxles) {
    if (!axle->isPower) continue;
    ++powered;
    for (Motrel_WheelCollider* w : {axle->leftWheelCollider.get(), axle->rightWheelCollider.get()}) {
      if (!w) continue;
      eng::WheelCollider* physics = w->WheelCollider();
      if (!physics || !physics->enabled()) continue;
      // Wheels turning backwards add a positive value, so the mean carries no direction.
      rpmSum += std::fabs(physics->rpm());
      radiusSum += physics->radius;
      slipSum += w->wheelSlipAmountForward;
    }
  }
  // Two wheels per powered axle: one axle with wheels at 600 and 640 rpm gives 1240 / 2 = 620. The
  // lower bound keeps the divisions below defined when no axle is powered.
  const float count = static_cast<float>(std::clamp(powered * 2, 1, 40));
  const float R = rpmSum > 0.1f ? rpmSum / count : 0.0f;
  const float r = radiusSum >= 0.1f ? radiusSum / count : 0.0f;
  const float s = slipSum >= 0.1f ? slipSum / count : 0.0f;

  // The velocity is turned into the vehicle's own frame, where z points forward: 10 m/s ahead
  // gives 36 km/h, and the same speed backwards gives -36.
  if (eng::Rigidbody* rb = Rigid())
    speed = transform().InverseTransformDirection(rb->velocity()).z * 3.6f;

  // The engine speed that the wheels would impose through the gears. Wheels at 600 rpm, a final
  // drive of 4 and a gear ratio of 2 give 4800 with gearInput_V at 1 and the clutch input at 0; a
  // clutch input of 1 gives 0.
  tractionWheelRPM2EngineRPM = gearInput_V * R * differentialRatio * currentGearRatio * (1 - clutchInput_V);
  // Circumference times revolutions per minute, scaled to kilometres per hour: a radius of 0.35 m
  // at 600 rpm gives about 79 km/h.
  wheelRPM2Speed = 2 * eng::kPi * r * R * 60 / 1000;
  // Slight slip draws the wheel figure towards the body's speed: a slip of 0.05 closes half the
  // gap, and from 0.1 up to 0.15 all of it. From 0.15 on the wheel figure stands, so spinning
  // wheels can show a higher speed than the body.
  if (s != 0 && std::fabs(s) < 0.15f)
    wheelRPM2Speed += (speed - wheelRPM2Speed) * std::min(std::fabs(s) * 10, 1.0f);
  // The road speed that matches the present engine speed without slip. At 6000 rpm, a gear ratio
  // of 2 and a final drive of 4, the wheels turn at 750 rpm, about 99 km/h on a 0.35 m radius.
  // Both ratios are divisors and must not be zero.
  targetWheelSpeedForCurrentGear =
      2 * eng::kPi * r * 60 / 1000 * (engineRPM / currentGearRatio) / differentialRatio;
  // The same conversion at the engine's upper limit in the last gear: 8000 rpm, ratio 1 and final
  // drive 4 give 2000 wheel rpm, about 264 km/h on a 0.35 m radius.
  maximumSpeed = 2 * eng::kPi * r * (maxEngineRPM / lastGearRatio) / differentialRatio * 60 / 1000;

  if (Motrel_Engine* e = Engine()) producedEngineTorque = e->producedTorqueAsNM;
  if (Motrel_Gearbox* g = Gearbox()) producedGearboxTorque = g->producedTorqueAsNM;
  if (Motrel_Differential* d = Differential()) producedDifferentialTorque = d->producedTorqueAsNM;
}

// --- contacts ---

void Motrel_CarController::OnCollisionEnter(const eng::Collision& collision) {
  // The same event is also raised from OnCollisionStay, so a listener hears of one lasting contact
  // many times.
  Motrel_Events::OnMotrelCollision(this, collision);
  if (Motrel_Damage* d = Damage()) d->OnCollision(collision);
  if (Motrel_Particles* p = Particles()) p->OnCollision(collision);
  if (Motrel_Audio* a = Audio()) a->OnCollision(collision);
  if (Motrel_Stability* s = Stability()) s->OnCollision(collision);
}

void Motrel_CarController::OnCollisionStay(const eng::Collision& collision) {
  Motrel_Events::OnMotrelCollision(this, collision);
  // Only the particles follow a contact that lasts; damage, audio and stability are told at its
  // start alone.
  if (Motrel_Particles* p = Particles()) p->OnCollisionContinues(collision);
}

void Motrel_CarController::OnCollisionExit(const eng::Collision&) {
  if (Motrel_Particles* p = Particles()) p->OnCollisionEnds();
}
