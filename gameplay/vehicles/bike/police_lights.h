#pragma once
// The motorbike's light bar and siren. While `activeLight` the pattern advances `time` steps a
// second (0.05 s each by default) through twelve steps: red on at 1 and 3, blue on at 5 and 7,
// all off at 2, 4, 6 and 8, unchanged (off) at 9 to 12, so a cycle lasts 0.6 s; the siren is
// unmuted and kept playing. Switched off, the lights go dark and the siren is muted with a new
// clip picked for the next time.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class AudioClip;
class AudioSource;
class Light;
}  // namespace eng

class PoliceLights : public eng::Component {
  ENG_COMPONENT(PoliceLights)
  PoliceLights() = default;
  PoliceLights(const PoliceLights&) = default;

  bool activeLight = true;
  float time = 20;  // pattern steps per second
  eng::Ref<eng::AudioSource> policeAudioSource;
  std::vector<eng::Ref<eng::AudioClip>> policeAudioClips;
  std::vector<eng::Ref<eng::Light>> RedLights;
  std::vector<eng::Ref<eng::Light>> BlueLights;
  float timer = 0;
  int lightNum = 0;

  void Awake() override;
  void Update() override;

 private:
  void PickClip();
};
