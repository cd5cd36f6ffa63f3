/*
 * Steps a light through red, green and yellow on one timer, or sets it opposite to another light,
 * and switches a trigger collider to match. Awake assigns the layers once. Each Update then shows
 * the lamps, advances the timer, derives the state and sets the collider, in that order.
 */
#include "aircraft_traffic/traffic/lanix_traffic_light.h"

#include "aircraft_traffic/traffic/lanix_settings.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace {

const eng::Color kRed{1, 0, 0, 1};
const eng::Color kYellow{1, 235 / 255.0f, 4 / 255.0f, 1};
const eng::Color kGreen{0, 1, 0, 1};
const eng::Color kOff{0, 0, 0, 0};

void SetLayerRecursively(eng::Transform& t, int layer) {
  t.gameObject().SetLayer(layer);
  for (int i = 0; i < t.childCount(); ++i) SetLayerRecursively(*t.GetChild(i), layer);
}

// The lamp and the light source are each optional, so a light may have either one alone.
void ShowLamp(eng::Renderer* lamp, eng::Light* source, bool lit, const eng::Color& colour) {
  if (lamp && lamp->materialCount() > 0)
    if (eng::Material* m = lamp->material()) m->SetColor("_EmissionColor", lit ? colour : kOff);
  if (source) source->intensity = lit ? 1.0f : 0.0f;
}

}  // namespace

void Lanix_TrafficLight::Awake() {
  const std::string& layerName = Lanix_Settings::Instance().trafficLightsLayer;
  if (!layerName.empty()) {
    const int layer = eng::Layers::NameToLayer(layerName);
    if (layer >= 0)
      SetLayerRecursively(transform(), layer);
    else
      eng::Log::Warning("[Lanix_TrafficLight] unknown layer \"" + layerName + "\"; cars will not stop at " +
                        gameObject().name());
  }
  // Comes after the recursive pass, which would overwrite this layer if the collider sits below
  // the light.
  if (triggerIgnoreCollider) {
    const int ignore = eng::Layers::NameToLayer("Ignore Raycast");
    if (ignore >= 0) triggerIgnoreCollider->gameObject().SetLayer(ignore);
  }
}

void Lanix_TrafficLight::ShowLamps() {
  ShowLamp(redLight.get(), redLightSource.get(), lightState == LightState::Red, kRed);
  ShowLamp(yellowLight.get(), yellowLightSource.get(), lightState == LightState::Yellow, kYellow);
  ShowLamp(greenLight.get(), greenLightSource.get(), lightState == LightState::Green, kGreen);
}

void Lanix_TrafficLight::Update() {
  // The lamps show the state of the previous frame; the new state shows from the next one.
  ShowLamps();

  const float cycle = redTimer + yellowTimer + greenTimer;
  timer += eng::Time::deltaTime();
  // The overshoot is dropped, so a cycle restarts at exactly zero.
  if (timer >= cycle) timer = 0;
  // With red 10, green 8 and yellow 2, red lasts until 10, green until 18 and yellow until the
  // restart at 20.
  if (timer < redTimer)
    lightState = LightState::Red;
  else if (timer < redTimer + greenTimer)
    lightState = LightState::Green;
  else
    lightState = LightState::Yellow;

  // The other light's red or green overrides the timed state; during its yellow, this light's own
  // timer decides.
  if (const Lanix_TrafficLight* other = waitForThisLight.get()) {
    if (other->lightState == LightState::Red)
      lightState = LightState::Green;
    else if (other->lightState == LightState::Green)
      lightState = LightState::Red;
  }

  // Set after the override so that it follows the final state: on in red and yellow, off in green.
  if (triggerCollider) triggerCollider->SetEnabled(lightState != LightState::Green);
}
