#pragma once
// The light bar of a police vehicle: flashes a red and a blue group of light sources and
// switches the siren sound on its own scene object.
//
// While the siren is on, whole seconds of the game clock alternate between the groups (even
// seconds red, odd seconds blue); the active group is lit in every third 1/20 s tick and dark
// in the two that follow. With the siren off every light fades to 0. Lights move toward their
// target by dt * 50 of the remaining distance per frame, so at 50 fps or slower they jump.
// Only an enabled bar flashes: a caller that wants the lights enables the component before
// SetSiren(true); a disabled bar keeps its lights where they were.
#include <vector>

#include "engine/audio/audio.h"
#include "engine/render/light.h"
#include "vehicle/core/motrel_component.h"

// 64-byte aligned: the mode and both lists' ends, all a frame reads of the bar, share the line
// after the two the frame loop reads.
class alignas(64) Motrel_PoliceLights : public Motrel_Component {
  ENG_COMPONENT(Motrel_PoliceLights)
 public:
  enum class SirenMode { Off = 0, On = 1 };

  Motrel_PoliceLights() = default;
  Motrel_PoliceLights(const Motrel_PoliceLights&) = default;

  SirenMode sirenMode = SirenMode::Off;
  std::vector<eng::Ref<eng::Light>> redLights;   // empty entries are skipped
  std::vector<eng::Ref<eng::Light>> blueLights;
  bool isSirenActive = false;                    // last state given to SetSiren
  eng::Ref<eng::AudioSource> audioSource;        // the siren on this object, taken at creation

  // Switches the flashing and the siren sound (when there is one); leaves enabled() alone.
  void SetSiren(bool state);

  void Awake() override;
  void Update() override;
};

// Marks a light-bar model; carries no behaviour.
class Motrel_LightBox : public Motrel_GenericComponent {
  ENG_COMPONENT(Motrel_LightBox)
 public:
  Motrel_LightBox() = default;
  Motrel_LightBox(const Motrel_LightBox&) = default;
};
