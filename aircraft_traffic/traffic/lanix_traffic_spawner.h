#pragma once
// Keeps a small, fixed pool of traffic cars alive around the camera. The pool is made once at
// creation (all cars off); every checkTrafficPerSecond seconds idle cars are placed on random
// waypoints in the ring between closeRadius and radius around the spawner and switched on when
// the spot is free, and each frame the cars that drove beyond radius are switched off again so
// a later check can place them elsewhere. Late in each frame the spawner follows the camera.
//
// At its first frame it announces itself; the traffic registry keeps only the newest spawner
// of a scene (it destroys an older one's object).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"

namespace eng {
class Camera;
class GameObject;
}  // namespace eng

class Lanix_CarController;
class Lanix_Waypoint;

class Lanix_TrafficSpawner final : public eng::Component {
  ENG_COMPONENT(Lanix_TrafficSpawner)

  // One entry of the pool recipe: a car template (with a Lanix_CarController) and its copies.
  struct TrafficVehicle {
    eng::Ref<Lanix_CarController> trafficVehicle;
    int amount = 1;
  };
  enum class FollowType { FollowCamera = 0, ParentCamera = 1, Off = 2 };

  std::vector<TrafficVehicle> trafficVehicles;
  int maximumActiveVehicles = 6;
  float radius = 300;       // metres: cars are placed and kept within this distance
  float closeRadius = 150;  // metres: no car is placed nearer than this
  bool autoCalculateCloseRadius = true;   // closeRadius := radius / 2 each frame
  bool ignoreCloseRadiusOnEnable = true;  // right after enabling, place cars close by too
  eng::Ref<eng::Camera> mainCamera;
  bool checkMainCameraRuntime = false;  // take the scene's main camera while mainCamera is empty
  FollowType followType = FollowType::FollowCamera;
  bool dontSpawnBehindCamera = false;
  bool disableVehiclesBehindCamera = false;
  float distanceToDisable = 50;  // metres: only cars this far behind the camera are switched off
  std::vector<eng::Ref<Lanix_CarController>> spawnedTrafficVehicles;  // the pool
  eng::Ref<eng::GameObject> container;
  int checkTrafficPerSecond = 1;  // seconds between checks
  bool isNight = false;
  std::vector<eng::Ref<Lanix_Waypoint>> waypointsInRadius;

  static inline eng::Event<Lanix_TrafficSpawner*> OnSpawnerSpawned;

  // The periodic placement and clean-up (reached by name).
  void Check();
  // Whether a car just placed may be switched on: not within 15 m of an active car of the
  // pool, on a lane that allows its type, outside every enabled no-spawn zone and, when
  // dontSpawnBehindCamera is set, in front of the camera.
  bool CheckTraffic(Lanix_CarController* car) const;
  // Switches the car on or off; a car switched on gets a 5 m/s push along its own forward axis.
  void ActivateVehicle(Lanix_CarController* car, bool active);
  void DeactivateVehicle(Lanix_CarController* car);
  // Refills waypointsInRadius with the registry's waypoints in the ring.
  void GetClosestWaypoints();
  // Hands isNight to every car of the pool.
  void CheckIsNight();
  // Places cars at any distance for checkTrafficPerSecond + 0.1 s, then restores closeRadius
  // and autoCalculateCloseRadius.
  eng::Routine IgnoreCloseRadius();

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  // True when the car lies behind the camera as seen from the spawner.
  bool BehindCamera(const Lanix_CarController& car) const;
  void RestoreCloseRadius();

  // The values IgnoreCloseRadius holds back while it runs.
  struct HeldCloseRadius {
    bool held = false;
    float closeRadius = 0;
    bool autoCalculate = false;
  };
  eng::Transient<HeldCloseRadius> held_;
  eng::Transient<eng::RoutineHandle> ignoreCloseRadius_;
};
