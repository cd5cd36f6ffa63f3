#include "characters/search/ai_search_state.h"

#include <algorithm>

#include "characters/actors/actor.h"
#include "characters/actors/ai_util.h"
#include "characters/search/global_search_cache.h"
#include "engine/core/time.h"

namespace Ostrim {

namespace {
float Now() { return static_cast<float>(eng::Time::timeSinceLevelLoad()); }
eng::Vec3 Up(const eng::Vec3& p, float h) { return p + eng::vec3::up * h; }
}  // namespace

void SearchBlock::Add(int pointIndex, const eng::Vec3& position) {
  Indices->push_back(pointIndex);
  Sum += position;
  Center = Sum / static_cast<float>(Indices->size());
}

void SearchBlock::Investigate(int i) {
  if (i < 0 || i >= Count()) return;
  InvestigatedIndices->push_back((*Indices)[static_cast<size_t>(i)]);
  Indices->erase(Indices->begin() + i);
}

void SearchBlock::Clear() {
  Indices->clear();
  InvestigatedIndices->clear();
  Center = Sum = eng::Vec3(0);
}

void AISearchState::ClearSearchHistory() {
  _timeOfReset = Now();
  _investigated.clear();
  _blocks.clear();
  _block = SearchBlock{};
}

void AISearchState::startSearch() {
  _isSearching = true;
  _hasPoint = false;
  _blocks.clear();
  ClearSearchHistory();
  _investigatedBlocks.clear();
  _hasPreviousPoint = false;
  _points = GlobalSearchCache::GeneratedPoints();
  for (const SearchBlock& g : GlobalSearchCache::GeneratedBlocks()) {
    SearchBlock b;
    *b.Indices = *g.Indices;
    *b.InvestigatedIndices = *g.InvestigatedIndices;
    b.Center = g.Center;
    b.Sum = g.Sum;
    b.Index = g.Index;
    _blocks.push_back(std::move(b));
  }
}

void AISearchState::MarkInvestigatedInRegion(const eng::Vec3& position, float radius) {
  for (SearchBlock& b : _blocks)
    for (int i = b.Count() - 1; i >= 0; --i)
      if (glm::length(_points.Points[static_cast<size_t>((*b.Indices)[static_cast<size_t>(i)])].Position - position) <
          radius)
        b.Investigate(i);
}

bool AISearchState::IsClose(const SearchBlock& block, const SearchPoint& point, float threshold) const {
  if (glm::length(point.Position - block.Center) < threshold) return true;
  for (int i : *block.Indices) {
    const eng::Vec3 p = _points.Points[static_cast<size_t>(i)].Position;
    if (glm::length(p - point.Position) < threshold && !AIUtil::IsObstructed(Up(p, 1), Up(point.Position, 1), 0.05f))
      return true;
  }
  return false;
}

int AISearchState::addPoint(const SearchPoint& point) {
  // The view distance at the point: the search verifies no farther than this.
  SearchPoint p = point;
  p.Visibility = VerifyDistance;
  const int index = _points.Add(p);
  if (!_block.Empty() && IsClose(_block, p, BlockThreshold)) {
    _block.Add(index, p.Position);
    return index;
  }
  for (SearchBlock& b : _blocks)
    if (IsClose(b, p, BlockThreshold)) {
      b.Add(index, p.Position);
      return index;
    }
  SearchBlock b;
  b.Index = static_cast<int>(_blocks.size());
  b.Add(index, p.Position);
  _blocks.push_back(std::move(b));
  return index;
}

void AISearchState::setPoint(int index, float /*walkDistance*/) {
  if (index < 0 || index >= static_cast<int>(_points.Points.size())) return;
  _pointIndex = index;
  _point = _points.Points[static_cast<size_t>(index)];
  _hasPoint = true;
  _searchPosition = _point.Position;
  _previousPointIndex = index;
  _hasPreviousPoint = true;
  const eng::Vec3 d = _point.Position - Searcher();
  const float l = glm::length(d);
  _searchDirection = l >= 1e-5f ? d / l : eng::Vec3(0);
  _hasSearchDirection = true;
  _hasApproached = !shouldApproach(_point);
}

bool AISearchState::findBestPoint(const Actor& actor, const SearchBlock& block, int& index, float& value) const {
  index = -1;
  value = 0;
  if (block.Empty()) return false;
  int left = -1, right = -1;
  if (_hasPreviousPoint && _previousPointIndex >= 0 && _previousPointIndex < static_cast<int>(_points.Points.size())) {
    left = _points.Points[static_cast<size_t>(_previousPointIndex)].Left;
    right = _points.Points[static_cast<size_t>(_previousPointIndex)].Right;
  }
  const eng::Vec3 look = _hasSearchDirection ? _searchDirection : actor.HeadDirection();
  for (int i = 0; i < block.Count(); ++i) {
    const int pi = (*block.Indices)[static_cast<size_t>(i)];
    const SearchPoint& p = _points.Points[static_cast<size_t>(pi)];
    const float d = glm::length(_searchPosition - p.Position);
    float w;
    if (!_hasPreviousPoint || (pi != left && pi != right)) {
      const eng::Vec3 u = d > 1e-5f ? (_searchPosition - p.Position) / d : eng::Vec3(0);
      w = 1.5f - 0.5f * glm::dot(u, look);
    } else {
      w = -1;
    }
    const float v = d * w;
    const bool better = index < 0 || (v > 0 && value > 0 && v < value) || (v < 0 && (value > 0 || v > value));
    if (better) {
      index = i;
      value = v;
    }
  }
  return true;
}

bool AISearchState::shouldApproach(const SearchPoint& point) const {
  return glm::dot(point.Position - Searcher(), point.Normal) > 0 &&
         glm::length(point.ApproachPosition - Searcher()) > 0.3f;
}

bool AISearchState::shouldAim(const Actor& /*actor*/, float distance) const {
  return glm::length(Searcher() - _point.Position) < distance;
}

bool AISearchState::aim(Actor& actor, float verifyHeight) {
  const eng::Vec3 t = Up(_point.Position, verifyHeight);
  const eng::Vec3 self = actor.transform().position();
  if (glm::length(self - _point.Position) < 1 || !AIUtil::IsObstructed(actor.StandingTopPosition(), t, 0.2f)) {
    actor.InputAim(t);
    return true;
  }
  const float r = glm::length(self - _point.Position);
  const eng::Vec3 m = actor.MoveDirection();
  actor.InputAim(Up({self.x + r * m.x, _point.Position.y, self.z + r * m.z}, verifyHeight));
  return false;
}

void AISearchState::lookForward(Actor& actor, float /*verifyHeight*/) {
  actor.InputLook(actor.transform().position() + actor.MoveDirection() * 100.0f);
}

float AISearchState::investigationDistance(const Actor& /*actor*/, const SearchPoint& point) const {
  const float d = std::min(point.Visibility, VerifyDistance);
  const bool onNormalSide = glm::dot(Searcher() - point.Position, point.Normal) > 0;
  return std::max(d, !point.HasNormal || onNormalSide ? 1.5f : 0.5f);
}

bool AISearchState::shouldMove(const Actor& actor, float distance, float verifyHeight) const {
  const eng::Vec3 self = actor.transform().position();
  return glm::length(self - _point.Position) > distance || std::abs(self.y - _point.Position.y) > 1.5f ||
         AIUtil::IsObstructed(actor.StandingTopPosition(), Up(_point.Position, verifyHeight), 0.4f);
}

bool AISearchState::shouldRun(const Actor& actor, float walkDistance) const {
  return actor.MovePathLength() > walkDistance;
}

void AISearchState::walk(Actor& actor) { actor.InputMoveTo(_hasApproached ? _point.Position : _point.ApproachPosition, 0.5f); }
void AISearchState::run(Actor& actor) { actor.InputMoveTo(_hasApproached ? _point.Position : _point.ApproachPosition, 1.0f); }

bool AISearchState::canBeInvestigated(const Actor& actor, const SearchPoint& p, float verifyDistance,
                                      float verifyHeight, float fieldOfView) const {
  const float c = glm::length(Searcher() - p.Position);
  const bool onNormalSide = glm::dot(Searcher() - p.Position, p.Normal) > 0;
  const float n = !p.HasNormal || onNormalSide ? 1.5f : 0.5f;
  if (c >= n &&
      !AIUtil::IsInSight(actor, Up(p.Position, verifyHeight), std::max(std::min(p.Visibility, verifyDistance), n),
                         fieldOfView, 1.0f))
    return false;
  return !p.RequiresReaching || c < 0.5f;
}

void AISearchState::glimpse(const Actor& actor, SearchBlock& block, float verifyDistance, float verifyHeight,
                            float fieldOfView) {
  for (int i = block.Count() - 1; i >= 0; --i) {
    const SearchPoint& p = _points.Points[static_cast<size_t>((*block.Indices)[static_cast<size_t>(i)])];
    if (glm::length(p.Position - _point.Position) < 0.5f) continue;
    if (!canBeInvestigated(actor, p, verifyDistance, verifyHeight, fieldOfView)) continue;
    MarkInvestigated(p.Position);
    block.Investigate(i);
  }
}

void AISearchState::finishInvestigatingThePoint() {
  _hasPoint = false;
  MarkInvestigated(_point.Position);
}

void AISearchState::MarkInvestigated(const eng::Vec3& position) { _investigated.push_back({position, Now()}); }

}  // namespace Ostrim
