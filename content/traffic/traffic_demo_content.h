#pragma once
// The "TrafficDemo" scene: the traffic test loop with a pool of twelve cars, the demo camera
// following one of them as the main camera, and the demo panel that changes the spawner's
// settings while the traffic runs; a reporter prints the panel's counter each second.
namespace eng {
class GameObject;
}
class Lanix_Demo;

namespace content {

inline constexpr const char* kTrafficDemoScene = "TrafficDemo";
inline constexpr int kTrafficDemoPoolSize = 12;
inline constexpr int kTrafficDemoStartVehicles = 4;
// The intensity slider's top, where the stress button shows.
inline constexpr float kTrafficDemoIntensityMax = 10;

// The panel (a canvas with its controls bound to the demo), made in the current scene.
Lanix_Demo& BuildTrafficDemoPanel();
void BuildTrafficDemoScene();
void RegisterTrafficDemoContent();

}  // namespace content
