#pragma once
// Gameplay HUD helpers.
//
// SwitchVehicleIcon: once the gameplay controller has a parked vehicle in reach, the vehicle
// button shows that vehicle's icon (car, bike, helicopter).
//
// MarkerScaler: a world marker that grows with its distance from the active view's camera,
// from minScale at the camera to maxScale at maxDistance and beyond. The camera is asked at
// the first frame and again whenever the one held is gone or switched off (the player
// changed views), so the marker keeps following the view that is live.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {
class Asset;
namespace ui {
class Image;
}
}  // namespace eng

class SwitchVehicleIcon : public eng::Component {
  ENG_COMPONENT(SwitchVehicleIcon)

  eng::Ref<eng::ui::Image> image;
  std::vector<eng::Ref<eng::Asset>> sprites;  // car, bike, helicopter

  void OnEnable() override;
  void Switch();
  eng::Routine WaitAndSwitch();
};

class MarkerScaler : public eng::Component {
  ENG_COMPONENT(MarkerScaler)

  eng::Ref<eng::Transform> player;
  float minScale = 1;
  float maxScale = 2;
  float maxDistance = 20;

  void Start() override;
  void Update() override;
};
