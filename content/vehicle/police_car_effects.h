#pragma once
// The vehicle package's sound and effect content: the settings' clips and effect templates
// (sparks, per-ground smoke, exhaust gas, wheel blur, the telemetry panel), and on the police
// car its sound, particles, level of detail, body tilt, calipers, two exhausts, wheel blur and
// a recorder. Also the vehicle HUD canvas used by the test scenes.

class Motrel_Settings;
class Motrel_GroundMaterials;

namespace eng {
class GameObject;
}

namespace content {

// Clip and template names, for tests and the runner's audio summary.
inline constexpr const char* kEngineLowOnClip = "Engine_Low_On";
inline constexpr const char* kEngineIdleOffClip = "Engine_Idle_Off";
inline constexpr const char* kGearClip = "Gear_Shift_1";
inline constexpr const char* kCrashClip = "Crash_1";
inline constexpr const char* kWindClip = "Wind";
inline constexpr const char* kEngineStartClip = "Engine_Start";

void AddVehicleSoundAndEffectAssets(Motrel_Settings& settings);
void AddGroundParticles(Motrel_GroundMaterials& grounds);
// Adds the parts to a car template's root (after its drivetrain, hub and body).
void AddPoliceCarSoundAndEffects(eng::GameObject& root);
// A screen canvas carrying the HUD manager with speed, unit, rpm and gear texts, indicator
// images, NOS and fuel bars, the rpm gauge and the recorder's state objects.
eng::GameObject& BuildVehicleHud();

}  // namespace content
