/*
 * Steers and powers one traffic car by splitting the work between the frame and the physics step,
 * which meet in the raw inputs. Navigation picks the leg, the heading of the navigator and
 * desiredSpeed; the physics step turns these into throttleInputRaw, brakeInputRaw and
 * steerInputRaw; the next frame smooths and clamps them, and WheelForces writes the result to the
 * wheel colliders. ForwardRays leaves its braking distance for the pedals of the following step,
 * while SideRays overrides the steering during a pass. Awake must have made the guides and sound
 * sources before these passes can use them, and ResetVehicle brings the running state back to rest
 * on enabling and disabling.
 */
#include "aircraft_traffic/traffic/lanix_car_controller.h"

#include <algorithm>
#include <cmath>

#include "aircraft_traffic/traffic/lanix.h"
#include "aircraft_traffic/traffic/lanix_lane.h"
#include "aircraft_traffic/traffic/lanix_scene_manager.h"
#include "aircraft_traffic/traffic/lanix_waypoint.h"
#include "engine/audio/audio.h"
#include "engine/core/layers.h"
#include "engine/core/ops.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"

using eng::Vec3;

namespace {

// The factor is about 0.377, so a wheel of 0.35 m radius at 500 rpm gives roughly 66 km/h.
constexpr float kRpmToKmh = 2 * eng::kPi * 60 / 1000;  // wheel rpm × radius → km/h

// The child takes the parent's layer and a zeroed local pose, so a guide starts exactly on the
// car's origin and axes.
eng::Transform& NewChild(eng::Transform& parent, const char* name) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.SetLayer(parent.gameObject().layer());
  go.transform().SetParent(&parent, false);
  go.transform().SetLocalPosition(Vec3(0));
  go.transform().SetLocalRotation(eng::QuatIdentity());
  return go.transform();
}

// Dropping the height keeps headings and steering angles in the ground plane, so a slope does not
// add to them.
Vec3 Flat(const Vec3& v) { return Vec3(v.x, 0, v.z); }

// Gives -1 for a missing collider, which ForwardRays tells apart from a real layer by testing for
// layer >= 0.
int LayerOf(const eng::Collider* c) { return c ? c->gameObject().layer() : -1; }

}  // namespace

ENG_OP(Lanix_CarController, Reverse);

// ---------------------------------------------------------------- properties

eng::Rigidbody* Lanix_CarController::Rigid() {
  // An assigned body wins over the component search. An empty result is not remembered as found,
  // so a car without a body searches again at each call and callers must be ready for null.
  if (!*rigidCache_) *rigidCache_ = rigid ? rigid.get() : GetComponent<eng::Rigidbody>();
  return rigidCache_->get();
}

Lanix_Lane* Lanix_CarController::CurrentLane() const {
  return currentWaypoint ? currentWaypoint->connectedLane.get() : nullptr;
}

Lanix_Lane* Lanix_CarController::NextLane() const {
  return nextWaypoint ? nextWaypoint->connectedLane.get() : nullptr;
}

void Lanix_CarController::SetWaypoint(Lanix_Waypoint* waypoint) { currentWaypoint = waypoint; }

float Lanix_CarController::GearRatio() const {
  // Without gears the ratio is 1, which keeps the division by the ratio in Engine defined.
  if (gearRatios.empty()) return 1;
  return gearRatios[static_cast<size_t>(std::clamp(currentGear, 0, static_cast<int>(gearRatios.size()) - 1))];
}

// Splits the top speed evenly over the gears and shifts at a fraction of each share. With 160
// km/h, six gears and a threshold of 0.8, gear 0 hands over at about 21.3 km/h and gear 1 at about
// 42.7.
float Lanix_CarController::GearShiftSpeed(int gear) const {
  const float n = static_cast<float>(std::max<size_t>(gearRatios.size(), 1));
  return maximumSpeed / n * static_cast<float>(gear + 1) * gearShiftThreshold;
}

// The renderer bounds are aligned to the world axes, so a turned car would measure too wide and
// too long; the rotation is therefore cleared for the measurement and put back at once. Only the
// extents are used, which makes the box symmetric about the car's origin.
void Lanix_CarController::CalculateBounds() {
  eng::Transform& t = transform();
  const eng::Quat saved = t.rotation();
  t.SetRotation(eng::QuatIdentity());
  const eng::Bounds b = Lanix_GetBounds::GetBounds(gameObject());
  t.SetRotation(saved);
  bounds.front = b.extents.z;
  bounds.rear = -b.extents.z;
  bounds.right = b.extents.x;
  bounds.left = -b.extents.x;
  bounds.up = b.extents.y;
  bounds.down = -b.extents.y;
}

// With the default values the curve runs from 100 Nm at 800 rpm over 200 Nm at 4000 rpm to about
// 133 Nm at 7000 rpm. Later changes to these fields have no effect until it is built again.
void Lanix_CarController::CreateEngineTorqueCurve() {
  engineTorqueCurve = eng::AnimationCurve::Smooth(
      {{minEngineRPM, engineTorque / 2}, {maxEngineTorqueAtRPM, engineTorque}, {maxEngineRPM, engineTorque / 1.5f}});
}

// ---------------------------------------------------------------- life cycle

void Lanix_CarController::Awake() {
  if (autoGenerateEngineRPMCurve) CreateEngineTorqueCurve();
  eng::Rigidbody* rb = Rigid();
  // The marker's world position is converted into the car's own axes before it is handed to the
  // body.
  if (rb && COM) rb->SetCenterOfMass(transform().InverseTransformPoint(COM->position()));
  // Keeps the configured reach as the base and lower limit, because ForwardRays overwrites
  // raycastDistance with a value that depends on speed.
  raycastDistanceOrg = raycastDistance;

  // Guides made once; a copy of a car that already has them keeps its own.
  if (!navigator) navigator = &NewChild(transform(), "Navigator");
  if (!navigatorPoint) navigatorPoint = &NewChild(transform(), "NavigatorPoint");
  if (!projection) {
    eng::Transform& p = NewChild(transform(), "Projector");
    p.SetLocalPosition(Vec3(0, 0, bounds.front));
    // Width and height come from the scale, while the depth scale stays 1 so that SizeProjector
    // can set the length directly in metres.
    p.SetLocalScale(Vec3(2 * bounds.right, 2 * bounds.up, 1));
    projection = &p.gameObject().AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.isTrigger = true; });
  }

  // Sound sources, made only for the clips the car has.
  auto source = [&](eng::AudioClip* clip, float volume, bool loop, bool playNow) -> eng::AudioSource* {
    // A missing clip leaves the source empty; Audio checks each source before using it.
    if (!clip) return nullptr;
    return &Lanix::NewAudioSource(gameObject(), Vec3(0), clip->name(), minAudioRadius, maxAudioRadius, volume, clip,
                                  loop, playNow);
  };
  // Both engine loops start playing at volume 0 and get their loudness from Audio. The horn below
  // neither loops nor starts by itself.
  if (!engineSoundOnSource) engineSoundOnSource = source(engineSoundOn.get(), 0, true, true);
  if (!engineSoundOffSource) engineSoundOffSource = source(engineSoundOff.get(), 0, true, true);
  if (!hornSource) hornSource = source(horn.get(), 0.5f, false, false);

  // The substep setting is made once, through the first wheel that has a collider, and the loop
  // then ends.
  for (const Wheel& w : wheels) {
    if (eng::WheelCollider* wc = w.wheelCollider.get()) {
      wc->ConfigureVehicleSubsteps(5, 9, 6);
      break;
    }
  }
}

void Lanix_CarController::OnEnable() {
  sceneManager();  // the registry must exist to hear the announcement
  OnTrafficSpawned(this);
  // The offset is added at each enabling to the position the car has at that moment, so whoever
  // places a car sets its position before activating it.
  transform().SetPosition(transform().position() + spawnPositionOffset);
  // A waypoint assigned beforehand is kept. ResetVehicle, called next, does not touch the
  // waypoints, so the route chosen here survives it.
  if (!currentWaypoint) FindClosestWaypoint();
  ResetVehicle();
  if (!paints.empty()) PaintBody();
  outputEvent_OnEnable.Invoke(Lanix_Output{});
}

void Lanix_CarController::OnDisable() {
  OnTrafficDeSpawned(this);
  ResetVehicle();
  outputEvent_OnDisable.Invoke(Lanix_Output{});
}

// Scans the whole registry, comparing squared distances to spare the square roots. With no
// registry or no live waypoint the route stays as it was.
void Lanix_CarController::FindClosestWaypoint() {
  Lanix_SceneManager* registry = sceneManager();
  if (!registry) return;
  const Vec3 p = transform().position();
  Lanix_Waypoint* best = nullptr;
  float bestSqr = eng::Infinity;
  for (const auto& w : registry->allWaypoints) {
    if (!w) continue;
    const float d = eng::SqrMagnitude(w->transform().position() - p);
    if (d < bestSqr) {
      bestSqr = d;
      best = w.get();
    }
  }
  if (!best) return;
  currentWaypoint = best;
  // The next waypoint starts as the same one, so the first PassWaypoint keeps it current and reads
  // its successor only then.
  nextWaypoint = best;
  pastWaypoint = best->previousWaypoint;
}

void Lanix_CarController::PaintBody() {
  // One colour is drawn per call and shared by all the painted parts, so they match.
  const eng::Color c = Lanix::RandomColorHSV();
  for (const Paint& p : paints) {
    eng::Renderer* r = p.meshRenderer.get();
    if (!r || r->materialCount() == 0) continue;
    std::vector<eng::Material*> mats = r->materials();
    // An index outside the material list or an empty slot skips this part and leaves the others to
    // be painted.
    if (p.materialIndex < 0 || p.materialIndex >= static_cast<int>(mats.size()) || !mats[p.materialIndex]) continue;
    mats[p.materialIndex]->SetColor(p.colorString, c);
  }
}

// Clears inputs, drivetrain, route flags, timers and motion, but leaves the waypoints and the ray
// reach alone. State added to the class that must not leak from one activation into the next
// belongs here.
void Lanix_CarController::ResetVehicle() {
  throttleInput = brakeInput = steerInput = clutchInput = fuelInput = idleInput = 0;
  throttleInputRaw = brakeInputRaw = steerInputRaw = clutchInputRaw = 0;
  clutchVelocity = engineVelocity = 0;
  tractionWheelRPM2EngineRPM = wheelRPM2Speed = targetWheelSpeedForCurrentGear = 0;
  currentGear = 0;
  gearShiftingNow = false;
  lastTimeShifted = 0;
  desiredSpeed = 0;
  direction = 1;
  currentSpeed = 0;
  waitingAtWaypoint = 0;
  stopNow = interconnecting = willTurnLeft = willTurnRight = crashed = stoppedForReason = passingObstacle = false;
  // A manoeuvre cut short by deactivation would otherwise freeze the inputs of the next run.
  ignoreInputs = false;
  stoppedTime = overtakingTimer = waitForHorn = raycastHitDistance = indicatorTimer = 0;
  m_disableAfterCrash = m_checkUpsideDown = 0;
  raycastedVehicle = nullptr;
  if (eng::Rigidbody* rb = Rigid()) {
    rb->SetVelocity(Vec3(0));
    rb->SetAngularVelocity(Vec3(0));
  }
  for (const Wheel& w : wheels) {
    if (eng::WheelCollider* wc = w.wheelCollider.get()) {
      wc->motorTorque = 0;
      wc->steerAngle = 0;
      wc->brakeTorque = 0;
    }
  }
  // A running engine restarts at its idle speed instead of winding up from zero; one that is off
  // starts at 0.
  wantedEngineRPMRaw = currentEngineRPM = engineRunning ? minEngineRPM : 0;
  if (engineSoundOnSource) engineSoundOnSource->SetVolume(0);
  if (engineSoundOffSource) engineSoundOffSource->SetVolume(0);
}

void Lanix_CarController::OnCollisionEnter(const eng::Collision& collision) {
  outputEvent_OnCollision.Invoke(Lanix_Output{});
  // The event above fires for each contact, but only a hit of at least crashImpact on a car with
  // canCrash marks a crash. A further hard hit restarts the countdown, and a disableAfterCrash of
  // 0 leaves the wreck in place because Others counts only positive values.
  if (canCrash && eng::Magnitude(collision.relativeVelocity) >= crashImpact) {
    crashed = true;
    m_disableAfterCrash = disableAfterCrash;
  }
}

// ---------------------------------------------------------------- each frame

void Lanix_CarController::Update() {
  // The order matters: Inputs reads the stopNow that Navigation set in the frame before, and
  // Lights shows the turn signals Navigation has just chosen. Optimization runs after WheelAlign
  // and Lights, so its verdict reaches them one frame later but reaches Audio at once.
  Inputs();
  ClampInputs();
  Navigation();
  WheelAlign();
  Lights();
  Optimization();
  Audio();
  Takeover();
  Others();
  // Despite its name this is a countdown: ChangeGear sets it to 1 and it falls to 0 over the
  // following second.
  lastTimeShifted = std::clamp(lastTimeShifted - eng::Time::deltaTime(), 0.0f, 10.0f);
}

void Lanix_CarController::Inputs() {
  // During the reversing manoeuvre the values written by Reverse must stand, so neither the raw
  // inputs nor a stop replaces them.
  if (ignoreInputs) return;
  // Overrides the pedals at once, without smoothing; the steering keeps its last value.
  if (crashed || stopNow) {
    throttleInput = 0;
    brakeInput = 1;
    return;
  }
  if (smoothInputs) {
    const float dt = eng::Time::deltaTime();
    // The rates are per second: the throttle needs 0.2 s for its full travel and the brake 0.1 s,
    // so the car brakes more promptly than it accelerates.
    throttleInput = eng::MoveTowards(throttleInput, throttleInputRaw, dt * 5);
    brakeInput = eng::MoveTowards(brakeInput, brakeInputRaw, dt * 10);
    steerInput = eng::MoveTowards(steerInput, steerInputRaw, dt * 10);
  } else {
    throttleInput = throttleInputRaw;
    brakeInput = brakeInputRaw;
    steerInput = steerInputRaw;
  }
}

// The raw values can leave their ranges: Brake can ask for 1.2 when over speed at full steer,
// Throttle can go below 0 near an obstacle, and SideRays asks for up to 2 either way. Clamping
// after the smoothing keeps what WheelForces reads in range.
void Lanix_CarController::ClampInputs() {
  throttleInput = eng::Clamp01(throttleInput);
  brakeInput = eng::Clamp01(brakeInput);
  throttleInputRaw = eng::Clamp01(throttleInputRaw);
  brakeInputRaw = eng::Clamp01(brakeInputRaw);
  steerInput = std::clamp(steerInput, -1.0f, 1.0f);
  steerInputRaw = std::clamp(steerInputRaw, -1.0f, 1.0f);
}

// Drops the next and past waypoints and the wanted speed but keeps currentWaypoint, so callers
// that need a stopped car rely on the crash flag or on the waypoint being empty.
void Lanix_CarController::ClearRoute() {
  if (navigator) navigator->SetLocalRotation(eng::QuatIdentity());
  if (navigatorPoint) navigatorPoint->SetPosition(transform().position());
  interconnecting = willTurnLeft = willTurnRight = false;
  nextWaypoint = nullptr;
  pastWaypoint = nullptr;
  desiredSpeed = 0;
}

void Lanix_CarController::Navigation() {
  if (crashed || !currentWaypoint) {
    ClearRoute();
    SizeProjector();
    return;
  }
  const float dt = eng::Time::deltaTime();
  overtakingTimer = std::max(0.0f, overtakingTimer - dt);
  waitingAtWaypoint = std::max(0.0f, waitingAtWaypoint - dt);
  // Both flags follow overtakingTimer, which SideRays sets back to 1 at each sighting. Side
  // sensing therefore goes on for about a second after the last obstacle was seen.
  useSideRaycasts = passingObstacle = overtakingTimer > 0;
  stopNow = waitingAtWaypoint > 0;

  eng::Transform& t = transform();
  const Vec3 carPos = t.position();
  const Vec3 cur = currentWaypoint->transform().position();

  // Look-ahead point on the current leg, a little further along the faster the car goes.
  Vec3 look = carPos;
  if (pastWaypoint) {
    const Vec3 past = pastWaypoint->transform().position();
    // Projects the car onto the leg and moves the point ahead by (speed + 10) * lookAhead: with
    // the default 0.125 that is 1.25 m at rest and 10 m at 70 km/h. The clamp to the leg's ends
    // keeps it from running beyond the current waypoint.
    Vec3 p = Lanix::NearestPointOnLine(past, cur - past, carPos);
    p += eng::Normalized(cur - past) * ((currentSpeed + 10) * lookAhead);
    look = Lanix::ClampVector(p, past, cur);
  }
  if (navigatorPoint) navigatorPoint->SetPosition(look);
  if (navigator) {
    // With no past waypoint there is no leg to follow, so the car aims straight at the current
    // one. An aim of almost no length has no direction and leaves the navigator as it was.
    const Vec3 aim = Flat((pastWaypoint ? look : cur) - navigator->position());
    if (eng::SqrMagnitude(aim) > 1e-8f) navigator->SetRotation(eng::LookRotation(eng::Normalized(aim)));
  }

  const Vec3 toWaypoint = cur - carPos;
  // Reach is judged from the look-ahead point and not from the car, so a faster car changes to the
  // next leg earlier.
  const bool reached = eng::Distance(look, cur) <= currentWaypoint->radius;
  // Covers a waypoint missed by more than its radius: once it lies behind the car within 10 m it
  // counts as passed, and the car does not turn round for it.
  const bool behind = eng::Magnitude(toWaypoint) < 10 && glm::dot(t.forward(), toWaypoint) < 0;
  if (reached || behind) {
    PassWaypoint();
    // The route has ended. With no current waypoint, Throttle gives nothing and Brake asks for
    // full braking.
    if (!currentWaypoint) {
      ClearRoute();
      SizeProjector();
      return;
    }
  }

  Lanix_Waypoint& w = *currentWaypoint;
  desiredSpeed = interconnecting ? w.desiredSpeedForInterConnectionWaypoint : w.desiredSpeedForNextWaypoint;
  // Within 60 m the waypoint's speed is scaled from 1.25 down to 0.75 as the point nears it: a
  // speed of 50 becomes 62.5 at 60 m, 50 at 30 m and 37.5 at the waypoint. Farther away the car
  // may use its top speed.
  const float d = eng::Distance(navigatorPoint ? navigatorPoint->position() : look, w.transform().position());
  if (d > 60)
    desiredSpeed = maximumSpeed;
  else if (desiredSpeed != 0)
    desiredSpeed *= 0.75f + 0.5f * std::min(d / 60.0f, 1.0f);

  willTurnLeft = willTurnRight = false;
  if (nextWaypoint && eng::Distance(carPos, w.transform().position()) < 40) {
    // For level headings this is the sine of the angle between the car and the next waypoint's
    // direction, positive to the right. The limit of 0.5 thus signals turns from 30 degrees on.
    const float turn = glm::dot(glm::cross(t.forward(), nextWaypoint->transform().forward()), eng::vec3::up);
    willTurnRight = turn >= 0.5f;
    willTurnLeft = turn <= -0.5f;
  }
  SizeProjector();
}

// Shifts the route by one waypoint and chooses the one after it. The caller must make sure
// currentWaypoint is set, and must check it again afterwards because it can become empty here.
void Lanix_CarController::PassWaypoint() {
  Lanix_Waypoint* passed = currentWaypoint.get();
  // Navigation has already worked out stopNow for this frame, so the wait takes hold in the next
  // one.
  if (passed->wait > 0) waitingAtWaypoint = passed->wait;
  pastWaypoint = passed;
  currentWaypoint = nextWaypoint;
  interconnecting = false;
  Lanix_Waypoint* now = currentWaypoint.get();
  if (!now) {
    nextWaypoint = nullptr;
    return;
  }
  Lanix_Waypoint* link = now->interConnectionWaypoint.get();
  const bool turnOff = link && eng::Random::Range(0, 3) == 1;
  // A turn-off is taken only into a lane that allows this kind of car; a lane's end leads on
  // through its link.
  Lanix_Waypoint* next = now->nextWaypoint.get();
  // A chance turn-off needs a connected lane that admits this vehicle type. At a lane's end the
  // link is taken without that check, and if there is no link either, nextWaypoint stays empty and
  // the route ends one waypoint later.
  if (turnOff && link->connectedLane && Lanix::EqualVehicleType(vehicleType, *link->connectedLane))
    next = link;
  else if (!next)
    next = link;
  nextWaypoint = next;
  // The leg's speed is the one of the way actually taken.
  interconnecting = next && next == link;
}

void Lanix_CarController::SizeProjector() {
  eng::BoxCollider* box = projection.get();
  if (!box) return;
  // Whole values: an assignment tells the physics world which collider changed.
  box->size = Vec3(box->size.x, box->size.y, currentSpeed * 0.25f);
  // The centre lies at half the length, so the box starts at the front bumper and grows only
  // forward: at 80 km/h it is 20 m long with its centre 10 m ahead.
  box->center = Vec3(box->center.x, box->center.y, currentSpeed * 0.125f);
  box->transform().SetLocalRotation(eng::AngleAxis(steerAngle * steerInput, eng::vec3::up));
}

// Moves only the visible wheels to the pose the physics found; skipping it for a distant car does
// not change how it drives.
void Lanix_CarController::WheelAlign() {
  if (!wheelAligning) return;
  for (const Wheel& w : wheels) {
    eng::WheelCollider* wc = w.wheelCollider.get();
    eng::Transform* model = w.wheelModel.get();
    if (!wc || !model) continue;
    Vec3 p;
    eng::Quat q;
    wc->GetWorldPose(p, q);
    model->SetPositionAndRotation(p, q);
  }
}

void Lanix_CarController::Others() {
  const float dt = eng::Time::deltaTime();
  if (m_disableAfterCrash > 0) {
    m_disableAfterCrash -= dt;
    if (m_disableAfterCrash < 0) {
      m_disableAfterCrash = 0;
      // The car is inactive from here on, so the rest of the method is skipped.
      gameObject().SetActive(false);
      return;
    }
  }
  if (checkUpsideDown) {
    eng::Transform& t = transform();
    // The test holds once the body's up axis leans more than about 84 degrees from vertical, so a
    // car lying on its side counts too.
    if (glm::dot(t.up(), eng::vec3::down) > -0.1f) m_checkUpsideDown += dt;
    if (m_checkUpsideDown >= 3) {
      m_checkUpsideDown = 0;
      // The heading is read before the rotation is cleared, then restored without its pitch, so
      // the car stands level and faces the way it did. A car pointing straight up or down has no
      // flat heading and keeps the neutral rotation.
      const Vec3 forward = t.forward();
      t.SetRotation(eng::QuatIdentity());
      const Vec3 flat = Flat(forward);
      if (eng::SqrMagnitude(flat) > 1e-8f) t.SetForward(eng::Normalized(flat));
    }
  }
}

// ---------------------------------------------------------------- each physics step

void Lanix_CarController::FixedUpdate() {
  // Converts m/s to km/h, so 10 m/s reads as 36. It comes first because the steps below work with
  // this speed. Steering must precede SideRays, which overwrites its result, and WheelForces comes
  // last to use the torque inputs of this same step.
  if (eng::Rigidbody* rb = Rigid()) currentSpeed = eng::Magnitude(rb->velocity()) * 3.6f;
  Throttle();
  Brake();
  Engine();
  Clutch();
  Gearbox();
  Steering();
  ForwardRays();
  SideRays();
  WheelForces();
}

void Lanix_CarController::Throttle() {
  if (!currentWaypoint) {
    throttleInputRaw = 0;
    return;
  }
  // The throttle eases off as the car nears its wanted speed and in bends: at 30 of 60 km/h with
  // half steer it is 1 - 0.5 - 0.1 = 0.4. A wanted speed of 0 is caught before the division.
  const float r = desiredSpeed > 0 ? eng::Clamp01(currentSpeed / desiredSpeed) : 0.0f;
  float t = 1 - r - std::fabs(steerInput) / 5;
  if (currentSpeed > desiredSpeed)
    t = 0;
  else if (currentSpeed < 15)
    t = std::max(t, 0.1f);  // enough to pull away
  // Brake runs after this method, so the value read here is the one from the step before.
  if (brakeInputRaw > 0.05f || gearShiftingNow) t = 0;
  // Takes off more the closer the obstacle is: a hit at 2 m with a reach of 3 m costs a third of
  // the throttle.
  if (raycastHitDistance > 0) t -= 1 - eng::Clamp01(raycastHitDistance / raycastDistance);
  throttleInputRaw = t;
}

void Lanix_CarController::Brake() {
  if (!currentWaypoint) {
    brakeInputRaw = 1;
    return;
  }
  // From 15 km/h up, excess speed asks for the full brake and steering adds up to 0.2. Below that
  // only an obstacle brakes the car, which lets it creep.
  if (currentSpeed >= 15)
    brakeInputRaw = (currentSpeed > desiredSpeed ? 1.0f : 0.0f) + std::fabs(steerInput) / 5;
  else
    brakeInputRaw = 0;
  // An obstacle replaces the speed-based value instead of adding to it: 1 m away with a reach of 4
  // m gives 0.75.
  if (raycastHitDistance > 0) brakeInputRaw = 1 - eng::Clamp01(raycastHitDistance / raycastDistance);
}

void Lanix_CarController::Engine() {
  const float dt = eng::Time::deltaTime();
  const float rpm = currentEngineRPM;
  const float idleTop = 1.2f * minEngineRPM;
  // Idle fuel fades out up to 1.2 times the idle speed. With 800 rpm the limit is 960, so 480 rpm
  // gives 0.5 and 800 rpm about 0.17.
  idleInput = engineRunning && rpm <= idleTop ? 1 - eng::Clamp01(rpm / idleTop) : 0.0f;
  fuelInput = eng::Clamp01(throttleInput + idleInput);
  // Cuts the fuel at the rev limit and when the engine is off, whatever the throttle asks for.
  if (rpm >= maxEngineRPM || !engineRunning) fuelInput = 0;

  float rpmSum = 0, radiusSum = 0;
  int n = 0;
  for (const Wheel& w : wheels) {
    eng::WheelCollider* wc = w.wheelCollider.get();
    if (!w.isTraction || !wc) continue;
    rpmSum += std::fabs(wc->rpm());
    radiusSum += wc->radius;
    ++n;
  }
  // Averages over the traction wheels only; a car with none gets zeros instead of a division by
  // zero.
  const float wheelRpm = n ? rpmSum / n : 0.0f;
  const float radius = n ? radiusSum / n : 0.0f;
  const float ratio = GearRatio();
  // A clutchInput of 1 means fully open. With it closed, wheels at 300 rpm in gear 2 turn the
  // engine at 300 * 3.6 * 1.66, about 1793 rpm.
  tractionWheelRPM2EngineRPM = wheelRpm * differentialRatio * ratio * (1 - clutchInput);

  // With the clutch open, fuel revs the engine freely; with it closed, the engine is drawn toward
  // the speed the wheels dictate. Values in between blend the two, and friction takes 15 percent
  // of the maximum RPM per second in both cases.
  wantedEngineRPMRaw += dt * clutchInput * fuelInput * maxEngineRPM;
  wantedEngineRPMRaw += dt * (1 - clutchInput) * (tractionWheelRPM2EngineRPM - wantedEngineRPMRaw) * 5;
  wantedEngineRPMRaw += maxEngineRPM * -0.15f * dt;  // friction
  wantedEngineRPMRaw = std::clamp(wantedEngineRPMRaw, 0.0f, maxEngineRPM);
  // engineVelocity carries the damping state from step to step and must be kept between calls, as
  // must clutchVelocity in Clutch.
  currentEngineRPM = eng::SmoothDamp(currentEngineRPM, wantedEngineRPMRaw, engineVelocity, 0.15f, dt);

  wheelRPM2Speed = wheelRpm * radius * kRpmToKmh;
  // The reverse calculation, from engine to road: at 4000 rpm in gear 0 with a 0.35 m wheel it
  // gives about 33.7 km/h. WheelForces compares it with the measured wheel speed.
  targetWheelSpeedForCurrentGear = radius * kRpmToKmh * currentEngineRPM / ratio / differentialRatio;
}

void Lanix_CarController::Clutch() {
  const float dt = eng::Time::deltaTime();
  // Below this speed the engine is uncoupled, so slow wheels cannot drag it further down.
  if (currentEngineRPM <= engageClutchRPM) {
    clutchInputRaw = 1;
  } else if (currentSpeed < 20) {
    // Lets the clutch slip when pulling away: at 10 km/h with throttle 0.8 the target is 1 - 0.75
    // * 0.8 = 0.4. Without throttle it is 1, so the car rolls uncoupled.
    const float target = 1 - (0.5f + 0.5f * std::min(currentSpeed / 20.0f, 1.0f)) *
                                 std::min(std::fabs(throttleInput * static_cast<float>(direction)), 1.0f);
    clutchInputRaw = eng::LerpUnclamped(clutchInputRaw, target, eng::Clamp01(dt * 20));
  } else {
    clutchInputRaw = 0;
  }
  // Comes after the cases above so that a gear change opens the clutch at any speed.
  if (gearShiftingNow) clutchInputRaw = 1;
  clutchInput = eng::SmoothDamp(clutchInput, clutchInputRaw, clutchVelocity, 0.15f, dt);
}

void Lanix_CarController::Gearbox() {
  const int n = static_cast<int>(gearRatios.size());
  if (n == 0 || gearShiftingNow) return;
  // Holds off a further change until the countdown started by the last one has run out, about a
  // second, so the gearbox does not hunt between two gears.
  if (dontGearShiftTimer && lastTimeShifted > 0.02f) return;
  const float rpm = currentEngineRPM;
  // Both the wheel speed and the car's own speed must reach the shift point, so wheels spinning on
  // the spot do not cause an upshift.
  const bool up = currentGear < n - 1 && rpm >= gearShiftUpRPM && wheelRPM2Speed >= GearShiftSpeed(currentGear) &&
                  currentSpeed >= GearShiftSpeed(currentGear);
  // The lowest gear whose shift speed is still ahead; past every shift speed that is the top
  // gear, never the first.
  int eligible = n - 1;
  // With the default gears the shift speeds are about 21, 43, 64, 85, 107 and 128 km/h, so 50 km/h
  // gives gear 2. The change goes straight there, so a car slowing in gear 4 passes over gear 3.
  for (int i = 0; i < n; ++i) {
    if (currentSpeed < GearShiftSpeed(i)) {
      eligible = i;
      break;
    }
  }
  const bool down = currentGear > 0 && rpm <= gearShiftDownRPM && eligible != currentGear;
  if (down)
    StartRoutine(ChangeGear(eligible));
  else if (up)
    StartRoutine(ChangeGear(currentGear + 1));
}

eng::Routine Lanix_CarController::ChangeGear(int gear) {
  // Raised before the wait: it keeps Gearbox from starting a second change, closes the throttle
  // and opens the clutch. The old ratio stays in force until the wait is over.
  gearShiftingNow = true;
  lastTimeShifted = 1;
  co_await eng::Wait(gearShiftingTime);
  // The gear list is measured again after the wait, and an empty list gives gear 0.
  currentGear = std::clamp(gear, 0, std::max(static_cast<int>(gearRatios.size()) - 1, 0));
  gearShiftingNow = false;
}

void Lanix_CarController::Steering() {
  if (!navigator) {
    steerInputRaw = 0;
    return;
  }
  const eng::Quat local = navigator->localRotation();
  // A w this close to 1 means the navigator is within a fraction of a degree of the car's own
  // axes, so no steering is needed.
  if (local.w > 0.999999f) {
    steerInputRaw = 0;
    return;
  }
  const float angle = eng::SignedAngle(Flat(transform().forward()), Flat(navigator->forward()), eng::vec3::up);
  // An error of 35 degrees asks for full steer and 17.5 degrees for half; larger values are cut by
  // ClampInputs. Positive steers to the right.
  steerInputRaw = std::fabs(angle) < 1e-5f ? 0.0f : angle / 35.0f;
}

void Lanix_CarController::WheelForces() {
  const float ratio = GearRatio();
  // Throttle enters twice, through fuelInput and as a factor, so idle fuel alone does not push the
  // car. At full fuel and throttle, 200 Nm in gear 0 becomes 200 * 4.35 * 3.6 = 3132 Nm with the
  // clutch closed, and each traction wheel receives that whole amount.
  const float torque = fuelInput * engineTorqueCurve.Evaluate(currentEngineRPM) * ratio * differentialRatio *
                       throttleInput * static_cast<float>(direction) * (1 - clutchInput);
  // Cuts the drive once the wheels turn at twice the speed that fits the engine and gear, which
  // limits wheel spin.
  const bool underGearSpeed = wheelRPM2Speed * 0.5f < targetWheelSpeedForCurrentGear;
  for (const Wheel& w : wheels) {
    eng::WheelCollider* wc = w.wheelCollider.get();
    if (!wc) continue;
    // Each value is written at each step, zero included, so no wheel keeps a torque or angle from
    // before.
    wc->motorTorque = w.isTraction && underGearSpeed ? torque : 0.0f;
    wc->steerAngle = w.isSteering ? steerAngle * steerInput : 0.0f;
    wc->brakeTorque = w.isBraking ? brakeTorque * brakeInput : 0.0f;
  }
}

// ---------------------------------------------------------------- sensing

bool Lanix_CarController::BelongsToMe(const eng::Collider* c) const {
  // The rays also report triggers, and the car's projector box is a trigger below its own
  // transform; without this test the car would brake for itself.
  return c && c->transform().IsChildOf(transform());
}

void Lanix_CarController::ForwardRays() {
  if (!useRaycasts) return;
  // Clears the findings while the side rays are in charge, so that Brake does not go on reacting
  // to an old hit.
  if (useSideRaycasts || crashed) {
    raycastedVehicle = nullptr;
    raycastHitDistance = 0;
    return;
  }
  raycastOrder = raycastOrder >= 1 ? -1 : raycastOrder + 1;
  const float dt = eng::Time::deltaTime();
  // The reach follows the speed gradually: with a rate of 20 and a base of 3 m it tends to 30 m at
  // 50 km/h and 60 m at 100 km/h, and the line below keeps it from dropping under the base.
  raycastDistance = eng::LerpUnclamped(raycastDistance, raycastDistanceRate * raycastDistanceOrg * (currentSpeed / 100),
                                       eng::Clamp01(dt * 5));
  raycastDistance = std::max(raycastDistance, raycastDistanceOrg);

  eng::Transform& t = transform();
  // The rays swing with the steered wheels, at 0.9 of their angle, to look into the bend and not
  // straight off the road.
  const Vec3 dir = eng::AngleAxis(steerInput * steerAngle * 0.9f, eng::vec3::up) * t.forward();
  const float side = raycastOrder < 0 ? bounds.left * 0.85f : raycastOrder > 0 ? bounds.right * 0.85f : 0.0f;
  const Vec3 origin = t.position() + t.TransformDirection(Vec3(side, 0, bounds.front) + raycastOrigin);
  for (const eng::RaycastHit& h : eng::Physics::RaycastAll(origin, dir, raycastDistance, raycastLayermask,
                                                           eng::QueryTriggerInteraction::Collide)) {
    // Each collider is kept once per cycle with its shortest distance, even when several rays meet
    // it.
    auto same = std::find_if(hit.begin(), hit.end(), [&](const RayHit& r) { return r.collider.get() == h.collider; });
    if (same == hit.end())
      hit.push_back({h.collider, h.distance});
    else
      same->distance = std::min(same->distance, h.distance);
  }

  const RayHit* nearest = nullptr;
  for (const RayHit& r : hit) {
    // Entries can be up to two steps old, so a collider may have died since, or may now lie beyond
    // a reach that has shrunk.
    if (!r.collider || BelongsToMe(r.collider.get()) || r.distance >= raycastDistance) continue;
    if (!nearest || r.distance < nearest->distance) nearest = &r;
  }
  if (!nearest) {
    // Only the last ray of a cycle may declare the road clear; otherwise one corner's free view
    // would wipe out what another ray is about to see again.
    if (raycastOrder == 1) {
      raycastHitDistance = 0;
      raycastedVehicle = nullptr;
      stoppedForReason = false;
    }
  } else {
    eng::Collider* c = nearest->collider.get();
    // The first car found is kept until the road reads clear, even when the nearest collider
    // changes in the meantime.
    if (!raycastedVehicle) raycastedVehicle = c->GetComponentInParent<Lanix_CarController>();
    const int layer = LayerOf(c);
    raycastHitDistance = layer == eng::Layers::NameToLayer("Ignore Raycast") ? 0.0f : nearest->distance;
    stoppedForReason = layer >= 0 && layer == eng::Layers::NameToLayer("Lanix_TrafficLight");
  }
  // Only a standing car with no reason to stand is one to overtake.
  if (Lanix_CarController* ahead = raycastedVehicle.get())
    if (ahead->stoppedForReason || ahead->currentSpeed >= 2 || ahead->waitingAtWaypoint > 0) stoppedForReason = true;
  if (raycastOrder == 1) hit.clear();
}

void Lanix_CarController::SideRays() {
  if (!useSideRaycasts) return;
  constexpr float kLength = 10;
  eng::Transform& t = transform();
  const int ignoreLayer = eng::Layers::NameToLayer("Ignore Raycast");
  auto nearest = [&](const Vec3& local, float yaw, bool skipIgnored) {
    const Vec3 origin = t.position() + t.TransformDirection(local + raycastOrigin);
    const Vec3 dir = eng::AngleAxis(yaw, eng::vec3::up) * t.forward();
    // A negative value stands for no hit, since 0 is a possible distance.
    float best = -1;
    for (const eng::RaycastHit& h : eng::Physics::RaycastAll(origin, dir, kLength, raycastLayermask,
                                                             eng::QueryTriggerInteraction::Collide)) {
      if (BelongsToMe(h.collider) || h.distance >= kLength) continue;
      if (skipIgnored && LayerOf(h.collider) == ignoreLayer) continue;
      if (best < 0 || h.distance < best) best = h.distance;
    }
    return best;
  };
  // Both rays start at the rear corners and spread 5 degrees outward, so the car keeps steering
  // clear until its tail has passed the obstacle.
  const float right = nearest(Vec3(bounds.right, 0, bounds.rear), 5, true);
  if (right >= 0) {
    overtakingTimer = 1;
    // The value lies between 1 and 2, so after clamping any sighting means full lock.
    steerInputRaw = -(2 - eng::Clamp01(right / kLength));  // away from it, to the left
  }
  const float left = nearest(Vec3(bounds.left, 0, bounds.rear), -5, false);
  // The left side wins only when its obstacle is nearer than the right one, and then overwrites
  // the steering set above.
  if (left >= 0 && left < (right >= 0 ? right : kLength)) {
    overtakingTimer = 1;
    steerInputRaw = 2 - eng::Clamp01(left / kLength);
  }
}

void Lanix_CarController::Takeover() {
  if (crashed) return;
  if (!canTakeover || stopNow) {
    stoppedTime = 0;
    return;
  }
  if (currentSpeed <= 2) {
    // A justified stop pauses the count without clearing it; moving faster than 2 km/h or a stop
    // at a waypoint sets it back to 0.
    if (!stoppedForReason) stoppedTime += eng::Time::deltaTime();
  } else {
    stoppedTime = 0;
  }
  // One manoeuvre at a time: while it backs out the car may still read as standing.
  if (stoppedTime >= timeNeededToTakeover && !passingObstacle && !reversing_->running())
    *reversing_ = StartRoutine(Reverse());
}

eng::Routine Lanix_CarController::Reverse() {
  // Navigation rewrites passingObstacle from overtakingTimer in each frame, so with that timer at
  // 0 the flag does not last through the wait. It is ignoreInputs that protects the values set
  // below.
  passingObstacle = ignoreInputs = true;
  // Turns the sign of the motor torque in WheelForces; the throttle itself stays positive.
  direction = -1;
  throttleInput = 1;
  brakeInput = 0;
  steerInput = 1;
  co_await eng::Wait(1);
  ignoreInputs = false;
  // Makes the next Navigation switch on the side rays, which then hold the timer up for as long as
  // they see something.
  overtakingTimer = 1;
  direction = 1;
}

// ---------------------------------------------------------------- lights, sound, detail

void Lanix_CarController::Lights() {
  if (!lighting) {
    for (const LightEntry& e : lights)
      if (eng::Light* l = e.light.get()) eng::StoreIfChanged(l->intensity, 0.0f);
    return;
  }
  const float dt = eng::Time::deltaTime();
  // Lit for the first half of a one-second cycle; a single timer keeps all indicators of the car
  // in step.
  const bool blink = indicatorTimer < 0.5f;
  eng::Camera* cam = eng::Camera::main();
  for (LightEntry& e : lights) {
    eng::Light* l = e.light.get();
    if (!l) continue;
    // The search is repeated only when the entry's light has changed or the memory of the failed
    // search no longer holds, so lamps without a flare do not cost a lookup per frame.
    if (!e.flare && !(*e.flareSearchedOn == l && e.noFlare.Holds())) {
      e.flare = l->GetComponent<eng::LensFlare>();
      *e.flareSearchedOn = l;
      if (!e.flare) e.noFlare.Remember();
    }
    float target = 0;
    switch (e.lightType) {
      // At night the brake lamp glows at 0.2 when the brake is released, serving as a tail light.
      case LightType::Brake: target = brakeInput > 0.25f ? e.intensity : isNight ? 0.2f : 0.0f; break;
      // A crashed car flashes both sides at once as a hazard signal.
      case LightType::Indicator_L: target = (crashed || willTurnLeft) && blink ? e.intensity : 0.0f; break;
      case LightType::Indicator_R: target = (crashed || willTurnRight) && blink ? e.intensity : 0.0f; break;
      case LightType::Headlight: target = isNight ? e.intensity : 0.0f; break;
    }
    // Closes a share of the gap in each frame, about a third with smoothness 20 at 60 frames per
    // second. Such a fade only approaches 0, so the next line cuts off the faint remainder.
    float intensity = eng::LerpUnclamped(l->intensity, target, eng::Clamp01(dt * e.smoothness));
    if (intensity < 0.05f) intensity = 0;
    eng::StoreIfChanged(l->intensity, intensity);  // a settled lamp's light stays clean

    if (eng::Renderer* r = e.meshRenderer.get(); r && r->materialCount() > 0 && !e.shaderKeyword.empty()) {
      const bool inRange = e.materialIndex >= 0 && e.materialIndex < r->materialCount();
      eng::Material* m = e.litMaterial->get();
      // The renderer's own instance stays in its slot; only a new slot value means a new one.
      if (!m || !inRange || r->sharedMaterials()[e.materialIndex].get() != m) {
        std::vector<eng::Material*> mats = r->materials();
        m = inRange && e.materialIndex < static_cast<int>(mats.size()) ? mats[e.materialIndex] : nullptr;
        *e.litMaterial = m;
      }
      if (m) {
        m->EnableKeyword("_EMISSION");
        const eng::Color c = l->color;
        m->SetColor(e.shaderKeyword, {c.r * l->intensity, c.g * l->intensity, c.b * l->intensity, c.a * l->intensity});
      }
    }
    if (eng::LensFlare* f = e.flare.get()) {
      float brightness = l->intensity * e.flareIntensity;
      if (cam) {
        const Vec3 toCam = cam->transform().position() - l->transform().position();
        // The flare weakens with distance and viewing angle: from 20 m and 50 degrees off the beam
        // the factor is 0.5 * 0.7 * 0.5 = 0.175. A camera at the lamp's own position is left out
        // to avoid dividing by zero.
        const float angle = eng::Angle(l->transform().forward(), toCam);
        const float distance = eng::Magnitude(toCam);
        if (!eng::Approximately(angle, 0) && distance > 0)
          brightness *= (10 / distance) * ((500 - 3 * angle) / 500) * 0.5f;
      }
      f->brightness = brightness;
      f->color = l->color;
    }
  }
  indicatorTimer += dt;
  if (indicatorTimer > 1) indicatorTimer = 0;
}

void Lanix_CarController::Optimization() {
  if (!optimization) {
    wheelAligning = lighting = sounding = true;
    return;
  }
  // Without a main camera the three flags keep their last values.
  if (eng::Camera* cam = eng::Camera::main()) {
    const bool near = eng::Distance(transform().position(), cam->transform().position()) <= distanceForLOD;
    wheelAligning = lighting = sounding = near;
  }
}

void Lanix_CarController::Audio() {
  eng::AudioSource* on = engineSoundOnSource.get();
  eng::AudioSource* off = engineSoundOffSource.get();
  eng::AudioSource* hornSrc = hornSource.get();
  if (!sounding) {
    // Sources of a distant car are stopped, not just muted; drive starts the engine loops again
    // when the car comes near.
    for (eng::AudioSource* s : {on, off, hornSrc})
      if (s && s->isPlaying()) s->Stop();
    return;
  }
  // At half the maximum RPM the default pitch is 0.9, midway between 0.6 and 1.2.
  const float pitch = eng::Lerp(minAudioPitch, maxAudioPitch, eng::Clamp01(currentEngineRPM / maxEngineRPM));
  const float load = eng::Clamp01(throttleInput);
  auto drive = [&](eng::AudioSource* s, float volume) {
    if (!s) return;
    s->SetVolume(engineRunning ? volume : 0.0f);
    s->SetPitch(engineRunning ? pitch : 0.0f);
    // Playing is asked first: it is on the line the setters just read, so a source that
    // plays costs no look at its component state.
    if (!s->isPlaying() && s->isActiveAndEnabled()) s->Play();
  };
  // The two loops cross-fade with the throttle: at a load of 0.25 the first plays at 0.2 and the
  // second at 0.4 with the default volumes.
  drive(on, eng::Lerp(minAudioVolume, maxAudioVolume, load));
  drive(off, eng::Lerp(maxAudioVolume, minAudioVolume, load));  // loud when coasting

  Lanix_CarController* ahead = raycastedVehicle.get();
  // Impatience grows only behind a slow car that has no reason to stand; a car waiting at a light
  // sets the count back to 0.
  if (ahead && !ahead->stoppedForReason && ahead->currentSpeed < 10)
    waitForHorn += eng::Time::deltaTime();
  else
    waitForHorn = 0;
  if (waitForHorn > 10 && hornSrc && !hornSrc->isPlaying()) {
    // Starting the count again leaves at least ten seconds between two soundings of the horn.
    waitForHorn = 0;
    hornSrc->Play();
  }
}
