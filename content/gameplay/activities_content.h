#pragma once
// The gameplay scene's activities: a speed camera (80 km/h, pays 100) and a 100 km/h gate on
// the 300 m straight east of the plaza, two cash pickups and a line of stunt cash, a scored
// parking spot at the straight's end and an older spot south of the plaza, a stunt road and its
// goal, the jump platform with its manager and button, a ramp with its goal, the HUD objects
// they show (flash, slow bar, capture, parking and ramp panels, coin animation, fill bars) and a
// reporter of their state.
namespace eng {
class Transform;
}
class GameManager;

namespace content {

void BuildGameplayActivities(GameManager& gm, eng::Transform& hud);

}  // namespace content
