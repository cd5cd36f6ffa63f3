#pragma once
// The settings panel: music and effect volumes, steering sensitivity, graphics tier and
// control scheme, stored in the settings store. Each time the panel is shown it writes the
// first-run defaults (once per install) and then applies and shows what is stored.
//
// Keys: "musicvolume", "soundvolume", "sensitivity" (floats), "graphics" (0 low, 1 medium,
// 2 high), "controls" (0 arrows, 1 steering wheel, 2 tilt) and "SettingOnce" (1 once the
// defaults are written). Sensitivity and tier are only stored and shown here; the gameplay
// controller reads the scheme at its start.
#include "engine/core/component.h"
#include "engine/ui/widgets.h"

class SettingManager : public eng::Component {
  ENG_COMPONENT(SettingManager)

  static constexpr float kDefaultMusicVolume = 0.5f;
  static constexpr float kDefaultSoundVolume = 1.0f;
  static constexpr float kDefaultSensitivity = 0.75f;

  eng::Ref<eng::ui::Slider> MusicSlider;
  eng::Ref<eng::ui::Slider> SoundSlider;
  eng::Ref<eng::ui::Slider> SensitivitySlider;
  // Off- and on-state objects of each choice's button.
  eng::Ref<eng::GameObject> LowOff, MedOff, HighOff, LowOn, MedOn, HighOn;
  eng::Ref<eng::GameObject> SteeringOff, ArrowOff, TiltOff, SteeringOn, ArrowOn, TiltOn;

  void OnEnable() override;

  // Applies the stored volumes to the sound manager and shows every stored choice (through
  // the choice handlers, so each shown choice clicks once).
  void LoadSettings();

  void SetLowGraphics();
  void SetMedGraphics();
  void SetHighGraphics();
  // The scheme handlers also apply the scheme at once while the gameplay controller exists.
  void SetArrowControls();
  void SetSteeringControls();
  void SetTiltControls();

  // Slider handlers: each reads its own slider. The volumes need the sound manager.
  void MusicVolume();
  void SoundVolume();
  void Sensitivity();

  void PlayClickSound();

 private:
  static void Show(const eng::Ref<eng::GameObject>& go, bool on);
  void ChooseGraphics(int tier);
  void ChooseControls(int scheme);
};
