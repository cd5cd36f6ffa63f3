#pragma once
// The gameplay scene's speed activities and cash pickups: a speed camera (80 km/h, pays 100)
// and a 100 km/h gate on the 300 m straight east of the plaza, two cash pickups and a line of
// stunt cash, and the HUD objects they show (flash, slow bar, capture panel, coin animation).
namespace eng {
class Transform;
}
class GameManager;

namespace content {

void BuildGameplayActivities(GameManager& gm, eng::Transform& hud);

}  // namespace content
