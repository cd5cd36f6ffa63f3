#pragma once
// The police car's roof light bar: a red lamp on the left, a blue one on the right and the
// siren, a looping sound that stays off until the bar's siren is switched on.

namespace eng {
class GameObject;
}

namespace content {

inline constexpr const char* kPoliceSirenClip = "PoliceSiren";

// Adds the bar as a direct child "Police Lights" of a car template's root.
void AddPoliceCarLightBar(eng::GameObject& root);

}  // namespace content
