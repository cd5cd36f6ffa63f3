/*
 * Turns asset callbacks and polled values into two outputs: static events and one shared record.
 * Awake settles which copy is in charge, OnEnable takes the asset and ties its discrete actions to
 * handlers that call the raise methods, and OnDisable undoes those ties. Update refreshes the
 * record once a frame from the asset or the on-screen controls, unless an outside caller has taken
 * the record over. Subscriptions are remembered by map and action position, so the asset must keep
 * the same layout from OnEnable to OnDisable.
 */
#include "vehicle/input/motrel_input_manager.h"

#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_input_actions.h"
#include "vehicle/input/motrel_mobile_inputs.h"

using eng::input::InputAction;
using eng::input::InputActionAsset;

namespace {
template <class... A>
void Raise(eng::Event<A...>& e, A... args) {
  if (!e.empty()) e.Invoke(args...);
}
}  // namespace

// The events are static while these methods are not, so listeners can subscribe before a manager
// exists and stay subscribed after one is destroyed.
void Motrel_InputManager::GearShiftUp() { Raise(OnGearShiftedUp); }
void Motrel_InputManager::GearShiftDown() { Raise(OnGearShiftedDown); }
void Motrel_InputManager::GearShiftToN() { Raise(OnGearShiftedToN); }
void Motrel_InputManager::GearShiftTo(int gearIndex) { Raise(OnGearShiftedTo, gearIndex); }
void Motrel_InputManager::ToggleGear(TransmissionType t) { Raise(OnGearToggle, t); }
void Motrel_InputManager::AutomaticGear(SemiAutomaticDNRPGear g) { Raise(OnAutomaticGear, g); }
void Motrel_InputManager::ChangeCamera() { Raise(OnChangedCamera); }
void Motrel_InputManager::LowBeamHeadlights() { Raise(OnPressedLowBeamLights); }
void Motrel_InputManager::HighBeamHeadlights() { Raise(OnPressedHighBeamLights); }
void Motrel_InputManager::IndicatorLeftlights() { Raise(OnPressedLeftIndicatorLights); }
void Motrel_InputManager::IndicatorRightlights() { Raise(OnPressedRightIndicatorLights); }
void Motrel_InputManager::Indicatorlights() { Raise(OnPressedIndicatorLights); }
void Motrel_InputManager::LookBackCamera(bool state) { Raise(OnLookBackCamera, state); }
void Motrel_InputManager::HoldOrbitCamera(bool state) { Raise(OnHoldOrbitCamera, state); }
void Motrel_InputManager::StartEngine() { Raise(OnStartEngine); }
void Motrel_InputManager::StopEngine() { Raise(OnStopEngine); }
void Motrel_InputManager::SteeringHelper() { Raise(OnSteeringHelper); }
void Motrel_InputManager::TractionHelper() { Raise(OnTractionHelper); }
void Motrel_InputManager::AngularDragHelper() { Raise(OnAngularDragHelper); }
void Motrel_InputManager::ABS() { Raise(OnABS); }
void Motrel_InputManager::ESP() { Raise(OnESP); }
void Motrel_InputManager::TCS() { Raise(OnTCS); }
void Motrel_InputManager::Record() { Raise(OnRecord); }
void Motrel_InputManager::Replay() { Raise(OnReplay); }
void Motrel_InputManager::TrailDetach() { Raise(OnTrailerDetach); }
void Motrel_InputManager::Options() { Raise(OnOptions); }

// The caller's object itself becomes the shared record, not a copy, so later changes the caller
// makes to it are seen through GetInputs. It remains the record after DisableOverrideInputs, and
// Update then writes into it.
void Motrel_InputManager::OverrideInputs(std::shared_ptr<Motrel_Inputs> overriddenInputs) {
  inputs = std::move(overriddenInputs);
  overrideInputs = true;
}

void Motrel_InputManager::Awake() {
  Motrel_Singleton<Motrel_InputManager>::Awake();
  if (Instance() != this) {
    // The manager kept from an earlier scene stays in charge.
    *duplicate_ = true;
    eng::Destroy(gameObject());
    return;
  }
  eng::DontDestroyOnLoad(gameObject());
  inputs = std::make_shared<Motrel_Inputs>();
}

void Motrel_InputManager::OnEnable() {
  Motrel_Singleton<Motrel_InputManager>::OnEnable();
  // The events are shared by all copies, so a duplicate that subscribed here would make one key
  // press raise its event twice while both exist.
  if (*duplicate_) return;
  Motrel_InputActions* holder = Motrel_InputActions::Instance();
  // Without the asset nothing is subscribed, and this is not tried again until the component is
  // next enabled. Update still runs and can serve the on-screen controls.
  if (!holder || !holder->inputActions) return;
  inputActionsInstance = holder->inputActions;
  inputActionsInstance->Enable();

  using M = Motrel_InputManager;
  // Positions 0 to 3, 12 and 22 are absent from this list because they are held values that
  // FillFromActions polls.
  Subscribe(0, 4, Phase::Performed, &M::EngineStartStop_performed);
  Subscribe(0, 5, Phase::Performed, &M::LowBeamHeadlights_performed);
  Subscribe(0, 6, Phase::Performed, &M::HighBeamHeadlights_performed);
  Subscribe(0, 7, Phase::Performed, &M::IndicatorRight_performed);
  Subscribe(0, 8, Phase::Performed, &M::IndicatorLeft_performed);
  Subscribe(0, 9, Phase::Performed, &M::IndicatorAll_performed);
  Subscribe(0, 10, Phase::Performed, &M::GearShiftUp_performed);
  Subscribe(0, 11, Phase::Performed, &M::GearShiftDown_performed);
  Subscribe(0, 13, Phase::Performed, &M::TrailerDetach_performed);
  Subscribe(0, 14, Phase::Performed, &M::GearShiftToN_performed);
  // For positions 15 to 20 the gear index is the position minus 15: position 17 ends in
  // GearShiftTo(2), third gear. Reverse at 21 breaks that pattern and passes -1.
  Subscribe(0, 15, Phase::Performed, &M::GearShiftTo0_performed);
  Subscribe(0, 16, Phase::Performed, &M::GearShiftTo1_performed);
  Subscribe(0, 17, Phase::Performed, &M::GearShiftTo2_performed);
  Subscribe(0, 18, Phase::Performed, &M::GearShiftTo3_performed);
  Subscribe(0, 19, Phase::Performed, &M::GearShiftTo4_performed);
  Subscribe(0, 20, Phase::Performed, &M::GearShiftTo5_performed);
  Subscribe(0, 21, Phase::Performed, &M::GearShiftToR_performed);
  Subscribe(1, 1, Phase::Performed, &M::ChangeCamera_performed);
  // Both phases are needed: performed raises the event with true, canceled with false. Without the
  // second, this action would never tell listeners of the release.
  Subscribe(1, 2, Phase::Performed, &M::LookBackCamera_performed);
  Subscribe(1, 2, Phase::Canceled, &M::LookBackCamera_canceled);
  Subscribe(1, 4, Phase::Performed, &M::HoldOrbitCamera_performed);
  Subscribe(1, 4, Phase::Canceled, &M::HoldOrbitCamera_canceled);
  Subscribe(2, 0, Phase::Performed, &M::Record_performed);
  Subscribe(2, 1, Phase::Performed, &M::Replay_performed);
}

void Motrel_InputManager::OnDisable() {
  Motrel_Singleton<Motrel_InputManager>::OnDisable();
  if (*duplicate_) return;
  // The asset stays enabled: other readers (the rebinding screen) may still use it.
  Unsubscribe();
}

void Motrel_InputManager::Update() {
  if (*duplicate_) return;
  // This comes before the override check, so a null record passed to OverrideInputs is replaced
  // with a zero one while the override stays on.
  if (!inputs) inputs = std::make_shared<Motrel_Inputs>();
  if (overrideInputs) return;
  Motrel_Settings* settings = MotrelSettings();
  if (settings && settings->mobileControllerEnabled)
    FillFromMobile();
  else
    FillFromActions();
}

// Only the upper bounds are checked, so both indexes must be zero or more. With an asset of two
// maps, ActionAt(2, 0) gives null and the record action is skipped.
InputAction* Motrel_InputManager::ActionAt(int map, int action) const {
  InputActionAsset* asset = inputActionsInstance.get();
  if (!asset || map >= asset->mapCount()) return nullptr;
  eng::input::InputActionMap& m = asset->actionMap(map);
  if (action >= m.actionCount()) return nullptr;
  return &m[action];
}

void Motrel_InputManager::Subscribe(int map, int action, Phase phase,
                                    void (Motrel_InputManager::*handler)(const Context&)) {
  InputAction* a = ActionAt(map, action);
  if (!a) return;
  auto& ev = phase == Phase::Performed ? a->performed : a->canceled;
  // The id belongs to one event, so the position and phase are stored with it to find that event
  // again on removal. A missing action stores nothing, which leaves Unsubscribe nothing to undo.
  subscriptions_->push_back({map, action, phase, ev.Add(this, handler)});
}

void Motrel_InputManager::Unsubscribe() {
  for (const Subscription& s : *subscriptions_) {
    // An asset destroyed meanwhile took its callbacks with it.
    if (InputAction* a = ActionAt(s.map, s.action)) (s.phase == Phase::Performed ? a->performed : a->canceled).Remove(s.id);
  }
  subscriptions_->clear();
}

void Motrel_InputManager::FillFromActions() {
  if (!inputActionsInstance) return;
  auto readFloat = [&](int index, float& field) {
    if (InputAction* a = ActionAt(0, index)) field = a->ReadValue<float>();
  };
  readFloat(0, inputs->throttleInput);
  readFloat(1, inputs->brakeInput);
  readFloat(2, inputs->steerInput);
  readFloat(3, inputs->handbrakeInput);
  readFloat(12, inputs->nosInput);
  readFloat(22, inputs->clutchInput);
  if (InputAction* orbit = ActionAt(1, 0)) inputs->mouseInput = orbit->ReadValue<eng::Vec2>();
}

void Motrel_InputManager::FillFromMobile() {
  Motrel_MobileInputs* mobile = Motrel_MobileInputs::Instance();
  // With no on-screen controls the record keeps its last values; there is no fall-back to the
  // action maps while the mobile setting is on.
  if (!mobile) return;
  // Clutch and orbit have no on-screen control: they keep their last values.
  inputs->throttleInput = mobile->throttleInput;
  inputs->brakeInput = mobile->brakeInput;
  inputs->steerInput = mobile->steerInput;
  inputs->handbrakeInput = mobile->ebrakeInput;
  inputs->nosInput = mobile->nosInput;
}
