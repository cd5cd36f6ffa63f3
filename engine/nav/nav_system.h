#pragma once
// The navigation system: owns the baked mesh, its query object and the enabled agents, moves
// the agents each frame and rebakes when a scene has loaded. Game code uses NavMesh and
// NavMeshAgent; this is reached through Engine::Get().GetSystem<NavSystem>().
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"

namespace eng {

// Run-time state of one agent (never copied with its component).
struct NavAgentState {
  dtPathCorridor corridor;
  bool placed = false;
  Vec3 pos{0};
  Vec3 velocity{0};
  Vec3 desiredVelocity{0};
  // Destination: the requested point snapped to the mesh.
  bool hasDestination = false;
  Vec3 destination{0};
  bool pending = false;     // destination set, not planned yet
  bool hasPath = false;     // corridor holds a planned path
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  NavMeshPath path;         // corners from pos to the corridor's end, kept current
  float remaining = 0;
  uint64_t writtenPose = 0; // transform pose version last written or read by the agent
  bool hasPoseVersion = false;
  bool cornersDirty = false; // path corners no longer start at pos
  NavAgentState();
};

class NavSystem final : public EngineSystem {
 public:
  NavSystem();
  ~NavSystem() override;

  void FrameUpdate(float dt) override;
  void SceneLoaded() override;
  void ComponentDestroyed(Component& c) override;

  // --- mesh ---
  bool Bake(const NavGeometry& g);
  void ClearMesh();
  dtNavMesh* mesh() const { return mesh_; }
  dtNavMeshQuery* query() const { return query_; }
  int tileCount() const { return tileCount_; }
  int polygonCount() const { return polyCount_; }
  NavMeshBuildSettings settings;
  // Set until the first bake or Clear: a system made after its scene loaded (nobody needed
  // navigation during the load) bakes on first use instead of answering from no mesh.
  bool needsBake = true;
  NavSystem& Ready();
  std::array<float, NavMesh::kMaxAreas> areaCosts{};
  dtQueryFilter Filter(int areaMask) const;
  // Nearest polygon within the query extents (0 when none); writes the snapped point.
  dtPolyRef Nearest(const Vec3& p, const dtQueryFilter& f, Vec3* snapped, const Vec3& extents) const;
  // Plans between snapped points into polys; answers the end point actually reached.
  // Returns the number of polygons (0 on failure) and sets partial.
  int PlanPolys(dtPolyRef startRef, const Vec3& start, dtPolyRef endRef, const Vec3& end,
                const dtQueryFilter& f, std::vector<dtPolyRef>& polys, Vec3& reached, bool& partial) const;
  // Reused polygon buffer for one query at a time.
  std::vector<dtPolyRef>& polyScratch() const { return scratchPolys_; }
  // Corners of a corridor from start to end.
  void StraightPath(const Vec3& start, const Vec3& end, const dtPolyRef* polys, int n,
                    std::vector<Vec3>& out) const;

  // --- agents ---
  void AddAgent(NavMeshAgent& a);
  void RemoveAgent(NavMeshAgent& a);
  // Places a (registered or not) agent at p; false when p is not near the mesh.
  bool PlaceAgent(NavMeshAgent& a, const Vec3& p);
  void PlanAgent(NavMeshAgent& a);
  void RefreshAgentPath(NavMeshAgent& a);
  void MoveAgentTo(NavMeshAgent& a, const Vec3& p);

  static constexpr int kMaxPathPolys = 4096;
  static constexpr int kMaxCorners = 2048;

 private:
  void UpdateAgent(NavMeshAgent& a, float dt);
  void AfterMeshChange();
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  int tileCount_ = 0, polyCount_ = 0;
  std::vector<Ref<NavMeshAgent>> agents_;
  mutable std::vector<dtPolyRef> scratchPolys_;
  mutable std::vector<float> scratchVerts_;
};

}  // namespace eng
