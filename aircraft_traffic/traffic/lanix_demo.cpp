/*
 * Runs the follow camera and the control panel on whatever cars the registry lists. Both
 * components start a routine that waits for an enabled car; the camera then picks one if its flag
 * asks for it, while the panel calls Change, which hands its own pick to the camera through
 * SetTarget. The panel's handlers write straight into the spawner, the cars or the engine's time
 * scale. After that, both LateUpdate methods read the watched car again each frame.
 */
#include "aircraft_traffic/traffic/lanix_demo.h"

#include <cmath>
#include <string>

#include "aircraft_traffic/traffic/lanix.h"
#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "aircraft_traffic/traffic/lanix_scene_manager.h"
#include "aircraft_traffic/traffic/lanix_traffic_spawner.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

ENG_OP(Lanix_DemoCamera, PickRandom);
ENG_OP(Lanix_Demo, SetIntensity);
ENG_OP(Lanix_Demo, SetRadius);
ENG_OP(Lanix_Demo, SetStressTest);
ENG_OP(Lanix_Demo, SetSpawnBehindCamera);
ENG_OP(Lanix_Demo, SetDisableBehindCamera);
ENG_OP(Lanix_Demo, SetOptimization);
ENG_OP(Lanix_Demo, SetTimescale);
ENG_OP(Lanix_Demo, Change);
ENG_OP(Lanix_Demo, ResetScene);

namespace {

constexpr float kHeightPerDistance = 0.35f;
constexpr int kStressVehicles = 200;
constexpr int kCalmVehicles = 20;

// Skips references that no longer resolve, so callers get non-null pointers. The list is built
// afresh on each call and is meant for immediate use, not for keeping across frames.
std::vector<Lanix_CarController*> EnabledCars() {
  std::vector<Lanix_CarController*> out;
  for (const auto& car : Lanix_SceneManager::Instance()->allVehicles)
    if (car) out.push_back(car.get());
  return out;
}

Lanix_CarController* RandomCar() {
  const std::vector<Lanix_CarController*> cars = EnabledCars();
  if (cars.empty()) return nullptr;
  // The upper bound has to be exclusive: with 3 cars the index may be 0, 1 or 2, and 3 would run
  // past the end. The empty case has already returned.
  return cars[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(cars.size())))];
}

Lanix_TrafficSpawner* Spawner() { return Lanix_SceneManager::Instance()->spawner.get(); }

}  // namespace

// Pool copies share their template's name: the place in the pool tells them apart.
std::string Lanix_Demo::Label(const Lanix_CarController& car) {
  // The car is matched by address and counted from one, so pool slot 0 reads "#1". A car outside
  // the pool, or a scene with no spawner, gives the bare name.
  if (Lanix_TrafficSpawner* spawner = Spawner()) {
    const auto& pool = spawner->spawnedTrafficVehicles;
    for (size_t i = 0; i < pool.size(); ++i)
      if (pool[i].get() == &car) return car.gameObject().name() + " #" + std::to_string(i + 1);
  }
  return car.gameObject().name();
}

namespace {

}  // namespace

// ---------------------------------------------------------------- camera

void Lanix_DemoCamera::SetTarget(eng::Transform* target) {
  // Stored before the early return, so passing null clears the target and LateUpdate then leaves
  // the camera where it is.
  targetVehicle = target;
  if (!target || !autoCalculateDistanceAndHeight) return;
  const eng::Bounds b = Lanix_GetBounds::GetBounds(target->gameObject());
  const float diagonal = eng::Magnitude(b.size());
  // Without renderers the bounds are empty: a zero distance would put the camera in the car.
  if (diagonal <= 0) return;
  // A car measuring 4 by 2 by 4 has a diagonal of 6, which gives a distance of 6 and a height of
  // 2.1.
  distance = diagonal;
  height = kHeightPerDistance * diagonal;
}

void Lanix_DemoCamera::PickRandom() {
  // The flag is tested here and not in Start, so a direct call does nothing either while it is
  // false.
  if (!pickRandomVehicleOnStart) return;
  if (Lanix_CarController* car = RandomCar()) SetTarget(&car->transform());
}

void Lanix_DemoCamera::Start() { StartRoutine(WaitForTraffic()); }

eng::Routine Lanix_DemoCamera::WaitForTraffic() {
  // No car may be enabled yet when Start runs. An earlier pick would find nothing and would not be
  // repeated.
  co_await eng::Until([] { return !EnabledCars().empty(); });
  PickRandom();
}

void Lanix_DemoCamera::LateUpdate() {
  if (!targetVehicle) return;
  eng::Transform& t = transform();
  eng::Transform& car = *targetVehicle;
  t.SetPosition(car.position());
  // The offsets build on each other: first the car's position, then back along its forward axis,
  // then up. The up axis is the camera's own, still tilted by the previous LookAt, so the height
  // is not measured along world up. LookAt comes last because it needs the final position.
  t.SetPosition(t.position() - car.forward() * distance);
  t.SetPosition(t.position() + t.up() * height);
  t.LookAt(car);
}

// ---------------------------------------------------------------- panel

void Lanix_Demo::Awake() {
  // A camera assigned beforehand is kept; the search only fills an empty reference.
  if (!demoCamera) demoCamera = eng::FindObjectOfType<Lanix_DemoCamera>();
}

void Lanix_Demo::Start() { StartRoutine(WaitForTraffic()); }

eng::Routine Lanix_Demo::WaitForTraffic() {
  co_await eng::Until([] { return !EnabledCars().empty(); });
  Change();
  // The slider takes over the time scale already in force, so the panel opens showing the real
  // value.
  if (timeScaleSlider) timeScaleSlider->SetValue(eng::Time::timeScale());
}

void Lanix_Demo::SetIntensity(eng::ui::Slider* slider) {
  Lanix_TrafficSpawner* spawner = Spawner();
  if (!slider || !spawner) return;
  // Rounds to the nearest whole car, so 49.6 allows 50 where a plain cast would give 49.
  spawner->maximumActiveVehicles = static_cast<int>(std::lround(slider->value()));
  if (stressButton) stressButton->SetActive(slider->value() >= slider->maxValue());
  eng::Log::Infof("[TrafficDemo] at most {} cars", spawner->maximumActiveVehicles);
}

void Lanix_Demo::SetRadius(eng::ui::Slider* slider) {
  Lanix_TrafficSpawner* spawner = Spawner();
  if (!slider || !spawner) return;
  spawner->radius = static_cast<float>(std::lround(slider->value()));
  eng::Log::Infof("[TrafficDemo] traffic within {:.0f} m", spawner->radius);
}

void Lanix_Demo::SetStressTest() {
  Lanix_TrafficSpawner* spawner = Spawner();
  if (!spawner) return;
  // Repeated presses alternate: a limit of 50 goes to 200, the next press gives 20, and the one
  // after that 200 again.
  spawner->maximumActiveVehicles = spawner->maximumActiveVehicles < kStressVehicles ? kStressVehicles : kCalmVehicles;
  eng::Log::Infof("[TrafficDemo] stress test: at most {} cars", spawner->maximumActiveVehicles);
}

void Lanix_Demo::SetSpawnBehindCamera(eng::ui::Toggle* toggle) {
  // A ticked toggle sets the "don't spawn" flag; the value is copied without inversion.
  if (Lanix_TrafficSpawner* spawner = Spawner(); spawner && toggle) spawner->dontSpawnBehindCamera = toggle->isOn();
}

void Lanix_Demo::SetDisableBehindCamera(eng::ui::Toggle* toggle) {
  if (Lanix_TrafficSpawner* spawner = Spawner(); spawner && toggle) spawner->disableVehiclesBehindCamera = toggle->isOn();
}

void Lanix_Demo::SetOptimization(eng::ui::Toggle* toggle) {
  if (!toggle) return;
  // Reaches just the cars enabled at this moment; a car enabled later keeps its own setting.
  for (Lanix_CarController* car : EnabledCars()) car->optimization = toggle->isOn();
}

void Lanix_Demo::SetTimescale(eng::ui::Slider* slider) {
  if (slider) eng::Time::SetTimeScale(slider->value());
}

void Lanix_Demo::Change() {
  // The draw does not exclude the car already watched, so the same one can come up again. With no
  // car the previous choice stays.
  Lanix_CarController* car = RandomCar();
  if (!car) return;
  carController = car;
  if (demoCamera) demoCamera->SetTarget(&car->transform());
  eng::Log::Infof("[TrafficDemo] watching {}", Label(*car));
}

void Lanix_Demo::ResetScene() { eng::SceneManager::LoadScene(eng::SceneManager::GetActiveScene().name); }

void Lanix_Demo::LateUpdate() {
  Lanix_CarController* car = carController.get();
  // Values are set without notifying, since these sliders display the car's inputs and must not
  // act as controls. When the watched car is gone they fall back to 0.
  if (throttle) throttle->SetValueWithoutNotify(car ? car->throttleInput : 0);
  if (brake) brake->SetValueWithoutNotify(car ? car->brakeInput : 0);
  if (clutch) clutch->SetValueWithoutNotify(car ? car->clutchInput : 0);
  if (trafficCounter) trafficCounter->SetText("Vehicles: " + std::to_string(EnabledCars().size()));
}
