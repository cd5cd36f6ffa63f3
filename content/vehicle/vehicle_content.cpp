/*
 * Builds the drivable police car, the ground it rolls on and the settings it reads, and registers
 * them under names that other code loads them by. RegisterVehicleContent is the entry point: it
 * defines the layers, then hands factories for materials, settings tables, the car template and
 * the test scenes to the registries. The factories depend on each other through those names, since
 * the ground table loads the physic materials and the test scene loads the car template. The
 * template is assembled from the root down, because child objects copy their parent's layer when
 * they are created.
 */
#include "content/vehicle/vehicle_content.h"

#include "content/gameplay/checks_content.h"

#include <memory>

#include "content/vehicle/police_car_assists.h"
#include "content/vehicle/police_car_drivetrain.h"
#include "content/vehicle/police_car_effects.h"
#include "content/vehicle/vehicle_record_scene.h"
#include "content/vehicle/body_test_scenes.h"
#include "content/vehicle/police_car_body.h"
#include "content/vehicle/police_car_customization.h"
#include "content/vehicle/police_car_lamps.h"
#include "content/vehicle/police_car_light_bar.h"
#include "content/vehicle/vehicle_camera_content.h"
#include "content/vehicle/vehicle_input_actions.h"
#include "content/vehicle/vehicle_test_driver.h"
#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_axles.h"
#include "vehicle/core/parts/motrel_other_addons.h"

namespace content {
namespace {

using BehaviorType = Motrel_Settings::BehaviorType;
using DifferentialType = Motrel_Differential::DifferentialType;

// Steering curves are multipliers of a steering input in -1..1, by speed in km/h.
eng::AnimationCurve SteeringCurve(float at0, float at50, float at100, float at150, float at200) {
  // One key every 50 km/h. With the Normal preset's 0.5 at 50 km/h, a full steering input of 1
  // comes out as 0.5 there.
  return eng::AnimationCurve{{0, at0, 0, 0}, {50, at50, 0, 0}, {100, at100, 0, 0},
                             {150, at150, 0, 0}, {200, at200, 0, 0}};
}

// Fields not set here keep the defaults of BehaviorType, and the same holds for the other presets.
// This one switches the steering and traction helpers off and cuts steering hardest with speed,
// down to 0.15 at 200 km/h.
BehaviorType Simulator() {
  BehaviorType b;
  b.behaviorName = "Simulator";
  b.steeringHelper = false;
  b.tractionHelper = false;
  b.counterSteering = false;
  b.limitSteering = false;
  b.differentialType = DifferentialType::Open;
  b.steeringCurve = SteeringCurve(1.0f, 0.55f, 0.3f, 0.2f, 0.15f);
  b.angularDrag = 0.05f;
  b.antiRollMinimum = 500;
  return b;
}

// Must stay at the index held by kBehaviorDrift. The stability aids are off, while counter
// steering is on with a strength between 0.9 and 1.0. Only rear tyre values are changed, so the
// front axle keeps its default grip and can still steer the slide.
BehaviorType Drift() {
  BehaviorType b;
  b.behaviorName = "Drift";
  b.ESP = false;
  b.TCS = false;
  b.steeringHelper = false;
  b.tractionHelper = false;
  b.angularDragHelper = false;
  b.driftMode = true;
  b.counterSteering = true;
  b.limitSteering = false;
  b.differentialType = DifferentialType::Limited;
  b.steeringCurve = SteeringCurve(1.0f, 0.7f, 0.45f, 0.35f, 0.3f);
  b.counterSteeringMinimum = 0.9f;
  b.counterSteeringMaximum = 1.0f;
  b.angularDrag = 0.05f;
  b.antiRollMinimum = 1500;
  b.gearShiftingThreshold = 0.9f;
  // Rear tyres let go earlier and slide on with less grip.
  b.sidewaysExtremumSlip_R = 0.35f;
  // Rear sideways grip peaks at 0.85 and drops to 0.6 once slip reaches 0.6, about 71 percent of
  // the peak, so a slide keeps some hold instead of ending in a spin on no grip.
  b.sidewaysExtremumValue_R = 0.85f;
  b.sidewaysAsymptoteSlip_R = 0.6f;
  b.sidewaysAsymptoteValue_R = 0.6f;
  b.forwardExtremumValue_R = 1.0f;
  return b;
}

// Raises the lower limits of the helpers to 0.5 and lifts peak sideways grip above 1 on both
// axles, with the rear (1.25) slightly above the front (1.2) so that the tail tends to stay in
// line.
BehaviorType Arcade() {
  BehaviorType b;
  b.behaviorName = "Arcade";
  b.angularDragHelper = true;
  b.highSpeedWheelStabilizer = true;
  b.differentialType = DifferentialType::FullLocked;
  b.steeringCurve = SteeringCurve(1.0f, 0.6f, 0.4f, 0.3f, 0.25f);
  b.steeringHelperStrengthMinimum = 0.5f;
  b.tractionHelperStrengthMinimum = 0.5f;
  b.angularDragHelperMinimum = 0.3f;
  b.angularDrag = 0.5f;
  b.antiRollMinimum = 2500;
  b.gearShiftingDelayMinimum = 0.1f;
  b.gearShiftingDelayMaximum = 0.25f;
  b.sidewaysExtremumValue_F = 1.2f;
  b.sidewaysExtremumValue_R = 1.25f;
  return b;
}

// Must stay at the index held by kBehaviorNormal, the preset MakeSettings selects at the start.
BehaviorType Normal() {
  BehaviorType b;
  b.behaviorName = "Normal";
  b.differentialType = DifferentialType::Limited;
  b.steeringCurve = SteeringCurve(1.0f, 0.5f, 0.3f, 0.2f, 0.15f);
  b.angularDrag = 0.1f;
  b.antiRollMinimum = 1000;
  return b;
}

std::shared_ptr<eng::Asset> MakeSettings() {
  auto s = std::make_shared<Motrel_Settings>();
  s->SetName("Motrel_Settings");
  // Index order is relied on by the game: 1 drift, 3 normal driving.
  s->behaviorTypes = {Simulator(), Drift(), Arcade(), Normal()};
  // An index into the list above: 3 picks its fourth entry, Normal. Inserting or reordering
  // presets means changing the kBehavior constants in the header as well.
  s->behaviorSelectedIndex = kBehaviorNormal;
  s->overrideBehavior = true;
  // 0.02 s is 50 physics steps a second, below the cap of 60 frames, so at full frame rate some
  // frames pass without a physics step.
  s->fixedTimeStep = 0.02f;
  s->maxFPS = 60;
  AddVehicleSoundAndEffectAssets(*s);
  return s;
}

// Static and dynamic friction are equal, so a surface needs no extra force to start sliding.
// Callers pass the name the material is registered under, which keeps the asset's name and its
// resource name the same.
std::shared_ptr<eng::Asset> MakeMaterial(const char* name, float friction) {
  auto m = std::make_shared<eng::PhysicMaterial>(name);
  m->dynamicFriction = friction;
  m->staticFriction = friction;
  return m;
}

// Makes one row of the ground table. The material is looked up by name, so it has to be registered
// before the table's factory runs.
Motrel_GroundMaterials::GroundMaterialFrictions Ground(const char* material, float forward, float sideways,
                                                       float slip, float damp, float volume) {
  Motrel_GroundMaterials::GroundMaterialFrictions f;
  f.groundMaterial = eng::Resources::Load<eng::PhysicMaterial>(material);
  f.forwardStiffness = forward;
  f.sidewaysStiffness = sideways;
  f.slip = slip;
  f.damp = damp;
  f.volume = volume;
  return f;
}

// A row's position in frictions is its identity: the terrain entry further down refers to rows by
// number, so new surfaces belong at the end.
std::shared_ptr<eng::Asset> MakeGroundMaterials() {
  auto g = std::make_shared<Motrel_GroundMaterials>();
  g->SetName("Motrel_GroundMaterials");
  g->frictions = {
      Ground(kAsphaltMaterial, 1.0f, 1.0f, 0.25f, 1.0f, 1.0f),   // 0 asphalt
      Ground(kGrassMaterial, 0.6f, 0.55f, 0.5f, 10.0f, 0.3f),    // 1 grass
      Ground(kSandMaterial, 0.45f, 0.4f, 0.6f, 30.0f, 0.25f),    // 2 sand
  };
  // Terrains painted in asphalt, grass and sand layers, in that order.
  Motrel_GroundMaterials::TerrainFrictions terrain;
  terrain.groundMaterial = eng::Resources::Load<eng::PhysicMaterial>(kTerrainMaterial);
  // Painted layer 0 uses row 0, layer 1 row 1 and layer 2 row 2. Ground painted with the third
  // layer therefore gets the sand row, with forward stiffness 0.45 and damp 30.
  terrain.splatmapIndexes = {{0}, {1}, {2}};
  g->terrainFrictions = {terrain};
  AddGroundParticles(*g);
  return g;
}

std::shared_ptr<eng::Asset> MakeChangableWheels() {
  auto w = std::make_shared<Motrel_ChangableWheels>();
  w->SetName("Motrel_ChangableWheels");
  FillChangableWheels(*w);
  return w;
}

// The false argument makes the new object take its place relative to the parent, and localPosition
// then sets the offset. The layer is copied once, here, so a parent needs its final layer before
// children are added.
eng::GameObject& Child(eng::GameObject& parent, const char* name, const eng::Vec3& localPosition) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent.transform(), false);
  go.transform().SetLocalPosition(localPosition);
  go.SetLayer(parent.layer());
  return go;
}

// Adds one wheel at x metres from the axle's centre, negative for the left side. Both sides and
// both axles share the same suspension and tyre values, so a change here affects the whole car
// evenly.
void AddWheel(eng::GameObject& axle, const char* name, float x, float mass) {
  eng::GameObject& w = Child(axle, name, {x, 0, 0});
  // Replaces the vehicle layer that Child has just copied from the axle.
  w.SetLayer(kLayerMotrelWheelCollider);
  w.AddComponentWith<eng::WheelCollider>([mass](eng::WheelCollider& wc) {
    wc.radius = 0.36f;
    wc.mass = mass;
    wc.suspensionDistance = 0.2f;
    wc.forceAppPointDistance = 0.1f;
    // The spring and the friction curves are filled as local values and then set whole. Fields
    // left alone, such as the slip values past the peak, keep the defaults of their structs.
    eng::JointSpring spring;
    spring.spring = 50000;
    spring.damper = 3500;
    wc.SetSuspensionSpring(spring);
    eng::WheelFrictionCurve forward;
    forward.extremumSlip = 0.4f;
    wc.SetForwardFriction(forward);
    eng::WheelFrictionCurve sideways;
    sideways.extremumSlip = 0.35f;
    wc.SetSidewaysFriction(sideways);
  });
}

// Logs where the player's vehicle is once it has settled, for the runner's output.
class VehicleTestReporter : public eng::Component {
  ENG_COMPONENT(VehicleTestReporter)
  void Start() override { StartRoutine(Report()); }

 private:
  // Looks the vehicle up after the wait, not before, so it reports whichever car is active by
  // then. A missing manager and a manager without a player vehicle both end in the same warning.
  eng::Routine Report() {
    co_await eng::Wait(2.0f);
    Motrel_SceneManager* manager = Motrel_SceneManager::Instance();
    Motrel_CarController* car = manager ? manager->activePlayerVehicle.get() : nullptr;
    if (!car) {
      eng::Log::Warning("[VehicleTest] no player vehicle");
      co_return;
    }
    const eng::Vec3 p = car->transform().position();
    eng::Log::Infof("[VehicleTest] player vehicle '{}' of {} at ({:.2f}, {:.2f}, {:.2f}), {:.1f} km/h",
                    car->gameObject().name(), manager->Vehicles().size(), p.x, p.y, p.z, car->absoluteSpeed());
  }
};

}  // namespace

// Ties the layer numbers from the header to names. RegisterVehicleContent calls it before it
// registers anything that uses the layers.
void DefineVehicleLayers() {
  eng::Layers::Define(kLayerMotrelVehicle, "Motrel_Vehicle");
  eng::Layers::Define(kLayerMotrelWheelCollider, "Motrel_WheelCollider");
  eng::Layers::Define(kLayerMotrelDetachablePart, "Motrel_DetachablePart");
  eng::Layers::Define(kLayerMotrelProp, "Motrel_Prop");
}

// Assembles the car as a template that scenes instantiate. The root gets its layer, body and
// controller first, and the wheels and add-on parts follow, since the helpers further down receive
// the root and build on what it already carries.
eng::GameObject& BuildPoliceCarTemplate() {
  constexpr float kMass = 1450;
  eng::GameObject& root = eng::GameObject::CreateTemplate("PoliceCar");
  root.SetLayer(kLayerMotrelVehicle);
  root.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& rb) {
    rb.SetMass(kMass);
    rb.SetDrag(0.01f);
    rb.SetAngularDrag(0.5f);
    rb.SetMaxAngularVelocity(6);
    rb.SetInterpolation(eng::RigidbodyInterpolation::Interpolate);
    // 0.1 m above the root is lower than the wheel centres at 0.36 m, which makes the car harder
    // to roll over in a turn.
    rb.SetCenterOfMass({0, 0.1f, 0});
  });
  // Body shell: 1.8 m wide, 1.2 m tall above the wheels' centres, 4.6 m long.
  root.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) {
    // The underside lies at 0.75 - 0.5 = 0.25 m above the root, so on flat ground the wheels carry
    // the car and not the shell.
    c.center = {0, 0.75f, 0};
    c.size = {1.8f, 1.0f, 4.6f};
  });
  root.AddComponent<Motrel_CarController>();
  AddPlayerProxyCollider(root, {0, 0.75f, 0}, 0.4f);  // the civilian spawner keeps away from it

  eng::GameObject& axles = Child(root, "Axles", {0, 0, 0});
  axles.AddComponent<Motrel_Axles>();
  // The axle height equals the wheel radius of 0.36 m, which puts the bottom of an unsprung wheel
  // level with the root. The axles are 2.7 m apart and the wheels 1.6 m, inside the 1.8 m wide
  // shell.
  eng::GameObject& front = Child(axles, "Axle_Front", {0, 0.36f, 1.35f});
  // 1450 / 25 gives each wheel 58 kg, so wheel mass follows if kMass is changed.
  AddWheel(front, "WheelCollider_L", -0.8f, kMass / 25);
  AddWheel(front, "WheelCollider_R", 0.8f, kMass / 25);
  eng::GameObject& rear = Child(axles, "Axle_Rear", {0, 0.36f, -1.35f});
  AddWheel(rear, "WheelCollider_L", -0.8f, kMass / 25);
  AddWheel(rear, "WheelCollider_R", 0.8f, kMass / 25);

  eng::GameObject& addons = Child(root, "Other Addons", {0, 0, 0});
  addons.AddComponent<Motrel_OtherAddons>();
  AddPoliceCarCameraMounts(root);
  AddPoliceCarDrivetrain(root);
  AddPoliceCarAssists(root);
  AddPoliceCarLightBar(root);
  AddPoliceCarLamps(root);
  AddPoliceCarBody(root);
  AddPoliceCarCustomization(root);  // after the body: the painter takes the shell's material
  AddVehicleInput(root);  // the player's keys, pad and touch controls (or an AI driver) drive it
  AddPoliceCarSoundAndEffects(root);
  return root;
}

// The box is 1 m thick and centred at -0.5, so its top surface is exactly y = 0. A half size of
// 2500 gives a square 5000 m on a side.
eng::GameObject& BuildVehicleTestGround(float halfSize) {
  eng::GameObject& ground = eng::GameObject::Create("Ground");
  ground.isStatic = true;
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponentWith<eng::BoxCollider>([halfSize](eng::BoxCollider& c) {
    c.size = {halfSize * 2, 1, halfSize * 2};
    c.sharedMaterial = eng::Resources::Load<eng::PhysicMaterial>(kAsphaltMaterial);
  });
  return ground;
}

// Sets up the ground, the manager and the camera before the car, so they are already there when it
// starts. If the template cannot be loaded, the scene stays without a car, reporter or driver.
void BuildVehicleTestScene(bool scriptedDriver) {
  BuildVehicleTestGround(2500.0f);  // room for a run to top speed
  eng::GameObject& manager = eng::GameObject::Create("Motrel_SceneManager");
  manager.AddComponent<Motrel_SceneManager>();
  AddVehicleCameraToScene();
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(kPoliceCarTemplate);
  if (!tpl) {
    eng::Log::Error("[VehicleTest] the police car template is missing");
    return;
  }
  // Starts the car 0.6 m up so that it drops onto its suspension and not into the ground; the
  // reporter's two-second wait covers the settling.
  eng::GameObject& car = eng::Instantiate(*tpl, eng::Vec3{0, 0.6f, 0}, eng::QuatIdentity());
  // BuildVehicleRecordTestScene finds the player's car by this exact name.
  car.SetName("PoliceCar");
  eng::GameObject::Create("VehicleTestReporter").AddComponent<VehicleTestReporter>();
  eng::GameObject::Create("VehicleTestDriver").AddComponentWith<VehicleTestDriver>([&](VehicleTestDriver& d) {
    // Keeps the driver's default phases: 7 s of full throttle, then 10 s of braking.
    if (scriptedDriver) return;
    // The player (or an autoplay script) drives; the driver only reports.
    d.phases.clear();
    // Otherwise the driver would stop and restart the engine of a car that the player is
    // controlling.
    d.startEngine = false;
  });
}

// Call once at startup, before any scene or resource named here is asked for. Two scenes share one
// builder and differ only in who drives: VehicleTest is scripted, VehicleLap is left to the
// player.
void RegisterVehicleContent() {
  DefineVehicleLayers();
  // The ground table finds its materials by these names; the friction values here belong to the
  // physics contact, separate from the tyre stiffness in the table.
  eng::Resources::RegisterAsset(kAsphaltMaterial, [] { return MakeMaterial(kAsphaltMaterial, 0.8f); });
  eng::Resources::RegisterAsset(kGrassMaterial, [] { return MakeMaterial(kGrassMaterial, 0.5f); });
  eng::Resources::RegisterAsset(kSandMaterial, [] { return MakeMaterial(kSandMaterial, 0.4f); });
  eng::Resources::RegisterAsset(kTerrainMaterial, [] { return MakeMaterial(kTerrainMaterial, 0.6f); });
  eng::Resources::RegisterAsset("Motrel_Settings", MakeSettings);
  eng::Resources::RegisterAsset("Motrel_GroundMaterials", MakeGroundMaterials);
  eng::Resources::RegisterAsset("Motrel_ChangableWheels", MakeChangableWheels);
  RegisterVehicleCameraContent();
  eng::Resources::RegisterTemplate(kPoliceCarTemplate, []() -> eng::GameObject& { return BuildPoliceCarTemplate(); });
  eng::SceneManager::Register("VehicleTest", -1, [] { BuildVehicleTestScene(true); });
  eng::SceneManager::Register("VehicleLap", -1, [] { BuildVehicleTestScene(false); });
  RegisterBodyTestScenes();
  RegisterVehicleRecordTestScene();
  RegisterCustomizationContent();
}

}  // namespace content
