/*
 * Fills the scene with civilians around the player up to a fixed count. Update only keeps the
 * timer, and TrySpawnHuman repeats its preconditions because it is public and can be called
 * without Update.
 */
#include "gameplay/checks/create_ai.h"

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/physics.h"

void CreateAI::OnEnable() { *instance_ = this; }

void CreateAI::Update() {
  if (!player || humansPrefabs.empty() || currentHumans >= maxHumans) return;
  spawnTimer += eng::Time::deltaTime();
  if (spawnTimer < spawnInterval) return;
  // Reset before the attempt, so a failed placement waits a full interval again.
  spawnTimer = 0;
  TrySpawnHuman();
}

bool CreateAI::TrySpawnHuman() {
  if (!player || humansPrefabs.empty() || currentHumans >= maxHumans) return false;
  const eng::Vec3 offset = eng::Random::insideUnitSphere();
  const eng::Vec3 centre = player->position();
  // The height of the random offset is dropped: offset (0.5, y, -0.2) with radius 200 gives a
  // point 100 along x and -40 along z from the player.
  const eng::Vec3 candidate = centre + eng::Vec3{offset.x * spawnRadius, 0, offset.z * spawnRadius};
  eng::NavMeshHit hit;
  if (!eng::NavMesh::SamplePosition(candidate, hit, spawnRadius, navMeshAreaMask)) return false;
  const eng::LayerMask playerMask = eng::LayerMask::GetMask({kPlayerLayer});
  if (!eng::Physics::OverlapSphere(hit.position, checkRadius, playerMask, eng::QueryTriggerInteraction::Collide)
           .empty())
    return false;
  const eng::Ref<eng::GameObject>& prefab = humansPrefabs[eng::Random::Range(0, static_cast<int>(humansPrefabs.size()))];
  if (!prefab) return false;
  eng::GameObject& human = eng::Instantiate(*prefab, hit.position, eng::QuatIdentity());
  ++currentHumans;
  eng::Log::Infof("[CreateAI] civilian {} of {} '{}' at ({:.1f}, {:.1f}, {:.1f})", currentHumans, maxHumans,
                  human.name(), hit.position.x, hit.position.y, hit.position.z);
  return true;
}
