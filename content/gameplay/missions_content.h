#pragma once
// The missions of the scene "Gameplay": the offer panels, the call panels and the accepted
// call's objective, the end panels and animations, the countdown, the enter-car prompt, the
// arrest bar and the catch-up warning, all linked into the controller with their buttons bound
// by name; the incoming-call manager; the chase suspect's template (a traffic car with the
// arrest component, a marker and smoke); the mission objects and the trigger of the first chase.
#include "engine/core/math.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng
class GameManager;
class AutoCallManager;

namespace content {

inline constexpr const char* kChaseSuspectTemplate = "ChaseSuspectCar";
inline constexpr const char* kFollowSuspectTemplate = "FollowSuspectCar";
inline constexpr int kFollowReward = 300;
inline constexpr int kChaseReward = 200;
inline constexpr float kChaseMissionTime = 90;

// Widgets under hud, linked into gm (called while gm is configured, before it wakes).
void BuildMissionPanels(GameManager& gm, eng::Transform& hud);
// The incoming-call manager with the call panels' countdown labels (after BuildMissionPanels).
AutoCallManager& BuildAutoCallManager(GameManager& gm);
// The chase mission object (inactive) added to gm.Missions, with its trigger under
// gm.MissionTriggersParent at triggerAt.
eng::GameObject& BuildChaseMission(GameManager& gm, float triggerX, float triggerZ);
// The follow mission object (inactive) added to gm.Missions: the AI suspect starts at
// (x, z) heading north, drives its route and ends in the destination trigger; the player's
// vehicle starts 20 m behind it.
eng::GameObject& BuildFollowMission(GameManager& gm, float x, float z);
// A runner (a capsule on a navigation agent) that runs from at to goal once the player comes
// within 10 m.
void BuildRunner(const eng::Vec3& at, const eng::Vec3& goal);
void RegisterMissionsContent();

}  // namespace content

namespace content {

// "MissionsTest": the Gameplay scene with the officer already at the wheel of the police car
// (as entering it leaves him), so a chase can be driven from its first second.
inline constexpr const char* kMissionsTestScene = "MissionsTest";
inline constexpr const char* kMissionsTestLayBy = "LayBy";
void RegisterMissionsTestScene();

}  // namespace content
