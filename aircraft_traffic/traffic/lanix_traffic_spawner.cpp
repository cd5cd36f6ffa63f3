/*
 * Builds a shuffled pool of switched-off cars once in Awake; after that the code only moves those
 * cars and switches their objects on and off. Start schedules Check, which gathers the waypoints
 * in the ring, puts idle cars on random ones and lets CheckTraffic decide whether they go on.
 * Update keeps the two radii consistent and switches off cars beyond the outer one, while
 * LateUpdate moves the spawner to the camera, so the next frame measures from there. The routine
 * begun in OnEnable and OnDisable share the held radius settings, so either of them can put the
 * inner edge back.
 */
#include "aircraft_traffic/traffic/lanix_traffic_spawner.h"

#include <algorithm>
#include <utility>

#include "aircraft_traffic/traffic/lanix.h"
#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "aircraft_traffic/traffic/lanix_dont_spawn_around.h"
#include "aircraft_traffic/traffic/lanix_lane.h"
#include "aircraft_traffic/traffic/lanix_scene_manager.h"
#include "aircraft_traffic/traffic/lanix_waypoint.h"
#include "engine/core/ops.h"
#include "engine/core/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"

ENG_OP(Lanix_TrafficSpawner, Check);
ENG_OP(Lanix_TrafficSpawner, CheckIsNight);

namespace {

constexpr const char* kContainerName = "Lanix_TrafficVehiclesContainer";
constexpr float kMinimumGap = 15;   // metres between a placed car and any active one
constexpr float kLaunchSpeed = 5;   // m/s forward push on switching a car on
constexpr float kFirstCheck = 0.04f;

// Reads the car's own switch, the one ActivateVehicle and DeactivateVehicle set, not the state of
// its parents. An empty reference counts as off.
bool IsOn(const Lanix_CarController* car) { return car && car->gameObject().activeSelf(); }

}  // namespace

void Lanix_TrafficSpawner::Awake() {
  eng::GameObject* found = eng::GameObject::Find(kContainerName);
  // A container of that name already present is reused, so a second spawner puts its cars into the
  // same one.
  eng::GameObject& box = found ? *found : eng::GameObject::Create(kContainerName);
  box.transform().SetPositionAndRotation(eng::Vec3(0), eng::QuatIdentity());
  container = &box;

  for (const TrafficVehicle& entry : trafficVehicles) {
    if (!entry.trafficVehicle) continue;
    for (int i = 0; i < entry.amount; ++i) {
      Lanix_CarController& car = eng::Instantiate(*entry.trafficVehicle, &box.transform());
      car.transform().SetLocalPosition(eng::Vec3(0));
      car.transform().SetLocalRotation(eng::QuatIdentity());
      car.gameObject().SetActive(false);
      spawnedTrafficVehicles.push_back(&car);
    }
  }

  // A random order, so the same templates are not always placed first.
  std::vector<std::pair<float, eng::Ref<Lanix_CarController>>> keyed;
  // Each car draws its key once before the sort; a comparator that drew random numbers itself
  // would give no consistent order, which std::stable_sort requires.
  for (auto& car : spawnedTrafficVehicles) keyed.emplace_back(eng::Random::value(), car);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  spawnedTrafficVehicles.clear();
  for (auto& [key, car] : keyed) spawnedTrafficVehicles.push_back(car);

  CheckIsNight();
}

void Lanix_TrafficSpawner::OnEnable() {
  if (ignoreCloseRadiusOnEnable) *ignoreCloseRadius_ = StartRoutine(IgnoreCloseRadius());
}

void Lanix_TrafficSpawner::OnDisable() {
  // Switching off (or deactivating, which stops the routine) must not leave the ring's inner
  // edge at zero for good.
  if (*ignoreCloseRadius_) StopRoutine(*ignoreCloseRadius_);
  RestoreCloseRadius();
}

void Lanix_TrafficSpawner::Start() {
  Lanix_SceneManager::Instance();  // so the registry exists and hears the announcement
  OnSpawnerSpawned(this);
  // The interval is at least one second: a checkTrafficPerSecond of 0 repeats every 1 s, one of 5
  // every 5 s.
  InvokeRepeating("Check", kFirstCheck, static_cast<float>(std::max(1, checkTrafficPerSecond)));
}

eng::Routine Lanix_TrafficSpawner::IgnoreCloseRadius() {
  // Saves only when nothing is held yet; a second start before the restore would otherwise save
  // the 0 and false written below as the real settings.
  if (!held_->held) *held_ = HeldCloseRadius{true, closeRadius, autoCalculateCloseRadius};
  closeRadius = 0;
  autoCalculateCloseRadius = false;
  // With checkTrafficPerSecond at 1 this waits 1.1 s, slightly more than the gap between two
  // checks, so a Check can meet the open inner edge.
  co_await eng::Wait(static_cast<float>(checkTrafficPerSecond) + 0.1f);
  RestoreCloseRadius();
}

void Lanix_TrafficSpawner::RestoreCloseRadius() {
  // The routine's end and OnDisable both come here; when nothing is held, the current settings
  // stay untouched.
  if (!held_->held) return;
  closeRadius = held_->closeRadius;
  autoCalculateCloseRadius = held_->autoCalculate;
  *held_ = HeldCloseRadius{};
}

void Lanix_TrafficSpawner::Update() {
  // The outer radius is settled first because std::clamp needs an upper bound that is not below
  // the lower one. A radius of 300 gives a calculated closeRadius of 150, and a manual 400 is cut
  // to 300.
  radius = std::max(0.0f, radius);
  if (autoCalculateCloseRadius) closeRadius = radius / 2;
  closeRadius = std::clamp(closeRadius, 0.0f, radius);

  const eng::Vec3 centre = transform().position();
  for (auto& car : spawnedTrafficVehicles)
    if (IsOn(car.get()) && eng::Distance(car->transform().position(), centre) > radius) DeactivateVehicle(car.get());
}

void Lanix_TrafficSpawner::LateUpdate() {
  if (checkMainCameraRuntime && !mainCamera) mainCamera = eng::Camera::main();
  eng::Camera* cam = mainCamera.get();
  if (!cam || !cam->gameObject().activeInHierarchy()) return;
  eng::Transform& self = transform();
  eng::Transform& camera = cam->transform();
  switch (followType) {
    case FollowType::ParentCamera:
      if (self.parent() != &camera) self.SetParent(&camera, false);
      self.SetLocalPosition(eng::Vec3(0));
      self.SetLocalRotation(eng::QuatIdentity());
      break;
    case FollowType::FollowCamera:
      // After a switch from ParentCamera the spawner is detached first, so it is no longer carried
      // along as the camera's child.
      if (self.parent() == &camera) self.SetParent(nullptr, true);
      self.SetPosition(camera.position());
      self.SetForward(camera.forward());
      break;
    case FollowType::Off: break;
  }
}

void Lanix_TrafficSpawner::GetClosestWaypoints() {
  waypointsInRadius.clear();
  const eng::Vec3 centre = transform().position();
  for (const auto& w : Lanix_SceneManager::Instance()->allWaypoints) {
    if (!w) continue;
    const float d = eng::Distance(w->transform().position(), centre);
    // Both bounds are exclusive, so a closeRadius equal to radius leaves the ring empty and Check
    // places nothing.
    if (d < radius && d > closeRadius) waypointsInRadius.push_back(w);
  }
}

bool Lanix_TrafficSpawner::BehindCamera(const Lanix_CarController& car) const {
  const eng::Camera* cam = mainCamera.get();
  if (!cam) return false;
  // A negative dot product means behind: with the camera looking along (0, 0, 1), an offset of (3,
  // 0, -10) gives -10. The offset starts at the spawner, so it matches the camera's view only
  // while the spawner follows it.
  return glm::dot(car.transform().position() - transform().position(), cam->transform().forward()) < 0;
}

void Lanix_TrafficSpawner::Check() {
  if (!isActiveAndEnabled()) return;
  GetClosestWaypoints();
  if (waypointsInRadius.empty()) return;

  const eng::Vec3 centre = transform().position();
  for (auto& ref : spawnedTrafficVehicles) {
    Lanix_CarController* car = ref.get();
    if (!car) continue;
    // Counted afresh for each car because this loop itself switches cars on and off; with five
    // active and a maximum of 6, one more can go on, and then the limit holds.
    const int active = static_cast<int>(std::count_if(spawnedTrafficVehicles.begin(), spawnedTrafficVehicles.end(),
                                                      [](const auto& c) { return IsOn(c.get()); }));
    if (active < maximumActiveVehicles && !IsOn(car)) {
      const int pick = eng::Random::Range(0, static_cast<int>(waypointsInRadius.size()));
      Lanix_Waypoint* w = waypointsInRadius[pick].get();
      if (!w) continue;
      // The car is moved while still off, because CheckTraffic judges it by its own position. A
      // refused car stays off at that spot and can draw another waypoint at the next Check.
      car->transform().SetPositionAndRotation(w->transform().position(), w->transform().rotation());
      car->currentWaypoint = w;
      car->nextWaypoint = w;
      ActivateVehicle(car, CheckTraffic(car));
    }
    // This also covers a car switched on a moment ago in the same pass.
    if (IsOn(car) && disableVehiclesBehindCamera && BehindCamera(*car) &&
        eng::Distance(car->transform().position(), centre) >= distanceToDisable)
      DeactivateVehicle(car);
  }
}

bool Lanix_TrafficSpawner::CheckTraffic(Lanix_CarController* car) const {
  if (!car) return false;
  const eng::Vec3 p = car->transform().position();
  for (const auto& other : spawnedTrafficVehicles)
    if (other.get() != car && IsOn(other.get()) && eng::Distance(other->transform().position(), p) < kMinimumGap)
      return false;
  // A car without a current lane skips the type test and can still be placed.
  if (const Lanix_Lane* lane = car->CurrentLane(); lane && !Lanix::EqualVehicleType(car->vehicleType, *lane))
    return false;
  for (const auto& zone : Lanix_SceneManager::Instance()->dontSpawnArounds)
    if (zone && zone->isActiveAndEnabled() && eng::Distance(zone->transform().position(), p) < zone->radius)
      return false;
  if (dontSpawnBehindCamera && BehindCamera(*car)) return false;
  return true;
}

void Lanix_TrafficSpawner::ActivateVehicle(Lanix_CarController* car, bool active) {
  if (!car) return;
  car->gameObject().SetActive(active);
  if (!active) return;
  if (eng::Rigidbody* body = car->Rigid()) body->AddRelativeForce(eng::Vec3(0, 0, kLaunchSpeed), eng::ForceMode::VelocityChange);
}

void Lanix_TrafficSpawner::DeactivateVehicle(Lanix_CarController* car) {
  if (car) car->gameObject().SetActive(false);
}

void Lanix_TrafficSpawner::CheckIsNight() {
  for (auto& car : spawnedTrafficVehicles)
    if (car) car->isNight = isNight;
}
