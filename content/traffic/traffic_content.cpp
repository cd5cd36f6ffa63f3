/*
 * Builds the traffic car template and a test scene in which pooled cars drive a closed loop of
 * lanes, and registers both. The template is assembled from the root down: body, wheels and lamps
 * come first, because the car controller added at the end points to them. The scene lays the
 * ground and lanes, then loads the template by name, so registration must have run before it. The
 * spawner is created after the lanes, camera, light and no-spawn zone, and a reporter then logs
 * the cars' progress.
 */
#include "content/traffic/traffic_content.h"

#include "content/traffic/traffic_demo_content.h"

#include <cmath>
#include <memory>
#include <string>

#include "aircraft_traffic/traffic/lanix.h"
#include "aircraft_traffic/traffic/lanix_car_controller.h"
#include "aircraft_traffic/traffic/lanix_dont_spawn_around.h"
#include "aircraft_traffic/traffic/lanix_lane.h"
#include "aircraft_traffic/traffic/lanix_scene_manager.h"
#include "aircraft_traffic/traffic/lanix_settings.h"
#include "aircraft_traffic/traffic/lanix_traffic_light.h"
#include "aircraft_traffic/traffic/lanix_traffic_spawner.h"
#include "aircraft_traffic/traffic/lanix_waypoint.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace content {
namespace {

using eng::Vec3;

constexpr float kMass = 1200;
constexpr float kWheelRadius = 0.34f;

// Creates an object placed relative to its parent. The layer is copied once, here, so the parent's
// layer must be set before its children are made; a later change doesn't reach them.
eng::GameObject& Child(eng::GameObject& parent, const char* name, const Vec3& localPosition) {
  eng::GameObject& go = eng::GameObject::Create(name);
  go.transform().SetParent(&parent.transform(), false);
  go.transform().SetLocalPosition(localPosition);
  go.SetLayer(parent.layer());
  return go;
}

eng::WheelCollider& AddWheel(eng::GameObject& parent, const char* name, const Vec3& localPosition) {
  eng::GameObject& w = Child(parent, name, localPosition);
  return w.AddComponentWith<eng::WheelCollider>([](eng::WheelCollider& wc) {
    wc.radius = kWheelRadius;
    wc.mass = 40;
    wc.suspensionDistance = 0.2f;
    wc.forceAppPointDistance = 0.1f;
    wc.SetSuspensionSpring(eng::JointSpring{45000, 2500, 0.5f});
    wc.SetForwardFriction(eng::WheelFrictionCurve{0.4f, 1.0f, 0.8f, 0.5f, 1.25f});
    wc.SetSidewaysFriction(eng::WheelFrictionCurve{0.35f, 1.0f, 0.5f, 0.75f, 1.25f});
  });
}

// Points of an arc about centre from angle a0 to a1 (degrees, 0 = +x, 90 = +z), ends excluded.
std::vector<Vec3> Arc(const Vec3& centre, float radius, float a0, float a1, int steps) {
  std::vector<Vec3> out;
  // Counting from 1 to steps - 1 leaves out both ends: 8 steps from 180 to 0 degrees give 7
  // points, from 157.5 down to 22.5. An end angle below the start runs the arc the other way, and
  // a step count of 1 or less gives no points.
  for (int i = 1; i < steps; ++i) {
    const float a = (a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps)) * eng::Deg2Rad;
    out.push_back(centre + Vec3(std::cos(a), 0, std::sin(a)) * radius);
  }
  return out;
}

// Lamps start dark. The brightness a lamp is meant to reach is stored in the controller's light
// entry, not on the light itself.
eng::Light& AddLamp(eng::GameObject& parent, const char* name, const Vec3& localPosition, float yaw, eng::Color color,
                    eng::LightType type, float range) {
  eng::GameObject& go = Child(parent, name, localPosition);
  go.transform().SetLocalRotation(eng::AngleAxis(yaw, eng::vec3::up));
  return go.AddComponentWith<eng::Light>([&](eng::Light& l) {
    l.type = type;
    l.color = color;
    l.range = range;
    l.intensity = 0;
  });
}

std::vector<Vec3> Line(const Vec3& from, const Vec3& to, int segments) {
  std::vector<Vec3> out;
  // Gives one point more than there are segments: 8 segments over 160 m make 9 points 20 m apart.
  // The count must be at least 1, as it is the divisor.
  for (int i = 0; i <= segments; ++i) out.push_back(from + (to - from) * (static_cast<float>(i) / segments));
  return out;
}

// Logs where each traffic car is every five seconds, for the runner's output.
class TrafficTestReporter final : public eng::Component {
  ENG_COMPONENT(TrafficTestReporter)
  void Start() override { StartRoutine(Report()); }

 private:
  eng::Routine Report() {
    while (true) {
      // Waiting comes first, so the first report appears five seconds after the start, when cars
      // have had time to spawn. There is no wait inside the loop over the vehicles, so one report
      // is written in a single go.
      co_await eng::Wait(5.0f);
      Lanix_SceneManager* registry = Lanix_SceneManager::Instance();
      for (const auto& car : registry->allVehicles) {
        // The registry's list can hold empty entries, and a car may be off any lane; both cases
        // are handled before anything is read from them.
        if (!car) continue;
        Lanix_Lane* lane = car->CurrentLane();
        const Vec3 p = car->transform().position();
        // The gear index counts from 0, so it is logged plus one: index 0 reads as gear 1.
        eng::Log::Infof("[TrafficTest] {} on {} at ({:.1f}, {:.1f}), {:.1f} km/h, gear {}", car->gameObject().name(),
                        lane ? lane->gameObject().name() : std::string("no lane"), p.x, p.z, car->currentSpeed,
                        car->currentGear + 1);
      }
    }
  }
};

}  // namespace

// Both the registration and the template builder call this, so a test can build the car on its
// own. Repeated calls do no harm, because an index that already has a name is left alone.
void DefineTrafficLayers() {
  const std::pair<int, const char*> names[] = {{kLayerTrafficVehicle, "Lanix_TrafficVehicle"},
                                               {kLayerTrafficLight, "Lanix_TrafficLight"}};
  for (auto& [index, name] : names)
    if (eng::Layers::LayerToName(index).empty()) eng::Layers::Define(index, name);
}

eng::GameObject& BuildTrafficCarTemplate() {
  DefineTrafficLayers();
  eng::GameObject& root = eng::GameObject::CreateTemplate("TrafficCar");
  // Must come before the first child is made, since Child and the shell below take their layer
  // from the root.
  root.SetLayer(kLayerTrafficVehicle);
  eng::Rigidbody& rb = root.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& r) {
    r.SetMass(kMass);
    r.SetDrag(0.005f);
    r.SetAngularDrag(0.5f);
    r.SetInterpolation(eng::RigidbodyInterpolation::Interpolate);
  });
  // Body shell: 1.8 m wide, 0.9 m tall from 0.4 m above the ground, 4.4 m long.
  root.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) {
    c.center = {0, 0.85f, 0};
    c.size = {1.8f, 0.9f, 4.4f};
  });
  // Sits 0.4 m below the middle of the body box (0.45 against 0.85), which helps the car resist
  // rolling over in bends.
  eng::GameObject& com = Child(root, "COM", {0, 0.45f, 0});
  // The body's shell as drawn: what a camera framing the car measures.
  eng::GameObject& shell = eng::CreatePrimitive(eng::PrimitiveType::Cube, "Body");
  // The primitive isn't made through Child, so its parent, position and layer are set by hand.
  // Position and scale repeat the box collider's centre and size and must change with them.
  shell.transform().SetParent(&root.transform(), false);
  shell.transform().SetLocalPosition({0, 0.85f, 0});
  shell.transform().SetLocalScale({1.8f, 0.9f, 4.4f});
  shell.SetLayer(root.layer());

  eng::GameObject& colliders = Child(root, "Wheel Colliders", {0, 0, 0});
  // The wheel centres are 0.45 m up and the radius is 0.34 m, which leaves 0.11 m to the ground,
  // within the 0.2 m of suspension travel.
  eng::WheelCollider& fl = AddWheel(colliders, "Wheel_FL", {-0.8f, 0.45f, 1.3f});
  eng::WheelCollider& fr = AddWheel(colliders, "Wheel_FR", {0.8f, 0.45f, 1.3f});
  eng::WheelCollider& rl = AddWheel(colliders, "Wheel_RL", {-0.8f, 0.45f, -1.3f});
  eng::WheelCollider& rr = AddWheel(colliders, "Wheel_RR", {0.8f, 0.45f, -1.3f});
  eng::GameObject& models = Child(root, "Wheel Models", {0, 0, 0});

  eng::GameObject& lamps = Child(root, "Lights", {0, 0, 0});
  const eng::Color white{1, 0.95f, 0.85f, 1}, red{1, 0, 0, 1}, amber{1, 0.6f, 0, 1};
  // One row per lamp: where it sits, which way it faces, and how the controller is to use it. A
  // yaw of 180 turns the rear lamps backwards.
  struct Lamp {
    const char* name;
    Vec3 position;
    float yaw;
    eng::Color color;
    Lanix_CarController::LightType type;
    float intensity;
  };
  using LT = Lanix_CarController::LightType;
  const Lamp lampList[] = {
      {"Headlight_L", {-0.6f, 0.7f, 2.2f}, 0, white, LT::Headlight, 1.5f},
      {"Headlight_R", {0.6f, 0.7f, 2.2f}, 0, white, LT::Headlight, 1.5f},
      {"Brake_L", {-0.6f, 0.8f, -2.2f}, 180, red, LT::Brake, 1},
      {"Brake_R", {0.6f, 0.8f, -2.2f}, 180, red, LT::Brake, 1},
      {"Indicator_L", {-0.8f, 0.8f, -2.2f}, 180, amber, LT::Indicator_L, 1},
      {"Indicator_R", {0.8f, 0.8f, -2.2f}, 180, amber, LT::Indicator_R, 1},
  };
  std::vector<Lanix_CarController::LightEntry> lightEntries;
  for (const Lamp& l : lampList) {
    const bool head = l.type == LT::Headlight;
    Lanix_CarController::LightEntry e;
    // Headlights are spots reaching 40 m; brake lamps and indicators are point lights that only
    // glow over 3 m.
    e.light = &AddLamp(lamps, l.name, l.position, l.yaw, l.color, head ? eng::LightType::Spot : eng::LightType::Point,
                       head ? 40.0f : 3.0f);
    e.lightType = l.type;
    e.intensity = l.intensity;
    // The comparison and the "or" bind before the choice, so brake lamps and headlights get 20 and
    // the indicators 40.
    e.smoothness = l.type == LT::Brake || head ? 20.0f : 40.0f;
    lightEntries.push_back(e);
  }
  eng::AudioClip& engineOn = eng::AudioClip::Create("TrafficEngineOn", 2.0f);
  eng::AudioClip& engineOff = eng::AudioClip::Create("TrafficEngineOff", 2.0f);
  eng::AudioClip& hornClip = eng::AudioClip::Create("TrafficHorn", 0.8f);

  // Added last because the setup takes pointers to the body, the centre of mass, the wheels, the
  // lamps and the clips made above.
  root.AddComponentWith<Lanix_CarController>([&](Lanix_CarController& car) {
    car.rigid = &rb;
    car.COM = &com.transform();
    car.vehicleType = VehicleType::Sedan;
    car.engineTorque = 260;
    car.maxEngineTorqueAtRPM = 4000;
    car.maximumSpeed = 140;
    car.gearShiftUpRPM = 4000;  // a calm city car: up early, down late
    car.gearShiftDownRPM = 2500;
    car.brakeTorque = 1200;
    car.steerAngle = 40;
    // Signed half sizes of the body box: 4.4 / 2, 1.8 / 2 and 0.9 / 2. Resizing the collider means
    // changing these as well.
    car.bounds = {2.2f, -2.2f, -0.9f, 0.9f, 0.45f, -0.45f};
    car.raycastOrigin = {0, 0.6f, 0};  // bumper height, clear of the road
    car.canTakeover = true;
    car.checkUpsideDown = true;
    car.lights = lightEntries;
    car.engineSoundOn = &engineOn;
    car.engineSoundOff = &engineOff;
    car.horn = &hornClip;
    const char* modelNames[4] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
    eng::WheelCollider* wcs[4] = {&fl, &fr, &rl, &rr};
    // The name and collider arrays share one order, front left, front right, rear left, rear
    // right, and the front test below relies on it.
    for (int i = 0; i < 4; ++i) {
      Lanix_CarController::Wheel w;
      w.wheelCollider = wcs[i];
      // Both wheel groups sit at the root's origin, so the collider's local position also puts the
      // model's transform right on its wheel.
      w.wheelModel = &Child(models, modelNames[i], wcs[i]->transform().localPosition()).transform();
      const bool front = i < 2;
      // Front wheels steer, rear wheels drive, and all four brake.
      w.isSteering = front;
      w.isTraction = !front;
      w.isBraking = true;
      car.wheels.push_back(w);
    }
  });
  return root;
}

eng::GameObject& BuildTrafficTestGround(float halfSize) {
  eng::GameObject& ground = eng::GameObject::Create("Ground");
  ground.isStatic = true;
  ground.transform().SetPosition({0, -0.5f, 0});
  ground.AddComponentWith<eng::BoxCollider>([halfSize](eng::BoxCollider& c) { c.size = {halfSize * 2, 1, halfSize * 2}; });
  return ground;
}

std::vector<Vec3> LanePointsOnLine(const Vec3& from, const Vec3& to, int segments) { return Line(from, to, segments); }
std::vector<Vec3> LanePointsOnArc(const Vec3& centre, float radius, float a0, float a1, int steps) {
  return Arc(centre, radius, a0, a1, steps);
}

// Joins three lanes into a ring: the north straight (9 points), the top bend with the south
// straight (7 + 9) and the bottom bend (7). The straights own the corner points, because the arcs
// leave their ends out; otherwise two waypoints would lie on the same spot, for example at (60,
// 80).
std::vector<Lanix_Lane*> BuildTrafficTestLoop() {
  // This radius belongs to the waypoints; the bends themselves have a radius of 30 m.
  constexpr float kRadius = 1.5f, kSpeed = 50;
  // North along x = 0, over the top bend (centre (30, 80)), south along x = 60, back through
  // the bottom bend (centre (30, -80)).
  std::vector<Vec3> north = Line({0, 0, -80}, {0, 0, 80}, 8);
  std::vector<Vec3> topAndSouth = Arc({30, 0, 80}, 30, 180, 0, 8);
  for (const Vec3& p : Line({60, 0, 80}, {60, 0, -80}, 8)) topAndSouth.push_back(p);
  // Going from 0 to -180 passes through -90, so the bend bulges south to z = -110 and comes round
  // to the start of the north straight.
  std::vector<Vec3> bottom = Arc({30, 0, -80}, 30, 0, -180, 8);

  Lanix_Lane& a = Lanix::CreateNewLaneWithWaypoints(north, kRadius, kSpeed);
  Lanix_Lane& b = Lanix::CreateNewLaneWithWaypoints(topAndSouth, kRadius, kSpeed);
  Lanix_Lane& c = Lanix::CreateNewLaneWithWaypoints(bottom, kRadius, kSpeed);
  Lanix_Lane* lanes[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    Lanix_Waypoint* last = Lanix::FindLastWaypointOfLane(*lanes[i]);
    // The remainder closes the ring: lane 2 leads back to lane 0. A lane without waypoints would
    // give null and stay unconnected.
    Lanix_Waypoint* first = Lanix::FindFirstWaypointOfLane(*lanes[(i + 1) % 3]);
    if (last && first) last->interConnectionWaypoint = first;
  }
  // Runs in a loop of its own, so each lane is updated only after all the connections are in
  // place.
  for (Lanix_Lane* l : lanes) l->UpdateLane();
  return {&a, &b, &c};
}

eng::GameObject& BuildTrafficTestCamera() {
  // High above the middle of the loop, looking north along it.
  eng::GameObject& go = eng::GameObject::Create("TrafficTestCamera");
  go.SetTag("MainCamera");
  go.transform().SetPosition(kTrafficTestCameraPosition);
  // Tilts the view 30 degrees down: from 40 m up, its centre meets the ground about 69 m ahead,
  // near z = 49.
  go.transform().SetRotation(eng::AngleAxis(30, eng::vec3::right));
  go.AddComponent<eng::Camera>();
  return go;
}

Lanix_TrafficLight& BuildTrafficTestLight() {
  // At the side of the north straight; its stop line spans that lane only.
  eng::GameObject& light = eng::GameObject::Create("TrafficLight");
  light.transform().SetPosition({3, 0, kTrafficTestStopLineZ});
  // The offset of -3 cancels the post's x of 3 and centres the line on the north lane. The 5 m
  // wide box then covers x from -2.5 to 2.5, far from the south lane at x = 60.
  eng::GameObject& line = Child(light, "StopLine", {-3, 1, 0});
  eng::BoxCollider& box = line.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
    b.size = {5, 2, 0.5f};
    // A trigger, so cars can detect the line without colliding with it.
    b.isTrigger = true;
  });
  eng::Renderer* lamps[3] = {};
  eng::Light* sources[3] = {};
  const char* names[3] = {"Red", "Yellow", "Green"};
  for (int i = 0; i < 3; ++i) {
    // Red is on top at 3.2 m, yellow at 2.8 and green at 2.4. The same order indexes the lamp and
    // source arrays used below.
    eng::GameObject& lamp = Child(light, names[i], {0, 3.2f - 0.4f * i, 0});
    lamps[i] = &lamp.AddComponentWith<eng::MeshRenderer>([](eng::MeshRenderer& r) {
      r.SetSharedMaterial(&eng::Material::Create("TrafficLamp"));
    });
    sources[i] = &lamp.AddComponentWith<eng::Light>([](eng::Light& l) {
      l.type = eng::LightType::Point;
      l.range = 4;
      l.intensity = 0;
    });
  }
  return light.AddComponentWith<Lanix_TrafficLight>([&](Lanix_TrafficLight& t) {
    t.triggerCollider = &box;
    t.redLight = lamps[0];
    t.yellowLight = lamps[1];
    t.greenLight = lamps[2];
    t.redLightSource = sources[0];
    t.yellowLightSource = sources[1];
    t.greenLightSource = sources[2];
    // The three phases add up to 29 s.
    t.redTimer = 15;  // a short cycle, so a run of the scene sees every phase
    t.greenTimer = 12;
    t.yellowTimer = 2;
  });
}

Lanix_DontSpawnAround& BuildTrafficTestNoSpawnZone() {
  // Over the bottom bend: nothing appears where the south straight turns back north.
  eng::GameObject& go = eng::GameObject::Create("NoTrafficAtBottomBend");
  go.transform().SetPosition(kTrafficTestNoSpawnCentre);
  // The 25 m circle covers the middle of the bend, whose lowest point is 10 m from the centre, but
  // not the ends of the straights, which are about 36 m away.
  return go.AddComponentWith<Lanix_DontSpawnAround>([](Lanix_DontSpawnAround& z) { z.radius = kTrafficTestNoSpawnRadius; });
}

Lanix_TrafficSpawner& BuildTrafficTestSpawner(eng::GameObject& carTemplate) {
  eng::GameObject& go = eng::GameObject::Create("Lanix_TrafficSpawner");
  return go.AddComponentWith<Lanix_TrafficSpawner>([&](Lanix_TrafficSpawner& s) {
    // The template must carry a Lanix_CarController, since that component is what goes into the
    // list. The pool holds 4 cars and at most 3 may be active, so one is left in reserve.
    s.trafficVehicles.push_back({carTemplate.GetComponent<Lanix_CarController>(), kTrafficTestPoolSize});
    s.maximumActiveVehicles = kTrafficTestMaxActive;
    s.radius = 160;  // the whole loop lies within 120 m of the camera's ground point
    s.checkMainCameraRuntime = true;
  });
}

void BuildTrafficTestScene() {
  BuildTrafficTestGround();
  BuildTrafficTestLoop();
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(kTrafficCarTemplate);
  // Without the template the scene keeps its ground and lanes but gets no camera, light, zone,
  // spawner or reporter.
  if (!tpl) {
    eng::Log::Error("[TrafficTest] the traffic car template is missing");
    return;
  }
  // The cars come from the spawner's pool: a car placed outside it could be placed on.
  BuildTrafficTestCamera();
  BuildTrafficTestLight();
  BuildTrafficTestNoSpawnZone();
  BuildTrafficTestSpawner(*tpl);
  eng::GameObject::Create("TrafficTestReporter").AddComponent<TrafficTestReporter>();
}

void RegisterTrafficContent() {
  DefineTrafficLayers();
  eng::Resources::RegisterAsset("Lanix_Settings", [] {
    auto settings = std::make_shared<Lanix_Settings>();
    settings->SetName("Lanix_Settings");
    // The cast gives the callback a pointer to the base Asset as its return type instead of one to
    // Lanix_Settings.
    return std::static_pointer_cast<eng::Asset>(settings);
  });
  // The return type is spelled out because a lambda would otherwise deduce a plain GameObject and
  // return by value, not the template itself.
  eng::Resources::RegisterTemplate(kTrafficCarTemplate, []() -> eng::GameObject& { return BuildTrafficCarTemplate(); });
  // An index of -1 claims no fixed place in the build list, unlike the start-up scenes, so the
  // test scene is found by its name.
  eng::SceneManager::Register("TrafficTest", -1, BuildTrafficTestScene);
  RegisterTrafficDemoContent();
}

}  // namespace content
