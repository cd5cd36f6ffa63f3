#include "content/vehicle/vehicle_touch_content.h"

#include <string>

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
                    eng::Time::timeSinceLevelLoad(), car->absoluteSpeed(), mobile->throttleInput, mobile->brakeInput,
                    mobile->steerInput, mobile->steeringWheel ? mobile->steeringWheel->steeringWheelAngle : 0.0f,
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
}

void RegisterVehicleTouchContent() {
  eng::SceneManager::Register("VehicleTouchTest", -1, [] { BuildVehicleTouchTestScene(); });
}

}  // namespace content
