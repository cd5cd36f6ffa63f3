#pragma once
// The area search of one AI character: its copy of the scene's search points, grouped in
// blocks of nearby points, the record of what it has investigated, and the primitive
// decisions (next point, aim or not, move or not, walk or run). The behaviour graph's search
// action owns the loop: it calls these operations in its own order and reads and writes the
// fields below directly, which is why they are public.
#include <memory>
#include <vector>

#include "characters/actors/sustained_bool.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Ostrim {

class Actor;

struct SearchPoint {
  eng::Vec3 Position{0};
  eng::Vec3 Normal{0};
  eng::Vec3 ApproachPosition{0};
  bool HasNormal = false;
  float Visibility = 9999999;
  int Left = -1;
  int Right = -1;
  bool RequiresReaching = false;

  SearchPoint() = default;
  // A point without normal; the searcher may stand anywhere near it.
  SearchPoint(const eng::Vec3& position, bool requiresReaching)
      : Position(position), ApproachPosition(position), RequiresReaching(requiresReaching) {}
};

// A position investigated, stamped with the time since the scene loaded.
struct InvestigatedPoint {
  eng::Vec3 Position{0};
  float Time = 0;
};

// Points addressed by index.
struct SearchPointData {
  std::vector<SearchPoint> Points;
  int Add(const SearchPoint& point) {
    Points.push_back(point);
    return static_cast<int>(Points.size()) - 1;
  }
};

// A group of nearby points. Its two index lists are shared, so a block taken out of one
// list and kept in another is the same block in both.
struct SearchBlock {
  std::shared_ptr<std::vector<int>> Indices = std::make_shared<std::vector<int>>();
  std::shared_ptr<std::vector<int>> InvestigatedIndices = std::make_shared<std::vector<int>>();
  eng::Vec3 Center{0};
  eng::Vec3 Sum{0};
  int Index = 0;

  int Count() const { return static_cast<int>(Indices->size()); }
  bool Empty() const { return Indices->empty(); }
  // Files a pending point; the centre follows the points added.
  void Add(int pointIndex, const eng::Vec3& position);
  // Moves the pending entry at `i` to the investigated ones.
  void Investigate(int i);
  void Clear();
};

class AISearchState final : public eng::Component {
  ENG_COMPONENT(AISearchState)
  AISearchState() = default;

  static constexpr float BlockThreshold = 3;
  static constexpr float VerifyDistance = 16;

  SustainedBool _shouldAim, _shouldMove, _shouldRun;
  bool _hasSearchDirection = false;
  bool _hasPreviousBlockPosition = false;
  eng::Vec3 _searchDirection{0};
  eng::Vec3 _previousBlockPosition{0};
  eng::Vec3 _searchPosition{0};
  bool _hasPoint = false;
  int _pointIndex = 0;
  SearchPoint _point;
  float _lookAtPointTimer = 0;
  bool _hasSeenThePoint = false;
  bool _hasPreviousPoint = false;
  int _previousPointIndex = -1;
  bool _isSearching = false;
  bool _hasApproached = false;
  SearchPointData _points;
  SearchBlock _block;
  std::vector<SearchBlock> _investigatedBlocks;
  std::vector<SearchBlock> _blocks;
  // Positions investigated since the last reset, with their time since scene load.
  std::vector<InvestigatedPoint> _investigated;
  float _timeOfReset = 0;
  float _checkWait = 0;

  void ClearSearchHistory();
  void startSearch();
  void MarkInvestigatedInRegion(const eng::Vec3& position, float radius);
  int addPoint(const SearchPoint& point);
  void setPoint(int index, float walkDistance);
  bool findBestPoint(const Actor& actor, const SearchBlock& block, int& index, float& value) const;
  bool shouldApproach(const SearchPoint& point) const;
  bool shouldAim(const Actor& actor, float distance) const;
  bool aim(Actor& actor, float verifyHeight);
  void lookForward(Actor& actor, float verifyHeight);
  float investigationDistance(const Actor& actor, const SearchPoint& point) const;
  bool shouldMove(const Actor& actor, float distance, float verifyHeight) const;
  bool shouldRun(const Actor& actor, float walkDistance) const;
  void walk(Actor& actor);
  void run(Actor& actor);
  void glimpse(const Actor& actor, SearchBlock& block, float verifyDistance, float verifyHeight, float fieldOfView);
  bool canBeInvestigated(const Actor& actor, const SearchPoint& point, float verifyDistance, float verifyHeight,
                         float fieldOfView) const;
  void finishInvestigatingThePoint();

 private:
  eng::Vec3 Searcher() const { return transform().position(); }
  bool IsClose(const SearchBlock& block, const SearchPoint& point, float threshold) const;
  void MarkInvestigated(const eng::Vec3& position);
};

}  // namespace Ostrim
