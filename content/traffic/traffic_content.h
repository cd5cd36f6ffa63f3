#pragma once
// Traffic content: the traffic-car template and the "TrafficTest" scene, a flat ground with a
// closed loop of three connected lanes, a traffic spawner whose small pool of cars drives it
// around the scene's camera, a traffic light with a stop line on the north straight and a
// no-spawn zone over the bottom bend.
#include <vector>

#include "engine/core/math.h"

namespace eng {
class GameObject;
}
class Lanix_Lane;
class Lanix_TrafficLight;
class Lanix_TrafficSpawner;
class Lanix_DontSpawnAround;

namespace content {

inline constexpr const char* kTrafficCarTemplate = "TrafficCar";
inline constexpr int kLayerTrafficVehicle = 16;
inline constexpr int kLayerTrafficLight = 17;

// Names the traffic layers "Lanix_TrafficVehicle" and "Lanix_TrafficLight" (when unnamed).
void DefineTrafficLayers();
void RegisterTrafficContent();

// Builders shared with the tests.
eng::GameObject& BuildTrafficCarTemplate();
// A static ground with its top at y = 0.
eng::GameObject& BuildTrafficTestGround(float halfSize = 300.0f);
// Lane points: from `from` to `to` in equal segments, both ends included; and the inner points
// of an arc about centre from angle a0 to a1 (degrees, 0 = +x, 90 = +z), ends left out.
std::vector<eng::Vec3> LanePointsOnLine(const eng::Vec3& from, const eng::Vec3& to, int segments);
std::vector<eng::Vec3> LanePointsOnArc(const eng::Vec3& centre, float radius, float a0, float a1, int steps);
// The test loop: a straight north, a right-hand bend over the top and a straight south, and a
// bend at the bottom back to the start; each lane's end leads into the next lane.
std::vector<Lanix_Lane*> BuildTrafficTestLoop();
// The scene's camera (tagged "MainCamera"), traffic light, no-spawn zone and spawner.
inline constexpr float kTrafficTestStopLineZ = 20;
inline const eng::Vec3 kTrafficTestCameraPosition{30, 40, -20};
inline const eng::Vec3 kTrafficTestNoSpawnCentre{30, 0, -100};
inline constexpr float kTrafficTestNoSpawnRadius = 25;
inline constexpr int kTrafficTestPoolSize = 4;
inline constexpr int kTrafficTestMaxActive = 3;
eng::GameObject& BuildTrafficTestCamera();
Lanix_TrafficLight& BuildTrafficTestLight();
Lanix_DontSpawnAround& BuildTrafficTestNoSpawnZone();
Lanix_TrafficSpawner& BuildTrafficTestSpawner(eng::GameObject& carTemplate);
void BuildTrafficTestScene();

}  // namespace content
