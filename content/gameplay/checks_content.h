#pragma once
// The scene data of civilian and parked-car checks: the layer "Player" with the small proxy
// colliders the civilian spawner looks for, the civilian templates, the check panels, cards,
// ID card and scan view, the decision panel and fine notice, the officer's test animations
// and check camera, and the checkable civilians and parked cars of the gameplay scene.
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng
class GameManager;
class GeneralCarCheck;

namespace content {

inline constexpr int kLayerPlayer = 18;
inline constexpr const char* kPlayerLayerName = "Player";
inline constexpr float kCivilianTriggerRadius = 2.5f;

// One civilian template per kind and sex.
enum class CivilianKind { Clean, Drugged, Drunk, ExpiredID, IllegalItem };
std::string CivilianTemplateName(CivilianKind kind, bool male);
std::vector<std::string> CivilianTemplateNames();

// Names the layer "Player" and keeps it out of every collision: its colliders only answer
// queries.
void DefinePlayerLayer();
// A small untagged child trigger on "Player" under a body the spawner must keep away from,
// placed inside the body's own collider so rays meet the body first.
void AddPlayerProxyCollider(eng::GameObject& root, const eng::Vec3& centre, float radius);

// Builds the check panels, the officer's check objects, the placed civilians (under
// CheckCivilianParent), the spawner and the parked cars, and links them into gm. The officer
// is playerThings[0].
void BuildChecks(GameManager& gm, eng::Transform& hud);
// A checkable parked car with its 4 m trigger zone.
GeneralCarCheck& BuildParkedCar(const char* name, const eng::Vec3& at, float yaw, bool closeToSidewalk,
                                bool wrongDirection, bool noParkingZone);

void RegisterChecksContent();

}  // namespace content
