/*
 * Builds the police car, bike and helicopter as pairs of templates, one driven and one parked, and
 * wires their HUD and cameras into GameManager. The two forms of a pair point at each other: the
 * parked one loads its driven form by name, and its builder then writes itself into the driven
 * form's PlayerVehicle. RegisterVehiclesContent ties the names to the builders, and
 * BuildGameplayVehicles places parked vehicles through those names, so registration has to come
 * first. Two reporters log the vehicles while the scene runs.
 */
#include "content/gameplay/vehicles_content.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "content/gameplay/bike_content.h"
#include "content/helicopter/helicopter_content.h"
#include "content/vehicle/vehicle_content.h"
#include "content/vehicle/vehicle_input_actions.h"
#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/camera_filter.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/controls/follow_target_camera.h"
#include "gameplay/vehicles/bike/bike_camera.h"
#include "gameplay/vehicles/bike/bike_control.h"
#include "gameplay/vehicles/dummy_vehicle.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "gameplay/vehicles/refill_trigger.h"
#include "gameplay/vehicles/vehicle_customs.h"
#include "gameplay/vehicles/view_links.h"
#include "vehicle/body/motrel_police_lights.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"
#include "vehicle/input/motrel_input.h"

namespace content {

namespace {

// Hides the panel it sits on; the panels' continue, close and OK buttons call it.
class PanelCloser final : public eng::Component {
  ENG_COMPONENT(PanelCloser)
 public:
  void Close() { gameObject().SetActive(false); }
};

// The position is in the parent's local space, so the child stays in place relative to a template
// wherever that template is later put.
eng::GameObject& Child(eng::GameObject& parent, const char* name, eng::Vec3 at) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent.transform(), false);
  go.transform().SetLocalPosition(at);
  return go;
}

// The tag goes on the object of each collider, inactive ones included, because a collider often
// sits on a child and not on the root.
void TagColliders(eng::GameObject& root, const char* tag) {
  for (eng::Collider* c : root.GetComponentsInChildren<eng::Collider>(true)) c->gameObject().SetTag(tag);
}

// The parked form: a solid shell and the trigger from which the officer may board.
eng::GameObject& ParkedTemplate(const char* name, eng::Vec3 shell, eng::Vec3 reach, int kind, const char* driven) {
  eng::GameObject& root = eng::GameObject::CreateTemplate(name);
  root.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& c) {
    // Half the height as centre puts the bottom of the box at the origin: a shell 1.5 high is
    // centred at 0.75 and reaches from 0 to 1.5.
    c.center = {0, shell.y / 2, 0};
    c.size = shell;
  });
  // LowerShapes looks this child up by its name, so the two strings must stay the same.
  eng::GameObject& zone = Child(root, "EnterZone", {0, 0, 0});
  zone.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& c) {
    c.center = {0, reach.y / 2, 0};
    c.size = reach;
    c.isTrigger = true;
  });
  // The trigger answers on the zone's object, so the vehicle's data sits there too.
  zone.AddComponentWith<DummyVehicle>([&](DummyVehicle& d) {
    d.vehicleType = kind;
    d.Controller_Prefab = eng::Resources::Load<eng::GameObject>(driven);
  });
  return root;
}

// Puts a parked form's shell and trigger height below its origin, so that the origin matches
// the drivable form's (which rides or rests that high) and either form replaces the other in place.
void LowerShapes(eng::GameObject& parked, float height) {
  // The shell sits on the root, whose origin must not move, so its box centre is shifted; the zone
  // is a child and can be moved whole, with its data. The shell is lowered relative to its present
  // centre while the zone is set to a fixed place, so a second call would pull the two apart.
  if (auto* shell = parked.GetComponent<eng::BoxCollider>()) shell->center.y -= height;
  if (eng::Transform* zone = parked.transform().Find("EnterZone")) zone->SetLocalPosition({0, -height, 0});
}

// The drivable form's layer over its driving model, pointing back at its parked form.
PlayerVehicle& AddDrivenLayer(eng::GameObject& root, eng::Vec3 exitAt) {
  // Colliders are tagged as they stand at this moment; one added to the vehicle after this call
  // keeps its own tag.
  eng::GameObject& exit = Child(root, "PlayerExitPos", exitAt);
  TagColliders(root, "Player");
  return root.AddComponentWith<PlayerVehicle>([&](PlayerVehicle& v) { v.PlayerExitPos = &exit.transform(); });
}

// Hidden unless asked otherwise, so that panels start closed. Parts inside a panel are made active
// and so appear and vanish with it.
eng::GameObject& Rect(const char* name, eng::Transform& parent, eng::Vec2 at = {0, 0}, bool active = false) {
  eng::GameObject& go = eng::ui::CreateRect(name, parent, at, {200, 60});
  go.SetActive(active);
  return go;
}

eng::ui::Button& ButtonOn(eng::GameObject& go, eng::Component& target, const char* op) {
  // A button needs a graphic for the pointer to hit, so one is added where the object has none. An
  // existing image or button is kept, which lets this run on panels the scene has already
  // furnished.
  if (!go.GetComponent<eng::ui::Image>()) go.AddComponent<eng::ui::Image>();
  auto* button = go.GetComponent<eng::ui::Button>();
  if (!button) button = &go.AddComponent<eng::ui::Button>();
  // The call is added to those the button already has, so wiring the same object twice would run
  // the operation twice per click.
  button->onClick.AddPersistentCall(eng::ui::PersistentCall(&target, op));
  return *button;
}

eng::ui::Button& ButtonIn(const char* name, eng::Transform& parent, eng::Component& target, const char* op,
                          eng::Vec2 at = {0, -100}) {
  return ButtonOn(Rect(name, parent, at, true), target, op);
}

// The bar starts full, and being active itself it is seen whenever its parent is shown.
eng::ui::Image& Bar(const char* name, eng::Transform& parent) {
  eng::GameObject& go = Rect(name, parent, {0, 0}, true);
  auto& image = go.AddComponent<eng::ui::Image>();
  image.SetFillAmount(1);
  return image;
}

// The two water filters on the object carrying the view's camera.
WaterEffects WaterOn(eng::GameObject* view) {
  WaterEffects w;
  // A missing view gives an empty pair of effects, so callers may pass a camera that was never
  // set.
  if (!view) return w;
  // Inactive children are searched too, since the bike's and helicopter's views are already
  // switched off when they are passed in. With no camera found the filters go on the view's own
  // object.
  eng::Camera* cam = view->GetComponentInChildren<eng::Camera>(true);
  eng::GameObject& carrier = cam ? cam->gameObject() : *view;
  w.effect1 = &carrier.AddComponentWith<eng::CameraFilter>([](eng::CameraFilter& f) { f.kind = eng::CameraFilter::Kind::ColorClamp; });
  w.effect2 = &carrier.AddComponentWith<eng::CameraFilter>([](eng::CameraFilter& f) { f.kind = eng::CameraFilter::Kind::Distortion; });
  // Both filters start disabled, so the picture stays normal until something enables them through
  // the returned pair.
  w.effect1->SetEnabled(false);
  w.effect2->SetEnabled(false);
  // The view lends the minimap a top-down camera of its own.
  eng::GameObject& mini = Child(*view, "MinimapCamera", {0, 60, 0});
  // A quarter turn about the x axis points the camera straight down from 60 above the view, and as
  // its child it travels along with the view.
  mini.transform().SetLocalRotation(eng::FromEuler(90, 0, 0));
  mini.AddComponent<eng::Camera>().SetOrthographic(true);
  mini.AddComponent<MinimapCamera>();
  return w;
}

// The mode is read from the active camera, tested in the order car, bike, helicopter; being on
// foot is what remains when none of them is shown.
const char* ModeOf(const GameManager& gm) {
  auto on = [](const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); };
  if (on(gm.MotrelCamera)) return "car";
  if (on(gm.BikeCamera)) return "bike";
  if (on(gm.HelicopterCamera)) return "helicopter";
  return "on foot";
}

// Prints the driven vehicle each second of real time, and a line per panel or exit event.
class VehiclesReporter final : public eng::Component {
  ENG_COMPONENT(VehiclesReporter)
 public:
  void Update() override {
    GameManager* gm = GameManager::instance();
    if (!gm) return;
    auto shown = [](const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); };
    // One name is chosen even if several panels are open: refuel comes before repair, and repair
    // before message.
    const char* panel = shown(gm->CarFuelPopUp) ? "refuel" : shown(gm->CarHealthPopUp) ? "repair"
                        : shown(gm->PopUpBox)    ? "message" : "none";
    // This compares addresses, not characters, which suits names that are string literals; a name
    // put together at run time would need a comparison of text.
    if (panel != lastPanel_) {
      eng::Log::Infof("[Vehicles] panel: {}", panel);
      lastPanel_ = panel;
    }
    const char* mode = ModeOf(*gm);
    if (mode != lastMode_) {
      eng::Log::Infof("[Vehicles] mode: {}", mode);
      lastMode_ = mode;
    }
    // The button alone is not enough: a current vehicle is needed as well, so a button left
    // visible on foot counts as hidden.
    const bool canLeave = gm->CurrentPlayerVehicle && shown(gm->VehicleExitBtn);
    if (canLeave != lastCanLeave_) {
      eng::Log::Infof("[Vehicles] exit button: {}", canLeave ? "shown" : "hidden");
      lastCanLeave_ = canLeave;
    }
    // Unscaled time keeps the status lines coming while the game's time scale is 0, as behind a
    // pop-up that stops the game.
    clock_ += eng::Time::unscaledDeltaTime();
    if (clock_ < 1) return;
    // Taking one second off keeps the remainder, so the lines do not drift: 1.02 leaves 0.02.
    // After a long frame that brings the clock to 3.2, lines follow on three successive frames
    // until it is below 1 again.
    clock_ -= 1;
    PlayerVehicle* v = gm->CurrentPlayerVehicle.get();
    eng::Rigidbody* body = v ? v->VehicleRigidBody() : nullptr;
    // Metres per second times 3.6 gives kilometres per hour, so a body moving at 10 is printed as
    // 36. Without a vehicle or a body the speed is 0.
    const float kmh = body ? glm::length(body->velocity()) * 3.6f : 0.0f;
    float fill = 0;
    if (shown(gm->CarFuelPopUp) && gm->CarFuelPopUpBar) fill = gm->CarFuelPopUpBar->fillAmount();
    if (shown(gm->CarHealthPopUp) && gm->CarHealthPopUpBar) fill = gm->CarHealthPopUpBar->fillAmount();
    eng::Log::Infof("[Vehicles] mode {} | speed {:.0f} km/h | health {} | fuel {} | time scale {:.2f} | panel {} {:.2f} | cash {}",
                    mode, kmh, v ? fmt::format("{:.1f}", v->currentHealth) : "-",
                    v ? fmt::format("{:.1f}", v->currentFuel) : "-", eng::Time::timeScale(), panel, fill,
                    eng::SettingsStore::GetInt(GameManager::kCoinsKey, 0));
  }

 private:
  float clock_ = 0;
  const char* lastPanel_ = "";
  const char* lastMode_ = "";
  bool lastCanLeave_ = false;
};

// Logs the parked vehicles' values when one appears (an exit) or goes (an entry).
class ParkedVehiclesReporter final : public eng::Component {
  ENG_COMPONENT(ParkedVehiclesReporter)
 public:
  void Update() override {
    const int count = static_cast<int>(eng::FindObjectsOfType<DummyVehicle>().size());
    // The list is printed only when the number of parked vehicles differs from the last one, so a
    // standing scene stays quiet.
    if (count == count_) return;
    count_ = count;
    for (DummyVehicle* d : eng::FindObjectsOfType<DummyVehicle>()) {
      const eng::Vec3 p = d->transform().position();
      eng::Log::Infof("[Vehicles] parked kind {} at ({:.1f}, {:.1f}): health {:.1f}, fuel {:.1f}", d->vehicleType, p.x,
                      p.z, d->Health, d->Fuel);
    }
  }

 private:
  // No count can equal -1, so the first update lists the vehicles parked at the start.
  int count_ = -1;
};

}  // namespace

// The close buttons know the method only by the string "Close"; this makes it available under that
// name.
ENG_OP(PanelCloser, Close);

eng::GameObject& BuildDrivenPoliceCarTemplate() {
  eng::GameObject& root = BuildPoliceCarTemplate();
  root.SetName(kDrivenPoliceCarTemplate);
  // Added before the driven layer, which keeps a pointer to it as its steering input.
  Motrel_Input& input = AddVehicleInput(root);
  PlayerVehicle& v = AddDrivenLayer(root, {-2.0f, 0, 0});
  v.steeringInput = &input;
  v.Siren = root.GetComponentInChildren<Motrel_PoliceLights>(true);
  std::vector<Motrel_WheelCollider*> wheels = root.GetComponentsInChildren<Motrel_WheelCollider>(true);
  // The rear pair smokes when it slides: the last two wheels of the template.
  if (wheels.size() >= 4) {
    v.RearLeftWheelCollider = wheels[2];
    v.RearRightWheelCollider = wheels[3];
    v.tryeLeftParticle = &Child(wheels[2]->gameObject(), "TyreSmoke", {0, 0, 0});
    v.tryeRightParticle = &Child(wheels[3]->gameObject(), "TyreSmoke", {0, 0, 0});
    v.tryeLeftParticle->SetActive(false);
    v.tryeRightParticle->SetActive(false);
  }
  // Placed low behind the car, 2.4 back from its origin, and kept off until the boost shows it.
  v.nos = &Child(root, "NosFlame", {0, 0.4f, -2.4f});
  v.nos->SetActive(false);
  root.AddComponent<SetMotrelCam>();
  // The body's texture with lit brake lights while braking.
  if (eng::Transform* shell = root.transform().Find("Body Shell"))
    if (auto* r = shell->gameObject().GetComponent<eng::MeshRenderer>(); r && r->sharedMaterial())
      root.AddComponentWith<MotrelBrakeLightsCustom>([&](MotrelBrakeLightsCustom& b) {
        // This is the shared material, so a texture set on it shows on each renderer that uses the
        // same one.
        b.BodyMaterial = r->sharedMaterial();
        b.LightON = &eng::Sprite::Create("PoliceCarBrakeLightsOn", &eng::Texture2D::Create("PoliceCar_Body_BrakeOn", 1024, 1024));
        b.LightOFF = &eng::Sprite::Create("PoliceCarBrakeLightsOff", &eng::Texture2D::Create("PoliceCar_Body_BrakeOff", 1024, 1024));
      });
  return root;
}

eng::GameObject& BuildParkedPoliceCar(const char* name) {
  // The trigger is larger than the shell all round: (4 - 1.8) / 2 leaves 1.1 m at each side and (6
  // - 4.6) / 2 leaves 0.7 m at front and back, room for the officer to stand in.
  return ParkedTemplate(name, {1.8f, 1.5f, 4.6f}, {4, 2, 6}, DummyVehicle::kCar, kDrivenPoliceCarTemplate);
}

eng::GameObject& BuildParkedPoliceCarTemplate() {
  eng::GameObject& root = BuildParkedPoliceCar(kParkedPoliceCarTemplate);
  // The link back is written into the loaded driven template itself, so that cars made from it
  // afterwards know which parked form to leave behind. It relies on Load handing out the shared
  // template and not a fresh copy.
  if (auto* driven = eng::Resources::Load<eng::GameObject>(kDrivenPoliceCarTemplate))
    if (auto* v = driven->GetComponent<PlayerVehicle>()) v->DummyVehcilesPrefab = &root;
  return root;
}

eng::GameObject& BuildDrivenPoliceBikeTemplate() {
  eng::GameObject& root = BuildPoliceBikeTemplate();
  root.SetName(kDrivenPoliceBikeTemplate);
  // The drivable form is only ever the player's: it answers the bike controls from the start.
  if (auto* bike = root.GetComponent<BikeControl>()) bike->activeControl = true;
  PlayerVehicle& v = AddDrivenLayer(root, {-1.2f, 0, 0});
  v.Siren = root.GetComponentInChildren<Motrel_PoliceLights>(true);
  root.AddComponentWith<ActivePlayer>([&](ActivePlayer& a) {
    eng::Transform* rider = root.transform().Find("Rider");
    if (!rider) {
      // The fallback for a rider that is not found directly under the root: any animator below it,
      // active or not, whose object has that name.
      for (eng::Animator* an : root.GetComponentsInChildren<eng::Animator>(true))
        if (an->gameObject().name() == "Rider") rider = &an->transform();
    }
    // Without a rider the component stays on the bike, but with no animator and an empty list of
    // bikers.
    if (!rider) return;
    a.animator = rider->GetComponent<eng::Animator>();
    for (int i = 0; i < kBikeRiderCount; ++i) {
      const std::string man = "BikerMan_" + std::to_string(i);
      eng::Transform* model = rider->Find(man);
      // Entry i pairs model i with avatar i. A missing model is stored as null instead of being
      // skipped, so the later entries keep their index.
      a.Bikers.push_back({model ? &model->gameObject() : nullptr,
                          &BikeRiderAvatar(i)});
    }
  });
  return root;
}

eng::GameObject& BuildParkedPoliceBikeTemplate() {
  eng::GameObject& root = ParkedTemplate(kParkedPoliceBikeTemplate, {0.6f, 1.1f, 2.0f}, {4, 2, 5}, DummyVehicle::kBike,
                                         kDrivenPoliceBikeTemplate);
  // The origin is the ridden bike's, kPoliceBikeRideHeight over the road: a bike made at the
  // road's level would have its wheels under it and never touch ground.
  LowerShapes(root, kPoliceBikeRideHeight);
  if (auto* driven = eng::Resources::Load<eng::GameObject>(kDrivenPoliceBikeTemplate))
    if (auto* v = driven->GetComponent<PlayerVehicle>()) v->DummyVehcilesPrefab = &root;
  return root;
}

eng::GameObject& BuildDrivenHelicopterTemplate() {
  eng::GameObject& root = BuildHelicopterTemplate();
  root.SetName(kDrivenHelicopterTemplate);
  eng::Transform* found = root.transform().Find("HelicopterBody");
  // If the model has no such child, the root stands in for the body and receives the exit and the
  // driven layer.
  eng::GameObject& body = found ? found->gameObject() : root;
  // The container (its flight HUD and settings stay put) stands where the body starts.
  body.transform().SetLocalPosition(eng::Vec3{0});
  // The body keeps its own tag "Helicopter": its guns and pickups tell it apart by that.
  eng::GameObject& exit = Child(body, "PlayerExitPos", {-3.0f, -kHelicopterRestHeight, 0});
  body.AddComponentWith<PlayerVehicle>([&](PlayerVehicle& v) { v.PlayerExitPos = &exit.transform(); });
  return root;
}

eng::GameObject& BuildParkedHelicopterTemplate() {
  eng::GameObject& root = ParkedTemplate(kParkedHelicopterTemplate, {2.4f, 2.5f, 7.0f}, {7, 3, 10},
                                         DummyVehicle::kHelicopter, kDrivenHelicopterTemplate);
  // The origin is the body's centre, kHelicopterRestHeight over the skids.
  LowerShapes(root, kHelicopterRestHeight);
  if (auto* driven = eng::Resources::Load<eng::GameObject>(kDrivenHelicopterTemplate))
    if (auto* v = driven->GetComponentInChildren<PlayerVehicle>(true)) v->DummyVehcilesPrefab = &root;
  return root;
}

// Returns null when the template cannot be loaded. The yaw is in degrees about the vertical axis.
eng::GameObject* PlaceParkedVehicle(const char* tpl, eng::Vec3 at, float yaw, float health, float fuel) {
  eng::GameObject* t = eng::Resources::Load<eng::GameObject>(tpl);
  if (!t) return nullptr;
  eng::GameObject& go = eng::Instantiate(*t, at, eng::FromEuler(0, yaw, 0));
  // The vehicle's data sits on the zone below the root, so it is found through the children. The
  // values are set on the new copy, leaving the template as it was.
  if (auto* d = go.GetComponentInChildren<DummyVehicle>(true)) {
    d->Health = health;
    d->Fuel = fuel;
  }
  return &go;
}

// Needs the panels and the on-foot and car cameras to be set in the controller beforehand; a panel
// that is missing is passed over, while the parts made here are stored in the controller's fields.
void BuildVehicleHud(GameManager& gm, eng::Transform& hud) {
  eng::Layers::Define(kCullLayer, kCullLayerName);
  // Buttons on the panels the scene made.
  if (gm.VehicleEnterBtn) ButtonOn(*gm.VehicleEnterBtn, gm, "EnterVehicleFunction");
  if (gm.VehicleEnterRewardVideo) ButtonOn(*gm.VehicleEnterRewardVideo, gm, "EnterVehicleRewardVideo");
  if (gm.CarExitBtn) ButtonOn(*gm.CarExitBtn, gm, "ExitVehicleFunction");
  if (gm.SirenBtnOn) ButtonOn(*gm.SirenBtnOn, gm, "SirenOn");
  if (gm.SirenBtnOff) ButtonOn(*gm.SirenBtnOff, gm, "SirenOff");
  // Each kind of vehicle has an exit button of its own, yet all of them call the same operation.
  gm.BikeExitBtn = &Rect("BikeExitBtn", hud, {300, 0});
  ButtonOn(*gm.BikeExitBtn, gm, "ExitVehicleFunction");
  gm.HeliExitBtn = &Rect("HeliExitBtn", hud, {300, 0});
  ButtonOn(*gm.HeliExitBtn, gm, "ExitVehicleFunction");
  if (gm.VehicleFuelUI) gm.CarFuelBar = &Bar("CarFuelBar", gm.VehicleFuelUI->transform());
  if (gm.VehicleRepairUI) gm.CarHealthBar = &Bar("CarHealthBar", gm.VehicleRepairUI->transform());
  eng::GameObject& reset = Rect("CarResetBtn", hud, {400, 200}, true);
  gm.CarResetBtn = &ButtonOn(reset, gm, "Car_ResetBtn");
  gm.BringVehicleText = &Rect("BringVehicleText", hud, {0, 250});
  gm.UnlockVehiclePanel = &Rect("UnlockVehiclePanel", hud);
  ButtonIn("WatchBtn", gm.UnlockVehiclePanel->transform(), gm, "EnterVehicleRewardVideo");
  ButtonIn("NoThanksBtn", gm.UnlockVehiclePanel->transform(), gm, "CloseUnlockVehiclePanel", {0, -200});

  // The repair and refuel pop-ups: choices, then the filling bar.
  struct Side {
    // The members below are references into the controller, so what the loop assigns through them
    // lands directly in its fields.
    const char* name;
    eng::Ref<eng::GameObject>& panel;
    eng::Ref<eng::ui::Image>& bar;
    eng::Ref<eng::ui::Button>& cash;
    eng::Ref<eng::ui::Button>& video;
    eng::Ref<eng::GameObject>& cont;
    std::vector<eng::Ref<eng::GameObject>>& filling;
    std::vector<eng::Ref<eng::GameObject>>& choice;
    const char* cashOp;
    const char* videoOp;
  };
  // The values are matched to the members by position: panel, bar, cash, video, continue, filling,
  // choice. The controller's filling and choice lists share a type, so swapping them would still
  // compile and show the wrong half.
  Side sides[] = {
      {"CarHealthPopUp", gm.CarHealthPopUp, gm.CarHealthPopUpBar, gm.RepairByCashBtn, gm.RepairByRewardBtn,
       gm.repairContinueBtn, gm.repairFilling, gm.repairDiscription, "OnClickRepairByCash", "OnClickRepairByRewarded"},
      {"CarFuelPopUp", gm.CarFuelPopUp, gm.CarFuelPopUpBar, gm.RefillByCashBtn, gm.RefillByRewardBtn,
       gm.fillingContinueBtn, gm.fuelFilling, gm.fuelDiscription, "OnClickRefillByCash", "OnClickRefillByRewarded"},
  };
  for (Side& s : sides) {
    eng::GameObject& panel = Rect(s.name, hud);
    s.panel = &panel;
    // The choice is seen as soon as the panel opens, while the filling part, and the bar inside
    // it, waits until it is switched on.
    eng::GameObject& choice = Rect("Choice", panel.transform(), {0, 0}, true);
    eng::GameObject& filling = Rect("Filling", panel.transform(), {0, 0}, false);
    s.choice = {&choice};
    s.filling = {&filling};
    s.bar = &Bar("Bar", filling.transform());
    s.cash = &ButtonIn("CashBtn", panel.transform(), gm, s.cashOp);
    s.video = &ButtonIn("VideoBtn", panel.transform(), gm, s.videoOp, {0, -200});
    eng::GameObject& cont = Rect("ContinueBtn", panel.transform(), {0, -300});
    // Created hidden and handed to the controller, which can show it when the filling is over.
    s.cont = &cont;
    // Continue closes the panel; so does the close button once the bar is full.
    PanelCloser& closer = panel.AddComponent<PanelCloser>();
    ButtonOn(cont, closer, "Close");
    ButtonIn("CloseBtn", panel.transform(), closer, "Close", {200, 200});
  }
  gm.PopUpBox = &Rect("PopUpBox", hud);
  gm.PopUpText = &Rect("PopUpText", gm.PopUpBox->transform(), {0, 0}, true).AddComponent<eng::ui::Text>();
  ButtonIn("OkBtn", gm.PopUpBox->transform(), gm.PopUpBox->AddComponent<PanelCloser>(), "Close");

  // Views: water filters, minimap and markers.
  gm.playerWaterEffect = WaterOn(gm.PlayerCamera.get());
  gm.motrelWaterEffect = WaterOn(gm.MotrelCamera.get());
  gm.MotrelWindEffect = &Rect("MotrelWindEffect", hud);
  gm.minimap = &eng::GameObject::Create("Minimap").AddComponent<Minimap>();
  gm.NavigationMarkers = &eng::GameObject::Create("NavigationMarkers").AddComponent<HudNavigationMarkers>();

  // The bike's view and controls.
  eng::GameObject& bikeCam = BuildBikeCamera();
  bikeCam.SetActive(false);
  gm.BikeCamera = &bikeCam;
  gm.bikeWaterEffect = WaterOn(&bikeCam);
  // The controls take the bike's camera, so the camera object has to be built before them.
  eng::GameObject& bikeControls = BuildBikeControls(*bikeCam.GetComponent<BikeCamera>());
  bikeControls.SetActive(false);
  gm.BikeControls = &bikeControls;

  // The helicopter's view: a follow camera the flying helicopter hands its camera target to,
  // swung by swiping over the helicopter's controls (its flight HUD comes with the aircraft).
  eng::GameObject& heliCam = eng::GameObject::Create("HelicopterCamera");
  heliCam.AddComponentWith<eng::Camera>([](eng::Camera& c) { c.SetFieldOfView(60); });
  // Kept by reference because the swipe zone made further down steers this camera.
  FollowTargetCamera& follow = heliCam.AddComponent<FollowTargetCamera>();
  heliCam.SetActive(false);
  gm.HelicopterCamera = &heliCam;
  gm.helicopterWaterEffect = WaterOn(&heliCam);
  eng::GameObject& heliControls = Rect("HelicopterControls", hud);
  heliControls.GetComponent<eng::ui::RectTransform>()->SetSizeDelta({1920, 1080});
  heliControls.AddComponent<eng::ui::Canvas>();
  // Fully transparent, yet present: the swipe zone needs a graphic over the whole area for the
  // pointer to land on.
  heliControls.AddComponent<eng::ui::Image>().color = eng::Color(1, 1, 1, 0);
  heliControls.AddComponentWith<CameraSwipeZone>([&](CameraSwipeZone& z) { z.cameraScript = &follow; });
  gm.HelicopterControls = &heliControls;
}

void BuildGameplayVehicles(GameManager& gm) {
  // The refuel station north of the spawn, its trigger under its visible part.
  eng::GameObject& station = eng::GameObject::Create("RefuelStation");
  station.transform().SetPosition({kRefuelStationX, 0, kRefuelStationZ});
  eng::GameObject& pump = Child(station, "Pump", {0, 0, 0});
  pump.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) {
    c.center = {0, 1.5f, 0};
    c.size = {8, 3, 8};
    c.isTrigger = true;
  });
  eng::GameObject& particle = Child(station, "RefuelParticle", {0, 2, 0});
  // The particle is off at first, and as a child of the station, not of the visuals, it can still
  // be shown while those are hidden.
  particle.SetActive(false);
  pump.AddComponentWith<RefillTrigger>([&](RefillTrigger& r) { r.particle = &particle; });
  // The visible part is the trigger's parent: re-parent so hiding it hides the pump.
  eng::GameObject& visuals = Child(station, "Visuals", {0, 0, 0});
  // The pump keeps its local position under the new parent; as the visuals stand at the station's
  // origin, it does not move.
  pump.transform().SetParent(&visuals.transform(), false);

  // A barrier across the lane beyond the station, on the default layer.
  eng::GameObject& barrier = eng::GameObject::Create("Barrier");
  barrier.isStatic = true;
  barrier.transform().SetPosition({kBarrierX, 0, kBarrierZ});
  barrier.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) {
    // With a height of 2 and its centre at 1 the box stands on the ground, and its width of 12
    // spans the lane.
    c.center = {0, 1, 0};
    c.size = {12, 2, 1};
  });
  // A bush on the layer "Cull": driving through its kind costs nothing.
  eng::GameObject& bush = eng::GameObject::Create("Bush");
  bush.SetLayer(kCullLayer);
  bush.transform().SetPosition({kBarrierX + 20, 0, kBarrierZ});
  bush.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {2, 2, 2}; });

  // Full health but little fuel, which gives the refuel station something to do.
  PlaceParkedVehicle(kParkedPoliceCarTemplate, {kLowFuelCarX, 0, kLowFuelCarZ}, 0, 100, kLowFuelCarFuel);
  // Bike and helicopter are placed at the height by which LowerShapes dropped their shells, so the
  // underside of the shell comes out at 0, level with the road.
  PlaceParkedVehicle(kParkedPoliceBikeTemplate, {kParkedBikeX, kPoliceBikeRideHeight, kParkedBikeZ}, 0, 100, 100);
  PlaceParkedVehicle(kParkedHelicopterTemplate, {kParkedHelicopterX, kHelicopterRestHeight, kParkedHelicopterZ}, 0, 100,
                     100);
  eng::GameObject& reporters = eng::GameObject::Create("VehiclesReporter");
  reporters.AddComponent<VehiclesReporter>();
  reporters.AddComponent<ParkedVehiclesReporter>();
  (void)gm;
}

// Both names of a pair have to be registered: the parked builder loads the driven name, first for
// the form to switch to on boarding and again to write the link back.
void RegisterVehiclesContent() {
  eng::Resources::RegisterTemplate(kDrivenPoliceCarTemplate, []() -> eng::GameObject& { return BuildDrivenPoliceCarTemplate(); });
  eng::Resources::RegisterTemplate(kParkedPoliceCarTemplate, []() -> eng::GameObject& { return BuildParkedPoliceCarTemplate(); });
  eng::Resources::RegisterTemplate(kDrivenPoliceBikeTemplate, []() -> eng::GameObject& { return BuildDrivenPoliceBikeTemplate(); });
  eng::Resources::RegisterTemplate(kParkedPoliceBikeTemplate, []() -> eng::GameObject& { return BuildParkedPoliceBikeTemplate(); });
  eng::Resources::RegisterTemplate(kDrivenHelicopterTemplate, []() -> eng::GameObject& { return BuildDrivenHelicopterTemplate(); });
  eng::Resources::RegisterTemplate(kParkedHelicopterTemplate, []() -> eng::GameObject& { return BuildParkedHelicopterTemplate(); });
}

}  // namespace content
