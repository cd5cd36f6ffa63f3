#pragma once
// Motorbike content: the police motorbike template (about 230 kg, wheels of radius 0.3 and
// 0.2 m travel, rider models with animator, avatar and hand and foot targets, brake light,
// red and blue light bar with siren, engine sounds, boost effects), the per-wheel surface
// effect, the bike camera with its HUD, the on-screen control canvas, the scene's skid marks
// and the "BikeTest" scene (a "street" ground, a ramp, one bike made active by a bike switch,
// a reporter that prints the bike each second and a line per event).

namespace eng {
class GameObject;
}

class BikeCamera;

namespace content {

inline constexpr const char* kPoliceBikeTemplate = "PoliceBike";
inline constexpr const char* kBikeWheelParticleTemplate = "BikeWheelParticle";
inline constexpr const char* kBikeTestScene = "BikeTest";
inline constexpr const char* kStreetTag = "street";
inline constexpr float kPoliceBikeMass = 230;
// The origin of the bike stands this far above the ground with the wheels at rest.
inline constexpr float kPoliceBikeRideHeight = 0.55f;
// One rider model per selectable character, by character index.
inline constexpr int kBikeRiderCount = 2;

// Names of the control canvas's buttons (what the autoplay script presses).
inline constexpr const char* kBikeThrottleButton = "BikeThrottle";
inline constexpr const char* kBikeReverseButton = "BikeReverse";
inline constexpr const char* kBikeLeftButton = "BikeLeft";
inline constexpr const char* kBikeRightButton = "BikeRight";
inline constexpr const char* kBikeBrakeButton = "BikeBrake";
inline constexpr const char* kBikeBoostButton = "BikeBoost";

eng::GameObject& BuildPoliceBikeTemplate();
eng::GameObject& BuildBikeWheelParticleTemplate();
// The bike camera object (camera, `BikeCamera`, HUD canvas as a child).
eng::GameObject& BuildBikeCamera();
// The on-screen controls; each button calls a handler of the camera on pointer down and up.
eng::GameObject& BuildBikeControls(BikeCamera& camera);
// A scene object with the scene's `Skidmarks` (mesh filter and renderer).
eng::GameObject& BuildBikeSkidmarks();
void BuildBikeTestScene();
void RegisterBikeContent();

}  // namespace content
