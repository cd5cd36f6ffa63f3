/*
 * Moves playback clocks forward and logs what starts. A start sets the source's playback state,
 * wakes the source in the audio system and records the clip. Each frame the system runs Advance on
 * the awake sources, and HasWork then decides whether a source stays awake, so code that gives a
 * silent source work must call Wake. Start frames keep a sound from advancing in the frame it
 * began. The listener's volume and pause and the log are shared by the whole process.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace eng {

namespace {
Static<float> g_listenerVolume(1.0f);
Static<bool> g_listenerPause(false);
Static<std::vector<AudioLogEntry>> g_log;
constexpr size_t kLogCap = 10000;
}  // namespace

// --- clips ---

AudioClip::AudioClip(std::string name, float length, int frequency, int channels)
    : length_(std::max(0.0f, length)), frequency_(frequency), channels_(channels) {
  SetName(std::move(name));
}

AudioClip& AudioClip::Create(std::string name, float length, int frequency, int channels) {
  return Engine::Get().NewAsset<AudioClip>(std::move(name), length, frequency, channels);
}

// The product is taken in double and rounded, not truncated, so 0.5 s at 44100 gives 22050.
int AudioClip::samples() const { return static_cast<int>(std::lround(static_cast<double>(length_) * frequency_)); }

AudioMixerGroup& AudioMixerGroup::Create(std::string name) {
  return Engine::Get().NewAsset<AudioMixerGroup>(std::move(name));
}

// --- source settings ---

void AudioSource::SetClip(AudioClip* c) {
  // Setting the same clip again leaves playback alone. Another clip, or null, resets the main clip
  // but keeps the pause flag and the one-shots.
  if (c != clip_.get()) {
    play_->playing = false;
    play_->scheduled = false;
    play_->time = 0;
  }
  clip_ = c;
  clipLength_ = c ? c->length() : 0.0f;
}
void AudioSource::SetSpatialBlend(float b) { spatialBlend_ = Clamp01(b); }
void AudioSource::SetDopplerLevel(float d) { doppler_ = Clamp(d, 0.0f, 5.0f); }
void AudioSource::SetPriority(int p) { priority_ = Clamp(p, 0, 256); }

void AudioSource::SetTime(float t) {
  const float len = clip_ ? clip_->length() : 0.0f;
  play_->time = Clamp(t, 0.0f, len);
}

// --- playback ---

bool AudioSource::CanPlay() const {
  if (!isActiveAndEnabled()) {
    Log::Warningf("Can not play a disabled audio source ({})", gameObject().name());
    return false;
  }
  return true;
}

void AudioSource::Wake() {
  // Skips the system call when the slot has no stamp or the source is already awake, so repeated
  // starts stay cheap.
  if (wake_->stamp != 0 && !wake_->awake) AudioSystem::Get().Wake(*this);
}

// Needs a clip: the log call dereferences clip_, so callers test it first. It also lifts a pause
// and replaces a pending delayed start.
void AudioSource::StartMain() {
  Playback& p = *play_;
  p.playing = true;
  p.scheduled = false;
  p.paused = false;
  p.time = 0;
  p.startFrame = Time::frameCount();
  Wake();
  AudioLog::Record(*this, *clip_, false);
}

void AudioSource::Play() {
  // CanPlay is asked first, so a disabled source warns even when it has no clip.
  if (!CanPlay() || !clip_) return;
  StartMain();
}

void AudioSource::PlayDelayed(float delay) {
  if (!CanPlay() || !clip_) return;
  if (delay <= 0) {
    StartMain();
    return;
  }
  Playback& p = *play_;
  // The main clip stops while the delay runs; one-shots already playing go on.
  p.playing = false;
  p.scheduled = true;
  p.paused = false;
  p.delay = delay;
  p.time = 0;
  p.startFrame = Time::frameCount();
  Wake();
}

void AudioSource::Stop() {
  Playback& p = *play_;
  p.playing = false;
  p.scheduled = false;
  p.paused = false;
  p.time = 0;
  // The flag mirrors the vector and must change with it, since Advance and isPlaying read only the
  // flag.
  p.hasOneShots = false;
  oneShots_->clear();
}

void AudioSource::Pause() { play_->paused = true; }
void AudioSource::UnPause() {
  play_->paused = false;
  Wake();
}

// Does not lift a pause: a one-shot added to a paused source waits, with its full length left,
// until UnPause, Play or PlayDelayed clears the flag.
void AudioSource::PlayOneShot(AudioClip* c, float volumeScale) {
  if (!CanPlay() || !c) return;
  oneShots_->push_back(OneShot{Ref<AudioClip>(c), volumeScale, c->length(), Time::frameCount()});
  play_->hasOneShots = true;
  Wake();
  AudioLog::Record(*this, *c, true);
}

void AudioSource::Advance(float dt) {
  // The layout note in the header: the clip handle's kept answer (its last 16 bytes), the
  // settings and the playback state share one line.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  constexpr size_t kLine = (offsetof(AudioSource, clip_) + sizeof(clip_) - 16) / 64;
  // alignas(64) in the class aligns the whole object, so equal offset / 64 means the same cache
  // line. Moving a member so that these fields straddle lines stops the build.
  static_assert((offsetof(AudioSource, clip_) + sizeof(clip_) - 1) / 64 == kLine);
  static_assert(offsetof(AudioSource, loop) / 64 == kLine);
  static_assert((offsetof(AudioSource, play_) + sizeof(play_) - 1) / 64 == kLine);
#pragma GCC diagnostic pop
  Playback& p = *play_;
  if (p.paused || dt <= 0) return;
  if (!p.scheduled && !p.playing && !p.hasOneShots) return;  // a silent source has nothing to advance
  // The source still has work here, so it stays awake and resumes without a Wake when the
  // listener's pause ends.
  if (AudioListener::pause() && !ignoreListenerPause) return;
  const uint64_t frame = Time::frameCount();
  // The sign of pitch is dropped: dt 0.1 at pitch -2 moves 0.2 s forward. Pitch 0 holds the
  // position while the source still counts as playing.
  const double step = static_cast<double>(dt) * std::abs(pitch_);

  // A delay of 0.25 at dt 0.1 reaches -0.05 on the third step and starts the clip at 0; the
  // overshoot is not carried over. The else below keeps that new start from advancing in the same
  // call.
  if (p.scheduled && p.startFrame != frame) {
    p.delay -= dt;
    if (p.delay <= 0) {
      if (clip_) {
        StartMain();
      } else {
        p.scheduled = false;
      }
    }
  } else if (p.playing && p.startFrame != frame) {
    const double len = clip_ ? clipLength_ : 0.0;
    p.time += step;
    if (p.time >= len) {
      // fmod also copes with a step longer than the clip: length 2, time 1.9 and step 4.3 give
      // 6.2, which wraps to 0.2. A length of 0 would make it NaN, so that case is held at 0
      // instead.
      if (loop && len > 0) {
        p.time = std::fmod(p.time, len);
      } else if (!loop) {
        p.playing = false;
        p.time = 0;
      } else {
        p.time = 0;
      }
    }
  }

  if (!p.hasOneShots) return;
  std::vector<OneShot>& shots = *oneShots_;
  for (OneShot& o : shots)
    if (o.startFrame != frame) o.remaining -= step;
  // The frame test keeps even a zero-length one-shot through the frame it started in.
  std::erase_if(shots, [frame](const OneShot& o) { return o.remaining <= 0 && o.startFrame != frame; });
  p.hasOneShots = !shots.empty();
}

void AudioSource::OnEnable() {
  // Joining comes before the start, so that the Wake inside StartMain finds the source listed.
  AudioSystem::Get().Add(*this);
  if (playOnAwake && clip_) StartMain();
}

void AudioSource::OnDisable() {
  // Clears the playback state before leaving, so the next enable begins from silence.
  Stop();
  AudioSystem::Get().Remove(*this);
}

// --- listener ---

float AudioListener::volume() { return *g_listenerVolume; }
void AudioListener::SetVolume(float v) { g_listenerVolume = Clamp01(v); }
bool AudioListener::pause() { return *g_listenerPause; }
void AudioListener::SetPause(bool p) { g_listenerPause = p; }

// --- log ---

const std::vector<AudioLogEntry>& AudioLog::Entries() { return *g_log; }
void AudioLog::Clear() { g_log->clear(); }
int AudioLog::Count(std::string_view clipName) {
  // Counts just the entries still held; starts already trimmed from the log are missing.
  return static_cast<int>(std::count_if(g_log->begin(), g_log->end(),
                                        [&](const AudioLogEntry& e) { return e.clip == clipName; }));
}
void AudioLog::Record(const AudioSource& source, const AudioClip& clip, bool oneShot) {
  auto& log = *g_log;
  // At 10000 entries the oldest 1000 go in one erase, so the cost of shifting the rest is paid
  // once per 1000 starts.
  if (log.size() >= kLogCap) log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(kLogCap / 10));
  // The names are copied, so an entry stays readable after its object is gone.
  log.push_back(AudioLogEntry{clip.name(), source.gameObject().name(), Ref<GameObject>(&source.gameObject()),
                              Time::time(), oneShot});
}

// --- system ---

void AudioSystem::Add(AudioSource& s) { sources_.Join(s, *s.wake_, s.HasWork()); }
void AudioSystem::Remove(AudioSource& s) { sources_.Leave(s, *s.wake_); }
void AudioSystem::Wake(AudioSource& s) { sources_.Wake(s, *s.wake_); }

void AudioSystem::ComponentDestroyed(Component& c) {
  // A source destroyed without its OnDisable (during a silent teardown) must not stay listed.
  if (auto* s = detail::ComponentCast<AudioSource>(&c); s && sources_.joined(*s->wake_)) Remove(*s);
}

void AudioSystem::FrameUpdate(float dt) {
  // Joined sources are exactly the enabled ones in active objects (OnEnable joins, OnDisable
  // leaves), so no activity check is needed; a source that is not awake would not change.
  sources_.Run(
      [dt](AudioSource& s) {
        s.Advance(dt);
        // Asked after the step, so a source whose last sound just ended drops out of later passes
        // until it is woken.
        return s.HasWork();
      },
      [](AudioSource& s) -> WakeSlot& { return *s.wake_; },
      [](AudioSource& s) -> const void* { return &s.loop; });
}

}  // namespace eng

namespace eng {

AudioSource* AudioSource::PlayClipAtPoint(AudioClip* clip, const Vec3& position, float volume) {
  if (!clip) return nullptr;
  GameObject& go = GameObject::Create("One shot audio");
  go.transform().SetPosition(position);
  AudioSource& source = go.AddComponent<AudioSource>();
  source.playOnAwake = false;
  source.SetClip(clip);
  source.SetVolume(volume);
  source.SetSpatialBlend(1.0f);
  source.Play();
  // The pitch is still the default 1, so the clip's length is also its playing time.
  Destroy(&go, clip->length());
  return &source;
}

}  // namespace eng
