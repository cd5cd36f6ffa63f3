/*
 * Builds a root object with one child source for music and one for effects, then adds the
 * SoundManager that holds both sources and the clips. The sources come first because the manager's
 * initializer takes their addresses.
 */
#include "content/frontend/sound_content.h"

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "frontend/sound/sound_manager.h"

namespace content {

SoundManager& BuildSoundManager() {
  auto& root = eng::GameObject::Create("SoundManager");

  auto& musicObj = eng::GameObject::Create("MusicSource");
  musicObj.transform().SetParent(&root.transform(), false);
  auto& music = musicObj.AddComponentWith<eng::AudioSource>([](eng::AudioSource& s) {
    // No clip is set on this source; the manager is given the menu and gameplay tracks instead.
    s.loop = true;
    s.playOnAwake = true;
    s.SetVolume(0.5f);
  });

  auto& soundObj = eng::GameObject::Create("SoundSource");
  soundObj.transform().SetParent(&root.transform(), false);
  auto& sound = soundObj.AddComponentWith<eng::AudioSource>([](eng::AudioSource& s) { s.playOnAwake = false; });

  return root.AddComponentWith<SoundManager>([&](SoundManager& m) {
    m.MusicSource = &music;
    m.SoundSource = &sound;
    m.menuClip = &eng::AudioClip::Create("MenuMusic", 96.0f);
    m.gameplayClip = &eng::AudioClip::Create("GameplayMusic", 142.0f);
    m.buttonClip = &eng::AudioClip::Create("ButtonClick", 0.12f);
    m.carChangeClip = &eng::AudioClip::Create("CarChange", 0.45f);
    m.carBuyClip = &eng::AudioClip::Create("CarBuy", 1.6f);
  });
}

}  // namespace content
