#pragma once
// Data-only audio: clips, sources, the listener, filters and a log of what played.
//
// Nothing is heard; a source keeps the state a player would hear: which clip plays, where it
// is (time), how loud it would be. Playback advances in the audio system's frame update by
// the frame's scaled time times |pitch| (so it stands still at time scale 0 and while paused),
// starting with the frame after the one in which it started.
//  - Play restarts the clip from 0; a non-looping clip ends by itself at its length, a
//    looping one wraps. PlayDelayed starts after a delay (scaled seconds, not pitch-scaled);
//    the source counts as playing from the call.
//  - PlayOneShot plays a clip over whatever plays (several at once); each ends after its
//    length. isPlaying is true while the main clip or any one-shot plays and not paused.
//  - Stop ends the main clip and the one-shots; Pause/UnPause freeze and resume both.
//  - A disabled source (or one in an inactive object) does not play: Play and PlayOneShot
//    log a warning and do nothing; disabling stops it. With playOnAwake and a clip, a source
//    starts whenever it is enabled in an active object (re-activation restarts it).
//  - Setting another clip stops the main clip.
//  - AudioListener::pause holds every source without ignoreListenerPause.
// Every start (main clip after its delay, one-shot) is written to the AudioLog.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/wake_list.h"

namespace eng {

class AudioClip final : public Asset {
  ENG_ASSET(AudioClip)
  AudioClip() = default;
  AudioClip(std::string name, float length, int frequency = 44100, int channels = 2);
  AudioClip(const AudioClip&) = default;
  // A clip's length is fixed once made (sources keep it beside their handle to the clip).
  AudioClip& operator=(const AudioClip&) = delete;
  // An engine-owned clip of the given length in seconds.
  static AudioClip& Create(std::string name, float length, int frequency = 44100, int channels = 2);
  float length() const { return length_; }
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  int samples() const;

 private:
  float length_ = 0;
  int frequency_ = 44100;
  int channels_ = 2;
};

// An output group of a mixer, by name (sources only carry it).
class AudioMixerGroup final : public Asset {
  ENG_ASSET(AudioMixerGroup)
  AudioMixerGroup() = default;
  explicit AudioMixerGroup(std::string name) { SetName(std::move(name)); }
  static AudioMixerGroup& Create(std::string name);
};

enum class AudioRolloffMode { Logarithmic, Linear, Custom };

class AudioSource final : public Component {
  ENG_COMPONENT(AudioSource)

  // --- settings without rules ---
  bool mute = false;
  bool playOnAwake = true;
  bool ignoreListenerVolume = false;

 private:
  // Layout: what a frame reads of a source (the callers' isPlaying and setters, and Advance)
  // is one cache line: it starts with the clip handle's kept answer (the handle's token, read
  // only when an object has died, ends the line before), then the settings and the playback
  // state. The 48 bytes ahead of the handle hold what only a start, a one-shot or the pass's
  // bookkeeping reads.
  alignas(64) Transient<WakeSlot> wake_;
  struct OneShot {
    Ref<AudioClip> clip;
    float volumeScale = 1;
    double remaining = 0;
    uint64_t startFrame = 0;
  };
  Transient<std::vector<OneShot>> oneShots_;
  float spatialBlend_ = 0;
  float doppler_ = 1;
  Ref<AudioClip> clip_;

 public:
  bool loop = false;
  bool ignoreListenerPause = false;

 private:
  float volume_ = 1;
  float pitch_ = 1;
  // The clip's length, kept with the clip (a clip's length never changes), so a step reads
  // no line of the clip: it holds while clip_ answers the clip it was taken from.
  float clipLength_ = 0;
  struct Playback {
    bool playing = false;      // main clip running
    bool scheduled = false;    // waiting for a delayed start
    bool paused = false;
    bool hasOneShots = false;  // oneShots_ is not empty (read without touching the vector)
    double delay = 0;
    double time = 0;
    uint64_t startFrame = 0;
  };
  Transient<Playback> play_;

 public:
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  Ref<AudioMixerGroup> outputAudioMixerGroup;

  // --- settings with rules ---
  AudioClip* clip() const { return clip_.get(); }
  void SetClip(AudioClip* c);
  float volume() const { return volume_; }
  // Callers set volume and pitch every frame, mostly to the value already there.
  void SetVolume(float v) { StoreIfChanged(volume_, Clamp01(v)); }  // clamped to 0..1
  float pitch() const { return pitch_; }
  void SetPitch(float p) { StoreIfChanged(pitch_, Clamp(p, -3.0f, 3.0f)); }  // clamped to -3..3
  float spatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float b);  // clamped to 0..1 (0 flat, 1 fully 3-D)
  float dopplerLevel() const { return doppler_; }
  void SetDopplerLevel(float d);  // clamped to 0..5
  int priority() const { return priority_; }
  void SetPriority(int p);  // clamped to 0..256

  // --- playback ---
  void Play();
  void PlayDelayed(float delay);
  void Stop();
  void Pause();
  void UnPause();
  void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
  // Plays `clip` once from a temporary fully positional source at `position` (volume clamped
  // to 0..1); the source's object ("One shot audio") is destroyed when the clip ends. Returns
  // that source; nullptr for no clip.
  static AudioSource* PlayClipAtPoint(AudioClip* clip, const Vec3& position, float volume = 1.0f);
  // Inline with the setters: callers ask and set every frame.
  bool isPlaying() const {
    const Playback& p = *play_;
    if (p.paused) return false;
    return p.playing || p.scheduled || p.hasOneShots;
  }
  // Position in the main clip (seconds); setting it is clamped to the clip.
  float time() const { return static_cast<float>(play_->time); }
  void SetTime(float t);
  int oneShotCount() const { return static_cast<int>(oneShots_->size()); }

  // One step of playback; the audio system calls it each frame.
  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  bool CanPlay() const;
  void StartMain();
  // A step would change something: what isPlaying answers (not paused, and the main clip
  // runs or waits for its delay, or a one-shot plays).
  bool HasWork() const { return isPlaying(); }
  // Tells the audio system to advance this source again once HasWork may have turned true.
  void Wake();
  int priority_ = 128;
};

class AudioListener final : public Component {
  ENG_COMPONENT(AudioListener)
  // Master volume (0..1) and pause, for the whole process; reset with the engine.
  static float volume();
  static void SetVolume(float v);
  static bool pause();
  static void SetPause(bool p);
};

class AudioLowPassFilter final : public Component {
  ENG_COMPONENT(AudioLowPassFilter)
  float cutoffFrequency = 5000;  // Hz
  float lowpassResonanceQ = 1;
};

class AudioHighPassFilter final : public Component {
  ENG_COMPONENT(AudioHighPassFilter)
  float cutoffFrequency = 5000;  // Hz
  float highpassResonanceQ = 1;
};

struct AudioLogEntry {
  std::string clip;      // clip name
  std::string object;    // name of the source's object
  Ref<GameObject> source;
  double time = 0;       // scaled game time of the start
  bool oneShot = false;
};

// What started playing, in order; cleared with the engine. Holds the latest 10000 entries.
class AudioLog {
 public:
  static const std::vector<AudioLogEntry>& Entries();
  static void Clear();
  // Starts of the named clip.
  static int Count(std::string_view clipName);
  static void Record(const AudioSource& source, const AudioClip& clip, bool oneShot);
};

// The audio module's frame hook: advances every enabled source that plays, in enable order
// (a silent, stopped or paused source is skipped until its own state changes; see
// wake_list.h).
class AudioSystem final : public EngineSystem {
 public:
  static AudioSystem& Get() { return Engine::Get().GetSystem<AudioSystem>(); }
  void FrameUpdate(float dt) override;
  void ComponentDestroyed(Component& c) override;
  void Add(AudioSource& s);
  void Remove(AudioSource& s);
  void Wake(AudioSource& s);
  // Enabled sources the frame update advances (for tests).
  size_t advancedSources() const { return sources_.awakeCount(); }

 private:
  WakeList<AudioSource> sources_;
};

}  // namespace eng
