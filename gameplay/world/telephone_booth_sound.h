#pragma once
// A telephone booth that rings while something is near it: its call sound fades in and its
// tween animation plays; leaving fades the sound out from wherever it had got to.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {
class AudioSource;
class TweenAnimation;
}  // namespace eng

class TelephoneBoothSound : public eng::Component {
  ENG_COMPONENT(TelephoneBoothSound)

  TelephoneBoothSound() = default;
  TelephoneBoothSound(const TelephoneBoothSound&) = default;

  eng::Ref<eng::AudioSource> callAudio;
  float fadeSpeed = 1;  // volume per second
  eng::Ref<eng::TweenAnimation> boothAnimation;
  eng::Transient<eng::RoutineHandle> fadeRoutine;

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void StopBoothCall();
  void StartFade(eng::Routine routine);
  eng::Routine FadeIn();
  eng::Routine FadeOut();

 private:
  // The player's own collider, anything while the player drives, or anything outside missions.
  static bool Rings(const eng::Collider& other);
};
