#pragma once
// The on-foot officer: the humanoid character with the third-person controller, input and
// inventory, tagged "Player"; and the "OnFootTest" scene (ground, a few obstacles, the
// officer and the third-person camera).
#include "engine/core/math.h"

namespace eng {
class GameObject;
}

namespace content {

inline constexpr const char* kPlayerOfficerTemplate = "PlayerOfficer";

eng::GameObject& BuildPlayerOfficerTemplate();
// An officer from the template, placed and turned.
eng::GameObject& SpawnPlayerOfficer(const eng::Vec3& position, float yaw = 0);
// The third-person camera object (tagged "MainCamera") following the officer's motor.
eng::GameObject& BuildPlayerCamera(eng::GameObject& officer);
void BuildOnFootTestScene();
void RegisterPlayerContent();

}  // namespace content
