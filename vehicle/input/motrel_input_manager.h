#pragma once
// The single source of player input for vehicles: a process-wide scene singleton that
// survives scene loads. It owns the package's input-action asset ("Motrel_InputActions")
// and fills one shared input record each frame, from the on-screen mobile controls when the
// settings enable them, else from the action maps (keyboard and gamepad). Discrete actions
// are published as static events; the HUD raises the same events through the raise
// operations below.
//
// Action positions the code relies on (map index / action index):
//   map 0, driving: 0 throttle, 1 brake, 2 steer, 3 handbrake (read each frame), 4 engine,
//     5 low beam, 6 high beam, 7 right indicator, 8 left indicator, 9 all indicators,
//     10 gear up, 11 gear down, 12 NOS (read), 13 trailer detach, 14 neutral,
//     15..20 first to sixth gear, 21 reverse gear, 22 clutch (read);
//   map 1, camera: 0 orbit (read as 2-D), 1 change camera, 2 look back (press and release),
//     3 not used, 4 hold to orbit (press and release);
//   map 2, replay: 0 record, 1 replay.
// An asset that lacks some of these positions simply leaves those inputs alone.
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/input/actions.h"
#include "vehicle/core/motrel_singleton.h"
#include "vehicle/core/parts/motrel_gearbox.h"
#include "vehicle/input/motrel_inputs.h"

class Motrel_InputManager : public Motrel_Singleton<Motrel_InputManager> {
  ENG_COMPONENT(Motrel_InputManager)
 public:
  using TransmissionType = Motrel_Gearbox::TransmissionType;
  using SemiAutomaticDNRPGear = Motrel_Gearbox::SemiAutomaticDNRPGear;

  Motrel_InputManager() = default;
  // A copy gets its own zero record and takes the action asset when it is enabled.
  Motrel_InputManager(const Motrel_InputManager& o)
      : Motrel_Singleton<Motrel_InputManager>(o), overrideInputs(o.overrideInputs) {}

  // The shared record (never replaced while the manager lives, unless overridden).
  std::shared_ptr<Motrel_Inputs> inputs = std::make_shared<Motrel_Inputs>();
  // The action asset in use, taken when enabled.
  eng::Ref<eng::input::InputActionAsset> inputActionsInstance;
  // True while an outside caller supplies the record.
  bool overrideInputs = false;

  // --- events (subscribers run in the order they subscribed) ---
  static inline eng::Event<> OnGearShiftedUp;
  static inline eng::Event<> OnGearShiftedDown;
  static inline eng::Event<int> OnGearShiftedTo;  // 0 first gear ... 5 sixth, -1 reverse
  static inline eng::Event<> OnGearShiftedToN;
  static inline eng::Event<TransmissionType> OnGearToggle;
  static inline eng::Event<SemiAutomaticDNRPGear> OnAutomaticGear;
  static inline eng::Event<> OnChangedCamera;
  static inline eng::Event<bool> OnLookBackCamera;
  static inline eng::Event<bool> OnHoldOrbitCamera;
  static inline eng::Event<> OnPressedLowBeamLights;
  static inline eng::Event<> OnPressedHighBeamLights;
  static inline eng::Event<> OnPressedLeftIndicatorLights;
  static inline eng::Event<> OnPressedRightIndicatorLights;
  static inline eng::Event<> OnPressedIndicatorLights;
  static inline eng::Event<> OnStartEngine;
  static inline eng::Event<> OnStopEngine;
  static inline eng::Event<> OnSteeringHelper;
  static inline eng::Event<> OnTractionHelper;
  static inline eng::Event<> OnAngularDragHelper;
  static inline eng::Event<> OnABS;
  static inline eng::Event<> OnESP;
  static inline eng::Event<> OnTCS;
  static inline eng::Event<> OnRecord;
  static inline eng::Event<> OnReplay;
  static inline eng::Event<> OnTrailerDetach;
  static inline eng::Event<> OnOptions;

  // --- raise operations (each does nothing without subscribers) ---
  void GearShiftUp();
  void GearShiftDown();
  void GearShiftToN();
  void GearShiftTo(int gearIndex);
  void ToggleGear(TransmissionType transmissionType);
  void AutomaticGear(SemiAutomaticDNRPGear semiAutomaticDNRPGear);
  void ChangeCamera();
  void LowBeamHeadlights();
  void HighBeamHeadlights();
  void IndicatorLeftlights();
  void IndicatorRightlights();
  void Indicatorlights();
  void LookBackCamera(bool state);
  void HoldOrbitCamera(bool state);
  void StartEngine();
  void StopEngine();
  void SteeringHelper();
  void TractionHelper();
  void AngularDragHelper();
  void ABS();
  void ESP();
  void TCS();
  void Record();
  void Replay();
  void TrailDetach();
  void Options();

  // --- the record ---
  std::shared_ptr<Motrel_Inputs> GetInputs() const { return inputs; }
  // From now on the frame update leaves the record alone.
  void OverrideInputs(std::shared_ptr<Motrel_Inputs> overriddenInputs);
  // The next frame refills the record.
  void DisableOverrideInputs() { overrideInputs = false; }

  // Before the vehicles' own frame updates, which read the record.
  int ExecutionOrder() const override { return MotrelOrder::Engine - 10; }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  using Context = eng::input::CallbackContext;
  enum class Phase { Performed, Canceled };
  struct Subscription {
    int map, action;
    Phase phase;
    eng::Event<const Context&>::Id id;
  };
  void Subscribe(int map, int action, Phase phase, void (Motrel_InputManager::*handler)(const Context&));
  void Unsubscribe();
  eng::input::InputAction* ActionAt(int map, int action) const;
  void FillFromActions();
  void FillFromMobile();

  // Action handlers: each calls the matching raise operation.
  void EngineStartStop_performed(const Context&) { StartEngine(); }
  void LowBeamHeadlights_performed(const Context&) { LowBeamHeadlights(); }
  void HighBeamHeadlights_performed(const Context&) { HighBeamHeadlights(); }
  void IndicatorRight_performed(const Context&) { IndicatorRightlights(); }
  void IndicatorLeft_performed(const Context&) { IndicatorLeftlights(); }
  void IndicatorAll_performed(const Context&) { Indicatorlights(); }
  void GearShiftUp_performed(const Context&) { GearShiftUp(); }
  void GearShiftDown_performed(const Context&) { GearShiftDown(); }
  void TrailerDetach_performed(const Context&) { TrailDetach(); }
  void GearShiftToN_performed(const Context&) { GearShiftToN(); }
  void GearShiftTo0_performed(const Context&) { GearShiftTo(0); }
  void GearShiftTo1_performed(const Context&) { GearShiftTo(1); }
  void GearShiftTo2_performed(const Context&) { GearShiftTo(2); }
  void GearShiftTo3_performed(const Context&) { GearShiftTo(3); }
  void GearShiftTo4_performed(const Context&) { GearShiftTo(4); }
  void GearShiftTo5_performed(const Context&) { GearShiftTo(5); }
  void GearShiftToR_performed(const Context&) { GearShiftTo(-1); }
  void ChangeCamera_performed(const Context&) { ChangeCamera(); }
  void LookBackCamera_performed(const Context&) { LookBackCamera(true); }
  void LookBackCamera_canceled(const Context&) { LookBackCamera(false); }
  void HoldOrbitCamera_performed(const Context&) { HoldOrbitCamera(true); }
  void HoldOrbitCamera_canceled(const Context&) { HoldOrbitCamera(false); }
  void Record_performed(const Context&) { Record(); }
  void Replay_performed(const Context&) { Replay(); }

  // A later copy of the singleton: it destroys itself and does nothing meanwhile.
  eng::Transient<bool> duplicate_;
  eng::Transient<std::vector<Subscription>> subscriptions_;
};
