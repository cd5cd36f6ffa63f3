#include "vehicle/body/motrel_police_lights.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace {

constexpr float kFadeRate = 50;      // fraction of the remaining distance per second
constexpr double kTicksPerSecond = 20;

void MoveToward(std::vector<eng::Ref<eng::Light>>& lights, float target, float k) {
  for (auto& ref : lights)
    if (eng::Light* light = ref.get()) eng::StoreIfChanged(light->intensity, light->intensity + (target - light->intensity) * k);
}

}  // namespace

void Motrel_PoliceLights::SetSiren(bool state) {
  sirenMode = state ? SirenMode::On : SirenMode::Off;
  if (eng::AudioSource* source = audioSource.get()) source->SetEnabled(state);
  isSirenActive = state;
}

void Motrel_PoliceLights::Awake() {
  // A light bar may sit on a model swapped in by the customisation, outside any car: unlike the
  // other parts it does not look for (or insist on) a car controller here.
  audioSource = GetComponent<eng::AudioSource>();
}

void Motrel_PoliceLights::Update() {
  const float k = std::clamp(eng::Time::deltaTime() * kFadeRate, 0.0f, 1.0f);
  switch (sirenMode) {
    case SirenMode::Off:
      MoveToward(redLights, 0, k);
      MoveToward(blueLights, 0, k);
      break;
    case SirenMode::On: {
      const double t = eng::Time::time();
      const bool redSecond = static_cast<long long>(std::floor(t)) % 2 == 0;
      const bool litTick = static_cast<long long>(std::floor(t * kTicksPerSecond)) % 3 == 0;
      if (redSecond) {
        if (litTick) {
          MoveToward(redLights, 1, k);  // the blue group keeps whatever it shows
        } else {
          MoveToward(redLights, 0, k);
          MoveToward(blueLights, 0, k);
        }
      } else {
        MoveToward(redLights, 0, k);
        MoveToward(blueLights, litTick ? 1.0f : 0.0f, k);
      }
      break;
    }
    default:
      break;  // a mode this bar does not know leaves the lights alone
  }
}
