#pragma once
// Character content: the actor layers, the humanoid character template (capsule, body,
// animator with locomotion states, motor, actor, health) and the "ActorsTest" scene.
#include "engine/core/math.h"

namespace eng {
class GameObject;
class RuntimeAnimatorController;
}  // namespace eng

namespace content {

inline constexpr const char* kHumanoidTemplate = "Humanoid";

// Ground speeds of the humanoid's locomotion clips (metres per second at Speed 1).
inline constexpr float kHumanoidWalkSpeed = 1.5f;
inline constexpr float kHumanoidRunSpeed = 4.0f;
inline constexpr float kHumanoidSprintSpeed = 6.0f;
inline constexpr float kHumanoidCrouchSpeed = 1.0f;

void DefineActorLayers();
eng::RuntimeAnimatorController& BuildHumanoidController();
eng::GameObject& BuildHumanoidTemplate();
// A character from the template, placed and assigned to a side.
eng::GameObject& SpawnHumanoid(const eng::Vec3& position, int side, float yaw = 0);
// A static box on the geometry layer that the navigation bake uses.
eng::GameObject& BuildStaticBox(const char* name, const eng::Vec3& center, const eng::Vec3& size);
void BuildActorsTestScene();
void RegisterCharacterContent();

}  // namespace content
