/*
 * Flies the helicopter by applying lift, thrust, yaw and tilt to HelicopterModel in each physics
 * step. The throttle takes a detour: keys move the HUD slider, whose change comes back through
 * GameCanvas to MotorUpdate, which sets the engine force and EffectiveHeight that LiftProcess
 * uses. Stick input goes through hMove to MoveProcess and TiltProcess. Damage does not explode the
 * helicopter directly; it empties the shared Gasoline tank, and a later collision finds it empty.
 */
#include "aircraft_traffic/helicopter/helicopter_controller.h"

#include <cmath>

#include "aircraft_traffic/helicopter/game_canvas.h"
#include "aircraft_traffic/helicopter/gasoline.h"
#include "aircraft_traffic/helicopter/heli_rotor_controller.h"
#include "aircraft_traffic/helicopter/helicopter_system_manager.h"
#include "aircraft_traffic/helicopter/simple_joystick.h"
#include "engine/core/time.h"
#include "engine/input/legacy.h"
#include "engine/physics/physics.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/controls/follow_target_camera.h"

namespace Rotavel {

namespace {
constexpr float kLiftRayLength = 300;
// Below this lift force the Arcade lets the helicopter sink.
constexpr float kArcadeMinimumLift = 6;
constexpr float kArcadeHeightPerLift = 3;
constexpr float kArcadeHeightEasing = 0.005f;

ControllerType Scheme() {
  HelicopterSystemManager* m = HelicopterSystemManager::Instance();
  return m ? m->controllerType : ControllerType::KeyboardMouse;
}
}  // namespace

void HelicopterController::Awake() { *instance_ = this; }

void HelicopterController::Start() {
  ForwardForce = Speed;
  // Replaces a main rotor assigned in the scene; the tail rotor is not searched for and must be
  // assigned.
  MainRotorController = GetComponentInChildren<HeliRotorController>();
  if (GameManager* gm = GameManager::instance(); gm && gm->HelicopterCamera) {
    if (auto* follow = gm->HelicopterCamera->GetComponent<FollowTargetCamera>()) follow->Target = CamTarget;
  }
}

void HelicopterController::SetEngineForce(float v) {
  // An engine force of 10 asks for 800 degrees per second on the main rotor, 400 on the tail and a
  // sound pitch of 0.25. The rotors and the pitch clamp their values, but the stored force is not
  // limited.
  if (MainRotorController) MainRotorController->SetRotarSpeed(v * 80);
  if (SubRotorController) SubRotorController->SetRotarSpeed(v * 40);
  if (audioSource) audioSource->SetPitch(eng::Clamp(v / 40, 0.0f, 1.2f));
  engineForce_ = v;
}

void HelicopterController::MotorUpdate(float value) {
  // Returns before anything changes, so the last engine force and EffectiveHeight stay in effect.
  // A scene without a tank counts as having fuel.
  if (Gasoline* tank = Gasoline::Instance(); tank && tank->CurrentFuel <= 0) return;
  EffectiveHeight = (value <= 0 && EffectiveHeight < 200) ? 0 : value;
  SetEngineForce(value / 10);
  if (Particle_Motor_Left) Particle_Motor_Left->Play();
  if (Particle_Motor_Right) Particle_Motor_Right->Play();
}

void HelicopterController::InputProcess() {
  using eng::input::Input;
  using eng::input::KeyCode;
  if (Scheme() == ControllerType::Mobile) {
    SimpleJoystick* stick = SimpleJoystick::Instance();
    if (IsOnGround || !stick)
      hMove = {0, 0};
    else
      hMove = {stick->HorizontalValue, stick->VerticalValue};
    return;
  }
  if (!IsOnGround) hMove = {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")};
  GameCanvas* canvas = GameCanvas::Instance();
  eng::ui::Slider* throttle = canvas ? canvas->slider_Propeller.get() : nullptr;
  if (!throttle) return;
  // Space wins when both keys are held. The steps are per physics step, not per second, so
  // changing the physics rate changes how fast the throttle moves.
  if (Input::GetKey(KeyCode::Space))
    throttle->SetValue(throttle->value() + 1);
  else if (Input::GetKey(KeyCode::LeftShift))
    throttle->SetValue(throttle->value() - 2);
}

void HelicopterController::FixedUpdate() {
  InputProcess();
  if (HelicopterModel) {
    LiftProcess();
    MoveProcess();
    TiltProcess();
  }
  // Comes last, so InputProcess acts on the ground state found in the previous step.
  IsOnGround = eng::Physics::Raycast(transform().position(), eng::vec3::down, groundCheckDistance,
                                     eng::LayerMask::Everything());
}

void HelicopterController::LiftProcess() {
  eng::Rigidbody& body = *HelicopterModel;
  eng::RaycastHit hit;
  // Only records the distance and point for the accessors; the lift below uses the body's world
  // height. A miss keeps the previous hit.
  if (eng::Physics::Raycast(transform().position(), -transform().up(), hit, kLiftRayLength, GroundMaskLayer)) {
    distanceToGround_ = hit.distance;
    pointToGround_ = hit.point;
  }
  const float height = body.transform().position().y;
  // No effective height means the lift has faded out everywhere (and no 0 / 0).
  const float fade = EffectiveHeight > 0 ? eng::Clamp01(height / EffectiveHeight) : 1.0f;
  // With an engine force of 10 and an EffectiveHeight of 100, height 25 gives a fade of 0.25 and a
  // lift of 7.5; from height 100 upward it is 0.
  const float lift = engineForce_ * (1 - fade);
  // In the Simulator the mass cancels out of the resulting acceleration; in the Arcade it raises
  // the target height.
  const float force = lift * body.mass();

  HelicopterSystemManager* m = HelicopterSystemManager::Instance();
  if (m && m->gameType == HelicopterGameType::Simulator) {
    body.AddRelativeForce(eng::vec3::up * force);
    return;
  }
  float target = 0;
  if (force < kArcadeMinimumLift) {
    body.SetUseGravity(true);
  } else {
    body.SetUseGravity(false);
    target = kArcadeHeightPerLift * force;
  }
  eng::Vec3 p = body.position();
  // Closes 0.5% of the gap per step: at height 10 with a target of 22.5 the body rises 0.0625.
  // Since the target itself falls with height, the climb settles where both agree, near 23 for
  // mass 1, engine force 10 and EffectiveHeight 100.
  p.y += (target - p.y) * kArcadeHeightEasing;
  body.SetPosition(p);
}

void HelicopterController::MoveProcess() {
  eng::Rigidbody& body = *HelicopterModel;
  const float dt = eng::Time::deltaTime();
  // Forward stick weakens the turn: with the default 1.5, full right and full forward give 1 *
  // (1.5 - 1) = 0.5, against 1 with no forward input. Backward stick leaves the turn unchanged.
  const float turn = eng::Lerp(hMove.x, hMove.x * (turnTiltForcePercent - std::abs(hMove.y)),
                               eng::Clamp01(std::max(0.0f, hMove.y)));
  // Approaches the wanted torque gradually: a step of 0.02 s with TurnForce 3 covers 6% of the
  // gap.
  hTurn = eng::Lerp(hTurn, turn * TurnForce, eng::Clamp01(dt * TurnForce));
  body.AddRelativeTorque({0, hTurn * body.mass(), 0});
  // Backward stick only tilts; it gives no force.
  body.AddRelativeForce(eng::vec3::forward * std::max(0.0f, hMove.y * ForwardForce * body.mass()));
}

void HelicopterController::TiltProcess() {
  eng::Transform& t = HelicopterModel->transform();
  const float k = eng::Clamp01(eng::Time::deltaTime());
  hTilt.x = eng::Lerp(hTilt.x, hMove.x * TurnTiltForce, k);
  hTilt.y = eng::Lerp(hTilt.y, hMove.y * ForwardTiltForce, k);
  // Pitch and roll are overwritten from the eased tilt, while yaw is read back from the transform
  // so that the heading produced by the torque survives.
  t.SetLocalRotation(eng::FromEuler(hTilt.y, t.localEulerAngles().y, -hTilt.x));
}

void HelicopterController::GetDamage(int damage) {
  Health -= static_cast<float>(damage);
  if (Health > 0) return;
  // Set to exactly 0, the value OnCollisionEnter tests for; the helicopter then stays whole until
  // its next contact.
  if (Gasoline* tank = Gasoline::Instance()) tank->CurrentFuel = 0;
  if (GameCanvas* canvas = GameCanvas::Instance(); canvas && canvas->GasolineUI) canvas->GasolineUI->SetActive(false);
}

void HelicopterController::OnCollisionEnter(const eng::Collision&) {
  Gasoline* tank = Gasoline::Instance();
  // Needs a tank: without a Gasoline instance, collisions do not explode the helicopter.
  if (!exploded_ && tank && tank->CurrentFuel == 0) Explode();
}

void HelicopterController::Explode() {
  // Contacts keep coming until the deferred destroy: one explosion is enough.
  exploded_ = true;
  if (HelicopterSystemManager* m = HelicopterSystemManager::Instance()) {
    if (m->cameraFPS && m->cameraFPS->activeSelf()) {
      // Leaves the cockpit view first so that the explosion is seen from outside.
      m->cameraFPS->SetActive(false);
      if (m->cameraTPS) m->cameraTPS->SetActive(true);
    }
    // The chase camera is there to show the explosion: one carried by the helicopter is set
    // down where it is rather than destroyed with it.
    if (m->cameraTPS && m->cameraTPS->transform().IsChildOf(transform())) m->cameraTPS->transform().SetParent(nullptr, true);
  }
  if (HelicopterExplosionParticle)
    eng::Instantiate(*HelicopterExplosionParticle, transform().position(), eng::QuatIdentity());
  eng::Destroy(&gameObject(), 0.1f);
  if (GameCanvas* canvas = GameCanvas::Instance()) canvas->Hide_GameUI();
}

}  // namespace Rotavel
