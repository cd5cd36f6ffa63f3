#pragma once
// The helicopter's own fuel tank. Flight does not drain it: pickups fill it and the
// helicopter's death empties it. An empty tank kills the throttle and sounds a warning.
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Rotavel {

class Gasoline : public eng::Component {
  ENG_COMPONENT(Gasoline)
 public:
  Gasoline() = default;
  Gasoline(const Gasoline&) = default;

  static Gasoline* Instance() { return instance_->get(); }

  float FuelCapacity = 100;
  float CurrentFuel = 100;
  // The empty-tank warning (its clip); pickup sounds play on it too.
  eng::Ref<eng::AudioSource> audioSource_Gasoline;

  // A fuel pickup: fills up to the capacity, silences the warning and plays clip once.
  void Add_Gassoline(float amount, eng::AudioClip* clip);

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

 private:
  void Refresh();
  static eng::Static<eng::Ref<Gasoline>> instance_;  // resets with the engine
};

inline eng::Static<eng::Ref<Gasoline>> Gasoline::instance_;

}  // namespace Rotavel
