#pragma once
// One wire of the bomb panel: a marker that sweeps back and forth along a slider until the
// wire is cut; the cut lands when the marker stands inside the wire's green zone.
#include "engine/core/component.h"
#include "engine/ui/widgets.h"

class SliderController : public eng::Component {
  ENG_COMPONENT(SliderController)

  eng::Ref<eng::ui::Slider> slider;         // the moving marker, range 0 .. 1
  eng::Ref<eng::ui::Image> greenZoneImage;  // optional: the drawn green zone
  float speed = 1;                          // slider units per second
  float greenZoneMin = 0.3f;
  float greenZoneMax = 0.5f;
  bool isIncreasing = true;
  bool isStopped = false;  // the wire has been cut
  bool isSuccess = false;  // the cut landed in the zone

  void OnEnable() override;
  void Update() override;

  // Back to an uncut wire with the marker at 0, sweeping up.
  void ResetSlider();
  // Stops the marker and judges it against the zone (both ends inside). Cutting again
  // judges the stopped marker again.
  void CutWire();
  // Stretches the zone image along the slider between greenZoneMin and greenZoneMax.
  void UpdateGreenZoneVisual();

  // The marker's place; 0 without a slider, so an unlinked wire never lands in a zone
  // that starts above 0.
  float value() const;
};
