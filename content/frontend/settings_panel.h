#pragma once
// The settings panel a scene shows from its settings button: music, effects and sensitivity
// sliders, the three graphics tiers and the three control schemes, each choice a button with
// an off- and an on-state. Built hidden; showing it applies the stored settings.
namespace eng {
class GameObject;
class Transform;
}  // namespace eng
class SettingManager;

namespace content {

struct SettingsPanel {
  eng::GameObject* panel = nullptr;  // "SettingsPanel", carries the SettingManager
  SettingManager* settings = nullptr;
};

// Builds the panel under parent (a canvas or a widget). Buttons: "LowGraphics",
// "MedGraphics", "HighGraphics", "ArrowControls", "SteeringControls", "TiltControls",
// "CloseSettings"; sliders "MusicSlider", "SoundSlider", "SensitivitySlider".
SettingsPanel BuildSettingsPanel(eng::Transform& parent);

}  // namespace content
