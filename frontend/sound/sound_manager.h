#pragma once
// The one persistent player of music and interface sounds. It lives from the scene that
// first holds it (the first scene, loaded once per process) to the end of the process; the
// newest copy takes the instance, there is no guard against a second one.
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

class SoundManager : public eng::Component {
  ENG_COMPONENT(SoundManager)

  eng::Ref<eng::AudioSource> MusicSource;  // music: its object is cycled to restart the clip
  eng::Ref<eng::AudioSource> SoundSource;  // one-shot effects
  eng::Ref<eng::AudioClip> menuClip;
  eng::Ref<eng::AudioClip> gameplayClip;
  eng::Ref<eng::AudioClip> buttonClip;
  eng::Ref<eng::AudioClip> carChangeClip;
  eng::Ref<eng::AudioClip> carBuyClip;

  // Empty until a sound manager has had its first frame, and once it is gone. Callers skip
  // the sound without one.
  static SoundManager* instance() { return instance_->get(); }

  void Start() override;

  // Switch the music and play the new clip from its start.
  void PlayMenuMusic();
  void PlayGamePlayMusic();
  // One-shots on the effect source.
  void PlayBtnSound();
  void PlayCarChangeSound();
  void PlayCarBuySound();

 private:
  void SwitchMusic(eng::AudioClip* clip);
  void PlayOnce(eng::AudioClip* clip);
  static eng::Static<eng::Ref<SoundManager>> instance_;
};
