/*
 * Puts together a playable traffic demo: a test loop, a car spawner, a following camera and a
 * panel of widgets that call Lanix_Demo operations by name. The scene builder makes the camera
 * before the spawner that refers to it, and the panel before the reporter that reads it. Widgets
 * get their start values silently and are bound afterwards, so building the panel changes no
 * spawner setting. Lanix_Demo is the shared hub: the panel stores the counter, the stress button,
 * the time scale slider and the gauges in it, and the reporter reads several of them back.
 */
#include "content/traffic/traffic_demo_content.h"

#include <string>

#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "aircraft_traffic/traffic/lanix_demo.h"
#include "aircraft_traffic/traffic/lanix_scene_manager.h"
#include "aircraft_traffic/traffic/lanix_traffic_spawner.h"
#include "content/traffic/traffic_content.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

namespace content {
namespace {

using eng::Vec2;

eng::ui::Text& Label(eng::Transform& parent, const char* name, Vec2 at, const char* text) {
  eng::GameObject& go = eng::ui::CreateRect(name, parent, at, {260, 40});
  return go.AddComponentWith<eng::ui::Text>([&](eng::ui::Text& t) {
    t.text = text;
    t.fontSize = 22;
    // Captions lie on top of buttons and toggles, so they are left out of pointer hits and the
    // widget underneath gets the click.
    t.raycastTarget = false;
  });
}

eng::ui::Slider& Slider(eng::Transform& parent, const char* name, Vec2 at, float min, float max, float value, bool whole) {
  eng::GameObject& go = eng::ui::CreateRect(name, parent, at, {260, 30});
  go.AddComponent<eng::ui::Image>().spriteName = "SliderBackground";
  return go.AddComponentWith<eng::ui::Slider>([&](eng::ui::Slider& s) {
    s.SetMinValue(min);
    s.SetMaxValue(max);
    s.SetWholeNumbers(whole);
    // Set after the range and the whole-number mode, so the start value meets the final limits,
    // and without raising a change event.
    s.SetValueWithoutNotify(value);
  });
}

eng::ui::Toggle& Toggle(eng::Transform& parent, const char* name, Vec2 at, bool on) {
  eng::GameObject& go = eng::ui::CreateRect(name, parent, at, {260, 30});
  go.AddComponent<eng::ui::Image>().spriteName = "Toggle";
  Label(go.transform(), "Label", {0, 0}, name);
  return go.AddComponentWith<eng::ui::Toggle>([on](eng::ui::Toggle& t) { t.SetIsOnWithoutNotify(on); });
}

// The name is used three times: for the object, for its sprite and for its caption. The op string
// names the operation that a click calls on the demo, so it has to match one that the demo offers.
eng::ui::Button& Button(eng::Transform& parent, const char* name, Vec2 at, Lanix_Demo& demo, const char* op) {
  eng::GameObject& go = eng::ui::CreateRect(name, parent, at, {200, 50});
  go.AddComponent<eng::ui::Image>().spriteName = name;
  Label(go.transform(), "Label", {0, 0}, name);
  auto& b = go.AddComponent<eng::ui::Button>();
  b.onClick.AddPersistentCall(eng::ui::PersistentCall(&demo, op));
  return b;
}

template <class W>
void Bind(W& widget, Lanix_Demo& demo, const char* op) {
  // The call hands over the widget itself rather than the new value, which lets one template serve
  // sliders and toggles alike.
  widget.onValueChanged.AddPersistentCall(eng::ui::PersistentCall::WithObject(&demo, op, &widget));
}

// Once a second: the counter as the panel shows it and the watched car's inputs.
class TrafficDemoReporter final : public eng::Component {
  ENG_COMPONENT(TrafficDemoReporter)
  eng::Ref<Lanix_Demo> demo;
  void Start() override { StartRoutine(Report()); }

 private:
  eng::Routine Report() {
    while (true) {
      co_await eng::Wait(1.0f);
      // The references are tested again after each wait, because the panel may have gone while the
      // routine was suspended. The loop itself goes on and tries again a second later.
      if (!demo || !demo->trafficCounter) continue;
      // Fetched anew on each pass, since the watched car can change or vanish between two reports.
      Lanix_CarController* car = demo->carController.get();
      if (!car) {
        eng::Log::Infof("[TrafficDemo] {}, waiting for a car", demo->trafficCounter->text);
        continue;
      }
      eng::Log::Infof("[TrafficDemo] {}, watching {} at {:.0f} km/h (throttle {:.2f}, brake {:.2f}, clutch {:.2f})",
                      demo->trafficCounter->text, Lanix_Demo::Label(*car), car->currentSpeed,
                      demo->throttle ? demo->throttle->value() : 0.0f, demo->brake ? demo->brake->value() : 0.0f,
                      demo->clutch ? demo->clutch->value() : 0.0f);
    }
  }
};

}  // namespace

Lanix_Demo& BuildTrafficDemoPanel() {
  eng::ui::EventSystem::FindOrCreate();
  eng::GameObject& canvas = eng::ui::CreateCanvas("TrafficDemoPanel", eng::ui::RenderMode::ScreenSpaceOverlay, 5);
  eng::Transform& c = canvas.transform();
  Lanix_Demo& demo = canvas.AddComponent<Lanix_Demo>();

  demo.trafficCounter = &Label(c, "TrafficCounter", {-760, 500}, "Vehicles: 0");
  // Starts at 4 out of 1 to 10, the same constant that the scene gives the spawner as its active
  // limit. The silent start value is not sent to the spawner, so the two must agree from the
  // outset.
  eng::ui::Slider& intensity = Slider(c, "Intensity", {-760, 440}, 1, kTrafficDemoIntensityMax, kTrafficDemoStartVehicles, true);
  Bind(intensity, demo, "SetIntensity");
  eng::ui::Button& stress = Button(c, "StressTest", {-520, 440}, demo, "SetStressTest");
  stress.gameObject().SetActive(false);  // only at the slider's top
  demo.stressButton = &stress.gameObject();
  // The start value of 300 repeats the radius set on the spawner in BuildTrafficDemoScene; change
  // both together.
  eng::ui::Slider& radius = Slider(c, "Radius", {-760, 390}, 50, 500, 300, true);
  Bind(radius, demo, "SetRadius");
  Bind(Toggle(c, "SpawnBehindCamera", {-760, 340}, false), demo, "SetSpawnBehindCamera");
  Bind(Toggle(c, "DisableBehindCamera", {-760, 300}, false), demo, "SetDisableBehindCamera");
  Bind(Toggle(c, "Optimization", {-760, 260}, true), demo, "SetOptimization");
  eng::ui::Slider& timeScale = Slider(c, "TimeScale", {-760, 210}, 0, 2, 1, false);
  Bind(timeScale, demo, "SetTimescale");
  demo.timeScaleSlider = &timeScale;
  Button(c, "Change", {-760, 150}, demo, "Change");
  Button(c, "Reset", {-520, 150}, demo, "ResetScene");

  // The watched car's inputs: gauges, not controls.
  const char* gauges[3] = {"Throttle", "Brake", "Clutch"};
  // Pairs each gauge name with the demo field that receives its slider, by index, so the two
  // arrays must keep the same order.
  eng::Ref<eng::ui::Slider>* out[3] = {&demo.throttle, &demo.brake, &demo.clutch};
  for (int i = 0; i < 3; ++i) {
    // The gauges stack downwards in steps of 40, at y -400, -440 and -480.
    eng::ui::Slider& s = Slider(c, gauges[i], {760, -400 - 40.0f * static_cast<float>(i)}, 0, 1, 0, false);
    s.interactable = false;
    *out[i] = &s;
  }
  return demo;
}

void BuildTrafficDemoScene() {
  BuildTrafficTestGround();
  BuildTrafficTestLoop();
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(kTrafficCarTemplate);
  // Without cars there is nothing to show, so the build stops here with just the ground and the
  // loop in place.
  if (!tpl) {
    eng::Log::Error("[TrafficDemo] the traffic car template is missing");
    return;
  }
  eng::GameObject& cam = eng::GameObject::Create("DemoCamera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition(kTrafficTestCameraPosition);
  eng::Camera& camera = cam.AddComponent<eng::Camera>();
  cam.AddComponentWith<Lanix_DemoCamera>([](Lanix_DemoCamera& d) { d.pickRandomVehicleOnStart = true; });

  Lanix_TrafficSpawner& spawner = BuildTrafficTestSpawner(*tpl);
  // Needs at least one entry in the spawner's vehicle list, since front() on an empty list is
  // undefined. The pool of 12 stays above the slider's top of 10, so the highest intensity still
  // fits in it.
  spawner.trafficVehicles.front().amount = kTrafficDemoPoolSize;
  spawner.maximumActiveVehicles = kTrafficDemoStartVehicles;
  spawner.radius = 300;  // the whole loop, wherever the watched car is
  spawner.autoCalculateCloseRadius = false;
  spawner.closeRadius = 20;  // never right under the camera
  spawner.mainCamera = &camera;

  Lanix_Demo& demo = BuildTrafficDemoPanel();
  eng::GameObject::Create("TrafficDemoReporter").AddComponentWith<TrafficDemoReporter>([&](TrafficDemoReporter& r) {
    r.demo = &demo;
  });
}

void RegisterTrafficDemoContent() { eng::SceneManager::Register(kTrafficDemoScene, -1, BuildTrafficDemoScene); }

}  // namespace content
