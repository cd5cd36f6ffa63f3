#pragma once
// The vehicles of the scene "Gameplay": parked and drivable templates of the police car, the
// police bike and the helicopter, the views' water filters, the vehicle HUD (gauges, reset
// and siren buttons, enter and exit buttons, the repair and refuel pop-ups, the message box),
// the minimap and marker stand-ins, a refuel station, a barrier and a parked car low on fuel,
// and the vehicles reporter.
#include "engine/core/math.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng
class GameManager;

namespace content {

inline constexpr const char* kParkedPoliceCarTemplate = "ParkedPoliceCar";
inline constexpr const char* kDrivenPoliceCarTemplate = "DrivenPoliceCar";
inline constexpr const char* kParkedPoliceBikeTemplate = "ParkedPoliceBike";
inline constexpr const char* kDrivenPoliceBikeTemplate = "DrivenPoliceBike";
inline constexpr const char* kParkedHelicopterTemplate = "ParkedHelicopter";
inline constexpr const char* kDrivenHelicopterTemplate = "DrivenHelicopter";
inline constexpr const char* kCullLayerName = "Cull";
inline constexpr int kCullLayer = 16;
// Where the scene's props stand.
inline constexpr float kLowFuelCarX = 14, kLowFuelCarZ = -2;
inline constexpr float kLowFuelCarFuel = 6;
inline constexpr float kParkedBikeX = 20, kParkedBikeZ = 290;
inline constexpr float kParkedHelicopterX = 10, kParkedHelicopterZ = 288;
inline constexpr float kRefuelStationX = 40, kRefuelStationZ = 40;
inline constexpr float kBarrierX = 14, kBarrierZ = 300;

void RegisterVehiclesContent();
eng::GameObject& BuildDrivenPoliceCarTemplate();
eng::GameObject& BuildParkedPoliceCarTemplate();
// A parked police car template of that name (the garage's cars park as the police car).
eng::GameObject& BuildParkedPoliceCar(const char* name);
eng::GameObject& BuildDrivenPoliceBikeTemplate();
eng::GameObject& BuildParkedPoliceBikeTemplate();
// The helicopter's forms share the body's centre as their origin (it rests that high over the
// ground), so a parked helicopter left where the body stood is entered without a drop.
eng::GameObject& BuildDrivenHelicopterTemplate();
eng::GameObject& BuildParkedHelicopterTemplate();
// The vehicle HUD and views on the controller (after the scene built its panels).
void BuildVehicleHud(GameManager& gm, eng::Transform& hud);
// A parked vehicle of the template at a point, with the given health and fuel.
eng::GameObject* PlaceParkedVehicle(const char* tpl, eng::Vec3 at, float yaw, float health, float fuel);
// The props of the vehicles' run: station, barrier, low-fuel car, parked bike and helicopter,
// reporter.
void BuildGameplayVehicles(GameManager& gm);

}  // namespace content
