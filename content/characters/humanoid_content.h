#pragma once
// Character content: the actor layers, the humanoid character template (capsule, body,
// animator with locomotion states, motor, actor, health) and the "ActorsTest" scene.
#include "engine/core/math.h"

namespace eng {
class GameObject;
class RuntimeAnimatorController;
}  // namespace eng

namespace Ostrim {
class Cover;
}  // namespace Ostrim

namespace content {

inline constexpr const char* kHumanoidTemplate = "Humanoid";

// Ground speeds of the humanoid's locomotion clips (metres per second at Speed 1).
inline constexpr float kHumanoidWalkSpeed = 1.5f;
inline constexpr float kHumanoidRunSpeed = 4.0f;
inline constexpr float kHumanoidSprintSpeed = 6.0f;
inline constexpr float kHumanoidCrouchSpeed = 1.0f;
inline constexpr float kHumanoidCoverSpeed = 1.2f;  // sideways along a cover
inline constexpr float kHumanoidClimbDuration = 1.2f;
inline constexpr float kHumanoidVaultDuration = 0.9f;
inline constexpr float kHumanoidMagazineLoadDuration = 1.5f;

inline constexpr const char* kGrenadeTemplate = "HumanoidGrenade";
inline constexpr float kPistolRate = 4;  // shots per second
inline constexpr int kPistolMagazine = 12;
inline constexpr float kRifleRate = 8;
inline constexpr int kRifleMagazine = 30;
inline constexpr float kHumanoidPunchDuration = 0.6f;
inline constexpr float kFistDamage = 25;

void DefineActorLayers();
eng::RuntimeAnimatorController& BuildHumanoidController();
// The humanoid template under `name` (other templates extend it under their own names).
eng::GameObject& BuildHumanoidTemplate(const char* name = kHumanoidTemplate);
// A character from the template, placed and assigned to a side.
eng::GameObject& SpawnHumanoid(const eng::Vec3& position, int side, float yaw = 0);
// The humanoid's pistol (a scene object; the template holds one, holstered).
eng::GameObject& BuildPistol();
// The humanoid's automatic rifle (a scene object; the template holds one, slung).
eng::GameObject& BuildRifle();
// The grenade every humanoid carries (a template).
eng::GameObject& BuildGrenadeTemplate();
// A cover over an obstacle standing on bottomCenter, facing yaw (its Forward points into the
// obstacle); with solid, the obstacle's geometry box too.
Ostrim::Cover& BuildCover(const char* name, const eng::Vec3& bottomCenter, float width, float height, float depth,
                          float yaw, bool solid = true);
// A static box on the geometry layer that the navigation bake uses.
eng::GameObject& BuildStaticBox(const char* name, const eng::Vec3& center, const eng::Vec3& size);
// The ground and covers of "ActorsTest", without its characters.
void BuildActorsTestCovers();
void BuildActorsTestScene();
void RegisterCharacterContent();

}  // namespace content
