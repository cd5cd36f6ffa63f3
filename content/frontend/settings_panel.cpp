/*
 * Builds the settings panel and ties its controls to one SettingManager in both directions.
 * Sliders and choice buttons hold persistent calls that name an operation on the manager, while
 * the manager receives references to the sliders and to the off and on images it has to switch.
 * The order matters: the panel is hidden first, then the manager is added, then the controls,
 * since they need the manager as their target.
 */
#include "content/frontend/settings_panel.h"

#include <string>

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "frontend/settings/setting_manager.h"

namespace content {
namespace {

using eng::GameObject;
using eng::Vec2;

void Label(GameObject& parent, const char* text, Vec2 pos, Vec2 size, float fontSize = 36) {
  auto& go = eng::ui::CreateRect("Label", parent.transform(), pos, size);
  go.AddComponentWith<eng::ui::Text>([&](eng::ui::Text& t) {
    t.text = text;
    t.fontSize = fontSize;
    t.alignment = eng::ui::TextAnchor::MiddleCenter;
    t.raycastTarget = false;
  });
}

// Lays out one row 900 wide: the caption covers -450 to -150 and the slider -130 to 430, measured
// from the row's centre. No start value is set here, and the returned slider goes into a field of
// the manager.
eng::ui::Slider& MakeSlider(GameObject& panel, const char* name, const char* caption, float y,
                            SettingManager& target, const char* operation) {
  auto& row = eng::ui::CreateRect(std::string(name) + "Row", panel.transform(), {0, y}, {900, 90});
  Label(row, caption, {-300, 0}, {300, 90});
  auto& go = eng::ui::CreateRect(name, row.transform(), {150, 0}, {560, 40});
  go.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.spriteName = "SliderBackground"; });
  auto& fill = eng::ui::CreateRect("Fill", go.transform(), {0, 0}, {560, 40});
  fill.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) {
    img.spriteName = "SliderFill";
    // The fill lies over the slider's own background, so it must not take the pointer away from
    // the slider.
    img.raycastTarget = false;
  });
  return go.AddComponentWith<eng::ui::Slider>([&](eng::ui::Slider& s) {
    s.fillRect = eng::ui::RectOf(fill);
    // The operation is looked up by its text, so the compiler cannot catch a misspelt name or one
    // left behind by a rename.
    s.onValueChanged.AddPersistentCall(eng::ui::PersistentCall(&target, operation));
  });
}

// A choice button whose two state images sit on top of each other; the handler shows one.
void MakeChoice(GameObject& panel, const char* name, const char* caption, Vec2 pos, SettingManager& target,
                const char* operation, eng::Ref<GameObject>& off, eng::Ref<GameObject>& on) {
  auto& go = eng::ui::CreateRect(name, panel.transform(), pos, {260, 100});
  // A fully transparent image gives the button a surface of its own, while what the player sees
  // comes from the two state images.
  go.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.color = eng::Color(0, 0, 0, 0); });
  go.AddComponentWith<eng::ui::Button>([&](eng::ui::Button& b) {
    b.onClick.AddPersistentCall(eng::ui::PersistentCall(&target, operation));
  });
  auto& offObj = eng::ui::CreateRect(std::string(name) + "Off", go.transform(), {0, 0}, {260, 100});
  offObj.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.spriteName = "OptionOff"; });
  Label(offObj, caption, {0, 0}, {260, 100}, 32);
  auto& onObj = eng::ui::CreateRect(std::string(name) + "On", go.transform(), {0, 0}, {260, 100});
  onObj.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.spriteName = "OptionOn"; });
  Label(onObj, caption, {0, 0}, {260, 100}, 32);
  // A new choice reads as not selected until a handler swaps the two images.
  onObj.SetActive(false);
  // off and on refer to fields of the manager, so these two assignments are what hands it the
  // images.
  off = &offObj;
  on = &onObj;
}

}  // namespace

SettingsPanel BuildSettingsPanel(eng::Transform& parent) {
  auto& panel = eng::ui::CreateRect("SettingsPanel", parent, {0, 0}, {1100, 900});
  // Hidden before the manager joins, so its first-run work waits for the panel to be shown.
  panel.SetActive(false);
  panel.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.color = eng::Color(0.05f, 0.08f, 0.15f, 0.95f); });
  Label(panel, "SETTINGS", {0, 380}, {600, 90}, 56);

  // Has to exist before the controls below, because each of them stores its address as the target
  // of its call.
  auto& settings = panel.AddComponent<SettingManager>();
  // The rows are 90 high and 100 apart, which leaves a gap of 10. Note that the slider's name and
  // its operation differ: MusicSlider calls MusicVolume.
  settings.MusicSlider = &MakeSlider(panel, "MusicSlider", "MUSIC", 250, settings, "MusicVolume");
  settings.SoundSlider = &MakeSlider(panel, "SoundSlider", "SOUND", 150, settings, "SoundVolume");
  settings.SensitivitySlider = &MakeSlider(panel, "SensitivitySlider", "SENSITIVITY", 50, settings, "Sensitivity");

  Label(panel, "GRAPHICS", {0, -40}, {600, 60});
  // Three buttons 260 wide with centres 300 apart leave gaps of 40 and span -430 to 430, inside
  // the panel's half width of 550. The control schemes below use the same columns.
  MakeChoice(panel, "LowGraphics", "LOW", {-300, -120}, settings, "SetLowGraphics", settings.LowOff, settings.LowOn);
  MakeChoice(panel, "MedGraphics", "MEDIUM", {0, -120}, settings, "SetMedGraphics", settings.MedOff, settings.MedOn);
  MakeChoice(panel, "HighGraphics", "HIGH", {300, -120}, settings, "SetHighGraphics", settings.HighOff,
             settings.HighOn);

  Label(panel, "CONTROLS", {0, -210}, {600, 60});
  MakeChoice(panel, "ArrowControls", "ARROWS", {-300, -290}, settings, "SetArrowControls", settings.ArrowOff,
             settings.ArrowOn);
  MakeChoice(panel, "SteeringControls", "STEERING", {0, -290}, settings, "SetSteeringControls",
             settings.SteeringOff, settings.SteeringOn);
  MakeChoice(panel, "TiltControls", "TILT", {300, -290}, settings, "SetTiltControls", settings.TiltOff,
             settings.TiltOn);

  auto& close = eng::ui::CreateRect("CloseSettings", panel.transform(), {480, 380}, {100, 100});
  close.AddComponentWith<eng::ui::Image>([](eng::ui::Image& img) { img.spriteName = "CloseButton"; });
  auto& closeButton = close.AddComponent<eng::ui::Button>();
  closeButton.onClick.AddPersistentCall(eng::ui::PersistentCall(&settings, "PlayClickSound"));
  // Hiding needs no manager, so it is a plain listener with its own tested Ref to the panel.
  closeButton.onClick.AddListener([p = eng::Ref<GameObject>(&panel)] {
    if (p) p->SetActive(false);
  });

  // The manager is a component of the panel object, so both pointers become invalid together when
  // the panel is destroyed.
  return {&panel, &settings};
}

}  // namespace content
