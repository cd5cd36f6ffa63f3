/*
 * Builds the police car's customisation hub on a car template, and a scene with a full set of
 * buttons and sliders to try it out. AddPoliceCarCustomization hangs one child object per manager
 * under "Customizer" and hands the managers the materials, wings, lights and decals they choose
 * from. The scene half builds the canvas, instantiates the finished template, registers it as the
 * player's car and stands it in a trigger bay. Its choices are plain indices, so the button loops
 * must stay in step with the lists filled in the first half. The key "PoliceCar" links the hub's
 * save with the reporter's log.
 */
#include "content/vehicle/police_car_customization.h"

#include <string>

#include "content/vehicle/police_car_body.h"
#include "content/vehicle/vehicle_camera_content.h"
#include "content/vehicle/vehicle_content.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "vehicle/body/motrel_police_lights.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_axle.h"
#include "vehicle/core/parts/motrel_engine.h"
#include "vehicle/core/parts/motrel_ui_manager.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"
#include "vehicle/customisation/motrel_customizer.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_appearance.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_customization_manager.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_performance.h"
#include "vehicle/ui/motrel_ui_customization.h"

namespace content {
namespace {

// The layer is copied from the parent at the moment of creation, so the root must have its final
// layer before the customisation is added. The position is local to the parent.
eng::GameObject& Child(eng::Transform& parent, const std::string& name, const eng::Vec3& at = {0, 0, 0}) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent, false);
  go.transform().SetLocalPosition(at);
  go.SetLayer(parent.gameObject().layer());
  return go;
}

// The property is a parameter because the materials here do not share one colour name: the paint
// uses "_DiffuseColor", the wings "_BaseColor", the rims and neons "_Color".
eng::Material& ColourMaterial(const std::string& name, const char* property, const eng::Color& c) {
  eng::Material& m = eng::Material::Create(name);
  m.SetColor(property, c);
  return m;
}

// The mesh is centred on the object's own origin with one quad per face, so the object's transform
// alone places the box. With a null material the renderer is left as it was created.
eng::MeshRenderer& BoxModel(eng::GameObject& go, const std::string& mesh, const float size[3], eng::Material* mat) {
  const float centre[3] = {0, 0, 0};
  go.AddComponent<eng::MeshFilter>().SetSharedMesh(&GridBoxMesh(mesh.c_str(), centre, size, 1));
  eng::MeshRenderer& r = go.AddComponent<eng::MeshRenderer>();
  if (mat) r.SetSharedMaterial(mat);
  return r;
}

// Starts dark at intensity 0. The lamp has to be handed to a Motrel_PoliceLights, as the grille
// bar does below, to have something that drives it.
eng::Light& Lamp(eng::GameObject& bar, const char* name, float x, const eng::Color& color) {
  return Child(bar.transform(), name, {x, 0, 0}).AddComponentWith<eng::Light>([&](eng::Light& l) {
    l.type = eng::LightType::Point;
    l.intensity = 0;
    l.range = 10;
    l.color = color;
  });
}

// A wheel set: a tyre box of the given radius and width.
eng::GameObject& WheelTemplate(const char* name, float radius, float width) {
  // The box is as wide as the tyre along x and one diameter along y and z: radius 0.37 and width
  // 0.255 give 0.255 x 0.74 x 0.74. Mesh and material names are built from the template's name, so
  // two wheel sets need different names.
  eng::GameObject& go = eng::GameObject::CreateTemplate(name);
  const float size[3] = {width, radius * 2, radius * 2};
  BoxModel(go, std::string(name) + "_Mesh", size, &ColourMaterial(std::string(name) + "_Rim", "_Color", {0.2f, 0.2f, 0.2f, 1}));
  return go;
}

}  // namespace

void FillChangableWheels(Motrel_ChangableWheels& wheels) {
  // The order is the wheel index: 0 is the sport set, 1 the off-road set. Reordering changes what
  // a stored index means, and a third set also needs the wheel button loop in the canvas extended.
  wheels.wheels = {{&WheelTemplate("Wheel_Sport", 0.37f, 0.255f)}, {&WheelTemplate("Wheel_OffRoad", 0.40f, 0.28f)}};
}

// Call it once the root has its "Body Shell" child and its layer. Within each group the parts are
// created before the manager that lists them, because the manager's set-up takes their addresses.
void AddPoliceCarCustomization(eng::GameObject& root) {
  // The body paint: the shell shows it, and the painter recolours the shell's own copy.
  eng::Material& body = ColourMaterial("PoliceCar_Paint", "_DiffuseColor", {0.92f, 0.92f, 0.95f, 1});
  // A missing shell or renderer is passed over without an error. The hub is still built, and the
  // painter still refers to the paint material, but no shell shows it.
  if (eng::Transform* shell = root.transform().Find("Body Shell"))
    if (auto* r = shell->gameObject().GetComponent<eng::MeshRenderer>()) r->SetSharedMaterial(&body);

  eng::GameObject& hubGo = Child(root.transform(), "Customizer");
  hubGo.AddComponentWith<Motrel_Customizer>([](Motrel_Customizer& c) {
    // The reporter below reads this same key from the settings store, so the two names must change
    // together. Loadouts already stored under the old name would no longer be found.
    c.saveFileName = "PoliceCar";
    // After the first physics step: the wheels have their pivots by then.
    c.initializeMethod = Motrel_Customizer::InitializeMethod::DelayedWithPhysicsStep;
  });
  eng::Transform& hub = hubGo.transform();

  eng::GameObject& paintGo = Child(hub, "Paint Manager");
  // The painter gets the very material that was put on the shell above, which is how it can tell
  // the paint slot from others.
  Motrel_VehicleUpgrade_Paint& painter =
      Child(paintGo.transform(), "Paint_1").AddComponentWith<Motrel_VehicleUpgrade_Paint>([&](Motrel_VehicleUpgrade_Paint& p) {
        p.paintMaterial = &body;
      });
  paintGo.AddComponentWith<Motrel_VehicleUpgrade_PaintManager>([&](Motrel_VehicleUpgrade_PaintManager& m) {
    m.paints = {&painter};
  });

  Child(hub, "Wheel Manager").AddComponent<Motrel_VehicleUpgrade_WheelManager>();

  eng::GameObject& upgrades = Child(hub, "Upgrade Manager");
  Child(upgrades.transform(), "Engine").AddComponent<Motrel_VehicleUpgrade_Engine>();
  Child(upgrades.transform(), "Brake").AddComponent<Motrel_VehicleUpgrade_Brake>();
  Child(upgrades.transform(), "Handling").AddComponent<Motrel_VehicleUpgrade_Handling>();
  Child(upgrades.transform(), "Speed").AddComponent<Motrel_VehicleUpgrade_Speed>();
  // Added once its four upgrade children exist. Unlike the paint and spoiler managers, it is
  // handed no references to them here.
  upgrades.AddComponent<Motrel_VehicleUpgrade_UpgradeManager>();

  // Two rear wings on the trunk lid, painted with the body on slot 0.
  eng::GameObject& spoilerGo = Child(hub, "Spoiler Manager");
  std::vector<eng::Ref<Motrel_VehicleUpgrade_Spoiler>> spoilers;
  // Width, height and depth of each wing. The second is larger in all three.
  const float wing[2][3] = {{1.5f, 0.08f, 0.3f}, {1.7f, 0.12f, 0.4f}};
  for (int i = 0; i < 2; ++i) {
    // The second wing sits 0.05 higher: y is 1.3 for index 0 and 1.35 for index 1, both 2.1 behind
    // the hub's origin.
    eng::GameObject& s = Child(spoilerGo.transform(), "Spoiler_" + std::to_string(i), {0, 1.3f + 0.05f * i, -2.1f});
    eng::MeshRenderer& r = BoxModel(s, "PoliceCar_Spoiler_" + std::to_string(i), wing[i],
                                    &ColourMaterial("PoliceCar_Spoiler_" + std::to_string(i), "_BaseColor", {0.1f, 0.1f, 0.1f, 1}));
    // The place in this list is the spoiler's index in the loadout and on the buttons. It is not
    // the same as sp.index, which stays 0 for both wings.
    spoilers.emplace_back(&s.AddComponentWith<Motrel_VehicleUpgrade_Spoiler>([&](Motrel_VehicleUpgrade_Spoiler& sp) {
      sp.bodyRenderer = &r;
      sp.index = 0;
    }));
  }
  spoilerGo.AddComponentWith<Motrel_VehicleUpgrade_SpoilerManager>([&](Motrel_VehicleUpgrade_SpoilerManager& m) {
    m.spoilers = spoilers;
  });

  // A second, low light bar on the front grille; the roof bar is not one of the choices.
  eng::GameObject& sirenGo = Child(hub, "Siren Manager");
  // Sits 0.7 up and 2.3 ahead of the hub, with the red lamp 0.3 to one side and the blue lamp 0.3
  // to the other.
  eng::GameObject& extra = Child(sirenGo.transform(), "LightBar_Grille", {0, 0.7f, 2.3f});
  eng::Light& red = Lamp(extra, "Red Light", -0.3f, eng::Color::red());
  eng::Light& blue = Lamp(extra, "Blue Light", 0.3f, eng::Color::blue());
  extra.AddComponentWith<Motrel_PoliceLights>([&](Motrel_PoliceLights& p) {
    p.redLights = {&red};
    p.blueLights = {&blue};
  });
  // The siren part shares its object with the police lights, so the bar and its lamps can be
  // switched as one object.
  Motrel_VehicleUpgrade_Siren& siren = extra.AddComponent<Motrel_VehicleUpgrade_Siren>();
  sirenGo.AddComponentWith<Motrel_VehicleUpgrade_SirenManager>([&](Motrel_VehicleUpgrade_SirenManager& m) {
    m.sirens = {&siren};
  });

  Child(hub, "Customization Manager").AddComponent<Motrel_VehicleUpgrade_CustomizationManager>();

  eng::GameObject& decalGo = Child(hub, "Decal Manager");
  // Returns a pointer so that the four decals can be assigned straight to the manager's fields
  // below.
  auto decal = [&](const char* name, const eng::Vec3& at) {
    return &Child(decalGo.transform(), name, at).AddComponent<Motrel_VehicleUpgrade_Decal>();
  };
  // The front and back decals mirror each other at z 2.3 and -2.3, the side ones at x -0.91 and
  // 0.91. If the body changes size, these offsets must be changed by hand.
  Motrel_VehicleUpgrade_Decal* front = decal("Decal_Front", {0, 0.9f, 2.3f});
  Motrel_VehicleUpgrade_Decal* back = decal("Decal_Back", {0, 0.9f, -2.3f});
  Motrel_VehicleUpgrade_Decal* left = decal("Decal_Left", {-0.91f, 0.75f, 0});
  Motrel_VehicleUpgrade_Decal* right = decal("Decal_Right", {0.91f, 0.75f, 0});
  decalGo.AddComponentWith<Motrel_VehicleUpgrade_DecalManager>([&](Motrel_VehicleUpgrade_DecalManager& m) {
    m.decalFront = front;
    m.decalBack = back;
    m.decalLeft = left;
    m.decalRight = right;
    m.decals = {&eng::Material::Create("Decal_Police"), &eng::Material::Create("Decal_Stripes"),
                &eng::Material::Create("Decal_Badge")};
    // Held in its own field and not in the list, so the real decals keep the indices 0 to 2.
    m.decal_Null = &eng::Material::Create("Decal_Null");
  });

  eng::GameObject& neonGo = Child(hub, "Neon Manager");
  eng::GameObject& neonLight = Child(neonGo.transform(), "Neon", {0, 0.05f, 0});
  // The neon part is created first and its object switched off afterwards. The manager sits on the
  // parent, which stays active and can switch the light on again.
  Motrel_VehicleUpgrade_Neon& neon = neonLight.AddComponent<Motrel_VehicleUpgrade_Neon>();
  neonLight.SetActive(false);  // shown once one is chosen
  neonGo.AddComponentWith<Motrel_VehicleUpgrade_NeonManager>([&](Motrel_VehicleUpgrade_NeonManager& m) {
    m._neon = &neon;
    m.neons = {&ColourMaterial("Neon_Blue", "_Color", {0, 0.3f, 1, 1}), &ColourMaterial("Neon_Red", "_Color", {1, 0, 0, 1})};
    // As with the decals, the empty choice stays out of the list: index 0 is blue and index 1 is
    // red.
    m.neon_Null = &eng::Material::Create("Neon_Null");
  });
}

}  // namespace content

// --- the "CustomizationTest" scene ---

namespace content {
namespace {

// One line a second of the player car's customisation, and a line each time the stored
// loadout changes.
class CustomizationReporter : public eng::Component {
  ENG_COMPONENT(CustomizationReporter)
 public:
  // Remembers the stored text before the first Update, so a loadout that was there from the start
  // is logged as loaded and not a second time as a change. HasKey, not the text itself, decides
  // which of the two lines is written.
  void Start() override {
    last_ = eng::SettingsStore::GetString("PoliceCar", "");
    if (eng::SettingsStore::HasKey("PoliceCar"))
      eng::Log::Infof("[Customization] loaded loadout: {}", last_);
    else
      eng::Log::Info("[Customization] no stored loadout: the car starts as built");
  }
  // The store is read on each frame, ahead of the timer's early return, so a change is logged in
  // the frame it is seen and does not wait for the next one-second report.
  void Update() override {
    const std::string now = eng::SettingsStore::GetString("PoliceCar", "");
    if (now != last_) {
      last_ = now;
      eng::Log::Infof("[Customization] stored loadout: {}", now);
    }
    timer_ += eng::Time::deltaTime();
    if (timer_ < 1) return;
    // Subtracting keeps the remainder, so the rate does not drift: 1.02 leaves 0.02 for the next
    // second. After a frame of 3.5 seconds 2.5 is left, and the following frames report one after
    // another until it is below 1.
    timer_ -= 1;
    // Each link may be missing: no scene manager, no active player vehicle, or a car without a
    // customiser. All three cases end as a null hub and share the warning below, which the timer
    // holds to the same one-second pace.
    Motrel_SceneManager* manager = Motrel_SceneManager::Instance();
    Motrel_CarController* car = manager ? manager->activePlayerVehicle.get() : nullptr;
    Motrel_Customizer* hub = car ? car->Customizer() : nullptr;
    if (!hub) {
      eng::Log::Warning("[Customization] no customisable player vehicle");
      return;
    }
    const Motrel_CustomizationLoadout& l = hub->GetLoadout();
    // A car without a front axle or left wheel is reported with a camber of 0.
    const Motrel_WheelCollider* fl = car->FrontAxle() ? car->FrontAxle()->leftWheelCollider.get() : nullptr;
    // Torque and camber come from the live engine and wheel, while paint, wheel and spoiler come
    // from the loadout. The level comes from the upgrade manager, so one line lets you compare a
    // chosen upgrade with its effect.
    eng::Log::Infof(
        "[Customization] engine level {} ({:.0f} N·m), paint ({:.2f}, {:.2f}, {:.2f}, {:.2f}), wheels {}, spoiler {}, "
        "front camber {:.1f}",
        hub->UpgradeManager()->EngineLevel(), car->Engine()->maximumTorqueAsNM, l.paint.r, l.paint.g, l.paint.b,
        l.paint.a, l.wheel, l.spoiler, fl ? fl->camber : 0.0f);
  }

 private:
  // The stored text as last seen; Update compares against it to detect a change.
  std::string last_;
  // Seconds gathered since the last report, including the remainder carried over.
  float timer_ = 0;
};

// Sets size and anchored position but leaves anchors and pivot at their defaults, so the
// coordinates used below are measured from those.
eng::GameObject& Widget(eng::GameObject& parent, const std::string& name, eng::Vec2 at, eng::Vec2 size) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent.transform(), false);
  auto& rt = go.AddComponent<eng::ui::RectTransform>();
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(at);
  return go;
}

// The button is 200 wide, which the spacings below rely on: a step of 240 leaves a gap of 40, and
// the colour row's step of 200 leaves none.
eng::ui::Button& Button(eng::GameObject& parent, const std::string& name, eng::Vec2 at) {
  eng::GameObject& go = Widget(parent, name, at, {200, 60});
  go.AddComponent<eng::ui::Image>();
  return go.AddComponent<eng::ui::Button>();
}

// Connects a button to a member function without arguments. The listener keeps a Ref and tests it
// at click time, so a click after the widget has gone does nothing.
template <class W>
void Bind(eng::ui::Button& b, W& widget, void (W::*op)()) {
  eng::Ref<W> ref(&widget);
  b.onClick.AddListener([ref, op] {
    if (ref) (ref.get()->*op)();
  });
}

// The customisation canvas: eight panel buttons along the top, one panel each below.
eng::GameObject& BuildCustomizationCanvas() {
  // Clicks need an event system in the scene; one that is already there is reused.
  eng::ui::EventSystem::FindOrCreate();
  eng::GameObject& canvas = eng::GameObject::Create("Motrel_CustomizationCanvas");
  canvas.AddComponent<eng::ui::Canvas>().sortingOrder = 30;
  Motrel_UI_Customizer& switcher = canvas.AddComponent<Motrel_UI_Customizer>();
  eng::Ref<Motrel_UI_Customizer> sw(&switcher);

  // Pointers to members let one loop fill the switcher's eight panel fields and eight button
  // fields. A new panel needs one more row here.
  struct PanelDef {
    const char* name;
    eng::Ref<eng::GameObject> Motrel_UI_Customizer::*panel;
    eng::Ref<eng::ui::Button> Motrel_UI_Customizer::*button;
  };
  const PanelDef defs[] = {
      {"Paints", &Motrel_UI_Customizer::paints, &Motrel_UI_Customizer::paintsButton},
      {"Wheels", &Motrel_UI_Customizer::wheels, &Motrel_UI_Customizer::wheelsButton},
      {"Customization", &Motrel_UI_Customizer::customization, &Motrel_UI_Customizer::customizationButton},
      {"Upgrades", &Motrel_UI_Customizer::upgrades, &Motrel_UI_Customizer::upgradesButton},
      {"Spoilers", &Motrel_UI_Customizer::spoilers, &Motrel_UI_Customizer::spoilersButton},
      {"Sirens", &Motrel_UI_Customizer::sirens, &Motrel_UI_Customizer::sirensButton},
      {"Decals", &Motrel_UI_Customizer::decals, &Motrel_UI_Customizer::decalsButton},
      {"Neons", &Motrel_UI_Customizer::neons, &Motrel_UI_Customizer::neonsButton},
  };
  // Eight buttons 240 apart run from -840 to 840, so the row is centred. A ninth would need a new
  // start or step.
  float x = -840;
  for (const PanelDef& d : defs) {
    eng::GameObject& panel = Widget(canvas, std::string(d.name) + "Panel", {0, -100}, {1600, 600});
    switcher.*d.panel = &panel;
    eng::ui::Button& b = Button(canvas, std::string(d.name) + "Button", {x, 480});
    switcher.*d.button = &b;
    // The listener outlives this pass of the loop, so it holds its own Refs by value. Each button
    // passes its own panel to the switcher.
    eng::Ref<eng::GameObject> p(&panel);
    b.onClick.AddListener([sw, p] {
      if (sw) sw->OpenCustomizationPanel(p.get());
    });
    x += 240;
  }

  eng::GameObject& paints = *switcher.paints;
  // The enum value comes from the loop counter, while names only names the object. The array must
  // therefore follow the order of PickedColor, or a button would be named after another colour.
  for (int c = 0; c <= 8; ++c) {
    auto picked = static_cast<Motrel_UI_Color::PickedColor>(c);
    static const char* names[] = {"Orange", "Red", "Green", "Blue", "Black", "White", "Cyan", "Magenta", "Pink"};
    eng::ui::Button& b = Button(paints, std::string("Color_") + names[c], {-800.0f + c * 200, 200});
    Motrel_UI_Color& w = b.gameObject().AddComponentWith<Motrel_UI_Color>([&](Motrel_UI_Color& u) { u._pickedColor = picked; });
    Bind(b, w, &Motrel_UI_Color::OnClick);
  }
  // Index -1 stands for the default wheels, 0 and 1 for the two sets of FillChangableWheels. The
  // index also places the buttons, at -240, 0 and 240.
  for (int i = -1; i <= 1; ++i) {
    eng::ui::Button& b = Button(*switcher.wheels, "Wheel_" + (i < 0 ? std::string("Default") : std::to_string(i)), {i * 240.0f, 200});
    Motrel_UI_Wheel& w = b.gameObject().AddComponentWith<Motrel_UI_Wheel>([&](Motrel_UI_Wheel& u) { u.wheelIndex = i; });
    Bind(b, w, &Motrel_UI_Wheel::OnClick);
  }
  // Index -1 means no spoiler; 0 and 1 are the two wings in the order AddPoliceCarCustomization
  // lists them.
  for (int i = -1; i <= 1; ++i) {
    eng::ui::Button& b = Button(*switcher.spoilers, "Spoiler_" + (i < 0 ? std::string("None") : std::to_string(i)), {i * 240.0f, 200});
    Motrel_UI_Spoiler& w = b.gameObject().AddComponentWith<Motrel_UI_Spoiler>([&](Motrel_UI_Spoiler& u) { u.index = i; });
    Bind(b, w, &Motrel_UI_Spoiler::OnClick);
  }
  // The car has one siren to choose, so the loop ends at 0. This widget's click handler is called
  // Upgrade, not OnClick.
  for (int i = -1; i <= 0; ++i) {
    eng::ui::Button& b = Button(*switcher.sirens, "Siren_" + (i < 0 ? std::string("None") : std::to_string(i)), {i * 240.0f, 200});
    Motrel_UI_Siren& w = b.gameObject().AddComponentWith<Motrel_UI_Siren>([&](Motrel_UI_Siren& u) { u.index = i; });
    Bind(b, w, &Motrel_UI_Siren::Upgrade);
  }
  // These names must follow the order of UpgradeClass, because the class is cast from the same
  // counter.
  const char* upgradeNames[] = {"Engine", "Handling", "Brake", "Speed"};
  for (int c = 0; c < 4; ++c) {
    eng::ui::Button& b = Button(*switcher.upgrades, std::string("Upgrade_") + upgradeNames[c], {-360.0f + c * 240, 200});
    // The label is a child of the button, so it moves and hides with it. It is made first because
    // the upgrade widget takes its address.
    eng::GameObject& label = Widget(b.gameObject(), "Level", {0, -50}, {80, 40});
    eng::ui::Text& text = label.AddComponent<eng::ui::Text>();
    Motrel_UI_Upgrade& w = b.gameObject().AddComponentWith<Motrel_UI_Upgrade>([&](Motrel_UI_Upgrade& u) {
      u.upgradeClass = static_cast<Motrel_UI_Upgrade::UpgradeClass>(c);
      u.levelText = &text;
    });
    Bind(b, w, &Motrel_UI_Upgrade::OnClick);
  }
  struct SliderDef {
    const char* name;
    Motrel_UI_CustomizationSlider::CustomizationClass cls;
    float min, max;
  };
  using CC = Motrel_UI_CustomizationSlider::CustomizationClass;
  // Front and rear rows of a pair share one range. The minimum and maximum bound what the player
  // can set, so a car whose own value lies outside them cannot be shown exactly.
  const SliderDef sliders[] = {
      {"Slider_CamberFront", CC::Cambers_Front, -5, 5},
      {"Slider_CamberRear", CC::Cambers_Rear, -5, 5},
      {"Slider_SpringFront", CC::SuspensionSprings_Front, 30000, 80000},
      {"Slider_SpringRear", CC::SuspensionSprings_Rear, 30000, 80000},
      {"Slider_DistanceFront", CC::SuspensionDistances_Front, 0.05f, 0.4f},
      {"Slider_DistanceRear", CC::SuspensionDistances_Rear, 0.05f, 0.4f},
      {"Slider_DamperFront", CC::SuspensionDampers_Front, 1000, 8000},
      {"Slider_DamperRear", CC::SuspensionDampers_Rear, 1000, 8000},
      {"Slider_TargetFront", CC::SuspensionTargets_Front, 0, 1},
      {"Slider_TargetRear", CC::SuspensionTargets_Rear, 0, 1},
  };
  // Ten rows 50 apart run from 250 down to -200.
  float y = 250;
  for (const SliderDef& d : sliders) {
    eng::GameObject& go = Widget(*switcher.customization, d.name, {-300, y}, {400, 30});
    eng::ui::Slider& s = go.AddComponent<eng::ui::Slider>();
    // The limits are set before the listener is attached, so a change of value they cause does not
    // reach OnSlider.
    s.SetMinValue(d.min);
    s.SetMaxValue(d.max);
    eng::ui::Text& value = Widget(go, "Value", {260, 0}, {100, 30}).AddComponent<eng::ui::Text>();
    Motrel_UI_CustomizationSlider& w = go.AddComponentWith<Motrel_UI_CustomizationSlider>(
        [&](Motrel_UI_CustomizationSlider& u) {
          u.customizationClass = d.cls;
          u.sliderValue = &value;
        });
    eng::Ref<Motrel_UI_CustomizationSlider> ref(&w);
    // The new value is ignored here because OnSlider takes no argument.
    s.onValueChanged.AddListener([ref](float) {
      if (ref) ref->OnSlider();
    });
    y -= 50;
  }
  eng::ui::Button& del = Button(*switcher.customization, "DeleteCustomization", {500, -250});
  Bind(del, del.gameObject().AddComponent<Motrel_UI_DeleteCustomization>(), &Motrel_UI_DeleteCustomization::OnClick);
  // Runs once the switcher has its panels, so the canvas starts with just the row of buttons.
  switcher.CloseCustomizationPanels();
  return canvas;
}

// The order matters: the scene manager must exist before the car is registered with it, and the
// canvas before the HUD that refers to it.
void BuildCustomizationTestScene() {
  BuildVehicleTestGround(200.0f);
  eng::GameObject::Create("Motrel_SceneManager").AddComponent<Motrel_SceneManager>();
  AddVehicleCameraToScene();
  // The HUD's customisation panel is the customisation canvas, closed until the car drives in.
  eng::GameObject& canvas = BuildCustomizationCanvas();
  eng::GameObject& hud = eng::GameObject::Create("VehicleHUD");
  hud.AddComponent<eng::ui::Canvas>();
  hud.AddComponentWith<Motrel_UIManager>([&](Motrel_UIManager& m) { m.customization = &canvas; });
  // Switched off after the HUD has its reference, through which it can still be reached while
  // inactive.
  canvas.SetActive(false);
  // Without the template the scene keeps its ground, camera and HUD, but gets no car, station or
  // reporter.
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(kPoliceCarTemplate);
  if (!tpl) {
    eng::Log::Error("[Customization] the police car template is missing");
    return;
  }
  eng::GameObject& car = eng::Instantiate(*tpl, eng::Vec3{0, 0.6f, 0}, eng::QuatIdentity());
  car.SetName("PoliceCar");
  if (auto* cc = car.GetComponent<Motrel_CarController>()) Motrel_SceneManager::Instance()->RegisterPlayer(cc);
  // The car stands in the drive-in bay.
  eng::GameObject& station = eng::GameObject::Create("CustomizationStation");
  // The box is 4 x 2 x 6 around a centre at height 1, so it reaches from 0 to 2 in height, 2 to
  // each side and 3 ahead and behind. The car, placed at the origin, starts inside it. As a
  // trigger it detects the car without blocking it.
  station.transform().SetPosition({0, 1, 0});
  station.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) {
    c.size = {4, 2, 6};
    c.isTrigger = true;
  });
  station.AddComponent<Motrel_CustomizationStation>();
  eng::GameObject::Create("CustomizationReporter").AddComponent<CustomizationReporter>();
}

}  // namespace

// Hands over the builder without running it. The car template must be loadable by the time the
// scene is opened.
void RegisterCustomizationContent() {
  eng::SceneManager::Register("CustomizationTest", -1, [] { BuildCustomizationTestScene(); });
}

}  // namespace content
