/*
 * Runs a blinking light pattern and a siren from a per-frame countdown. Update either silences
 * everything or advances lightNum and applies that step to both light groups, while PickClip
 * supplies a random siren clip.
 */
#include "gameplay/vehicles/bike/police_lights.h"

#include "engine/audio/audio.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/light.h"

namespace {

void Switch(const std::vector<eng::Ref<eng::Light>>& lights, bool on) {
  for (const auto& ref : lights)
    if (eng::Light* l = ref.get(); l && l->enabled() != on) l->SetEnabled(on);
}

}  // namespace

void PoliceLights::PickClip() {
  eng::AudioSource* src = policeAudioSource.get();
  if (!src || policeAudioClips.empty()) return;
  src->SetClip(policeAudioClips[eng::Random::Range(0, static_cast<int>(policeAudioClips.size()))].get());
}

void PoliceLights::Awake() {
  if (policeAudioClips.empty()) return;
  PickClip();
  if (eng::AudioSource* src = policeAudioSource.get()) src->Play();
}

void PoliceLights::Update() {
  eng::AudioSource* src = policeAudioSource.get();
  if (!activeLight) {
    // The mute flag doubles as a marker that switching off was already handled, so a new clip is
    // picked once and not every frame.
    if (src && !src->mute) {
      PickClip();
      src->mute = true;
    }
    Switch(RedLights, false);
    Switch(BlueLights, false);
    return;
  }
  // At most one step passes per frame and any excess time is dropped, so frames longer than 0.05 s
  // slow the default pattern. The timer starts at 0, which makes the first active frame show step
  // 1.
  timer = eng::MoveTowards(timer, 0, time * eng::Time::deltaTime());
  if (timer == 0) {
    timer = 1;
    lightNum = lightNum >= 12 ? 1 : lightNum + 1;
  }
  if (src) {
    src->mute = false;
    if (!src->isPlaying()) src->Play();
  }
  switch (lightNum) {
    case 1:
    case 3:
      Switch(RedLights, true);
      Switch(BlueLights, false);
      break;
    case 5:
    case 7:
      Switch(BlueLights, true);
      Switch(RedLights, false);
      break;
    case 2:
    case 4:
    case 6:
    case 8:
      Switch(RedLights, false);
      Switch(BlueLights, false);
      break;
    default:
      break;  // 9 to 12: the pause of the pattern
  }
}
