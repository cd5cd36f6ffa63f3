#pragma once
// The older, unscored parking spot: a bar fills by 0.05 a frame while the player's car stays
// in it; when full the car freezes, 1 s later the bar goes, and 1.5 s after that the
// controller's completion panel opens (with the medium banner) and the spot hides. It
// completes once per enabling and changes neither the time scale nor the scored reward.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Rigidbody;
}
namespace eng::ui {
class Image;
}

class ParkingComplete : public eng::Component {
  ENG_COMPONENT(ParkingComplete)

  static constexpr float kFillStep = 0.05f;  // per frame
  static constexpr float kComDelay = 1, kPanelDelay = 1.5f;

  ParkingComplete() = default;
  ParkingComplete(const ParkingComplete&) = default;

  eng::Ref<eng::GameObject> winFx;
  eng::Ref<eng::GameObject> ParkingPoint;  // the spot
  eng::Ref<eng::Rigidbody> Car;            // the car to freeze; scene data, may be missing
  bool OneTime = false;                    // completion done
  bool Timer = false;                      // the bar is filling
  bool Once = false;                       // filling started since the last entry
  eng::Ref<eng::ui::Image> Fill_parking;

  void Start() override;
  void OnEnable() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerStay(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void Update() override;

  void Com();
  void CompletePanel();
  void AfterAd();
};
