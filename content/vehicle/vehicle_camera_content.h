#pragma once
// The vehicle camera's content: the camera rig template ("Motrel_Camera"), the police car's
// body shell and camera mounts, and the orbit drag panel of the test scene.

namespace eng {
class GameObject;
}

namespace content {

inline constexpr const char* kVehicleCameraTemplate = "Motrel_Camera";

// Rig → "Pivot" → "MainCamera" (the scene's main camera).
eng::GameObject& BuildVehicleCameraTemplate();
// The rendered body shell (what the camera's auto-focus measures) and the hood and wheel
// camera mounts under an exterior-cameras add-on of the hub "Other Addons".
void AddPoliceCarCameraMounts(eng::GameObject& root);
// A rig from the template and a full-screen drag panel that orbits it. Build it before the
// player's vehicle so the vehicle's registration hands the rig its target.
void AddVehicleCameraToScene();
void RegisterVehicleCameraContent();

}  // namespace content
