#pragma once
// The area search of one AI character: its copy of the scene's search points, grouped in
// blocks of nearby points, the record of what it has investigated, and the primitive
// decisions (next point, aim or not, move or not, walk or run). The behaviour graph's search
// action owns the loop: it calls these operations in its own order and reads and writes the
// fields below directly, which is why they are public.
#include <vector>

#include "characters/actors/sustained_bool.h"
#include "characters/search/search_data.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Ostrim {

class Actor;

class AISearchState final : public eng::Component {
  ENG_COMPONENT(AISearchState)
  AISearchState();
  // Blocks point into this component's own points, so a copy starts with an empty search of
  // its own rather than sharing lists with the original.
  AISearchState(const AISearchState&) : AISearchState() {}
  AISearchState& operator=(const AISearchState&) = delete;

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
  SearchBlockCache _blockCache;
  std::vector<SearchBlock> _investigatedBlocks;
  std::vector<SearchBlock> _blocks;
  // Positions investigated since the last reset, with their time since scene load.
  std::vector<InvestigatedPoint> _investigated;
  float _timeOfReset = 0;
  float _checkWait = 0;

  void startSearch();
  void ClearSearchHistory();
  int addPoint(const SearchPoint& point);
  void setPoint(int index, float walkDistance);
  // Index is into the block's pending entries.
  bool findBestPoint(const Actor& actor, const SearchBlock& block, int& index, float& value) const;
  float investigationDistance(const Actor& actor, const SearchPoint& point) const;
  bool canBeInvestigated(const Actor& actor, const SearchPoint& point, float verifyDistance, float verifyHeight,
                         float fieldOfView) const;
  void glimpse(const Actor& actor, SearchBlock& block, float verifyDistance, float verifyHeight, float fieldOfView);
  void finishInvestigatingThePoint();
  void markInvestigated(const InvestigatedPoint& point);
  // Applies another's report that a position was investigated; true when it matched.
  bool considerPoint(const InvestigatedPoint& point);
  static bool areCloseEnough(const InvestigatedPoint& a, const SearchPoint& b);
  void MarkInvestigatedInRegion(const eng::Vec3& position, float radius);
  bool shouldApproach(const SearchPoint& point) const;
  bool shouldAim(const Actor& actor, float aimDistance) const;
  bool shouldMove(const Actor& actor, float distance, float verifyHeight) const;
  bool shouldRun(const Actor& actor, float walkDistance) const;
  bool aim(Actor& actor, float verifyHeight);
  void lookForward(Actor& actor, float verifyHeight);
  void walk(Actor& actor);
  void run(Actor& actor);
  void debugBlock(const SearchBlock& block) const;
  void debugPoint(const SearchPoint& point, bool wasInvestigated, const eng::Color& colour) const;

 private:
  eng::Vec3 Searcher() const { return transform().position(); }
  // Tries a report on one block's pending points.
  bool ConsiderIn(SearchBlock& block, const InvestigatedPoint& point);
  // The empty block that stands for "no current block"; never filed into.
  SearchBlock _noBlock;
};

}  // namespace Ostrim
