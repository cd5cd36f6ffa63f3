/*
 * Ties settings dropdowns to the state they control, in both directions. The base class listens to
 * the dropdown from Awake to OnDestroy and passes each user change to OnChanged, while every
 * OnEnable reads Current and displays it silently. Subclasses supply only those two hooks, except
 * the gearbox setter, which also redisplays when the player vehicle changes. Two small label
 * components follow.
 */
#include "vehicle/ui/motrel_ui_options.h"

#include "engine/audio/audio.h"
#include "engine/render/camera.h"
#include "engine/render/quality.h"
#include "vehicle/core/motrel.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_gearbox.h"

// --- shared plumbing ---

void Motrel_UI_OptionSetter::Awake() {
  if (!dropdown) dropdown = GetComponent<eng::ui::Dropdown>();
  // The listener captures a raw this, so its id is kept for OnDestroy to remove it.
  if (dropdown) *listener_ = dropdown->onValueChanged.AddListener([this](int v) { OnChanged(v); });
}

void Motrel_UI_OptionSetter::OnEnable() { Show(Current()); }

void Motrel_UI_OptionSetter::OnDestroy() {
  if (dropdown && *listener_) dropdown->onValueChanged.RemoveListener(*listener_);
}

// A notifying set would come back through OnChanged and apply the value that was only meant to be
// shown.
void Motrel_UI_OptionSetter::Show(int value) {
  if (dropdown) dropdown->SetValueWithoutNotify(value);
}

// --- setters ---

int Motrel_UI_SetAudio::Current() { return eng::AudioListener::pause() ? 1 : 0; }
void Motrel_UI_SetAudio::OnChanged(int value) { eng::AudioListener::SetPause(value == 1); }

int Motrel_UI_SetBehaviorType::Current() {
  Motrel_Settings* s = MotrelSettings();
  // The stored index counts only while the override is on; otherwise entry 0 is shown.
  return s && s->overrideBehavior ? s->behaviorSelectedIndex : 0;
}
void Motrel_UI_SetBehaviorType::OnChanged(int value) { Motrel::SetBehavior(value); }

int Motrel_UI_SetGearbox::Current() {
  Motrel_SceneManager* manager = MotrelSceneManager();
  Motrel_CarController* car = manager ? manager->activePlayerVehicle.get() : nullptr;
  Motrel_Gearbox* g = car ? car->Gearbox() : nullptr;
  // With no gearbox to read, the dropdown's own value is returned, so showing it changes nothing.
  if (!g) return dropdown ? dropdown->value() : 0;
  switch (g->transmissionType) {
    case Motrel_Gearbox::TransmissionType::Automatic: return 0;
    case Motrel_Gearbox::TransmissionType::Automatic_DNRP: return 1;
    case Motrel_Gearbox::TransmissionType::Manual: return 2;
  }
  return 0;
}

void Motrel_UI_SetGearbox::GetGearbox(int index) {
  using T = Motrel_Gearbox::TransmissionType;
  if (index < 0 || index > 2) return;
  // The order must mirror the cases in Current, or the dropdown would show a different type from
  // the one chosen. The range check above keeps the index inside these three entries.
  static const T kTypes[] = {T::Automatic, T::Automatic_DNRP, T::Manual};
  Motrel_SceneManager* manager = MotrelSceneManager();
  Motrel::SetAutomaticGear(manager ? manager->activePlayerVehicle.get() : nullptr, kTypes[index]);
}

void Motrel_UI_SetGearbox::Awake() {
  Motrel_UI_OptionSetter::Awake();
  // Bound to Awake and OnDestroy rather than enabling, so a disabled setter still follows vehicle
  // changes.
  Motrel_Events::OnVehicleChangedToVehicle.Add(this, &Motrel_UI_SetGearbox::OnVehicleChanged);
}

void Motrel_UI_SetGearbox::OnDestroy() {
  Motrel_Events::OnVehicleChangedToVehicle.Remove(this, &Motrel_UI_SetGearbox::OnVehicleChanged);
  Motrel_UI_OptionSetter::OnDestroy();
}

void Motrel_UI_SetGearbox::OnVehicleChanged(Motrel_CarController*) { Show(Current()); }

int Motrel_UI_SetMobileController::Current() {
  Motrel_Settings* s = MotrelSettings();
  return s ? static_cast<int>(s->mobileController) : 0;
}
void Motrel_UI_SetMobileController::OnChanged(int value) {
  // Rejects values outside the scheme range before the cast to the enum.
  if (value < 0 || value > 3) return;
  Motrel::SetMobileController(static_cast<Motrel_Settings::MobileController>(value));
}

int Motrel_UI_SetQuality::Current() { return eng::QualitySettings::GetQualityLevel(); }
void Motrel_UI_SetQuality::OnChanged(int value) { eng::QualitySettings::SetQualityLevel(value, true); }

// --- labels ---

void Motrel_UI_3DText::Update() {
  // Copying the camera's rotation, instead of aiming at its position, keeps the text parallel to
  // the view.
  if (eng::Camera* cam = eng::Camera::main()) transform().SetRotation(cam->transform().rotation());
}

void Motrel_UI_CreditsText::OnEnable() {
  if (!text) text = GetComponent<eng::ui::Text>();
  if (text) text->SetText(kCredits);
}
