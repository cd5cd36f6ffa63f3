#pragma once
// What the helicopter meets in "HelicopterTest": ground enemies that patrol and fire missiles,
// fuel and ammunition pickups, a rock and a building, all on the radar; and the scene's
// once-a-second report of the flight.
#include <vector>

#include "aircraft_traffic/helicopter/collactable_script.h"
#include "engine/core/math.h"

namespace eng {
class GameObject;
}
namespace Rotavel {
class EnemyAI;
}

namespace content {

inline constexpr const char* kHelicopterEnemyTemplate = "HelicopterEnemy";
inline constexpr const char* kHelicopterEnemyMissileTemplate = "HelicopterEnemyMissile";
inline constexpr int kPickupFuel = 50;
inline constexpr int kPickupGunRounds = 200;
inline constexpr int kPickupMissiles = 4;
// Where "HelicopterTest" floats its pickups: on the way north, where a climb to 20 m and a dash north
// pass them.
inline const eng::Vec3 kPickupFuelAt{0, 16, 38};
inline const eng::Vec3 kPickupGunAt{0, 12.5f, 60};
inline const eng::Vec3 kPickupMissileAt{0, 10, 80};

// Templates: the enemy (agent, turret, launcher, loose pieces, marker, radar item) and its
// missile (the helicopter's missile flagged as an enemy's).
eng::GameObject& BuildHelicopterEnemyTemplate();
eng::GameObject& BuildHelicopterEnemyMissileTemplate();

// An enemy at a point, patrolling between the given points (scene objects made here).
Rotavel::EnemyAI& PlaceHelicopterEnemy(const char* name, const eng::Vec3& at, const std::vector<eng::Vec3>& patrol);
// A floating pickup of a kind (its amount as above) on the radar.
eng::GameObject& PlaceHelicopterPickup(const char* name, Rotavel::CollactableType type, const eng::Vec3& at);
// Static obstacles on the radar.
eng::GameObject& PlaceRadarRock(const eng::Vec3& at);
eng::GameObject& PlaceRadarBuilding(const eng::Vec3& at);
// Ground the enemies walk on (baked for navigation), with its top at y = 0.
eng::GameObject& PlacePatrolField(const eng::Vec3& centre, float size);
// The reporter of "HelicopterTest": height, speed, fuel, ammunition, health, attitude and blips.
void PlaceHelicopterReporter();

void RegisterHelicopterWorldContent();

}  // namespace content
