#include "content/vehicle/vehicle_touch_content.h"

#include <string>
#include <vector>

#include "content/vehicle/vehicle_content.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_nos.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_ui_manager.h"
#include "vehicle/input/motrel_mobile_inputs.h"
#include "vehicle/input/motrel_ui_controller.h"
#include "vehicle/input/motrel_ui_steering.h"
#include "vehicle/core/parts/motrel_input_actions.h"
#include "vehicle/ui/motrel_ui_rebind.h"

namespace content {

namespace {

eng::GameObject& Widget(eng::GameObject& parent, const char* name, eng::Vec2 at, eng::Vec2 size) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent.transform(), false);
  auto& rt = go.AddComponent<eng::ui::RectTransform>();
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(at);
  return go;
}

Motrel_UIController& HoldButton(eng::GameObject& canvas, const char* name, eng::Vec2 at) {
  eng::GameObject& go = Widget(canvas, name, at, {160, 160});
  go.AddComponent<eng::ui::Image>();
  go.AddComponent<eng::ui::Button>();
  return go.AddComponent<Motrel_UIController>();
}

eng::ui::Button& PanelButton(eng::GameObject& parent, const char* name, eng::Vec2 at) {
  eng::GameObject& go = Widget(parent, name, at, {220, 60});
  go.AddComponent<eng::ui::Image>();
  return go.AddComponent<eng::ui::Button>();
}

// One row of the rebinding screen: label, binding text with its gamepad icon beside it, the
// waiting overlay, and a button that starts the rebind.
Motrel_UI_RebindInput& RebindRow(eng::GameObject& panel, const char* action, const char* bindingId, float y) {
  eng::GameObject& row = Widget(panel, (std::string("Row") + action).c_str(), {0, y}, {700, 70});
  eng::GameObject& label = Widget(row, "ActionLabel", {-250, 0}, {200, 60});
  eng::GameObject& binding = Widget(row, "BindingText", {0, 0}, {160, 60});
  eng::GameObject& icon = Widget(row, "ActionBindingIcon", {0, 0}, {60, 60});
  icon.AddComponentWith<eng::ui::Image>([](eng::ui::Image& i) { i.raycastTarget = false; });
  icon.SetActive(false);
  eng::GameObject& overlay = Widget(row, "RebindOverlay", {0, 0}, {700, 70});
  Motrel_UI_RebindInput& r = row.AddComponentWith<Motrel_UI_RebindInput>([&](Motrel_UI_RebindInput& w) {
    w.m_ActionLabel = &label.AddComponentWith<eng::ui::Text>([](eng::ui::Text& t) { t.raycastTarget = false; });
    w.m_BindingText = &binding.AddComponentWith<eng::ui::Text>([](eng::ui::Text& t) { t.raycastTarget = false; });
    w.m_RebindOverlay = &overlay;
    w.m_RebindText = &overlay.AddComponentWith<eng::ui::Text>([](eng::ui::Text& t) { t.raycastTarget = false; });
  });
  overlay.SetActive(false);
  Motrel_InputActions* holder = Motrel_InputActions::Instance();
  eng::input::InputActionAsset* asset = holder ? holder->inputActions.get() : nullptr;
  if (eng::input::InputAction* a = asset ? asset->FindAction(std::string("Vehicle/") + action) : nullptr)
    r.SetActionReference(eng::input::InputActionReference::Create(*a));
  r.SetBindingId(bindingId);
  eng::Ref<Motrel_UI_RebindInput> ref(&r);
  PanelButton(panel, (std::string("Rebind") + action).c_str(), {450, y}).onClick.AddListener([ref] {
    if (ref) ref->StartInteractiveRebind();
  });
  return r;
}

// Until the vehicle HUD fills its NOS bar, the touch scene copies the player car's NOS reserve
// into it each frame.
class NosBarFeeder : public eng::Component {
  ENG_COMPONENT(NosBarFeeder)
 public:
  eng::Ref<Motrel_UIManager> hud;
  int ExecutionOrder() const override { return -120; }  // before the NOS button reads the bar
  void Update() override {
    Motrel_SceneManager* manager = Motrel_SceneManager::Instance();
    Motrel_CarController* car = manager ? manager->activePlayerVehicle.get() : nullptr;
    Motrel_OtherAddons* hub = car ? car->OtherAddonsManager() : nullptr;
    Motrel_Nos* nos = hub ? hub->Nos() : nullptr;
    if (hud && hud->NOS && nos) hud->NOS->SetFillAmount(nos->amount);
  }
};

// One line a second of speed, steering and the NOS counter, and a line per NOS press and per
// informer text.
class VehicleTouchReporter : public eng::Component {
  ENG_COMPONENT(VehicleTouchReporter)
 public:
  eng::Ref<Motrel_MobileInputs> mobile;
  void OnEnable() override { Motrel_Events::OnMotrelUIInformer.Add(this, &VehicleTouchReporter::Informer); }
  void OnDisable() override { Motrel_Events::OnMotrelUIInformer.Remove(this, &VehicleTouchReporter::Informer); }
  void Informer(const std::string& text) { eng::Log::Infof("[VehicleTouchTest] informer: {}", text); }
  void Update() override {
    Motrel_SceneManager* manager = Motrel_SceneManager::Instance();
    Motrel_CarController* car = manager ? manager->activePlayerVehicle.get() : nullptr;
    if (!car || !mobile) return;
    Motrel_UIController* nos = mobile->nos.get();
    const std::string counter = nos && nos->Counter ? nos->Counter->text : std::string("-");
    if (nos && nos->isPressing != nosOn_) {
      nosOn_ = nos->isPressing;
      eng::Log::Infof("[VehicleTouchTest] NOS {} at {:.1f} km/h, counter '{}'", nosOn_ ? "fired" : "ended",
                      car->absoluteSpeed(), counter);
    }
    next_ -= eng::Time::deltaTime();
    if (next_ > 0) return;
    next_ += 1;
    eng::Log::Infof("[VehicleTouchTest] t {:.0f} s: {:.1f} km/h, throttle {:.2f} brake {:.2f} steer {:.2f} (wheel {:.0f} deg), NOS counter '{}'",
                    eng::Time::timeSinceLevelLoad(), car->absoluteSpeed(), car->throttleInput_P, car->brakeInput_P,
                    car->steerInput_P, mobile->steeringWheel ? mobile->steeringWheel->steeringWheelAngle : 0.0f,
                    counter);
  }

 private:
  bool nosOn_ = false;
  float next_ = 1;
};

}  // namespace

Motrel_MobileInputs& BuildMobileControls() {
  eng::ui::EventSystem::FindOrCreate();
  eng::GameObject& hudObject = eng::GameObject::Create("VehicleHUD");
  hudObject.AddComponent<eng::ui::Canvas>();
  Motrel_UIManager& hud = hudObject.AddComponent<Motrel_UIManager>();
  eng::GameObject& bar = Widget(hudObject, "NOSBar", {0, 480}, {400, 30});
  hud.NOS = &bar.AddComponent<eng::ui::Image>();

  eng::BuildBatch batch;
  eng::GameObject& canvas = eng::GameObject::Create("MobileCanvas");
  canvas.AddComponent<eng::ui::Canvas>().sortingOrder = 10;
  Motrel_MobileInputs& mobile = eng::GameObject::Create("MobileInputs").AddComponent<Motrel_MobileInputs>();
  mobile.mobileCanvas = &canvas;
  mobile.left = &HoldButton(canvas, "Left", {-820, -400});
  mobile.right = &HoldButton(canvas, "Right", {-620, -400});
  mobile.throttle = &HoldButton(canvas, "Throttle", {820, -400});
  mobile.brake = &HoldButton(canvas, "Brake", {620, -400});
  mobile.ebrake = &HoldButton(canvas, "Handbrake", {620, -200});
  Motrel_UIController& nos = HoldButton(canvas, "NOS", {820, -200});
  nos.isNos = true;
  nos.count = 2;
  nos.nosFiller = &hud;
  eng::GameObject& counter = Widget(nos.gameObject(), "Counter", {50, 50}, {60, 40});
  nos.Counter = &counter.AddComponentWith<eng::ui::Text>([](eng::ui::Text& t) { t.raycastTarget = false; });
  mobile.nos = &nos;

  eng::GameObject& wheel = Widget(canvas, "SteeringWheel", {-680, -280}, {320, 320});
  wheel.AddComponent<eng::ui::Image>();
  wheel.AddComponent<eng::ui::CanvasGroup>();
  mobile.steeringWheel = &wheel.AddComponent<Motrel_UI_SteeringWheelController>();

  eng::GameObject& pad = Widget(canvas, "Joystick", {-680, -280}, {260, 260});
  pad.AddComponent<eng::ui::Image>();
  eng::GameObject& knob = Widget(pad, "Knob", {0, 0}, {90, 90});
  knob.AddComponentWith<eng::ui::Image>([](eng::ui::Image& i) { i.raycastTarget = false; });
  mobile.joystick = &pad.AddComponentWith<Motrel_UI_Joystick>([&](Motrel_UI_Joystick& j) {
    j.backgroundSprite = pad.GetComponent<eng::ui::RectTransform>();
    j.handleSprite = knob.GetComponent<eng::ui::RectTransform>();
  });
  return mobile;
}

eng::GameObject& BuildRebindPanel() {
  eng::GameObject& panel = eng::GameObject::Create("RebindPanel");
  panel.AddComponentWith<eng::ui::Canvas>([](eng::ui::Canvas& c) { c.sortingOrder = 20; });
  std::vector<eng::Ref<Motrel_UI_RebindInput>> rows{&RebindRow(panel, "Throttle", "Vehicle/Throttle/0", 300),
                                                     &RebindRow(panel, "Brake", "Vehicle/Brake/0", 220),
                                                     &RebindRow(panel, "Steering", "Vehicle/Steering/0", 140)};
  Motrel_UI_RebindInputReset& reset = panel.AddComponentWith<Motrel_UI_RebindInputReset>(
      [&](Motrel_UI_RebindInputReset& r) { r.rebindInputs = rows; });
  eng::Ref<Motrel_UI_RebindInputReset> resetRef(&reset);
  PanelButton(panel, "ResetBindings", {0, 40}).onClick.AddListener([resetRef] {
    if (resetRef) resetRef->OnClick();
  });
  // The keyboard drives once the on-screen controls are switched off.
  PanelButton(panel, "KeyboardDriving", {300, 40}).onClick.AddListener([] {
    if (Motrel_Settings* settings = Motrel_RuntimeSettings::MotrelSettingsInstance()) {
      settings->mobileControllerEnabled = false;
      eng::Log::Info("[VehicleTouchTest] on-screen controls off: keyboard and gamepad drive");
    }
  });
  panel.AddComponentWith<Motrel_GamepadIcons>([](Motrel_GamepadIcons& g) {
    g.xbox = {"xbox_a", "xbox_y", "xbox_b", "xbox_x", "xbox_menu", "xbox_view", "xbox_lt", "xbox_rt", "xbox_lb",
              "xbox_rb", "xbox_dpad", "xbox_dpad_up", "xbox_dpad_down", "xbox_dpad_left", "xbox_dpad_right",
              "xbox_ls", "xbox_rs", "xbox_ls_press", "xbox_rs_press"};
    g.ps4 = {"ps_cross", "ps_triangle", "ps_circle", "ps_square", "ps_options", "ps_share", "ps_l2", "ps_r2",
             "ps_l1", "ps_r1", "ps_dpad", "ps_dpad_up", "ps_dpad_down", "ps_dpad_left", "ps_dpad_right", "ps_l3",
             "ps_r3", "ps_l3_press", "ps_r3_press"};
  });

  // The informer label at the top of the HUD.
  eng::GameObject& informer = eng::GameObject::Create("Informer");
  eng::GameObject& group = eng::GameObject::Create("InformerGroup");
  group.transform().SetParent(&informer.transform(), false);
  informer.AddComponentWith<Motrel_UI_Informer>([&](Motrel_UI_Informer& i) {
    i.cGroup = &group.AddComponent<eng::ui::CanvasGroup>();
    i.informerText = &group.AddComponent<eng::ui::Text>();
  });
  group.SetActive(false);
  return panel;
}

void BuildVehicleTouchTestScene() {
  BuildVehicleTestScene(false);
  if (Motrel_Settings* settings = Motrel_RuntimeSettings::MotrelSettingsInstance()) {
    settings->mobileControllerEnabled = true;
    settings->mobileController = Motrel_Settings::MobileController::SteeringWheel;
    settings->useInputDebugger = true;
  }
  Motrel_MobileInputs& mobile = BuildMobileControls();
  eng::GameObject& tools = eng::GameObject::Create("VehicleTouchTest");
  tools.AddComponentWith<NosBarFeeder>([&](NosBarFeeder& f) { f.hud = mobile.nos->nosFiller; });
  tools.AddComponentWith<VehicleTouchReporter>([&](VehicleTouchReporter& r) { r.mobile = &mobile; });
  eng::GameObject& panel = BuildRebindPanel();
  for (Motrel_UI_RebindInput* row : panel.GetComponentsInChildren<Motrel_UI_RebindInput>()) {
    row->stopRebindEvent().AddListener([](Motrel_UI_RebindInput* r, eng::input::RebindingOperation* op) {
      eng::Log::Infof("[VehicleTouchTest] rebind of {} {}: now '{}'", r->actionLabel() ? r->actionLabel()->text : "",
                      op && op->completed() ? "done" : "cancelled", r->bindingText() ? r->bindingText()->text : "");
    });
    row->startRebindEvent().AddListener([](Motrel_UI_RebindInput* r, eng::input::RebindingOperation*) {
      eng::Log::Infof("[VehicleTouchTest] rebinding {}: {}", r->actionLabel() ? r->actionLabel()->text : "",
                      r->rebindPrompt() ? r->rebindPrompt()->text : "");
    });
  }
}

void RegisterVehicleTouchContent() {
  eng::SceneManager::Register("VehicleTouchTest", -1, [] { BuildVehicleTouchTestScene(); });
}

}  // namespace content
