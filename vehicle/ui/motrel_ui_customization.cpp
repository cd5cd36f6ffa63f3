/*
 * Carries the player's choices from the customisation controls to the active player vehicle. A
 * click handler asks for the hub at the moment of the click, takes the one manager it needs and
 * quietly stops if a link is absent, so no control holds on to a vehicle that may be swapped.
 * Sliders run both ways: OnEnable loads the stored value into them, and OnSlider or Update sends a
 * moved value back. Decals take two steps, as a side selector first writes the side into the decal
 * buttons, and a decal button then applies it.
 */
#include "vehicle/ui/motrel_ui_customization.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/parts/motrel_ui_manager.h"
#include "vehicle/customisation/motrel_customizer.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_appearance.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_customization_manager.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_performance.h"

// Null has three causes the callers need not tell apart: no scene manager, no active vehicle, or a
// vehicle without a customizer.
Motrel_Customizer* Motrel_PlayerCustomizer() {
  Motrel_SceneManager* manager = Motrel_SceneManager::Instance();
  Motrel_CarController* car = manager ? manager->activePlayerVehicle.get() : nullptr;
  return car ? car->Customizer() : nullptr;
}

namespace {
void Show(eng::Ref<eng::GameObject>& panel, bool show) {
  if (panel) panel->SetActive(show);
}
}  // namespace

// --- panel switcher ---

void Motrel_UI_Customizer::CloseCustomizationPanels() {
  // A new panel has to join this list as well, or it would stay open behind the next one.
  for (auto* p : {&paints, &wheels, &customization, &upgrades, &spoilers, &sirens, &decals, &neons}) Show(*p, false);
}

// Closing first keeps at most one of the eight panels open. A null panel therefore just closes
// them all. A panel outside the eight is opened too, but the next call will not close it.
void Motrel_UI_Customizer::OpenCustomizationPanel(eng::GameObject* panel) {
  CloseCustomizationPanels();
  if (panel) panel->SetActive(true);
}

void Motrel_UI_Customizer::Update() {
  Motrel_Customizer* hub = Motrel_PlayerCustomizer();
  if (!hub) return;  // the buttons keep their last state
  // The manager pointers below convert to bool, so a button can be pressed exactly when the
  // vehicle has the matching manager.
  auto set = [](eng::Ref<eng::ui::Button>& b, bool has) {
    if (b) b->interactable = has;
  };
  set(paintsButton, hub->PaintManager());
  set(wheelsButton, hub->WheelManager());
  set(customizationButton, hub->CustomizationManager());
  set(upgradesButton, hub->UpgradeManager());
  set(spoilersButton, hub->SpoilerManager());
  set(sirensButton, hub->SirenManager());
  set(decalsButton, hub->DecalManager());
  set(neonsButton, hub->NeonManager());
}

// --- choices ---

eng::Color Motrel_UI_Color::ColorOf(PickedColor c) {
  switch (c) {
    case PickedColor::Orange: return {1, 0.5f, 0, 1.5f};
    case PickedColor::Red: return {1, 0, 0, 1};
    case PickedColor::Green: return {0, 1, 0, 1};
    case PickedColor::Blue: return {0, 0, 1, 1};
    case PickedColor::Black: return {0, 0, 0, 1};
    case PickedColor::White: return {1, 1, 1, 1};
    case PickedColor::Cyan: return {0, 1, 1, 1};
    case PickedColor::Magenta: return {1, 0, 1, 1};
    case PickedColor::Pink: return {1, 0, 0.5f, 1};
  }
  // Reached only by a value outside the enum, such as a number cast to it; the result is fully
  // transparent black.
  return {0, 0, 0, 0};
}

void Motrel_UI_Color::OnClick() {
  Motrel_Customizer* hub = Motrel_PlayerCustomizer();
  // The colour is worked out at the click, so a change of _pickedColor takes effect with the next
  // press.
  if (auto* m = hub ? hub->PaintManager() : nullptr) m->Paint(ColorOf(_pickedColor));
}

void Motrel_UI_Wheel::OnClick() {
  Motrel_Customizer* hub = Motrel_PlayerCustomizer();
  // wheelIndex is passed on as it stands; no range test happens on this side.
  if (auto* m = hub ? hub->WheelManager() : nullptr) m->UpdateWheel(wheelIndex);
}

void Motrel_UI_Spoiler::OnClick() {
  Motrel_Customizer* hub = Motrel_PlayerCustomizer();
  if (auto* m = hub ? hub->SpoilerManager() : nullptr) m->Upgrade(index);
}

void Motrel_UI_Siren::Upgrade() {
  Motrel_Customizer* hub = Motrel_PlayerCustomizer();
  if (auto* m = hub ? hub->SirenManager() : nullptr) m->Upgrade(index);
}

void Motrel_UI_Decal::Upgrade() {
  Motrel_Customizer* hub = Motrel_PlayerCustomizer();
  // The location may have been overwritten by a side selector since the scene was set up; the
  // value at the time of the press counts.
  if (auto* m = hub ? hub->DecalManager() : nullptr) m->Upgrade(location, material.get());
}

void Motrel_UI_DecalSetLocation::Upgrade() {
  // Only the side is stored; the vehicle stays unchanged until a decal button is pressed. With
  // location 2 here, the next decal press goes to the left side.
  for (Motrel_UI_Decal* d : eng::FindObjectsOfType<Motrel_UI_Decal>(true)) d->SetLocation(location);
}

void Motrel_UI_Neon::Upgrade() {
  Motrel_Customizer* hub = Motrel_PlayerCustomizer();
  if (auto* m = hub ? hub->NeonManager() : nullptr) m->Upgrade(material.get());
}

void Motrel_UI_DeleteCustomization::OnClick() {
  // Goes to the hub itself and not to one manager, unlike the choice buttons above.
  if (Motrel_Customizer* hub = Motrel_PlayerCustomizer()) hub->Delete();
}

// --- upgrades ---

namespace {
int LevelOf(Motrel_VehicleUpgrade_UpgradeManager& m, Motrel_UI_Upgrade::UpgradeClass c) {
  switch (c) {
    case Motrel_UI_Upgrade::UpgradeClass::Engine: return m.EngineLevel();
    case Motrel_UI_Upgrade::UpgradeClass::Handling: return m.HandlingLevel();
    case Motrel_UI_Upgrade::UpgradeClass::Brake: return m.BrakeLevel();
    case Motrel_UI_Upgrade::UpgradeClass::Speed: return m.SpeedLevel();
  }
  // Fallback for a value outside the enum; a new class needs its own case here and in OnClick.
  return 0;
}
}  // namespace

void Motrel_UI_Upgrade::ShowLevel() {
  Motrel_Customizer* hub = Motrel_PlayerCustomizer();
  auto* m = hub ? hub->UpgradeManager() : nullptr;
  // Without a manager the label keeps its old text and is not set to 0.
  if (m && levelText) levelText->SetText(std::to_string(LevelOf(*m, upgradeClass)));
}

// Read again at each enable, since the level or the active vehicle may have changed while the
// button was hidden.
void Motrel_UI_Upgrade::OnEnable() { ShowLevel(); }

void Motrel_UI_Upgrade::OnClick() {
  Motrel_Customizer* hub = Motrel_PlayerCustomizer();
  auto* m = hub ? hub->UpgradeManager() : nullptr;
  if (!m) return;
  switch (upgradeClass) {
    case UpgradeClass::Engine: m->UpgradeEngine(); break;
    case UpgradeClass::Handling: m->UpgradeHandling(); break;
    case UpgradeClass::Brake: m->UpgradeBrake(); break;
    case UpgradeClass::Speed: m->UpgradeSpeed(); break;
  }
  // Must follow the upgrade call. The level is read back from the manager, not counted here, so
  // the label shows what the manager reports even if the call changed nothing.
  ShowLevel();
}

// --- set-up sliders ---

void Motrel_UI_CustomizationSlider::Awake() {
  // A slider on the same object replaces an assigned one; if there is none, the assigned reference
  // stays.
  if (auto* s = GetComponent<eng::ui::Slider>()) slider = s;
}

namespace {
using CC = Motrel_UI_CustomizationSlider::CustomizationClass;
// Reads the stored value for one slider class. It returns false and leaves out untouched for a
// value outside the enum. Set below is the writing side, so a new class needs a case in both.
bool Shown(const Motrel_CustomizationData& d, CC c, float& out) {
  switch (c) {
    case CC::Cambers_Front: out = d.cambersFront; return true;
    case CC::Cambers_Rear: out = d.cambersRear; return true;
    case CC::SuspensionSprings_Front: out = d.suspensionSpringForceFront; return true;
    case CC::SuspensionSprings_Rear: out = d.suspensionSpringForceRear; return true;
    case CC::SuspensionDistances_Front: out = d.suspensionDistanceFront; return true;
    case CC::SuspensionDistances_Rear: out = d.suspensionDistanceRear; return true;
    case CC::SuspensionDampers_Front: out = d.suspensionDamperFront; return true;
    case CC::SuspensionDampers_Rear: out = d.suspensionDamperRear; return true;
    case CC::SuspensionTargets_Front: out = d.suspensionTargetFront; return true;
    case CC::SuspensionTargets_Rear: out = d.suspensionTargetRear; return true;
  }
  return false;
}
// Writes through the manager, while Shown reads from the loadout data.
void Set(Motrel_VehicleUpgrade_CustomizationManager& m, CC c, float v) {
  switch (c) {
    case CC::Cambers_Front: m.SetFrontCambers(v); break;
    case CC::Cambers_Rear: m.SetRearCambers(v); break;
    case CC::SuspensionSprings_Front: m.SetFrontSuspensionsSpringForce(v); break;
    case CC::SuspensionSprings_Rear: m.SetRearSuspensionsSpringForce(v); break;
    case CC::SuspensionDistances_Front: m.SetFrontSuspensionsDistances(v); break;
    case CC::SuspensionDistances_Rear: m.SetRearSuspensionsDistances(v); break;
    case CC::SuspensionDampers_Front: m.SetFrontSuspensionsSpringDamper(v); break;
    case CC::SuspensionDampers_Rear: m.SetRearSuspensionsSpringDamper(v); break;
    case CC::SuspensionTargets_Front: m.SetFrontSuspensionsTargetPos(v); break;
    case CC::SuspensionTargets_Rear: m.SetRearSuspensionsTargetPos(v); break;
  }
}
}  // namespace

void Motrel_UI_CustomizationSlider::OnEnable() {
  Motrel_Customizer* hub = Motrel_PlayerCustomizer();
  if (!hub || !slider) return;
  const auto& data = hub->GetLoadout().customizationData;
  float shown = 0;
  // With no stored set-up the slider and its label stay as they are, so the scene's own slider
  // position remains visible.
  if (!data || !Shown(*data, customizationClass, shown)) return;
  // Setting the value without notice keeps this load from running OnSlider, which would write the
  // value straight back to the vehicle.
  slider->SetValueWithoutNotify(shown);
  if (sliderValue) sliderValue->SetText(fmt::format("{:.0f}", slider->value()));
}

void Motrel_UI_CustomizationSlider::OnSlider() {
  Motrel_Customizer* hub = Motrel_PlayerCustomizer();
  auto* m = hub ? hub->CustomizationManager() : nullptr;
  if (!m || !slider) return;
  Set(*m, customizationClass, slider->value());
  if (sliderValue) sliderValue->SetText(fmt::format("{:.0f}", slider->value()));
}

// --- station ---

void Motrel_CustomizationStation::OnTriggerEnter(eng::Collider& other) {
  // The collider that enters may sit on a child object of the vehicle, so the controller is
  // searched for upwards.
  auto* car = other.GetComponentInParent<Motrel_CarController>();
  // Tested before the HUD lookup, so other objects and vehicles that cannot be customised never
  // cause the error below.
  if (!car || !car->Customizer()) return;
  Motrel_UIManager* hud = Motrel_UIManager::Instance();
  if (!hud) {
    eng::Log::Error("Motrel_UIManager couldn't be found in the scene.");
    return;
  }
  if (hud->customization) hud->customization->SetActive(true);
}

// --- colour sliders ---

namespace {
Motrel_VehicleUpgrade_CustomizationManager* SetUpManager() {
  Motrel_Customizer* hub = Motrel_PlayerCustomizer();
  return hub ? hub->CustomizationManager() : nullptr;
}
}  // namespace

void Motrel_ColorPickerBySliders::OnEnable() {
  auto* m = SetUpManager();
  if (!m || !m->customizationData) return;
  color = colorType == ColorType::WheelSmoke ? m->customizationData->wheelSmokeColor : m->customizationData->headlightColor;
  // With both colours equal, the next Update finds no difference for an opaque stored colour that
  // the sliders hold exactly, so opening the panel sends nothing.
  oldColor = color;
  if (redSlider) redSlider->SetValueWithoutNotify(color.r);
  if (greenSlider) greenSlider->SetValueWithoutNotify(color.g);
  if (blueSlider) blueSlider->SetValueWithoutNotify(color.b);
}

void Motrel_ColorPickerBySliders::Update() {
  // A missing slider counts as 0, and alpha is fixed at 1 whatever the stored colour had.
  color = {redSlider ? redSlider->value() : 0, greenSlider ? greenSlider->value() : 0,
           blueSlider ? blueSlider->value() : 0, 1};
  const float dr = color.r - oldColor.r, dg = color.g - oldColor.g, db = color.b - oldColor.b, da = color.a - oldColor.a;
  // Compares the squared distance over the four channels, so 1e-10 means a distance of 0.00001.
  // Red going from 0.50 to 0.51 gives 0.0001 and is sent; a step of 0.000001 gives 1e-12 and is
  // not.
  if (dr * dr + dg * dg + db * db + da * da >= 1e-10f && enabled())
    if (auto* m = SetUpManager()) {
      if (colorType == ColorType::WheelSmoke)
        m->SetSmokeColor(color);
      else
        m->SetHeadlightsColor(color);
    }
  // Moves on even when nothing was sent. The comparison is with the last frame, not with the last
  // colour sent, so a change made while there was no manager is not sent later.
  oldColor = color;
}

// --- label helpers ---

void Motrel_UISliderTextReader::Awake() {
  // Only empty references are filled: the slider from the parents, the text from the children.
  if (!slider) slider = GetComponentInParent<eng::ui::Slider>(true);
  if (!text) text = GetComponentInChildren<eng::ui::Text>();
}

void Motrel_UISliderTextReader::Update() {
  // Polled each frame, so it also follows values set without notice. A value of 0.37 shows as
  // "0.4".
  if (slider && text) text->SetText(fmt::format("{:.1f}", slider->value()));
}

void Motrel_UI_ButtonTextHighlighter::Awake() {
  if (!text) text = GetComponentInChildren<eng::ui::Text>();
  if (!animator) animator = GetComponentInChildren<eng::Animator>();
  // Has to be captured before Reset first writes it back, or the label would take the white
  // default from the header.
  if (text) defaultTextColor = text->color;
}

// Snaps back without a fade. Disabling stops Update in mid-fade and may swallow the exit event, so
// both the flag and the colour have to be restored by hand.
void Motrel_UI_ButtonTextHighlighter::Reset() {
  hovering = false;
  if (text) text->color = defaultTextColor;
}

void Motrel_UI_ButtonTextHighlighter::OnEnable() { Reset(); }
void Motrel_UI_ButtonTextHighlighter::OnDisable() { Reset(); }

void Motrel_UI_ButtonTextHighlighter::OnPointerEnter(eng::ui::PointerEventData&) {
  hovering = true;
  // Playing the state that already runs keeps its time: the animator carries on as it is.
}

void Motrel_UI_ButtonTextHighlighter::OnPointerExit(eng::ui::PointerEventData&) { hovering = false; }

void Motrel_UI_ButtonTextHighlighter::Update() {
  if (!text) return;
  const eng::Color to = hovering ? targetTextColor : defaultTextColor;
  // The share of the remaining gap closed this frame. At speed 10 and 0.02 s it is 0.2, so a
  // channel going from 1 to 0 passes 0.8, then 0.64. A long frame of 0.25 s would give 2.5 and
  // overshoot; the clamp makes it land on the target.
  const float t = std::clamp(eng::Time::deltaTime() * speed, 0.0f, 1.0f);
  // A reference to the live colour, so each frame starts from the last result and a change of
  // hover turns the fade around from where it stands.
  eng::Color& c = text->color;
  c = {c.r + (to.r - c.r) * t, c.g + (to.g - c.g) * t, c.b + (to.b - c.b) * t, c.a + (to.a - c.a) * t};
}

// The handlers listed here take no arguments; OpenCustomizationPanel, which needs a panel, is not
// among them.
ENG_OP(Motrel_UI_Customizer, CloseCustomizationPanels);
ENG_OP(Motrel_UI_Color, OnClick);
ENG_OP(Motrel_UI_Wheel, OnClick);
ENG_OP(Motrel_UI_Spoiler, OnClick);
ENG_OP(Motrel_UI_Siren, Upgrade);
ENG_OP(Motrel_UI_Decal, Upgrade);
ENG_OP(Motrel_UI_DecalSetLocation, Upgrade);
ENG_OP(Motrel_UI_Neon, Upgrade);
ENG_OP(Motrel_UI_Upgrade, OnClick);
ENG_OP(Motrel_UI_DeleteCustomization, OnClick);
ENG_OP(Motrel_UI_CustomizationSlider, OnSlider);
