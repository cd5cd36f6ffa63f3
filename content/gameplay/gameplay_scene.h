#pragma once
// The scene "Gameplay": ground, the on-foot officer with the third-person camera, the vehicle
// camera, the spawn point of the chosen police car, the rank canvas that takes the XP, the
// automatic-interstitial timer and the gameplay controller with its HUD and panels.
namespace eng {
class GameObject;
}
class GameManager;

namespace content {

inline constexpr const char* kGameplayScene = "Gameplay";
// After the front end's scenes: menu (3), car, character and mode selection (4 to 6).
inline constexpr int kGameplayBuildIndex = 7;

// Where the first chase's mission trigger stands, south-west of the checks' plaza.
inline constexpr float kChaseTriggerX = -22, kChaseTriggerZ = -8;
// Where the follow mission's suspect starts (its route runs north, then west).
inline constexpr float kFollowStartX = -40, kFollowStartZ = -40;

// Builds the scene's objects in the active scene and returns its controller.
GameManager& BuildGameplayScene();
// The missions part of it: the call manager, the suspect's lane loop, the chase and its
// trigger, the missions reporter.
void BuildGameplayMissions(GameManager& gm);
void RegisterGameplayScene();

}  // namespace content
