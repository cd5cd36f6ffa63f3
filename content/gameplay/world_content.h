#pragma once
// The gameplay scene's small world props: the pet dog with its ball, a ringing telephone
// booth, a panel trigger, a facing sign and knock-away props along the chase's route, with a
// reporter that prints what they do.
namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace content {

// The dog follows officer; hud takes the ball button and the panel trigger's panel.
void BuildGameplayWorld(eng::GameObject& officer, eng::Transform& hud);

}  // namespace content
