/*
 * Defines the controls of the vehicle package and connects a car to them, or to a script in their
 * place. BuildVehicleInputActions fills an asset with action maps, MakeMotrelInputActions wraps it
 * as a loadable resource, and AddVehicleInput puts the part that takes input on a car. A script
 * calls ExternalInputs instead and writes into the record it gets back; a holder component on the
 * car keeps that record installed from frame to frame.
 */
#include "content/vehicle/vehicle_input_actions.h"

#include <memory>

#include "engine/core/component.h"
#include "engine/core/resources.h"
#include "vehicle/core/parts/motrel_input_actions.h"
#include "vehicle/input/motrel_input.h"
#include "vehicle/core/motrel_car_controller.h"

namespace content {

using eng::input::InputAction;
using eng::input::InputActionMap;
using eng::input::InputActionType;

namespace {
// Group tags put on the bindings. There is none for the mouse, so mouse bindings carry the
// keyboard tag.
constexpr const char* kKeyboard = "Keyboard";
constexpr const char* kGamepad = "Gamepad";
constexpr const char* kTouch = "Touch";

// Returns the action without bindings, for the caller to chain them on.
InputAction& Axis(InputActionMap& map, const char* name) { return map.AddAction(name, InputActionType::Value, "Axis"); }
// The key is required and the pad control optional: without one, as for the numbered gears, the
// action answers to the keyboard only. Both are given without their device prefix, which is added
// here.
InputAction& Button(InputActionMap& map, const char* name, const char* key, const char* pad = nullptr) {
  InputAction& a = map.AddAction(name, InputActionType::Button, "Button");
  a.AddBinding(std::string("<Keyboard>/") + key, kKeyboard);
  if (pad) a.AddBinding(std::string("<Gamepad>/") + pad, kGamepad);
  return a;
}
}  // namespace

// The order of the calls sets each action's position. In the driving map Throttle is 0, Brake 1,
// Steering 2, Handbrake 3 and StartStopEngine 4, so an action inserted in between would shift all
// those after it.
void BuildVehicleInputActions(eng::input::InputActionAsset& asset) {
  InputActionMap& driving = asset.AddMap("Vehicle");
  Axis(driving, "Throttle")
      .AddBinding("<Keyboard>/w", kKeyboard)
      .AddBinding("<Keyboard>/upArrow", kKeyboard)
      .AddBinding("<Gamepad>/rightTrigger", kGamepad);
  Axis(driving, "Brake")
      .AddBinding("<Keyboard>/s", kKeyboard)
      .AddBinding("<Keyboard>/downArrow", kKeyboard)
      .AddBinding("<Gamepad>/leftTrigger", kGamepad);
  // Each key pair is its own composite, with the left key on the negative side and the right key
  // on the positive. The stick needs none, because its x axis already carries a sign.
  InputAction& steer = Axis(driving, "Steering");
  steer.AddComposite("1DAxis").With("negative", "<Keyboard>/a", kKeyboard).With("positive", "<Keyboard>/d", kKeyboard);
  steer.AddComposite("1DAxis")
      .With("negative", "<Keyboard>/leftArrow", kKeyboard)
      .With("positive", "<Keyboard>/rightArrow", kKeyboard);
  steer.AddBinding("<Gamepad>/leftStick/x", kGamepad);
  // A value action even though it sits on a key, so it is read as an amount like the pedals; NOS
  // and Clutch are set up the same way.
  Axis(driving, "Handbrake").AddBinding("<Keyboard>/space", kKeyboard).AddBinding("<Gamepad>/buttonSouth", kGamepad);
  Button(driving, "StartStopEngine", "i", "start");
  Button(driving, "LowBeamLights", "l", "dpad/up");
  Button(driving, "HighBeamLights", "k", "dpad/down");
  Button(driving, "IndicatorRight", "e", "dpad/right");
  Button(driving, "IndicatorLeft", "q", "dpad/left");
  Button(driving, "IndicatorAll", "z", "buttonNorth");
  Button(driving, "GearShiftUp", "leftShift", "rightShoulder");
  Button(driving, "GearShiftDown", "leftCtrl", "leftShoulder");
  Axis(driving, "NOS").AddBinding("<Keyboard>/f", kKeyboard).AddBinding("<Gamepad>/buttonEast", kGamepad);
  Button(driving, "TrailerDetach", "t", "buttonWest");
  Button(driving, "GearN", "n");
  Button(driving, "Gear1", "digit1");
  Button(driving, "Gear2", "digit2");
  Button(driving, "Gear3", "digit3");
  Button(driving, "Gear4", "digit4");
  Button(driving, "Gear5", "digit5");
  Button(driving, "Gear6", "digit6");
  Button(driving, "GearR", "r");
  Axis(driving, "Clutch").AddBinding("<Keyboard>/x", kKeyboard).AddBinding("<Gamepad>/leftStickPress", kGamepad);

  InputActionMap& camera = asset.AddMap("Camera");
  camera.AddAction("Orbit", InputActionType::Value, "Vector2")
      .AddBinding("<Mouse>/delta", kKeyboard)
      .AddBinding("<Gamepad>/rightStick", kGamepad)
      .AddBinding("<Touchscreen>/primaryTouch/delta", kTouch);
  Button(camera, "ChangeCamera", "c", "select");
  Button(camera, "LookBack", "b", "rightStickPress");
  camera.AddAction("Zoom", InputActionType::Value, "Vector2").AddBinding("<Mouse>/scroll", kKeyboard);
  // Added directly because Button would put the keyboard prefix in front of the mouse control.
  camera.AddAction("HoldOrbit", InputActionType::Button, "Button").AddBinding("<Mouse>/rightButton", kKeyboard);

  InputActionMap& replay = asset.AddMap("Replay");
  Button(replay, "Record", "f5");
  Button(replay, "Replay", "f6");
}

// Each call creates another action asset. The holder only points at it, so dropping the holder
// does not free the asset.
std::shared_ptr<Motrel_InputActions> MakeMotrelInputActions() {
  auto& asset = eng::Engine::Get().NewAsset<eng::input::InputActionAsset>();
  asset.SetName("Motrel_InputActions");
  BuildVehicleInputActions(asset);
  auto holder = std::make_shared<Motrel_InputActions>();
  holder->SetName("Motrel_InputActions");
  holder->inputActions = &asset;
  return holder;
}

// The layer is copied at this moment, so the root must already have its final one. The child sits
// at the root's own origin and moves with the vehicle.
Motrel_Input& AddVehicleInput(eng::GameObject& vehicleRoot) {
  eng::GameObject& go = eng::GameObject::Create("Inputs");
  go.transform().SetParent(&vehicleRoot.transform(), false);
  go.SetLayer(vehicleRoot.layer());
  return go.AddComponent<Motrel_Input>();
}

namespace {
// Keeps one record handed to a car's input part: the input part starts a fresh record when its
// car changes hands or takes a behaviour preset, and this puts the script's record back each
// frame before the input part reads it.
class ExternalInputHolder : public eng::Component {
  ENG_COMPONENT(ExternalInputHolder)
 public:
  eng::Transient<std::shared_ptr<Motrel_Inputs>> record;
  // Must come before the input part's own update. If it ran later, a fresh record would be read
  // for one frame and the script's values would be missing from it.
  int ExecutionOrder() const override { return -200; }
  void Update() override { Hand(); }
  // Does nothing while the car has no controller, no input part or no record, so it can be called
  // at any time.
  void Hand() {
    Motrel_CarController* car = Car();
    Motrel_Input* in = car ? car->Inputs() : nullptr;
    if (!in || !*record) return;
    in->overrideExternalInputs = true;
    // Skipped while the script's record is still in place, which is the usual case; only a swapped
    // record or a cleared override flag leads to a new hand-over.
    if (in->inputs != *record || !in->overridePlayerInputs) in->OverrideInputs(*record);
  }

 private:
  // The controller on this object, kept while it lives and is not being destroyed (a later one
  // is listed after it, so it stays the first); a missing one is looked for again only once
  // components changed.
  Motrel_CarController* Car() {
    Motrel_CarController* car = car_->get();
    if (car && !car->destroyRequested()) return car;
    // Applies only when nothing is cached. A cached controller that is being destroyed goes on to
    // the search, so a replacement is picked up at once.
    if (!car && carMissing_.Holds()) return nullptr;
    car = GetComponent<Motrel_CarController>();
    *car_ = car;
    if (!car) carMissing_.Remember();
    return car;
  }
  eng::Transient<eng::Ref<Motrel_CarController>> car_;
  eng::NotFoundMemo carMissing_;
};
}  // namespace

// The holder and its record are made on the first call and reused afterwards, so values written
// earlier stay until they are overwritten. The record belongs to the holder: ask for it again when
// needed rather than keeping the pointer beyond the car's life.
Motrel_Inputs* ExternalInputs(Motrel_CarController& car) {
  if (!car.Inputs()) return nullptr;
  ExternalInputHolder* holder = car.GetComponent<ExternalInputHolder>();
  if (!holder) holder = &car.gameObject().AddComponent<ExternalInputHolder>();
  if (!*holder->record) *holder->record = std::make_shared<Motrel_Inputs>();
  // Installs the record right away instead of waiting for the holder's next update.
  holder->Hand();
  return holder->record->get();
}

void RegisterVehicleInputActions() {
  eng::Resources::RegisterAsset("Motrel_InputActions", [] { return MakeMotrelInputActions(); });
}

}  // namespace content
