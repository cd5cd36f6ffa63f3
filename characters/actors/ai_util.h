#pragma once
// Queries of the actor layer used by AI: actors around a point, sight, obstruction, teams and
// navigation paths. They never allocate: results go to shared buffers that stay valid until
// the next query of the same kind.
#include <array>
#include <memory>

#include "engine/core/math.h"
#include "engine/nav/nav_mesh.h"

namespace Ostrim {

class BaseActor;

namespace AI {
enum class ActorTeam { All = 0, Friendly = 1, Enemy = 2 };
}

struct AIUtil {
  static constexpr int kMaxActors = 128;
  static constexpr int kMaxColliders = 512;
  static constexpr int kMaxCorners = 128;

  // Results of the last FindActors query.
  static std::array<BaseActor*, kMaxActors>& Actors();

  static int FindActors(const eng::Vec3& position, float radius, bool ignoreDead, const BaseActor* ignore);
  static int FindActors(const eng::Vec3& position, float radius, const BaseActor* ignore = nullptr);
  static int FindActorsIncludingDead(const eng::Vec3& position, float radius, const BaseActor* ignore = nullptr);
  static BaseActor* FindClosestActor(const eng::Vec3& position, float radius, bool ignoreDead,
                                     const BaseActor* ignore);
  static BaseActor* FindClosestActor(const eng::Vec3& position, float radius, const BaseActor* ignore = nullptr);
  static BaseActor* FindClosestActorIncludingDead(const eng::Vec3& position, float radius,
                                                  const BaseActor* ignore = nullptr);

  static bool IsInSight(const BaseActor& actor, const eng::Vec3& target, float maxDistance, float fieldOfView,
                        float nearDistance);
  static bool IsObstructed(const eng::Vec3& origin, const eng::Vec3& target, float threshold);
  static bool CompareTeams(const BaseActor* a, const BaseActor* b, AI::ActorTeam team);

  // Plans over all areas, after snapping both ends to the mesh (an end that cannot be
  // snapped is used as given). Makes the path object when empty.
  static void Path(std::unique_ptr<eng::NavMeshPath>& path, const eng::Vec3& from, const eng::Vec3& to);
  static void Path(eng::NavMeshPath& path, const eng::Vec3& from, const eng::Vec3& to);
  static bool GetClosestStandablePosition(eng::Vec3& position);
  static bool IsPositionOnNavMesh(const eng::Vec3& position);
  static eng::Vec3 ClosestNavMeshEdge(const eng::Vec3& position);
  static float DistanceOf(const eng::NavMeshPath& path);
  static bool IsNavigationBlocked(const eng::Vec3& from, const eng::Vec3& to);
};

}  // namespace Ostrim
