#pragma once
// The traffic package's settings asset, loaded by name "Lanix_Settings" on first use and kept.
// Without the asset the values written here apply. The running game reads the layer names;
// the templates and colours serve the lane-building tools.
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"

class Lanix_Settings final : public eng::Asset {
  ENG_ASSET(Lanix_Settings)

  eng::Ref<eng::GameObject> trafficSpawner, demoCamera, demoUICanvas;
  eng::Color unselectedWaypointColor{1, 235 / 255.0f, 4 / 255.0f, 1};
  eng::Color selectedWaypointColor = eng::Color::red();
  eng::Color firstWaypointColor = eng::Color::green();
  eng::Color lastWaypointColor = eng::Color::blue();
  eng::Color arrowColor = eng::Color::green();
  eng::Color textColor = eng::Color::blue();
  eng::Color unselectedLaneColor{1, 235 / 255.0f, 4 / 255.0f, 1};
  eng::Color selectedLaneColor = eng::Color::blue();
  float textDistance = 100;
  bool layerChildren = true;
  std::string trafficVehiclesLayer = "Lanix_TrafficVehicle";
  std::string trafficLightsLayer = "Lanix_TrafficLight";

  // The loaded asset, or an engine-owned one with the defaults when none is registered.
  static Lanix_Settings& Instance();
};

// Puts its own object (not its children) on the named layer once the first frame is drawn.
class Lanix_SetLayer final : public eng::Component {
  ENG_COMPONENT(Lanix_SetLayer)

  std::string layerName = "Default";

  void Start() override;

 private:
  eng::Routine SetLayerAfterFirstFrame();
};
