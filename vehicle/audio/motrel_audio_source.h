#pragma once
// Factory of the vehicle's sound sources. Every source goes on its own object under the child
// "All Audio Sources" of its owner (made on first need), starting at the owner's pose.
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/component.h"

struct Motrel_AudioSource {
  // Spatial blend 0 when both distances are 0, else fully 3-D; Doppler 0.5; logarithmic
  // roll-off. With playNow it starts at once; with destroyAfterFinished its object goes after
  // the clip's length (at once without a clip).
  static eng::AudioSource* NewAudioSource(eng::AudioMixerGroup* mixerGroup, eng::GameObject& owner,
                                          const std::string& audioName, float minDistance, float maxDistance,
                                          float volume, eng::AudioClip* clip, bool loop, bool playNow,
                                          bool destroyAfterFinished);
  static eng::AudioSource* NewAudioSource(eng::GameObject& owner, const std::string& audioName, float minDistance,
                                          float maxDistance, float volume, eng::AudioClip* clip, bool loop,
                                          bool playNow, bool destroyAfterFinished);
  // Filters on the source's object; nothing for an empty source.
  static void NewHighPassFilter(eng::AudioSource* source, float cutoffFrequency, float resonanceQ);
  static void NewLowPassFilter(eng::AudioSource* source, float cutoffFrequency);
};
