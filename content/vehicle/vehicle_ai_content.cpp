/*
 * Builds the AI-driven police car, routes and brake zones, and a test scene that puts them
 * together. The AI template is the ordinary police car plus a driver object; it knows no route, so
 * the scene hands it one after instantiating the car. Both cars are loaded by name, so their
 * templates must be registered before the scene is built. A reporter then polls the driver every
 * frame and logs what changed.
 */
#include "content/vehicle/vehicle_ai_content.h"

#include <string>

#include "content/vehicle/vehicle_content.h"
#include "content/vehicle/vehicle_input_actions.h"
#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "vehicle/core/motrel_ai_waypoints.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/parts/motrel_ai.h"
#include "vehicle/core/parts/motrel_other_addons.h"

namespace content {

namespace {

// One line a second of the AI car's state, and one line per event it goes through.
class VehicleAITestReporter : public eng::Component {
  ENG_COMPONENT(VehicleAITestReporter)
 public:
  // Each event is found by comparing the driver's state with the copy kept from earlier frames,
  // then updating the copy, so a change is logged once. The event checks must stay above the
  // once-a-second return near the end, or they would run only when a status line is due.
  void Update() override {
    Motrel_AI* ai = eng::FindObjectOfType<Motrel_AI>();
    Motrel_CarController* cc = ai ? ai->CarController() : nullptr;
    if (!cc) return;
    // Taking over the current index here keeps the starting waypoint from being logged as one just
    // passed.
    if (!seen_) {
      seen_ = true;
      index_ = ai->currentWaypointIndex;
      const int count = ai->waypointsContainer ? static_cast<int>(ai->waypointsContainer->waypoints.size()) : 0;
      eng::Log::Infof("[VehicleAITest] AI '{}' follows {} waypoints, stops after lap {}", cc->gameObject().name(),
                      count, ai->stopLap);
    }
    // Testing for a difference rather than an increase also catches the index going back to 0 at
    // the end of a lap.
    if (ai->currentWaypointIndex != index_) {
      eng::Log::Infof("[VehicleAITest] waypoint passed at {:.1f} km/h, next {} (passed {})", cc->absoluteSpeed(),
                      ai->currentWaypointIndex, ai->totalWaypointsPassed);
      index_ = ai->currentWaypointIndex;
    }
    if (ai->lap != lap_) {
      eng::Log::Infof("[VehicleAITest] lap {} done at {:.1f} s", ai->lap, eng::Time::timeSinceLevelLoad());
      lap_ = ai->lap;
    }
    Motrel_AIBrakeZone* zone = ai->brakeZone.get();
    // Moving straight from one zone into another logs only the entry; the leaving line needs a
    // frame with no zone.
    if (zone != zone_.get()) {
      if (zone)
        eng::Log::Infof("[VehicleAITest] entered brake zone '{}' ({:.0f} km/h) at {:.1f} km/h", zone->gameObject().name(),
                        zone->targetSpeed, cc->absoluteSpeed());
      else
        eng::Log::Infof("[VehicleAITest] left brake zone at {:.1f} km/h", cc->absoluteSpeed());
      zone_ = zone;
    }
    if (ai->raycasting != raycasting_) {
      raycasting_ = ai->raycasting;
      if (raycasting_)
        eng::Log::Infof("[VehicleAITest] obstacle '{}' ahead, ray steering {:.2f}",
                        ai->obstacle ? ai->obstacle->name() : std::string("(centre)"), ai->rayInput);
      else
        eng::Log::Info("[VehicleAITest] way clear");
    }
    const bool holding = ai->stopAfterLap && ai->lap >= ai->stopLap;
    // Held by the handbrake, the stuck timer runs but the hold wins; nothing to report.
    if (ai->reversingNow != reversing_ && !holding) {
      reversing_ = ai->reversingNow;
      eng::Log::Info(reversing_ ? "[VehicleAITest] stuck: backing out" : "[VehicleAITest] driving on");
    }
    // The lap count is reached while the car is still rolling, so this waits for less than 1 km/h.
    // The flag is never cleared, which keeps it to one line.
    if (holding && !holding_ && cc->absoluteSpeed() < 1) {
      holding_ = true;
      const eng::Vec3 p = cc->transform().position();
      eng::Log::Infof("[VehicleAITest] final hold after {} laps at ({:.1f}, {:.1f}), handbrake {:.0f}", ai->lap, p.x,
                      p.z, ai->handbrakeInput);
    }
    next_ -= eng::Time::deltaTime();
    if (next_ > 0) return;
    // Adding 1 instead of resetting to 1 carries the overshoot over: at -0.02 the next wait is
    // 0.98 s, so the lines don't drift.
    next_ += 1;
    const eng::Vec3 p = cc->transform().position();
    eng::Log::Infof(
        "[VehicleAITest] t {:.0f} s: ({:.1f}, {:.1f}) {:.1f} km/h, waypoint {}, lap {}, throttle {:.2f} brake {:.2f} "
        "steer {:.2f} handbrake {:.0f}",
        eng::Time::timeSinceLevelLoad(), p.x, p.z, cc->absoluteSpeed(), ai->currentWaypointIndex, ai->lap,
        ai->throttleInput, ai->brakeInput, ai->steerInput, ai->handbrakeInput);
  }

 private:
  bool seen_ = false, raycasting_ = false, reversing_ = false, holding_ = false;
  int index_ = 0, lap_ = 0;
  float next_ = 1;
  eng::Ref<Motrel_AIBrakeZone> zone_;
};

}  // namespace

eng::GameObject& BuildPoliceCarAITemplate() {
  eng::GameObject& root = BuildPoliceCarTemplate();
  root.SetName(kPoliceCarAITemplate);
  // The template's input part is what the driver feeds.
  eng::Transform* hub = root.transform().Find("Other Addons");
  // The driver gets its own child object under the hub, or under the root if the hub is not found.
  eng::GameObject& ai = eng::GameObject::Create("AI");
  ai.transform().SetParent(hub ? hub : &root.transform(), false);
  ai.SetLayer(root.layer());
  ai.AddComponent<Motrel_AI>();
  return root;
}

// The order of points gives both the child order and the names, from Waypoint_0 up. The batch
// stays open until the return, so the container and its waypoints are complete when it closes.
Motrel_AIWaypointsContainer& BuildWaypointRoute(const char* name, const std::vector<WaypointSpec>& points) {
  eng::BuildBatch batch;
  eng::GameObject& go = eng::GameObject::Create(name);
  Motrel_AIWaypointsContainer& route = go.AddComponent<Motrel_AIWaypointsContainer>();
  int i = 0;
  for (const WaypointSpec& p : points) {
    eng::GameObject& w = eng::GameObject::Create("Waypoint_" + std::to_string(i++));
    w.transform().SetParent(&go.transform(), false);
    w.transform().SetPosition({p.x, 0, p.z});
    w.AddComponent<Motrel_Waypoint>().targetSpeed = p.targetSpeed;
  }
  return route;
}

Motrel_AIBrakeZone& BuildBrakeZone(const char* name, float x, float z, float sizeX, float sizeZ, float targetSpeed) {
  eng::BuildBatch batch;
  eng::GameObject& go = eng::GameObject::Create(name);
  // With a height of 4 centred at 1.5, the box spans y -0.5 to 3.5 and so reaches below ground
  // level.
  go.transform().SetPosition({x, 1.5f, z});
  go.AddComponentWith<eng::BoxCollider>([&](eng::BoxCollider& c) {
    c.isTrigger = true;
    c.size = {sizeX, 4, sizeZ};
  });
  Motrel_AIBrakeZone& zone = go.AddComponent<Motrel_AIBrakeZone>();
  zone.targetSpeed = targetSpeed;
  return zone;
}

void BuildVehicleAITestScene() {
  eng::GameObject& ground = BuildVehicleTestGround(110.0f);
  ground.navigationStatic = true;
  // Coarse voxels are plenty for a flat loop and keep the bake short.
  eng::NavMeshBuildSettings nav = eng::NavMesh::buildSettings();
  nav.voxelSize = 0.5f;
  nav.agentRadius = 1.0f;
  // The settings were changed in a local copy, so they take effect only once handed back; the
  // other values stay as they were.
  eng::NavMesh::SetBuildSettings(nav);

  eng::GameObject::Create("Motrel_SceneManager").AddComponent<Motrel_SceneManager>();

  // A rounded rectangle, 160 by 90 m, driven clockwise: quick straights, slow corners.
  Motrel_AIWaypointsContainer& route = BuildWaypointRoute(
      "AI Waypoints", {{40, -45, 90}, {78, -25, 40}, {78, 25, 60}, {40, 45, 50},
                       {-40, 45, 90}, {-78, 25, 40}, {-78, -25, 60}, {-40, -45, 50}});
  {
    // The inner scope closes the batch as soon as the container's list is filled.
    eng::BuildBatch batch;
    eng::GameObject& zones = eng::GameObject::Create("AI Brake Zones");
    Motrel_AIBrakeZonesContainer& container = zones.AddComponent<Motrel_AIBrakeZonesContainer>();
    // Covers x -12 to 12 and z 38 to 52, across the straight from (40, 45) to (-40, 45), and asks
    // for 30 km/h there.
    Motrel_AIBrakeZone& zone = BuildBrakeZone("Brake Zone North", 0, 45, 24, 14, 30);
    // The zone was placed in world space, so true keeps it where it is under its new parent.
    zone.transform().SetParent(&zones.transform(), true);
    container.brakeZones.emplace_back(&zone);
  }

  // A post just left of the south straight, for the rays to steer around.
  eng::GameObject& post = eng::GameObject::Create("Obstacle");
  post.isStatic = true;
  // The near face is at z -43.7, 1.3 m from the route's line at z -45. A body 1.8 m wide centred
  // on that line would pass with 0.4 m to spare.
  post.transform().SetPosition({15, 0.75f, -43.2f});
  post.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {1, 1.5f, 1}; });

  // The player's car, parked inside the loop.
  if (eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(kPoliceCarTemplate)) {
    eng::GameObject& player = eng::Instantiate(*tpl, eng::Vec3{-50, 0.6f, 0}, eng::QuatIdentity());
    player.SetName("PlayerCar");
    player.SetTag("Player");
  }

  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(kPoliceCarAITemplate);
  if (!tpl) {
    eng::Log::Error("[VehicleAITest] the AI police car template is missing");
    return;
  }
  // A yaw of 90 degrees turns the nose from +z to +x, towards the first waypoint 40 m ahead.
  eng::GameObject& car = eng::Instantiate(*tpl, eng::Vec3{0, 0.6f, -45}, eng::FromEuler(0, 90, 0));
  car.SetName("AICar");
  // The search goes through the children because the driver sits on the "AI" object below the hub,
  // not on the root.
  if (Motrel_AI* ai = car.GetComponentInChildren<Motrel_AI>()) {
    ai->waypointsContainer = &route;
    ai->stopAfterLap = true;
    ai->stopLap = 2;
  }
  eng::GameObject::Create("VehicleAITestReporter").AddComponent<VehicleAITestReporter>();
}

// Only builders are registered here. The parked car's template is not among them, and without it
// the scene simply has no player car, whereas a missing AI template ends the build with an error.
void RegisterVehicleAIContent() {
  eng::Resources::RegisterTemplate(kPoliceCarAITemplate,
                                   []() -> eng::GameObject& { return BuildPoliceCarAITemplate(); });
  eng::SceneManager::Register("VehicleAITest", -1, [] { BuildVehicleAITestScene(); });
}

}  // namespace content
