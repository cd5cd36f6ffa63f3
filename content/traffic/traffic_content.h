#pragma once
// Traffic content: the traffic-car template and the "TrafficTest" scene, a flat ground with a
// closed loop of three connected lanes and two traffic cars driving it.
#include <vector>

namespace eng {
class GameObject;
}
class Lanix_Lane;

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
// The test loop: a straight north, a right-hand bend over the top and a straight south, and a
// bend at the bottom back to the start; each lane's end leads into the next lane.
std::vector<Lanix_Lane*> BuildTrafficTestLoop();
void BuildTrafficTestScene();

}  // namespace content
