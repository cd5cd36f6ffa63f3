#include "frontend/sound/sound_manager.h"

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/settings_store.h"

eng::Static<eng::Ref<SoundManager>> SoundManager::instance_;

ENG_OP(SoundManager, PlayMenuMusic);
ENG_OP(SoundManager, PlayGamePlayMusic);
ENG_OP(SoundManager, PlayBtnSound);
ENG_OP(SoundManager, PlayCarChangeSound);
ENG_OP(SoundManager, PlayCarBuySound);

void SoundManager::Start() {
  *instance_ = this;
  // The player's volumes, once the settings panel has stored them: without this a muted
  // player would hear the music again at every launch until the panel is next opened.
  if (eng::SettingsStore::HasKey("musicvolume") && MusicSource)
    MusicSource->SetVolume(eng::SettingsStore::GetFloat("musicvolume", 0.0f));
  if (eng::SettingsStore::HasKey("soundvolume") && SoundSource)
    SoundSource->SetVolume(eng::SettingsStore::GetFloat("soundvolume", 0.0f));
  PlayMenuMusic();
  eng::DontDestroyOnLoad(gameObject());
}

void SoundManager::PlayMenuMusic() { SwitchMusic(menuClip.get()); }
void SoundManager::PlayGamePlayMusic() { SwitchMusic(gameplayClip.get()); }
void SoundManager::PlayBtnSound() { PlayOnce(buttonClip.get()); }
void SoundManager::PlayCarChangeSound() { PlayOnce(carChangeClip.get()); }
void SoundManager::PlayCarBuySound() { PlayOnce(carBuyClip.get()); }

void SoundManager::SwitchMusic(eng::AudioClip* clip) {
  if (!MusicSource) {
    eng::Log::Warning("[SoundManager] No music source");
    return;
  }
  // Cycling the object makes a play-when-enabled source start the new clip from 0, even
  // when the clip is the one already playing.
  eng::GameObject& go = MusicSource->gameObject();
  go.SetActive(false);
  MusicSource->SetClip(clip);
  go.SetActive(true);
}

void SoundManager::PlayOnce(eng::AudioClip* clip) {
  if (!SoundSource) {
    eng::Log::Warning("[SoundManager] No sound source");
    return;
  }
  SoundSource->PlayOneShot(clip);
}
