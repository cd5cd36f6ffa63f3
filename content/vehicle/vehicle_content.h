#pragma once
// Vehicle content: layers, the vehicle settings assets (behaviour presets, ground materials),
// the police-car template and the "VehicleTest" scene.

namespace eng {
class GameObject;
}

namespace content {

inline constexpr int kLayerMotrelVehicle = 12;
inline constexpr int kLayerMotrelWheelCollider = 13;
inline constexpr int kLayerMotrelDetachablePart = 14;
inline constexpr int kLayerMotrelProp = 15;

// Names of the physic materials the ground-material table refers to (resources).
inline constexpr const char* kAsphaltMaterial = "Motrel_Asphalt";
inline constexpr const char* kGrassMaterial = "Motrel_Grass";
inline constexpr const char* kSandMaterial = "Motrel_Sand";
// Terrains carry their own material: the ground is then read from their painted layers.
inline constexpr const char* kTerrainMaterial = "Motrel_Terrain";

inline constexpr const char* kPoliceCarTemplate = "PoliceCar";

// Behaviour presets the game selects by index.
inline constexpr int kBehaviorDrift = 1;
inline constexpr int kBehaviorNormal = 3;

void DefineVehicleLayers();
void RegisterVehicleContent();

// Builders shared with the tests.
eng::GameObject& BuildPoliceCarTemplate();
// A flat static ground of the given half size, surfaced with asphalt.
eng::GameObject& BuildVehicleTestGround(float halfSize = 200.0f);
// With the scripted driver ("VehicleTest") or left to the player ("VehicleLap").
void BuildVehicleTestScene(bool scriptedDriver);

}  // namespace content
