#pragma once
// Helicopter content: the player's helicopter (body, rotors, weapons, fuel tank, cameras,
// HUD and the scene's helicopter settings) with its projectile and effect templates, and the
// "HelicopterTest" scene.

namespace eng {
class GameObject;
}

namespace content {

inline constexpr const char* kHelicopterTemplate = "Helicopter";
inline constexpr const char* kHelicopterBulletTemplate = "HelicopterBullet";
inline constexpr const char* kHelicopterMissileTemplate = "HelicopterMissile";
inline constexpr const char* kHelicopterTestScene = "HelicopterTest";

// The helicopter's throttle slider runs over 0..kHelicopterThrottleMax.
inline constexpr float kHelicopterThrottleMax = 300;
// The radar: its camera's height over what it draws, its field of view, and the face's size.
// Blips show within about 0.32 x kRadarDistance of the helicopter (128 m).
inline constexpr float kRadarDistance = 400;
inline constexpr float kRadarFieldOfView = 20;
inline constexpr float kRadarFaceSize = 200;
// The body's origin sits this far above the ground when the skids rest on it.
inline constexpr float kHelicopterRestHeight = 1.5f;

void RegisterHelicopterContent();

// Builders shared with the tests. The helicopter template's root is a fixed container (the
// HUD canvas must not move with the body); the flying body is its child "HelicopterBody".
eng::GameObject& BuildHelicopterTemplate();
eng::GameObject& BuildHelicopterBulletTemplate();
eng::GameObject& BuildHelicopterMissileTemplate(const char* name = kHelicopterMissileTemplate);
void BuildHelicopterTestScene();

}  // namespace content
