/*
 * Keeps the settings screen, the audio sources and the settings store in step. OnEnable writes
 * defaults on the first run, then LoadSettings fills the sliders and replays the stored graphics
 * and control choices through the same methods the buttons use. The slider methods go the other
 * way, from the slider to the store. The integers 0, 1 and 2 are both the stored values and the
 * choice of buttons, so renumbering them would change the meaning of saved settings.
 */
#include "frontend/settings/setting_manager.h"

#include "engine/core/ops.h"
#include "engine/core/settings_store.h"
#include "frontend/sound/sound_manager.h"
#include "gameplay/controller/game_manager.h"

using eng::SettingsStore;

ENG_OP(SettingManager, LoadSettings);
ENG_OP(SettingManager, SetLowGraphics);
ENG_OP(SettingManager, SetMedGraphics);
ENG_OP(SettingManager, SetHighGraphics);
ENG_OP(SettingManager, SetArrowControls);
ENG_OP(SettingManager, SetSteeringControls);
ENG_OP(SettingManager, SetTiltControls);
ENG_OP(SettingManager, MusicVolume);
ENG_OP(SettingManager, SoundVolume);
ENG_OP(SettingManager, Sensitivity);
ENG_OP(SettingManager, PlayClickSound);

void SettingManager::OnEnable() {
  // The flag reads 0 until the defaults have been written once, so later openings keep the
  // player's values.
  if (SettingsStore::GetInt("SettingOnce", 0) == 0) {
    SettingsStore::SetFloat("musicvolume", kDefaultMusicVolume);
    SettingsStore::SetFloat("soundvolume", kDefaultSoundVolume);
    SettingsStore::SetFloat("sensitivity", kDefaultSensitivity);
    SettingsStore::SetInt("graphics", 0);
    SettingsStore::SetInt("controls", 0);
    // Last, so an interrupted first run writes the defaults again next time.
    SettingsStore::SetInt("SettingOnce", 1);
  }
  LoadSettings();
}

void SettingManager::LoadSettings() {
  if (SoundManager* sound = SoundManager::instance()) {
    // A key never written reads as 0, which is silence; OnEnable therefore writes the defaults
    // before loading.
    const float music = SettingsStore::GetFloat("musicvolume", 0.0f);
    const float effects = SettingsStore::GetFloat("soundvolume", 0.0f);
    if (sound->MusicSource) sound->MusicSource->SetVolume(music);
    // Set without notifying, so filling the slider does not come back as a change made by the
    // player.
    if (MusicSlider) MusicSlider->SetValueWithoutNotify(music);
    if (sound->SoundSource) sound->SoundSource->SetVolume(effects);
    if (SoundSlider) SoundSlider->SetValueWithoutNotify(effects);
  }
  if (SensitivitySlider) SensitivitySlider->SetValueWithoutNotify(SettingsStore::GetFloat("sensitivity", 0.0f));

  // A stored number outside 0 to 2 matches no case and leaves the buttons as they are.
  switch (SettingsStore::GetInt("graphics", 0)) {
    case 2: SetHighGraphics(); break;
    case 1: SetMedGraphics(); break;
    case 0: SetLowGraphics(); break;
    default: break;
  }
  switch (SettingsStore::GetInt("controls", 0)) {
    case 0: SetArrowControls(); break;
    case 1: SetSteeringControls(); break;
    case 2: SetTiltControls(); break;
    default: break;
  }
}

// Unassigned references are skipped, so a scene may leave out some of the buttons.
void SettingManager::Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

// Each option has an on and an off object, of which one is shown. Tier 1 shows MedOn, LowOff and
// HighOff and hides the other three.
void SettingManager::ChooseGraphics(int tier) {
  Show(LowOn, tier == 0);
  Show(LowOff, tier != 0);
  Show(MedOn, tier == 1);
  Show(MedOff, tier != 1);
  Show(HighOn, tier == 2);
  Show(HighOff, tier != 2);
  PlayClickSound();
  SettingsStore::SetInt("graphics", tier);
}

void SettingManager::ChooseControls(int scheme) {
  Show(ArrowOn, scheme == 0);
  Show(ArrowOff, scheme != 0);
  Show(SteeringOn, scheme == 1);
  Show(SteeringOff, scheme != 1);
  Show(TiltOn, scheme == 2);
  Show(TiltOff, scheme != 2);
  PlayClickSound();
  // Stored before the game manager is called, so that a read of the key from there finds the new
  // scheme.
  SettingsStore::SetInt("controls", scheme);
  if (GameManager* gm = GameManager::instance()) gm->SetMobileController();
}

void SettingManager::SetLowGraphics() { ChooseGraphics(0); }
void SettingManager::SetMedGraphics() { ChooseGraphics(1); }
void SettingManager::SetHighGraphics() { ChooseGraphics(2); }
void SettingManager::SetArrowControls() { ChooseControls(0); }
void SettingManager::SetSteeringControls() { ChooseControls(1); }
void SettingManager::SetTiltControls() { ChooseControls(2); }

void SettingManager::MusicVolume() {
  SoundManager* sound = SoundManager::instance();
  if (!sound || !sound->MusicSource || !MusicSlider) return;
  sound->MusicSource->SetVolume(MusicSlider->value());
  // The volume is read back from the source, so what is stored is the value the source holds and
  // not the raw slider position.
  SettingsStore::SetFloat("musicvolume", sound->MusicSource->volume());
}

void SettingManager::SoundVolume() {
  SoundManager* sound = SoundManager::instance();
  // If the manager, its source or the slider is missing, the stored volume stays untouched.
  if (!sound || !sound->SoundSource || !SoundSlider) return;
  sound->SoundSource->SetVolume(SoundSlider->value());
  SettingsStore::SetFloat("soundvolume", sound->SoundSource->volume());
}

void SettingManager::Sensitivity() {
  // Needs no sound manager and is only stored here; nothing else is told about the new value.
  if (SensitivitySlider) SettingsStore::SetFloat("sensitivity", SensitivitySlider->value());
}

void SettingManager::PlayClickSound() {
  if (SoundManager* sound = SoundManager::instance()) sound->PlayBtnSound();
}
