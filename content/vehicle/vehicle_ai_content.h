#pragma once
// AI-driven vehicles: the "PoliceCarAI" template (the police car with an input part and an AI
// driver on an add-on hub child) and the "VehicleAITest" scene, where one AI car laps a loop
// of waypoints past an obstacle and through a brake zone, with a parked "Player" car nearby.
#include <vector>

namespace eng {
class GameObject;
}
class Motrel_AIWaypointsContainer;
class Motrel_AIBrakeZone;

namespace content {

inline constexpr const char* kPoliceCarAITemplate = "PoliceCarAI";

eng::GameObject& BuildPoliceCarAITemplate();

struct WaypointSpec {
  float x = 0, z = 0;
  float targetSpeed = 100;  // km/h
};
// A route of waypoints (children in order), built in one batch so the container collects them.
Motrel_AIWaypointsContainer& BuildWaypointRoute(const char* name, const std::vector<WaypointSpec>& points);
// A box trigger on "Ignore Raycast" that slows AI drivers inside it to targetSpeed.
Motrel_AIBrakeZone& BuildBrakeZone(const char* name, float x, float z, float sizeX, float sizeZ, float targetSpeed);

void BuildVehicleAITestScene();
void RegisterVehicleAIContent();

}  // namespace content
