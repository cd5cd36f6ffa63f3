#pragma once
// The traffic package's showcase: a camera that follows one traffic car, and a panel whose
// controls change the spawner's settings while the traffic runs. Both wait for the first
// enabled car; with no spawner (or no car) the handlers do nothing.
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/widgets.h"

class Lanix_CarController;

class Lanix_DemoCamera final : public eng::Component {
  ENG_COMPONENT(Lanix_DemoCamera)

  eng::Ref<eng::Transform> targetVehicle;
  float distance = 5;
  float height = 1.5f;
  bool autoCalculateDistanceAndHeight = true;
  bool pickRandomVehicleOnStart = false;

  // Follows target; with autoCalculateDistanceAndHeight the distance becomes the diagonal of
  // the car's renderer bounds and the height 0.35 of it (a car without renderers keeps both).
  void SetTarget(eng::Transform* target);
  // A random enabled car, when pickRandomVehicleOnStart.
  void PickRandom();

  void Start() override;
  void LateUpdate() override;

 private:
  eng::Routine WaitForTraffic();
};

class Lanix_Demo final : public eng::Component {
  ENG_COMPONENT(Lanix_Demo)

  eng::Ref<Lanix_CarController> carController;  // the watched car
  eng::Ref<Lanix_DemoCamera> demoCamera;
  eng::Ref<eng::GameObject> stressButton;  // shown only at the top of the intensity slider
  eng::Ref<eng::ui::Text> trafficCounter;
  eng::Ref<eng::ui::Slider> throttle, brake, clutch;  // mirror the watched car
  eng::Ref<eng::ui::Slider> timeScaleSlider;

  void SetIntensity(eng::ui::Slider* slider);
  void SetRadius(eng::ui::Slider* slider);
  // 200 cars at most when fewer were allowed, else 20.
  void SetStressTest();
  void SetSpawnBehindCamera(eng::ui::Toggle* toggle);
  void SetDisableBehindCamera(eng::ui::Toggle* toggle);
  void SetOptimization(eng::ui::Toggle* toggle);
  void SetTimescale(eng::ui::Slider* slider);
  // Watches a random enabled car and points the camera at it.
  void Change();
  void ResetScene();
  // The car's name and its place in the spawner's pool ("TrafficCar #3").
  static std::string Label(const Lanix_CarController& car);

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  eng::Routine WaitForTraffic();
};
