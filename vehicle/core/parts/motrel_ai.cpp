/*
 * Drives a vehicle without a player by working out steering, throttle, brake and handbrake values
 * and handing them to the vehicle's input part. FixedUpdate() computes them, Navigation() before
 * Raycasts(), so an obstacle met by the rays changes the steering on the next physics step.
 * Update() sends the latest values, then runs the stuck timer and picks the nearest target from
 * the list that OnTriggerStay() fills. Its results, reversingNow and targetChase, steer the
 * following physics steps. OnEnable() takes control of the vehicle and OnDisable() gives it back.
 */
#include "vehicle/core/parts/motrel_ai.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "vehicle/core/motrel_ai_waypoints.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_input.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

namespace {
float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }
}  // namespace

void Motrel_AI::EnteredBrakeZone(Motrel_AIBrakeZone* zone) { brakeZone = zone; }
void Motrel_AI::ExitedBrakeZone() { brakeZone = nullptr; }

// Holds the vehicle on the handbrake. The outputs are plain fields, so they stand until a later
// step writes others.
void Motrel_AI::Stop() {
  steerInput = 0;
  throttleInput = 0;
  brakeInput = 0;
  handbrakeInput = 1;
}

void Motrel_AI::Reload() {
  resetTime = 0;
  reversingNow = false;
  raycasting = false;
  rayInput = 0;
  obstacle = nullptr;
  steerInput = throttleInput = brakeInput = handbrakeInput = 0;
  *smoothedSteer_ = 0;
}

void Motrel_AI::OnEnable() {
  Motrel_Component::OnEnable();
  Motrel_CarController* cc = CarController();
  if (!cc) return;
  Motrel_Events::OnMotrelAISpawned(cc);
  // OnDisable() undoes this flag and externalControl; anything more taken over here needs its
  // counterpart there.
  if (Motrel_Input* in = cc->Inputs()) in->overridePlayerInputs = true;
  cc->externalControl = true;
}

void Motrel_AI::OnDisable() {
  Motrel_Component::OnDisable();
  Motrel_CarController* cc = CarController();
  if (!cc) return;
  Motrel_Events::OnMotrelAIDestroyed(cc);
  if (Motrel_Input* in = cc->Inputs()) in->overridePlayerInputs = false;
  cc->externalControl = false;
}

void Motrel_AI::Start() {
  Motrel_Component::Start();
  if (!waypointsContainer) waypointsContainer = eng::FindObjectOfType<Motrel_AIWaypointsContainer>(true);

  // The agent only plans: its desired velocity and path length are read, and the vehicle itself is
  // moved by its wheels.
  eng::GameObject& nav = eng::GameObject::Create("Navigator");
  nav.transform().SetParent(&transform(), false);
  nav.transform().SetLocalPosition({0, 0, FrontAxleZ()});
  navigator = &nav.AddComponentWith<eng::NavMeshAgent>([](eng::NavMeshAgent& a) {
    a.SetRadius(1);
    a.SetSpeed(2);
    a.SetAngularSpeed(250);
    a.SetAcceleration(20);
    a.SetHeight(1);
    a.SetAvoidancePriority(0);
  });

  // The radius is a starting value; Navigation() sets it to suit the waypoint, chase or follow
  // mode.
  detector = &gameObject().AddComponentWith<eng::SphereCollider>([](eng::SphereCollider& s) {
    s.isTrigger = true;
    s.radius = 10;
  });
  const int ignoreRaycast = eng::Layers::NameToLayer("Ignore Raycast");
  // A negative index means the project has no such layer, and the object then keeps its own.
  if (ignoreRaycast >= 0) gameObject().SetLayer(ignoreRaycast);
}

// Measured to the left front wheel in the controller's frame. Without an axle or wheel it is 0,
// and the navigator and the rays start from this part's own origin.
float Motrel_AI::FrontAxleZ() {
  Motrel_CarController* cc = CarController();
  Motrel_Axle* front = cc ? cc->FrontAxle() : nullptr;
  Motrel_WheelCollider* wheel = front ? front->leftWheelCollider.get() : nullptr;
  if (!wheel) return 0;
  return cc->transform().InverseTransformPoint(wheel->transform().position()).z;
}

eng::Vec3 Motrel_AI::FrontOrigin() { return transform().TransformPoint({0, 0, FrontAxleZ()}); }

// No path and an invalid path both give 0, the same as having arrived. In FollowTarget mode the
// vehicle then brakes and is not counted as stuck.
float Motrel_AI::PathLength() const {
  if (!navigator) return 0;
  const eng::NavMeshPath& path = navigator->path();
  if (path.status() == eng::NavMeshPathStatus::PathInvalid) return 0;
  return path.length();
}

// --- each frame ---

void Motrel_AI::Update() {
  Motrel_CarController* cc = CarController();
  if (!cc) return;
  if (!cc->canControl) {
    steerInput = throttleInput = brakeInput = handbrakeInput = 0;
    return;
  }
  // An agent moves its own transform, so it is put back at the front axle each frame to keep
  // planning from the vehicle.
  if (navigator) navigator->transform().SetLocalPosition({0, 0, FrontAxleZ()});
  Feed();
  CheckReset();
  CheckTargets();
}

void Motrel_AI::Feed() {
  Motrel_Input* in = CarController()->Inputs();
  if (!in) {
    // Without an input part nothing applies the outputs; say so once rather than every frame.
    if (!*missingInputLogged_)
      eng::Log::Errorf("[Motrel_AI] '{}' has no input part to drive", transform().root().gameObject().name());
    *missingInputLogged_ = true;
    return;
  }
  in->OverrideInputs(std::make_shared<Motrel_Inputs>(throttleInput, brakeInput, steerInput, handbrakeInput, 0.0f,
                                                     0.0f, 0.0f, 0.0f));
}

void Motrel_AI::CheckReset() {
  // Standing close to a followed target is intended and must not start the reversing cycle.
  if (navigationMode == NavigationMode::FollowTarget && PathLength() < static_cast<float>(stopFollowDistance)) {
    resetTime = 0;
    reversingNow = false;
    return;
  }
  const float absSpeed = CarController()->absoluteSpeed();
  // After 2 s at 5 km/h or less the vehicle starts to reverse, and after 4 s it drives forward
  // again. Between 5 and 25 km/h the timer keeps its value, so several short slow spells add up
  // until 25 km/h clears them.
  if (absSpeed <= 5) resetTime += eng::Time::deltaTime();
  if (resetTime >= 2) reversingNow = true;
  if (resetTime >= 4 || absSpeed >= 25) {
    resetTime = 0;
    reversingNow = false;
  }
}

void Motrel_AI::CheckTargets() {
  const eng::Vec3 here = transform().position();
  const float maxSq = static_cast<float>(startChaseDistance) * static_cast<float>(startChaseDistance);
  // Dead, inactive and distant entries go first, so the search below can dereference each
  // remaining one. Distances are compared squared: a range of 100 becomes 10000.
  std::erase_if(targetsInZone, [&](const eng::Ref<eng::Transform>& t) {
    if (!t || !t->gameObject().activeInHierarchy()) return true;
    const eng::Vec3 d = t->position() - here;
    return glm::dot(d, d) > maxSq;
  });
  eng::Transform* nearest = nullptr;
  float best = 0;
  for (const eng::Ref<eng::Transform>& t : targetsInZone) {
    const eng::Vec3 d = t->position() - here;
    const float sq = glm::dot(d, d);
    if (!nearest || sq < best) {
      nearest = t.get();
      best = sq;
    }
  }
  targetChase = nearest;
}

void Motrel_AI::OnTriggerStay(eng::Collider& other) {
  if (other.isTrigger || !isActiveAndEnabled()) return;
  eng::Transform& root = other.transform().root();
  // The detector sits on this vehicle and would otherwise list it when it carries the tag.
  if (&root == &transform().root()) return;
  if (!root.gameObject().CompareTag(targetTag)) return;
  // A target with several colliders reports once for each; its root is listed a single time.
  for (const eng::Ref<eng::Transform>& t : targetsInZone)
    if (t.get() == &root) return;
  targetsInZone.emplace_back(&root);
}

// --- each physics step ---

void Motrel_AI::FixedUpdate() {
  if (!CarController()) return;
  Navigation();
  if (useRaycasts) Raycasts();
}

void Motrel_AI::Navigation() {
  Motrel_CarController* cc = CarController();
  const float speed = cc->speed;
  const float absSpeed = std::fabs(speed);
  const eng::Vec3 d = navigator ? transform().InverseTransformDirection(navigator->desiredVelocity()) : eng::Vec3(0);
  // The agent's sideways speed becomes the steering demand, with full lock from 0.8 upwards,
  // against the agent's top speed of 2.
  const float D = std::clamp(d.x * 1.25f, -1.0f, 1.0f);
  // Stays 1 up to 90% of maximumSpeed, then falls to 0 at the maximum: with a maximum of 100, 95
  // km/h gives 10 - 9.5 = 0.5.
  const float speedFactor = eng::Clamp01(10 - 10 * eng::Clamp01(absSpeed / maximumSpeed));

  switch (navigationMode) {
    case NavigationMode::FollowWaypoints: {
      // This mode follows the route and uses no target, so the detector is shrunk to nothing.
      if (detector) detector->radius = 0;
      Motrel_AIWaypointsContainer* route = waypointsContainer.get();
      if (!route) {
        eng::Log::Error("Waypoints Container Couldn't Found!");
        Stop();
        return;
      }
      if (route->waypoints.empty()) {
        eng::Log::Error("Waypoints Container Doesn't Have Any Waypoints!");
        Stop();
        return;
      }
      if (stopAfterLap && lap >= stopLap) {
        Stop();
        return;
      }
      FollowWaypoints(speed, D);
      break;
    }
    case NavigationMode::ChaseTarget: {
      if (detector) detector->radius = static_cast<float>(startChaseDistance);
      if (!targetChase) {
        Stop();
        return;
      }
      if (navigator && navigator->isOnNavMesh()) navigator->SetDestination(targetChase->position());
      // While reversing, the pedals are left alone here because the end of this method sets them.
      if (!reversingNow) {
        throttleInput = limitSpeed ? speedFactor : 1.0f;
        brakeInput = 0;
        handbrakeInput = 0;
        if (speed > 30) {
          // Shifts up to a third from throttle to brake in bends. At full lock 1 and 0 become 0.67
          // and 0.33, and the throttle cut further down then takes the throttle to 0.
          throttleInput -= std::fabs(D) / 3;
          brakeInput += std::fabs(D) / 3;
        }
      }
      break;
    }
    case NavigationMode::FollowTarget: {
      if (detector) detector->radius = static_cast<float>(startFollowDistance);
      if (!targetChase) {
        Stop();
        return;
      }
      if (navigator && navigator->isOnNavMesh()) navigator->SetDestination(targetChase->position());
      const float P = PathLength();
      const float S = static_cast<float>(stopFollowDistance);
      if (!reversingNow) {
        const float window = (1 + 4 * eng::Clamp01(absSpeed / 50)) * S;
        // Inside the stop distance the throttle falls steeply: with S = 10 and P = 9 it is -5 +
        // 5.4 = 0.4, and the brake below is 5 - 4.5 = 0.5. Negative results are clamped later.
        throttleInput = P < window ? -5 + 6 * eng::Clamp01(P / S) : 1.0f;
        if (limitSpeed) throttleInput *= speedFactor;
        // Braking starts in the same speed-dependent window as the throttle cut; a window of a
        // tenth of the stop distance would leave the car coasting into the target.
        brakeInput = P < window ? 5 - 5 * eng::Clamp01(P / S) : 0.0f;
        handbrakeInput = 0;
        if (speed > 30) {
          throttleInput -= std::fabs(D) / 3;
          brakeInput += std::fabs(D) / 3;
        }
        if (throttleInput < 0.05f) throttleInput = 0;
        if (brakeInput < 0.05f) brakeInput = 0;
      }
      break;
    }
    case NavigationMode::Off:
      break;
  }

  // Steering: the smoothed value is kept apart from the output, so that reversing (direction
  // -1) flips what is sent to the wheels without flipping the value being smoothed.
  const float target = ignoreWaypointNow ? rayInput : D + rayInput;
  // At 3 units per second, going from full lock on one side to the other takes two thirds of a
  // second.
  if (smoothedSteer)
    *smoothedSteer_ = eng::MoveTowards(*smoothedSteer_, target, 3 * eng::Time::deltaTime());
  else
    *smoothedSteer_ = target;
  steerInput = std::clamp(*smoothedSteer_, -1.0f, 1.0f) * static_cast<float>(cc->direction);

  // Braking counts three times against the throttle, so a brake of a third or more removes it. The
  // modes above may leave values outside 0..1, and these lines bring them back into range.
  throttleInput = eng::Clamp01(throttleInput - 3 * brakeInput);
  brakeInput = eng::Clamp01(brakeInput);
  handbrakeInput = eng::Clamp01(handbrakeInput);

  if (!reversingNow) {
    // Full brake is also what the branch below uses to drive backwards, so near standstill the
    // vehicle is held with the handbrake instead.
    if (speed < 5 && brakeInput >= 0.5f) {
      brakeInput = 0;
      handbrakeInput = 1;
    }
  } else {
    throttleInput = 0;
    brakeInput = 1;
    handbrakeInput = 0;
  }

  // Comes last so that no mode can put the throttle back. The zone acts only above its target
  // speed; otherwise a brake below 0.15 is dropped.
  if (brakeZone && absSpeed > brakeZone->targetSpeed) {
    throttleInput = 0;
    brakeInput = 1;
  } else if (brakeInput < 0.15f) {
    brakeInput = 0;
  }
}

void Motrel_AI::FollowWaypoints(float speed, float D) {
  Motrel_AIWaypointsContainer& route = *waypointsContainer;
  const int count = static_cast<int>(route.waypoints.size());
  // The game may hand over a shorter route than the one driven so far.
  if (currentWaypointIndex < 0 || currentWaypointIndex >= count) currentWaypointIndex = 0;
  Motrel_Waypoint* W = route.waypoints[currentWaypointIndex].get();
  if (!W) {
    // A destroyed waypoint is passed over.
    if (++currentWaypointIndex >= count) currentWaypointIndex = 0;
    // Skipping past the end of the route this way adds no lap. The next physics step takes up the
    // following waypoint.
    Stop();
    return;
  }
  const float absSpeed = std::fabs(speed);
  const eng::Vec3 wp = W->transform().position();
  const float r = eng::Distance(transform().position(), wp);
  if (navigator) navigator->SetDestination(wp);
  // The index moves on at once, but W is still the waypoint just passed, so its target speed
  // governs the rest of this step.
  if (r != 0 && r < static_cast<float>(nextWaypointPassDistance)) {
    ++currentWaypointIndex;
    ++totalWaypointsPassed;
    if (currentWaypointIndex >= count) {
      currentWaypointIndex = 0;
      ++lap;
    }
  }
  // Waypoints are passed and laps counted even while reversing; only the pedals are skipped.
  if (reversingNow) return;
  // The slowing distance grows with speed: for a pass distance of 20 it is 20 at 30 km/h and 40 at
  // 60 km/h.
  const bool near = r < absSpeed * static_cast<float>(nextWaypointPassDistance) / 30;
  // Near the waypoint, throttle is full at 1 km/h or more below the target speed and 0 at or above
  // it; the brake mirrors this on the other side.
  throttleInput = near ? eng::Clamp01(W->targetSpeed - absSpeed) : 1.0f;
  if (limitSpeed) throttleInput *= eng::Clamp01(10 - 10 * eng::Clamp01(speed / maximumSpeed));
  brakeInput = near ? eng::Clamp01(absSpeed - W->targetSpeed) : 0.0f;
  handbrakeInput = 0;
  if (speed > 10) {
    throttleInput -= std::fabs(D) / 3;
    brakeInput += std::fabs(D) / 3;
  }
}

bool Motrel_AI::Raycasts() {
  Motrel_CarController* cc = CarController();
  const float a = raycastAngle;
  // A raycastAngle of 30 gives rays at 0, 10, 30, -30 and -10 degrees.
  const float angles[5] = {0, std::floor(a / 3), std::floor(a), -std::floor(a), -std::floor(a / 3)};
  const eng::Vec3 origin = FrontOrigin();
  const eng::Vec3 up = transform().up();
  const eng::Vec3 forward = transform().forward();
  const eng::Transform& self = cc->transform().root();

  rayInput = 0;
  bool any = false;
  for (float angle : angles) {
    const eng::Vec3 dir = eng::AngleAxis(angle, up) * forward;
    // Every hit along the ray, nearest first, so this vehicle's own colliders never hide an
    // obstacle behind them.
    std::vector<eng::RaycastHit> hits =
        eng::Physics::RaycastAll(origin, dir, raycastLength, obstacleLayers, eng::Physics::QTI::Ignore);
    std::sort(hits.begin(), hits.end(),
              [](const eng::RaycastHit& x, const eng::RaycastHit& y) { return x.distance < y.distance; });
    for (const eng::RaycastHit& hit : hits) {
      if (!hit.collider || hit.collider->isTrigger) continue;
      if (&hit.collider->transform().root() == &self) continue;
      if (navigationMode == NavigationMode::ChaseTarget) {
        // The chased target must not be steered around, so its colliders are passed over; with no
        // target, no hit counts.
        if (!targetChase || hit.collider->transform().IsChildOf(*targetChase)) continue;
      }
      any = true;
      // Steers away from the side of the hit, harder the closer it is: at a quarter of the ray's
      // length one ray adds 0.75. The middle ray has no side to prefer, so it only reports
      // contact. The break keeps just the nearest accepted hit of each ray.
      if (angle != 0) {
        rayInput -= Sign(angle) * (1 - eng::Clamp01(hit.distance / raycastLength));
        obstacle = &hit.collider->gameObject();
      }
      break;
    }
  }
  raycasting = any;
  if (!raycasting) obstacle = nullptr;
  rayInput = std::clamp(rayInput, -1.0f, 1.0f);
  // A single side ray reaches this once its hit is nearer than half the ray's length. Navigation()
  // then leaves the route's steering out.
  ignoreWaypointNow = raycasting && std::fabs(rayInput) > 0.5f;
  return raycasting;
}
