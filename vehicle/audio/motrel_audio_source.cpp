/*
 * Builds a configured audio source on a fresh object and hangs it under one shared holder child of
 * the owner, which is created when a search by name finds none. The overload without a mixer group
 * forwards to the full one, and the two filter functions extend a source that was made earlier by
 * adding a component to its object. No state is kept here, so the holder is found again by its
 * name on each call.
 */
#include "vehicle/audio/motrel_audio_source.h"

eng::AudioSource* Motrel_AudioSource::NewAudioSource(eng::AudioMixerGroup* mixerGroup, eng::GameObject& owner,
                                                     const std::string& audioName, float minDistance,
                                                     float maxDistance, float volume, eng::AudioClip* clip,
                                                     bool loop, bool playNow, bool destroyAfterFinished) {
  eng::GameObject& go = eng::GameObject::Create(audioName);
  eng::Transform* holder = owner.transform().Find("All Audio Sources");
  if (!holder) {
    eng::GameObject& all = eng::GameObject::Create("All Audio Sources");
    all.transform().SetParent(&owner.transform(), false);
    holder = &all.transform();
  }
  go.transform().SetParent(holder, false);
  // This sets the world pose after parenting, so the source starts at the owner's pose even if the
  // holder has been moved.
  go.transform().SetPositionAndRotation(owner.transform().position(), owner.transform().rotation());

  eng::AudioSource& source = go.AddComponentWith<eng::AudioSource>([&](eng::AudioSource& s) {
    if (mixerGroup) s.outputAudioMixerGroup = mixerGroup;
    s.minDistance = minDistance;
    s.maxDistance = maxDistance;
    s.SetVolume(volume);
    s.SetClip(clip);
    s.loop = loop;
    s.SetDopplerLevel(0.5f);
    s.ignoreListenerPause = false;
    s.ignoreListenerVolume = false;
    s.rolloffMode = eng::AudioRolloffMode::Logarithmic;
    // Only the pair 0 and 0 gives a flat, unpositioned sound; 0 and 10 is still fully positional.
    s.SetSpatialBlend(minDistance == 0 && maxDistance == 0 ? 0.0f : 1.0f);
    s.playOnAwake = playNow;
  });
  // Play is called only if playOnAwake has not already started the source, so the clip is not
  // restarted.
  if (playNow && !source.isPlaying()) source.Play();
  // The returned pointer is then good only until the clip's length has passed, so a caller should
  // not keep it.
  if (destroyAfterFinished) eng::Destroy(&go, clip ? clip->length() : 0.0f);
  return &source;
}

eng::AudioSource* Motrel_AudioSource::NewAudioSource(eng::GameObject& owner, const std::string& audioName,
                                                     float minDistance, float maxDistance, float volume,
                                                     eng::AudioClip* clip, bool loop, bool playNow,
                                                     bool destroyAfterFinished) {
  return NewAudioSource(nullptr, owner, audioName, minDistance, maxDistance, volume, clip, loop, playNow,
                        destroyAfterFinished);
}

void Motrel_AudioSource::NewHighPassFilter(eng::AudioSource* source, float cutoffFrequency, float resonanceQ) {
  if (!source) return;
  source->gameObject().AddComponentWith<eng::AudioHighPassFilter>([&](eng::AudioHighPassFilter& f) {
    f.cutoffFrequency = cutoffFrequency;
    f.highpassResonanceQ = resonanceQ;
  });
}

void Motrel_AudioSource::NewLowPassFilter(eng::AudioSource* source, float cutoffFrequency) {
  if (!source) return;
  source->gameObject().AddComponentWith<eng::AudioLowPassFilter>(
      [&](eng::AudioLowPassFilter& f) { f.cutoffFrequency = cutoffFrequency; });
}
