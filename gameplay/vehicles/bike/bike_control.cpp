/*
 * Turns throttle, brake, steering and boost input into torques and steer angles for two wheel
 * colliders, plus matching sounds, particles and visual poses. Awake must run first, since it
 * caches the rigid body and builds the colliders that FixedUpdate works on. In a physics step the
 * input and the gearbox set the state, the wheel loop gathers wheel speed, and that speed becomes
 * motorRPM, which picks the torque. Boost sets shifting there; Update turns shifting into Wheelie,
 * and GroundContact reads Wheelie back to treat the front wheel as airborne.
 */
#include "gameplay/vehicles/bike/bike_control.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/time.h"
#include "engine/input/legacy.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/light.h"
#include "engine/render/particles.h"
#include "gameplay/vehicles/bike/skidmarks.h"

using eng::Clamp;
using eng::Clamp01;
using eng::Lerp;
using eng::MoveTowards;
using eng::Vec3;

namespace {

void SetColliderEnabled(eng::Component* c, bool on) {
  if (c && c->enabled() != on) c->SetEnabled(on);
}

// Play is called only on a stopped system, so a running effect is not restarted every physics
// step.
void SetEmission(eng::ParticleSystem* ps, bool on) {
  if (!ps) return;
  ps->emission.enabled = on;
  if (on && !ps->isPlaying()) ps->Play();
}

// Covers a share of the remaining gap on each call, so the volume eases towards the target and the
// speed of the fade depends on how often it is called.
void MoveVolume(eng::AudioSource* a, float target, float fraction) {
  if (a) a->SetVolume(Lerp(a->volume(), target, fraction));
}

}  // namespace

void BikeControl::Awake() {
  // NeutralGear starts true, so an automatic bike must clear it here; otherwise InNeutral would
  // hold in gear 0 and the motor torque would stay zero in reverse.
  if (bikeSetting.automaticGear) NeutralGear = false;
  myRigidbody = GetComponent<eng::Rigidbody>();
  if (eng::Transform* s = bikeSetting.bikeSteer.get()) SteerRotation = s->localRotation();
  BuildWheel(wheels[0], bikeWheels.wheels.wheelFront.get(), bikeWheels.wheels.AxleFront.get(), false,
             bikeSetting.maxSteerAngle);
  BuildWheel(wheels[1], bikeWheels.wheels.wheelBack.get(), bikeWheels.wheels.AxleBack.get(), true, 0);
}

// Fills one wheel slot and hangs a new collider under the bike, configured from the shared wheel
// settings. Without a visual wheel the collider stays null, and the loops in FixedUpdate skip that
// slot.
void BikeControl::BuildWheel(WheelComponent& w, eng::Transform* wheel, eng::Transform* axle, bool drive,
                             float maxSteer) {
  w.wheel = wheel;
  w.axle = axle;
  w.drive = drive;
  w.maxSteer = maxSteer;
  if (!wheel) return;
  // The rest position is the reference for suspension movement: GroundContact keeps the axle
  // within one travel distance of it.
  if (axle) w.startPos = axle->localPosition();
  eng::GameObject& go = eng::GameObject::Create(wheel->gameObject().name() + "WheelCollider");
  go.SetLayer(gameObject().layer());
  go.transform().SetParent(&transform(), false);
  go.transform().SetPositionAndRotation(wheel->position(), transform().rotation());
  Vec3 local = go.transform().localPosition();
  local.x = 0;
  go.transform().SetLocalPosition(local);
  const WheelSetting& s = bikeWheels.setting;
  w.collider = &go.AddComponentWith<eng::WheelCollider>([&](eng::WheelCollider& c) {
    c.suspensionDistance = s.Distance;
    c.radius = s.Radius;
    c.mass = s.Weight;
    eng::JointSpring spring = c.suspensionSpring();
    spring.spring = bikeSetting.springs;
    spring.damper = bikeSetting.dampers;
    c.SetSuspensionSpring(spring);
    eng::WheelFrictionCurve fwd = c.forwardFriction();
    fwd.extremumSlip = 0.4f;
    fwd.asymptoteSlip = 0.8f;
    fwd.asymptoteValue = 0.5f;
    fwd.stiffness = bikeSetting.stiffness;
    c.SetForwardFriction(fwd);
    eng::WheelFrictionCurve side = c.sidewaysFriction();
    side.extremumSlip = 0.2f;
    side.asymptoteSlip = 0.5f;
    side.asymptoteValue = 0.75f;
    side.stiffness = bikeSetting.stiffness;
    c.SetSidewaysFriction(side);
  });
}

// Runs before everything that uses accel, because FixedUpdate may flip its sign later in the step.
// An inactive bike gets all inputs zeroed, so it coasts against the idle brake torque. In simple
// mode a crash leaves the last values in place.
void BikeControl::ReadInput() {
  if (!activeControl) {
    accel = 0;
    steer = 0;
    brake = false;
    shift = false;
    return;
  }
  using eng::input::Input;
  using eng::input::KeyCode;
  if (controlMode == ControlMode::touch) {
    // The forward button wins when both are pressed. Touch mode leaves brake and shift as other
    // code set them.
    accel = accelFwd != 0 ? accelFwd : accelBack;
    steer = MoveTowards(steer, steerAmount, 0.07f);
  } else if (controlMode == ControlMode::simple && !crash) {
    steer = MoveTowards(steer, Input::GetAxis("Horizontal"), 0.1f);
    accel = Input::GetAxis("Vertical");
    brake = Input::GetButton("Jump");
    shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
  }
}

// Needs accel before the reverse flip, where a negative value still means the rider pulls back.
// The stiffness chosen here is divided by slip for the rear tyre in the wheel loop, so this call
// has to come first.
void BikeControl::BrakeLights() {
  const bool lit = accel < 0 || speed < 1;
  for (auto& ref : bikeLights.brakeLights) {
    eng::Light* l = ref.get();
    if (!l) continue;
    l->intensity = Lerp(l->intensity, lit ? 8.0f : 0.0f, 0.1f);
    bikeSetting.stiffness = lit ? 1.0f : 4.0f;
  }
}

void BikeControl::AutomaticGearbox() {
  if (!bikeSetting.automaticGear) return;
  // Pulling back in first gear brakes until the bike almost stands, and only below speed 1 does it
  // drop to reverse. Throttle in reverse selects first gear only below speed 5.
  if (currentGear == 1 && accel < 0) {
    if (speed < 1) ShiftDown();
  } else if (currentGear == 0 && accel > 0) {
    if (speed < 5) ShiftUp();
  } else if (motorRPM > bikeSetting.shiftUpRPM && accel > 0 && speed > 10 && !brake) {
    ShiftUp();
  } else if (motorRPM < bikeSetting.shiftDownRPM && currentGear >= 2) {
    ShiftDown();
  }
}

// Spends or refills the powerShift store and sets curTorque to match. FixedUpdate calls it once
// per wheel collider, so with two wheels the rates double: a full store of 100 drains at 20 a
// second, in 5 s, and refills at 10 a second.
void BikeControl::Boost(float dt, bool storeEmptyAtStart) {
  const float fraction = Clamp01(10 * dt);
  eng::AudioSource* nitro = bikeSounds.nitro.get();
  float emissionTarget = 0;
  if (shift && currentGear >= 2 && speed > 50 && shifmotor) {
    shifting = true;
    // An empty store locks the boost until it has refilled past 20, which stops it flickering on
    // and off at zero. The flag is sampled before the wheel loop, so both calls of a step judge
    // the same state.
    if (storeEmptyAtStart) shifmotor = false;
    powerShift = MoveTowards(powerShift, 0, 10 * dt);
    if (nitro) {
      nitro->SetVolume(Lerp(nitro->volume(), 1.0f, fraction));
      if (!nitro->isPlaying()) nitro->Play();
    }
    curTorque = powerShift > 0 ? bikeSetting.shiftPower : bikeSetting.bikePower;
    emissionTarget = powerShift > 0 ? 50.0f : 0.0f;
  } else {
    shifting = false;
    if (powerShift > 20) shifmotor = true;
    if (nitro) {
      nitro->SetVolume(MoveTowards(nitro->volume(), 0, 2 * dt));
      // The source stops only once the fade has reached silence, so the sound does not cut off.
      if (nitro->volume() <= 0 && nitro->isPlaying()) nitro->Stop();
    }
    powerShift = MoveTowards(powerShift, 100, 5 * dt);
    curTorque = bikeSetting.bikePower;
  }
  for (auto& ref : {bikeParticles.shiftParticle1, bikeParticles.shiftParticle2})
    if (eng::ParticleSystem* ps = ref.get())
      ps->emission.rateOverTime = Lerp(ps->emission.rateOverTime, emissionTarget, fraction);
}

bool BikeControl::GroundContact(int index, WheelComponent& w, float dt) {
  eng::WheelCollider* col = w.collider.get();
  eng::Rigidbody* rb = myRigidbody.get();
  eng::WheelHit hit;
  // While the front wheel is lifted for show, its collider may still touch the road; counting that
  // as contact would leave dust and skid marks under a raised wheel.
  const bool touching = col->GetGroundHit(hit) && !(index == 0 && Wheelie != 0);
  WheelSkidmarks* marks = col->GetComponent<WheelSkidmarks>();
  eng::Transform* axle = w.axle.get();
  const float travel = bikeWheels.setting.Distance;

  if (!touching) {
    // Both wheels write this flag and the rear one is handled last, so after the loop it holds the
    // rear wheel's answer.
    grounded = false;
    if (marks) SetColliderEnabled(marks, false);
    if (eng::GameObject* fx = Particle[index].get())
      if (auto* ps = fx->GetComponent<eng::ParticleSystem>()) ps->emission.enabled = false;
    if (axle) {
      Vec3 p = axle->localPosition();
      // A hanging wheel drops to the bottom of its suspension travel.
      p.y = w.startPos.y - travel;
      axle->SetLocalPosition(p);
    }
    return false;
  }

  // The effect object is made on a wheel's first contact and then reused, with an audio source
  // added if the prefab has none.
  if (!Particle[index] && bikeParticles.brakeParticlePrefab) {
    eng::GameObject& fx = eng::Instantiate(*bikeParticles.brakeParticlePrefab, hit.point, transform().rotation());
    fx.SetName("WheelParticle");
    fx.transform().SetParent(&transform(), true);
    if (!fx.GetComponent<eng::AudioSource>()) fx.AddComponent<eng::AudioSource>();
    Particle[index] = &fx;
  }
  eng::ParticleSystem* ps = nullptr;
  eng::AudioSource* sound = nullptr;
  if (eng::GameObject* fx = Particle[index].get()) {
    ps = fx->GetComponent<eng::ParticleSystem>();
    sound = fx->GetComponent<eng::AudioSource>();
  }
  const float sideSlip = std::fabs(hit.sidewaysSlip);
  bool dust = false;
  for (const HitGround& g : bikeSetting.hitGround) {
    if (!hit.collider || !hit.collider->CompareTag(g.tag)) continue;
    dust = g.grounded;
    // The clip changes only between plays, so a sound already running finishes with its old clip.
    // If several entries match the tag, the last one decides dust and colour.
    if (sound && !sound->isPlaying())
      sound->SetClip(((brake || sideSlip > 0.5f) && speed > 1 ? g.brakeSound : g.groundSound).get());
    if (ps) ps->main.startColor = g.brakeColor;
  }
  if (dust && speed > 5) {
    SetEmission(ps, true);
    if (sound) {
      sound->SetVolume(0.5f);
      if (!sound->isPlaying()) sound->Play();
    }
  } else if (sideSlip > 0.6f && speed > 1) {
    SetEmission(ps, true);
    if (sound) {
      sound->SetVolume(Clamp01(speed / 60));
      if (!sound->isPlaying()) sound->Play();
    }
  } else {
    if (ps) ps->emission.enabled = false;
    MoveVolume(sound, 0, Clamp01(10 * dt));
  }

  if (axle) {
    const Vec3 wheelPos = w.wheel ? w.wheel->position() : col->transform().position();
    Vec3 p = axle->localPosition();
    // Moves the axle by the gap between the tyre's edge and the contact point. With radius 0.3 and
    // the wheel centre 0.35 above the contact, it goes down 0.05; a centre at 0.25 raises it by
    // 0.05.
    p.y -= glm::dot(wheelPos - hit.point, transform().up()) - col->radius;
    p.y = Clamp(p.y, w.startPos.y - travel, w.startPos.y + travel);
    axle->SetLocalPosition(p);
  }
  if (rb) rb->SetAngularDrag(crash ? 0.0f : 10.0f);
  grounded = true;
  if (marks) SetColliderEnabled(marks, true);
  return true;
}

void BikeControl::FixedUpdate() {
  eng::Rigidbody* rb = myRigidbody.get();
  if (!rb) return;
  const float dt = eng::Time::fixedDeltaTime();
  const BikeSetting& s = bikeSetting;
  const bool storeEmptyAtStart = powerShift <= 0;

  // 1. Speed and body constraints.
  speed = eng::Magnitude(rb->velocity()) * 2.7f;
  // Upright riding locks roll in the physics body, and a crash frees it so the bike can tumble.
  // Both setters run only on a change.
  const uint32_t constraints = crash ? eng::RigidbodyConstraints::None : eng::RigidbodyConstraints::FreezeRotationZ;
  if (rb->constraints() != constraints) rb->SetConstraints(constraints);
  // Restores the riding centre of mass after the airborne branch below has moved it in an earlier
  // step.
  const Vec3 centre = crash ? Vec3(0) : s.shiftCentre;
  if (rb->centerOfMass() != centre) rb->SetCenterOfMass(centre);

  ReadInput();       // 2.
  BrakeLights();     // 3.
  AutomaticGearbox();  // 4.

  // 5. Reverse: the reverse throttle drives backward.
  if (speed < 1) Backward = true;
  if (currentGear != 0) Backward = false;
  // In reverse the pull-back input becomes positive, so the brake branch below is not taken, while
  // the negative gear ratio makes the torque point backward. With gears[0] at -10 this applies
  // below speed 100.
  if (currentGear == 0 && Backward && speed < s.gears[0] * -10) accel = -accel;

  // A smoothed target that settles at 5500 times accel: full throttle from rest gives 550, then
  // 1045, and creeps up to 5500.
  wantedRPM = 0.9f * wantedRPM + 550 * accel;  // 6.

  // 7. Per wheel.
  float rpmSum = 0;
  int drivenCount = 0;
  bool touching[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    WheelComponent& w = wheels[i];
    eng::WheelCollider* col = w.collider.get();
    if (!col) continue;
    if (w.drive) {  // a.
      ++drivenCount;
      // In neutral the wheels say nothing about the engine, so the throttle itself supplies the
      // revs.
      if (InNeutral()) rpmSum += 2 * s.idleRPM * accel;
      else if (brake && currentGear <= 1) rpmSum += accel * s.idleRPM;
      else rpmSum += col->rpm();
    }
    // Riding uses the wheel collider and a crash the visual wheel's own collider, so just one of
    // the two is active at a time.
    SetColliderEnabled(col, !crash);  // b.
    if (w.wheel) SetColliderEnabled(w.wheel->GetComponent<eng::Collider>(), crash);

    // c. Brakes and slip.
    if (!brake && accel >= 0) {
      col->brakeTorque = accel == 0 ? 3000.0f : 0.0f;
      slip = Lerp(slip, 1.0f, 0.02f);
      w_rotate = w.rotation;
    } else if (brake && accel > 0 && w.drive) {
      slip = Lerp(slip, s.slipBrake, Clamp01(accel * 0.01f));
      wantedRPM = 0;
      col->brakeTorque = s.brakePower;
      w.rotation = w_rotate;
    } else if (accel < 0 || (brake && accel == 0 && w.drive)) {
      slip = Lerp(slip, 1.0f, speed > 1 ? 0.002f : 0.02f);
      wantedRPM = 0;
      col->brakeTorque = s.brakePower;
      w.rotation = w_rotate;
    }

    // A higher slip means less rear grip: stiffness 1 with slip 2 gives 0.5. The zero test guards
    // the division.
    if (w.drive && slip != 0) {  // d. Rear grip.
      eng::WheelFrictionCurve f = col->forwardFriction();
      eng::WheelFrictionCurve side = col->sidewaysFriction();
      f.stiffness = side.stiffness = s.stiffness / slip;
      col->SetForwardFriction(f);
      col->SetSidewaysFriction(side);
    }

    Boost(dt, storeEmptyAtStart);  // e.

    // f. Visual spin.
    w.rotation = eng::Repeat(w.rotation + dt * col->rpm() * 360.0f / 60.0f, 360.0f);
    if (eng::Transform* vis = w.wheel.get()) vis->SetLocalRotation(eng::FromEuler(w.rotation, 0, 0));

    touching[i] = GroundContact(i, w, dt);  // g.
  }
  // With both wheels in the air the bike gets extra downward force and a light angular drag in
  // place of the strong one used on the ground.
  if (!touching[0] && !touching[1]) {
    rb->SetCenterOfMass(Vec3(0, 0.2f, 0));
    rb->SetAngularDrag(1);
    rb->AddForce(Vec3(0, -10000, 0));
  }

  // 8. Engine speed and torque.
  const int gearCount = static_cast<int>(s.gears.size());
  const float ratio = currentGear >= 0 && currentGear < gearCount ? s.gears[currentGear] : 0.0f;
  const float average = drivenCount >= 2 ? rpmSum / drivenCount : rpmSum;
  // Only a twentieth of the new value enters each step, so the revs lag behind wheel speed and
  // gear changes. The absolute value keeps them positive in reverse, where the ratio is negative.
  motorRPM = 0.95f * motorRPM + 0.05f * std::fabs(average * ratio);
  // Acts as a rev limiter: passing 5500 throws the engine back to 5200, from where it can climb
  // again.
  if (motorRPM > 5500) motorRPM = 5200;
  const int last = static_cast<int>(efficiencyTable.size()) - 1;
  // Each entry covers 250 rpm, and the clamp keeps high revs on the last one. At 2000 rpm the
  // index is 8 and the efficiency 1.0, so 120 power in first gear (ratio 9) gives a torque of
  // 1080.
  const int index = std::clamp(static_cast<int>(motorRPM / efficiencyTableStep), 0, last);
  const float torque = curTorque * ratio * efficiencyTable[index];

  // 9. Motor and brake torques, steering.
  for (WheelComponent& w : wheels) {
    eng::WheelCollider* col = w.collider.get();
    if (!col) continue;
    if (w.drive) {
      // Drive is cut once the wheel turns faster than the throttle asks for, so wantedRPM works as
      // a speed governor.
      if (std::fabs(col->rpm()) > std::fabs(wantedRPM) || brake || accel == 0 || InNeutral()) {
        col->motorTorque = 0;
      } else if ((currentGear > 0 && speed < s.LimitForwardSpeed) ||
                 (currentGear == 0 && speed < s.LimitBackwardSpeed)) {
        // Builds up over several steps and levels off at ten times torque.
        col->motorTorque = 0.9f * col->motorTorque + torque;
      } else {
        col->motorTorque = 0;
        col->brakeTorque = 2000;
      }
    }
    // Steering narrows with speed: with a limit of 30 degrees, speed 90 divides by 3 and leaves
    // 10. Below speed 30 the divisor stays 1. The rear wheel has maxSteer 0 and never turns.
    col->steerAngle = steer * w.maxSteer / Clamp(speed / s.maxSteerAngle, 1.0f, s.maxSteerAngle);
  }

  EngineSound();  // 10.
}

void BikeControl::EngineSound() {
  const BikeSetting& s = bikeSetting;
  // With the default settings, idle at 700 rpm gives 1.2 and the upshift point at 4000 gives 2.2.
  Pitch = Clamp((motorRPM - s.idleRPM) / (s.shiftUpRPM - s.idleRPM) + 1.2f, 1.0f, 10.0f);
  shiftTime = MoveTowards(shiftTime, 0, 0.1f);
  eng::AudioSource* idle = bikeSounds.IdleEngine.get();
  eng::AudioSource* low = bikeSounds.LowEngine.get();
  eng::AudioSource* high = bikeSounds.HighEngine.get();
  if (Pitch == 1 || currentGear == 0) {
    MoveVolume(idle, 1, 0.1f);
    MoveVolume(low, 0.5f, 0.1f);
    MoveVolume(high, 0, 0.1f);
    return;
  }
  MoveVolume(idle, 1.8f - Pitch, 0.1f);
  // The high sound takes over when the pitch rises or the throttle is open, but not until
  // shiftTime has run out, about 10 physics steps after an upshift and 20 after a downshift.
  const bool pulling = (Pitch > PitchDelay || accel > 0) && shiftTime == 0;
  MoveVolume(low, pulling ? 0.0f : 1.0f, 0.2f);
  MoveVolume(high, pulling ? 1.0f : 0.0f, 0.2f);
  if (low) low->SetPitch(Pitch);
  if (high) high->SetPitch(Pitch);
  PitchDelay = Pitch;
}

void BikeControl::ShiftUp() {
  const float now = static_cast<float>(eng::Time::timeSinceLevelLoad());
  if (now < shiftDelay) return;
  if (currentGear >= static_cast<int>(bikeSetting.gears.size()) - 1) return;
  // A manual box passes through neutral, which shares gear 0 with reverse and differs only by
  // NeutralGear.
  if (!bikeSetting.automaticGear && currentGear == 0) {
    if (!NeutralGear) {
      NeutralGear = true;  // out of reverse into neutral
    } else {
      NeutralGear = false;
      currentGear = 1;
    }
  } else {
    ++currentGear;
  }
  if (eng::AudioSource* a = bikeSounds.switchGear.get()) a->Play();
  shiftTime = 1;
  // Blocks both directions for a second, which keeps the automatic gearbox from hunting between
  // gears; a downshift blocks for only 0.1 s.
  shiftDelay = now + 1;
}

void BikeControl::ShiftDown() {
  const float now = static_cast<float>(eng::Time::timeSinceLevelLoad());
  if (now < shiftDelay) return;
  if (currentGear == 0 && !NeutralGear) return;
  if (bikeSetting.automaticGear) {
    if (currentGear == 0) return;  // the automatic gearbox has no neutral below reverse
    --currentGear;
  } else if (currentGear == 0) {
    NeutralGear = false;  // out of neutral into reverse
  } else if (currentGear == 1) {
    currentGear = 0;
    NeutralGear = true;
  } else {
    --currentGear;
  }
  if (eng::AudioSource* a = bikeSounds.switchGear.get()) a->Play();
  shiftTime = 2;
  shiftDelay = now + 0.1f;
}

void BikeControl::Update() {
  using eng::input::Input;
  using eng::input::KeyCode;
  const float dt = eng::Time::deltaTime();
  const BikeSetting& s = bikeSetting;
  if (!s.automaticGear && activeControl) {
    if (Input::GetKeyDown(KeyCode::PageUp)) ShiftUp();
    if (Input::GetKeyDown(KeyCode::PageDown)) ShiftDown();
  }

  steer2 = eng::LerpAngle(steer2, -steer * s.maxSteerAngle, Clamp01(10 * dt));
  // Lean grows with speed up to 100: full steer of 30 degrees times maxTurn 1.5 gives 45 degrees
  // there, and half of that at speed 50.
  MotorRotation = Lerp(MotorRotation, steer2 * s.maxTurn * Clamp01(speed / 100), Clamp01(5 * dt));

  if (eng::Transform* bar = s.bikeSteer.get()) {
    const float angle = wheels[0].collider ? wheels[0].collider->steerAngle : 0.0f;
    bar->SetLocalRotation(SteerRotation * eng::FromEuler(0, angle, 0));
  }

  eng::Transform* body = s.MainBody.get();
  if (crash) {
    if (body) body->SetLocalRotation(eng::QuatIdentity());
    Wheelie = 0;
    return;
  }
  const float roll = transform().eulerAngles().z;
  // A bike rolled more than halfway over is held at 180 degrees, not swung back through a half
  // turn.
  flipRotate = roll > 90 && roll < 270 ? 180.0f : 0.0f;
  Wheelie = Clamp(Wheelie, 0.0f, s.maxWheelie);
  // Boost runs only above speed 50, so the divisor exceeds 1 here. At speed 100 the front rises 15
  // degrees a second, and it falls at 78 once boost ends.
  if (shifting)
    Wheelie += s.speedWheelie * dt / (speed / 50);
  else
    Wheelie = MoveTowards(Wheelie, 0, 2.6f * s.speedWheelie * dt);
  // The lift never shows beyond its limit, not even in the frame that reaches it.
  Wheelie = Clamp(Wheelie, 0.0f, s.maxWheelie);
  deltaRotation1 = eng::FromEuler(-Wheelie, 0, flipRotate - roll + MotorRotation);
  if (body) body->SetLocalRotation(deltaRotation1);
  deltaRotation2 = eng::FromEuler(0, 0, flipRotate - roll);
  if (eng::Rigidbody* rb = myRigidbody.get()) {
    // Cancels the body's roll about its own length axis: a roll of 10 gives a turn of -10. The
    // visual model adds lean and wheelie on top, so neither affects the physics.
    if (flipRotate - roll != 0) rb->SetRotation(rb->rotation() * deltaRotation2);
  }
}

void BikeControl::OnCollisionEnter(const eng::Collision&) {
  if (eng::AudioSource* a = bikeSounds.lowCrash.get()) a->Play();
}
