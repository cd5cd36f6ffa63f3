#pragma once
// Behaviour-graph content: the "Gunman" and "Officer" brains (JSON files beside this one,
// registered as assets by name), the "AIHumanoid" template (the humanoid with a graph driver)
// and the "AIGraphTest" scene: two officers and three gunmen among the ActorsTest covers, with
// a reporter that logs node, target and event changes, reloads and deaths and, each second,
// every character's position, target and whether it sees it, its gun's bullets, its shots and
// its health. Gunmen arm rifles, raise the alarm once (the "Alarm" clip) and fire bursts from
// cover; officers arm a gun, aim and fire. Autoplay action "hit":
//   {"at": 3, "do": "hit", "target": "Gunman 2", "attacker": "Officer 1", "damage": 10}
#include <string>
#include <utility>
#include <vector>

#include "content/autoplay/vehicle_autoplay.h"
#include "engine/core/math.h"

namespace eng {
class GameObject;
}

namespace content {

inline constexpr const char* kAIHumanoidTemplate = "AIHumanoid";
inline constexpr const char* kAlarmClip = "Alarm";

// A driven humanoid running brain asset `brain` on `side`.
eng::GameObject& SpawnAIHumanoid(const char* name, const char* brain, const eng::Vec3& position, int side, float yaw);
void BuildAIGraphTestScene();
void RegisterAIGraphContent();
std::vector<std::pair<std::string, AutoplayHandler>> AIGraphAutoplayActions();

}  // namespace content
