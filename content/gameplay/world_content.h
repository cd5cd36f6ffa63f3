#pragma once
// The gameplay scene's small world props: the pet dog with its ball, a ringing telephone
// booth, a panel trigger, a facing sign, knock-away props along the chase's route, the ferris
// wheel and a pond, with a reporter that prints what they do.
namespace eng {
class GameObject;
class Transform;
}  // namespace eng
class GameManager;

namespace content {

// North of the spawn, west of the traffic loop's x = 0 lane: the ferris wheel's hub and,
// north-west of its exit, the pond (x -26 to -14, z 21 to 29).
inline constexpr float kFerrisWheelX = -8, kFerrisWheelZ = 24;
inline constexpr float kWaterX = -20, kWaterZ = 25;

// The dog follows officer; hud takes the ball button, the panel trigger's panel and the wheel's
// enter button, and is the HUD the ride hides (gm.genericCanvas).
void BuildGameplayWorld(GameManager& gm, eng::GameObject& officer, eng::Transform& hud);

}  // namespace content
