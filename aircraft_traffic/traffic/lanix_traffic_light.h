#pragma once
// A traffic light: cycles red, green and yellow on its timers (or against another light), lights
// the lamp of the current state and holds cars with a stop line while it is red or yellow. The
// stop line is a trigger box on the "Lanix_TrafficLight" layer, which the traffic cars' forward
// rays treat as a reason to stand.
#include "engine/core/component.h"

namespace eng {
class Collider;
class Renderer;
class Light;
}  // namespace eng

class Lanix_TrafficLight final : public eng::Component {
  ENG_COMPONENT(Lanix_TrafficLight)

  enum class LightState { Red = 0, Yellow = 1, Green = 2 };

  eng::Ref<eng::Collider> triggerCollider;        // the stop line
  eng::Ref<eng::Collider> triggerIgnoreCollider;  // put on "Ignore Raycast"
  eng::Ref<eng::Renderer> redLight, yellowLight, greenLight;
  eng::Ref<eng::Light> redLightSource, yellowLightSource, greenLightSource;
  LightState lightState = LightState::Red;
  float redTimer = 30;    // seconds
  float yellowTimer = 2;
  float greenTimer = 20;
  float timer = 0;
  // The light this one runs against: green while it is red, red while it is green.
  eng::Ref<Lanix_TrafficLight> waitForThisLight;

  void Awake() override;
  void Update() override;

 private:
  void ShowLamps();
};
