/*
 * Turns the state of a vehicle into sound. On each Update the controller is passed through the
 * groups, which read values such as engine speed, gear, brake torque and road speed and set the
 * volume, pitch or playback of their sources. Sources are made when a group first needs them:
 * lasting ones are kept in the group and reused, while gear, crash and tyre sounds get a new
 * source that destroys itself. Reset() fills the groups from the shared settings, and a group
 * without a clip stays silent. Disabling the component switches off all sources below it and
 * remembers their states for enabling.
 */
#include "vehicle/audio/motrel_audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "vehicle/audio/motrel_audio_source.h"
#include "vehicle/body/motrel_exhausts.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_engine.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/core/parts/motrel_nos.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"

namespace {

using eng::Clamp01;

// a / b, or 0 when b is 0: the quiet end of every ratio below.
float Ratio(float a, float b) { return b == 0 ? 0.0f : a / b; }

// Null comes back for an empty list, and also when the chosen entry is itself null, so AnyClip()
// being true does not promise a clip here.
eng::AudioClip* RandomClip(const Motrel_Audio::Clips& clips) {
  if (clips.empty()) return nullptr;
  return clips[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(clips.size())))].get();
}

// A list with nothing but null entries counts as having no clips, which a plain empty() test would
// miss.
bool AnyClip(const Motrel_Audio::Clips& clips) {
  return std::any_of(clips.begin(), clips.end(), [](const Motrel_Audio::ClipRef& c) { return c.get(); });
}

}  // namespace

// Creates a source for this object through the shared mixer, named after its clip, or with an
// empty name when there is none. The position is relative to the source's parent and is set after
// creation; a caller that wants a world position must set it afterwards, as OnCollision() does.
eng::AudioSource* Motrel_Audio::Make(eng::AudioClip* clip, const eng::Vec3& localPosition, float minDistance,
                                     float maxDistance, float volume, bool loop, bool playNow,
                                     bool destroyAfterFinished) {
  eng::AudioSource* s = Motrel_AudioSource::NewAudioSource(audioMixer.get(), gameObject(), clip ? clip->name() : "",
                                                           minDistance, maxDistance, volume, clip, loop, playNow,
                                                           destroyAfterFinished);
  s->transform().SetLocalPosition(localPosition);
  return s;
}

// Returns the slot's source, making it on the first call as a loop that already plays at volume 0.
// Later calls ignore the clip and distances. Most callers note whether the slot was empty
// beforehand and leave a new source silent until the next update; the brake sound sets its volume
// straight away.
eng::AudioSource* Motrel_Audio::Looping(SourceRef& slot, eng::AudioClip* clip, const eng::Vec3& localPosition,
                                        float minDistance, float maxDistance) {
  if (!*slot) *slot = Make(clip, localPosition, minDistance, maxDistance, 0, true, true, false);
  return slot->get();
}

void Motrel_Audio::Reset() {
  Motrel_Settings* s = Motrel_Settings::Instance();
  // Holds pointers to members, not clips, so the static table stays valid whichever settings
  // instance is read through it.
  struct Layer {
    ClipRef Motrel_Settings::*on;
    ClipRef Motrel_Settings::*off;
    float minRPM, maxRPM, maxVolume;
  };
  // The low and medium bands overlap between 2000 and 3000 rpm, and each layer also fades out
  // above its band over a stretch as long as the band, so neighbours blend. Idle, for example,
  // peaks at 800 and is gone at 1600.
  static const Layer kLayers[] = {
      {&Motrel_Settings::engineLowClipOn, &Motrel_Settings::engineLowClipOff, 0, 3000, 0.55f},
      {&Motrel_Settings::engineMedClipOn, &Motrel_Settings::engineMedClipOff, 2000, 6000, 0.65f},
      {&Motrel_Settings::engineHighClipOn, &Motrel_Settings::engineHighClipOff, 6000, 8000, 0.75f},
      {&Motrel_Settings::engineIdleClipOn, &Motrel_Settings::engineIdleClipOff, 0, 800, 0.75f},
  };
  // The count must match the rows of the table and the loop's limit below.
  engineSounds.assign(4, std::nullopt);
  for (size_t i = 0; i < 4; ++i) {
    EngineSound e;
    // Without settings the layers still get their ranges, only no clips.
    if (s) {
      e.audioClipOn = (s->*kLayers[i].on).get();
      e.audioClipOff = (s->*kLayers[i].off).get();
    }
    e.minRPM = kLayers[i].minRPM;
    e.maxRPM = kLayers[i].maxRPM;
    e.maxVolume = kLayers[i].maxVolume;
    e.minDistance = 10;
    e.maxDistance = 200;
    e.minPitch = 0.85f;
    e.maxPitch = 1.65f;
    e.localPosition = {0, 0, 1.5f};
    e.minVolume = 0;
    engineSounds[i] = e;
  }
  // Back to the defaults first, so a repeated Reset() keeps no clips from the previous one.
  engineStart = {};
  gearboxSound = {};
  crashSound = {};
  reverseSound = {};
  windSound = {};
  brakeSound = {};
  nosSound = {};
  turboSound = {};
  exhaustFlameSound = {};
  blowSound = {};
  wheelDeflateSound = {};
  wheelInflateSound = {};
  wheelFlatSound = FlatSound{};
  if (!s) return;
  // Both helpers copy only when the settings offer something, so a missing clip leaves the group
  // at its default.
  auto one = [](ClipRef& to, const ClipRef& from) { if (from) to = from.get(); };
  auto many = [](Clips& to, const Clips& from) { if (AnyClip(from)) to = from; };
  one(engineStart.audioClips, s->engineStartClip);
  many(gearboxSound.audioClips, s->gearClips);
  many(crashSound.audioClips, s->crashClips);
  one(reverseSound.audioClips, s->reversingClip);
  one(windSound.audioClips, s->windClip);
  one(brakeSound.audioClips, s->brakeClip);
  one(nosSound.audioClips, s->NOSClip);
  many(exhaustFlameSound.audioClips, s->exhaustFlameClips);
  one(turboSound.audioClips, s->turboClip);
  // The settings hold a single clip but the group takes a list, so the clip is wrapped in a list
  // of one; the empty list fails AnyClip() and is not copied.
  many(blowSound.audioClips, s->blowoutClip ? Clips{s->blowoutClip.get()} : Clips{});
  one(wheelDeflateSound.audioClips, s->wheelDeflateClip);
  one(wheelInflateSound.audioClips, s->wheelInflateClip);
  one(wheelFlatSound->audioClips, s->wheelFlatClip);
}

void Motrel_Audio::Start() {
  Motrel_Component::Start();
  StartRoutine(CollectAfterStart());
}

eng::Routine Motrel_Audio::CollectAfterStart() {
  // The wait gives the first updates time to create their sources, which do not exist yet when
  // Start() runs.
  co_await eng::Wait(0.1f);
  // Switched off meanwhile: the disable collected already and holds the states to give back.
  if (enabled()) CollectSources();
}

// Rebuilds the list from scratch, so it can be called repeatedly without duplicates. The true
// argument includes inactive objects, whose state must be remembered too.
void Motrel_Audio::CollectSources() {
  allAudioSources->clear();
  for (eng::AudioSource* s : GetComponentsInChildren<eng::AudioSource>(true)) allAudioSources->push_back(s);
}

void Motrel_Audio::OnDisable() {
  Motrel_Component::OnDisable();
  // Collected again here, so sources made after the first collection (a flat-tyre loop, the
  // wheels' skid sounds) fall silent too.
  CollectSources();
  // Runs parallel to allAudioSources by index, so both must come from the same collection.
  audioStatesBeforeDisabling->assign(allAudioSources->size(), false);
  for (size_t i = 0; i < allAudioSources->size(); ++i) {
    eng::AudioSource* s = (*allAudioSources)[i].get();
    if (!s) continue;
    (*audioStatesBeforeDisabling)[i] = s->gameObject().activeSelf();
    // The state has to be saved before this call, or every source would be remembered as off.
    s->gameObject().SetActive(false);
  }
}

void Motrel_Audio::OnEnable() {
  Motrel_Component::OnEnable();
  // On the first enable nothing has been collected yet, and lists of different lengths cannot be
  // matched by index; in both cases there is nothing to give back.
  if (allAudioSources->empty() || allAudioSources->size() != audioStatesBeforeDisabling->size()) return;
  // Sources that no longer exist are skipped, and those that were already off before the disable
  // stay off.
  for (size_t i = 0; i < allAudioSources->size(); ++i)
    if (eng::AudioSource* s = (*allAudioSources)[i].get()) s->gameObject().SetActive((*audioStatesBeforeDisabling)[i]);
}

void Motrel_Audio::Update() {
  // Looked up once for every group: nothing a group does changes which controller it is.
  Motrel_CarController* car = CarController();
  if (!car) return;
  Engine(car);
  Gearbox(car);
  Wheel(car);
  Exhaust(car);
  Others(car);
}

void Motrel_Audio::Engine(Motrel_CarController* car) {
  Motrel_Engine* engine = car->Engine();
  if (!engine) return;

  if (engineStart.audioClips) {
    // Made once without playing and not destroyed at the end, so the same source serves every
    // later start.
    if (!*engineStart.audioSource)
      *engineStart.audioSource = Make(engineStart.audioClips.get(), engineStart.localPosition, engineStart.minDistance,
                                      engineStart.maxDistance, engineStart.maxVolume, false, false, false);
    eng::AudioSource* s = engineStart.audioSource->get();
    // The engine's flag first: only while it starts is the source's state worth a look.
    if (s && engine->engineStarting && !s->isPlaying()) s->Play();
  }

  const float rpm = car->engineRPM;
  for (std::optional<EngineSound>& slot : engineSounds) {
    if (!slot) continue;
    EngineSound& e = *slot;
    // Each layer has a clip for throttle and one for coasting. Both sources begin at volume 0 and
    // are started further down, once their objects are active.
    if (!*e.audioSourceOn && e.audioClipOn)
      *e.audioSourceOn = Make(e.audioClipOn.get(), e.localPosition, e.minDistance, e.maxDistance, 0, true, false, false);
    if (!*e.audioSourceOff && e.audioClipOff)
      *e.audioSourceOff = Make(e.audioClipOff.get(), e.localPosition, e.minDistance, e.maxDistance, 0, true, false, false);
    eng::AudioSource* on = e.audioSourceOn->get();
    eng::AudioSource* off = e.audioSourceOff->get();
    if (on && !on->isPlaying() && on->isActiveAndEnabled()) on->Play();
    if (off && !off->isPlaying() && off->isActiveAndEnabled()) off->Play();
    // The mix needs both sources; a layer with only one of them keeps it at volume 0.
    if (!on || !off) continue;
    // With the default pitches, half of the maximum engine speed gives 0.85 + 0.8 * 0.5 = 1.25.
    const float pitch = e.minPitch + (e.maxPitch - e.minPitch) * Clamp01(Ratio(rpm, car->maxEngineRPM));
    const float width = e.maxRPM - e.minRPM;
    // Volume rises across the band, then falls above it over the same width. At 4500 rpm the low
    // layer (0 to 3000, maximum 0.55) is clamped to 0.55 and then halved, as 1500 / 3000 is 0.5,
    // giving 0.275; the medium layer is at 2500 / 4000 of 0.65, about 0.41.
    float volume = e.minVolume + (e.maxVolume - e.minVolume) * Clamp01(Ratio(rpm - e.minRPM, width));
    if (rpm >= e.maxRPM) volume *= 1 - Clamp01(Ratio(rpm - e.maxRPM, width));
    // Splits the layer's volume between the two sources without changing the sum: at a throttle of
    // 0.25 the "on" source gets a quarter and the "off" source the rest.
    const float throttle = Clamp01(car->fuelInput_V);
    on->SetPitch(pitch);
    off->SetPitch(pitch);
    on->SetVolume(volume * throttle);
    off->SetVolume(volume * (1 - throttle));
  }

  if (turboSound.audioClips) {
    // Must be read before Looping(), which fills the slot.
    const bool fresh = !*turboSound.audioSource;
    eng::AudioSource* s = Looping(turboSound.audioSource, turboSound.audioClips.get(), turboSound.localPosition,
                                  turboSound.minDistance, turboSound.maxDistance);
    if (!fresh && s)
      s->SetVolume(turboSound.maxVolume * Clamp01(Ratio(engine->turboChargePsi, engine->maxTurboChargePsi)));
  }

  if (AnyClip(blowSound.audioClips)) {
    if (!*blowSound.audioSource) {
      *blowSound.audioSource = Make(blowSound.audioClips.front().get(), blowSound.localPosition,
                                    blowSound.minDistance, blowSound.maxDistance, blowSound.maxVolume, false, false,
                                    false);
    } else if (eng::AudioSource* s = blowSound.audioSource->get(); s && engine->turboBlowOut && !s->isPlaying()) {
      // A new clip is drawn for each blow-off, and only when the last has finished, so a flag that
      // stays set for several frames does not restart it.
      s->SetClip(RandomClip(blowSound.audioClips));
      s->Play();
    }
  }
}

void Motrel_Audio::Gearbox(Motrel_CarController* car) {
  if (!car->Gearbox()) return;

  if (AnyClip(gearboxSound.audioClips)) {
    // Each change gets its own source that plays at once and destroys itself, so quick shifts can
    // overlap instead of cutting each other off.
    if (car->currentGear != lastGear) {
      *gearboxSound.audioSource = Make(RandomClip(gearboxSound.audioClips), gearboxSound.localPosition,
                                       gearboxSound.minDistance, gearboxSound.maxDistance, gearboxSound.maxVolume,
                                       false, true, true);
    }
    // Without this the same change would make a new source on every update.
    lastGear = car->currentGear;
  }

  if (reverseSound.audioClips) {
    const bool fresh = !*reverseSound.audioSource;
    eng::AudioSource* s = Looping(reverseSound.audioSource, reverseSound.audioClips.get(), reverseSound.localPosition,
                                  reverseSound.minDistance, reverseSound.maxDistance);
    if (!fresh && s) {
      // Speed is negative in reverse: -20 gives 0.5 and -40 or faster gives 1, while forward
      // driving clamps to 0 and silences the loop.
      const float r = Clamp01(car->speed / -40.0f);
      s->SetVolume(r * reverseSound.maxVolume);
      s->SetPitch(reverseSound.minPitch + (reverseSound.maxPitch - reverseSound.minPitch) * r);
    }
  }
}

void Motrel_Audio::Wheel(Motrel_CarController* car) {
  // The controller's own list, read before the brake's axle look-up (which may replace it).
  const std::vector<Motrel_WheelCollider*>& wheels = car->WheelColliderList();
  if (wheels.empty()) return;
  // Worked out once here and kept in anyFlat, so the flat-tyre part at the end no longer needs the
  // wheel list.
  const bool flatClip = wheelFlatSound && wheelFlatSound->audioClips;
  const bool anyFlat =
      flatClip && std::any_of(wheels.begin(), wheels.end(), [](Motrel_WheelCollider* w) { return w && w->deflated; });

  if (brakeSound.audioClips) {
    eng::AudioSource* s = Looping(brakeSound.audioSource, brakeSound.audioClips.get(), brakeSound.localPosition,
                                  brakeSound.minDistance, brakeSound.maxDistance);
    Motrel_Axle* front = car->FrontAxle();
    Motrel_WheelCollider* l = front ? front->leftWheelCollider.get() : nullptr;
    Motrel_WheelCollider* r = front ? front->rightWheelCollider.get() : nullptr;
    eng::WheelCollider* lw = l ? l->WheelCollider() : nullptr;
    eng::WheelCollider* rw = r ? r->WheelCollider() : nullptr;
    // Both front wheels are needed; otherwise the volume stays as it was.
    if (s && lw && rw) {
      // Braking effort times wheel speed, so a car held still on the brakes is silent. Half of the
      // maximum torque on both wheels at a mean of 25 rpm gives 0.5 * 0.5, a quarter of the full
      // volume.
      const float b = Clamp01(Ratio(lw->brakeTorque + rw->brakeTorque, 2 * front->maxBrakeTorque));
      const float w = Clamp01(((lw->rpm() + rw->rpm()) * 0.5f) / 50.0f);
      s->SetVolume(brakeSound.maxVolume * Clamp01(b * w));
    }
  }

  if (flatClip) {
    FlatSound& f = *wheelFlatSound;
    if (anyFlat) {
      // One source serves all flat tyres. The update that makes it leaves it silent and stopped;
      // the next one sets the volume and starts it.
      if (!*f.audioSource) {
        *f.audioSource = Make(f.audioClips.get(), f.localPosition, 1, 15, 0, true, false, false);
      } else if (eng::AudioSource* s = f.audioSource->get()) {
        // A value of 600 gives 0.6, and from 1000 in either direction the volume stays at 1. Off
        // the ground it drops to 0 while the loop runs on.
        float volume = std::min(std::abs(car->tractionWheelRPM2EngineRPM * 0.001f), 1.0f);
        if (!car->IsGrounded()) volume = 0;
        s->SetVolume(volume);
        if (!s->isPlaying()) s->Play();
      }
    } else if (eng::AudioSource* s = f.audioSource->get(); s && s->isPlaying()) {
      // The source is kept, so the next flat tyre starts it again.
      s->Stop();
    }
  }
}

void Motrel_Audio::Exhaust(Motrel_CarController* car) {
  Motrel_OtherAddons* hub = car->OtherAddonsManager();
  if (!hub) return;

  if (Motrel_Nos* nos = hub->Nos(); nos && nosSound.audioClips) {
    const bool fresh = !*nosSound.audioSource;
    eng::AudioSource* s = Looping(nosSound.audioSource, nosSound.audioClips.get(), nosSound.localPosition,
                                  nosSound.minDistance, nosSound.maxDistance);
    // The loop runs all the time; using the NOS only raises its volume.
    if (!fresh && s) s->SetVolume(nos->nosInUse ? nosSound.maxVolume : 0.0f);
  }

  Motrel_Exhausts* holder = hub->Exhausts();
  // Only the first exhaust is asked, so a vehicle with several still has one flame sound.
  Motrel_Exhaust* first = holder ? holder->FirstExhaust() : nullptr;
  if (!first || !AnyClip(exhaustFlameSound.audioClips)) return;
  // The source begins as a silent playing loop. A later pass without popping stops it, and a pop
  // picks its clip and volume only from that stopped state.
  if (!*exhaustFlameSound.audioSource) {
    Looping(exhaustFlameSound.audioSource, RandomClip(exhaustFlameSound.audioClips), exhaustFlameSound.localPosition,
            exhaustFlameSound.minDistance, exhaustFlameSound.maxDistance);
    return;
  }
  eng::AudioSource* s = exhaustFlameSound.audioSource->get();
  if (!s) return;
  if (!s->isPlaying() && first->popping) {
    s->SetClip(RandomClip(exhaustFlameSound.audioClips));
    s->SetVolume(exhaustFlameSound.maxVolume);
    s->Play();
  } else if (s->isPlaying() && !first->popping) {
    // The source loops, so it would not end by itself when the popping does.
    s->Stop();
  }
}

void Motrel_Audio::Others(Motrel_CarController* car) {
  if (!windSound.audioClips) return;
  const bool fresh = !*windSound.audioSource;
  eng::AudioSource* s = Looping(windSound.audioSource, windSound.audioClips.get(), windSound.localPosition,
                                windSound.minDistance, windSound.maxDistance);
  // Wind grows with speed in either direction and tops out at a fifth of maxVolume: at 100 it is
  // 0.5 * 0.2, a tenth.
  if (!fresh && s) s->SetVolume(std::min(std::abs(car->speed) / 200.0f, 1.0f) * windSound.maxVolume * 0.2f);
}

void Motrel_Audio::OnCollision(const eng::Collision& collision) {
  if (!AnyClip(crashSound.audioClips)) return;
  eng::AudioClip* clip = RandomClip(crashSound.audioClips);
  // An impulse of 10000 gives half of maxVolume, and from 20000 upwards it stays at the full
  // value.
  const float volume = std::min(eng::Magnitude(collision.impulse) / 20000.0f, 1.0f) * crashSound.maxVolume;
  eng::AudioSource* s = Make(clip, crashSound.localPosition, crashSound.minDistance, crashSound.maxDistance, volume,
                             false, true, true);
  *crashSound.audioSource = s;
  // Without contact points the crash sounds where the vehicle is.
  const eng::Vec3 at = collision.contactCount() > 0 ? collision.GetContact(0).point
                       : CarController()                  ? CarController()->transform().position()
                                                          : transform().position();
  // A world position, replacing the local one that Make() has just set.
  s->transform().SetPosition(at);
}

// Not part of Update(): each call makes its own source, which plays once at full volume and
// destroys itself, so several tyres can be heard at the same time.
void Motrel_Audio::DeflateWheel() {
  if (!wheelDeflateSound.audioClips) return;
  *wheelDeflateSound.audioSource =
      Make(wheelDeflateSound.audioClips.get(), wheelDeflateSound.localPosition, 5, 50, 1, false, true, true);
}

void Motrel_Audio::InflateWheel() {
  if (!wheelInflateSound.audioClips) return;
  *wheelInflateSound.audioSource =
      Make(wheelInflateSound.audioClips.get(), wheelInflateSound.localPosition, 5, 50, 1, false, true, true);
}

// Clearing the layers matters as much as destroying the sources: Engine() would otherwise make new
// ones from the clips on the next update. Starter, turbo and blow-off sounds are untouched, and
// Reset() fills the layers again.
void Motrel_Audio::DisableEngineSounds() {
  for (std::optional<EngineSound>& slot : engineSounds) {
    if (!slot) continue;
    if (eng::AudioSource* s = slot->audioSourceOn->get()) eng::Destroy(&s->gameObject());
    if (eng::AudioSource* s = slot->audioSourceOff->get()) eng::Destroy(&s->gameObject());
  }
  engineSounds.clear();
}
