#pragma once
// The vehicle's sound. Each frame it drives looping sources from the drivetrain (engine
// layers, turbo, reverse whine, brake squeal, flat-tyre thump, NOS hiss, wind) and fires
// one-shots on events (engine start, gear change, blow-off, exhaust pops, crashes, tyre
// deflate and inflate). Every source is made on first need through Motrel_AudioSource under
// this part's "All Audio Sources" child and kept; one-shots remove themselves.
//
// Ratios whose divisor is zero (max engine rpm, a layer's rpm width, max turbo pressure, max
// brake torque) read as 0, the quiet value. A crash without contact points sounds at the
// vehicle. Disabling the part switches off every source under it, those made after the
// first collection included, and enabling gives each back its state.
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/physics/collision.h"
#include "vehicle/core/motrel_component.h"

// A sound of one clip or a list of clips, with where it sits and how far and loud it goes.
// Outside Motrel_Audio: clang 14 miscompiles a class template nested in a class when the
// nested sounds derive from it before the outer class is complete.
template <class ClipField>
struct Motrel_AudioSound {
  eng::Transient<eng::Ref<eng::AudioSource>> audioSource;
  ClipField audioClips{};
  eng::Vec3 localPosition{0};
  float minDistance = 10, maxDistance = 100, maxVolume = 1;
};

// 64-byte aligned, with the engine layers' list first: the sounds a frame reads follow the two
// lines the frame loop reads, on as few lines as their records allow.
class alignas(64) Motrel_Audio : public Motrel_Component {
  ENG_COMPONENT(Motrel_Audio)
 public:
  using ClipRef = eng::Ref<eng::AudioClip>;
  using Clips = std::vector<ClipRef>;
  using SourceRef = eng::Transient<eng::Ref<eng::AudioSource>>;

  // What a frame reads of a layer comes first (the numbers, then the sources' kept answers),
  // so with the slot's flag at the end of the one before it spans two lines, not three.
  struct EngineSound {
    float minPitch = 0.1f, maxPitch = 1;
    float minRPM = 600, maxRPM = 8000;
    float minVolume = 0, maxVolume = 1;
    SourceRef audioSourceOn;
    SourceRef audioSourceOff;
    ClipRef audioClipOn;
    ClipRef audioClipOff;
    eng::Vec3 localPosition{0, 0, 1.5f};
    float minDistance = 10, maxDistance = 200;
  };
  template <class ClipField>
  using Sound = Motrel_AudioSound<ClipField>;
  struct EngineStart : Sound<ClipRef> { EngineStart() { localPosition = {0, 0, 1.5f}; } };
  struct GearboxSound : Sound<Clips> { GearboxSound() { minDistance = 1; maxDistance = 10; } };
  struct CrashSound : Sound<Clips> {};
  struct ReverseSound : Sound<ClipRef> { float minPitch = 0.8f, maxPitch = 1; };
  struct WindSound : Sound<ClipRef> { WindSound() { maxVolume = 0.1f; } };
  struct BrakeSound : Sound<ClipRef> { BrakeSound() { maxVolume = 0.25f; } };
  struct NosSound : Sound<ClipRef> {};
  struct TurboSound : Sound<ClipRef> { TurboSound() { localPosition = {0, 0, 1.5f}; } };
  struct ExhaustFlameSound : Sound<Clips> { ExhaustFlameSound() { localPosition = {0, -0.5f, -2}; } };
  struct BlowSound : Sound<Clips> {
    BlowSound() { localPosition = {0, 0, -1.5f}; minDistance = 1; maxDistance = 20; maxVolume = 0.2f; }
  };
  struct DeflateSound : Sound<ClipRef> { DeflateSound() { localPosition = {0, 0, 1}; maxDistance = 20; } };
  struct InflateSound : Sound<ClipRef> {};
  struct FlatSound : Sound<ClipRef> {};

  Motrel_Audio() = default;
  Motrel_Audio(const Motrel_Audio&) = default;

  std::vector<std::optional<EngineSound>> engineSounds = std::vector<std::optional<EngineSound>>(4);  // empty slots skipped
  EngineStart engineStart;
  GearboxSound gearboxSound;
  int lastGear = 0;
  ReverseSound reverseSound;
  WindSound windSound;
  BrakeSound brakeSound;
  NosSound nosSound;
  TurboSound turboSound;
  ExhaustFlameSound exhaustFlameSound;
  BlowSound blowSound;
  std::optional<FlatSound> wheelFlatSound;  // made by Reset
  // What a frame never reads (the output group, the sounds of events) after what it does.
  eng::Ref<eng::AudioMixerGroup> audioMixer;
  CrashSound crashSound;
  DeflateSound wheelDeflateSound;
  InflateSound wheelInflateSound;
  eng::Transient<std::vector<eng::Ref<eng::AudioSource>>> allAudioSources;
  eng::Transient<std::vector<bool>> audioStatesBeforeDisabling;

  // The standard set-up from the vehicle settings' clips (see the .cpp for the table).
  void Reset();

  void OnCollision(const eng::Collision& collision);
  void DeflateWheel();
  void InflateWheel();
  // Destroys every layer's sources and empties the layers: the engine stays silent.
  void DisableEngineSounds();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  eng::AudioSource* Looping(SourceRef& slot, eng::AudioClip* clip, const eng::Vec3& localPosition, float minDistance,
                            float maxDistance);
  eng::AudioSource* Make(eng::AudioClip* clip, const eng::Vec3& localPosition, float minDistance, float maxDistance,
                         float volume, bool loop, bool playNow, bool destroyAfterFinished);
  // Each group of sounds, for the controller found (never null).
  void Engine(Motrel_CarController* car);
  void Gearbox(Motrel_CarController* car);
  void Wheel(Motrel_CarController* car);
  void Exhaust(Motrel_CarController* car);
  void Others(Motrel_CarController* car);
  void CollectSources();
  eng::Routine CollectAfterStart();
};
