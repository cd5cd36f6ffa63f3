#pragma once
// A full-screen filter on a camera object, held as data only (nothing is drawn headless): which
// effect it is, whether it is on and how strongly it applies. Game code switches filters on and
// off (water distortion, colour clamp) and tests read the state back; the camera the filter
// works on is the one on the same object.
#include <string>

#include "engine/core/component.h"

namespace eng {

class Camera;

class CameraFilter final : public Component {
  ENG_COMPONENT(CameraFilter)

  enum class Kind { ColorClamp = 0, Distortion = 1 };

  Kind kind = Kind::ColorClamp;
  float intensity = 1;  // 0..1, clamped by SetIntensity

  void SetIntensity(float v) { intensity = v < 0 ? 0 : (v > 1 ? 1 : v); }
  // The camera this filter applies to (on the same object), or null.
  Camera* camera() const;
};

}  // namespace eng
