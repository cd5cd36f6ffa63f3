/*
 * Runs one character's search over its own copy of the shared points. startSearch copies the
 * points and blocks published by GlobalSearchCache, findBestPoint rates the pending points of a
 * block, and setPoint makes one of them current for the aim, move and look decisions. A point
 * leaves the pending list when it is glimpsed, reported by another character or inside a cleared
 * region. Blocks hold indices into _points rather than points, so the two have to be replaced
 * together.
 */
#include "characters/search/ai_search_state.h"

#include <algorithm>
#include <cmath>

#include "characters/actors/actor.h"
#include "characters/actors/ai_util.h"
#include "characters/search/global_search_cache.h"
#include "engine/core/time.h"
#include "engine/render/debug_draw.h"

namespace Ostrim {

namespace {
float Now() { return static_cast<float>(eng::Time::timeSinceLevelLoad()); }
eng::Vec3 Up(const eng::Vec3& p, float h) { return p + eng::vec3::up * h; }
// Distance below which a report or a glance means the same point.
constexpr float kSamePoint = 0.5f;
}  // namespace

// Each block and the block cache are bound to this component's _points, which is what lets an
// index in a block be resolved to a point.
AISearchState::AISearchState() : _block(&_points), _blockCache(&_points), _noBlock(&_points) {}

void AISearchState::ClearSearchHistory() {
  // considerPoint drops reports older than this time, so findings from before the reset cannot
  // clear points of the new search.
  _timeOfReset = Now();
  _investigated.clear();
  // Pending blocks of the last search go back to the cache rather than being dropped, so a
  // search started again reuses their lists.
  for (const SearchBlock& b : _blocks) _blockCache.Give(b);
  _blocks.clear();
  _noBlock.Clear();
  _block = _noBlock;
}

void AISearchState::startSearch() {
  _isSearching = true;
  _hasPoint = false;
  ClearSearchHistory();
  for (const SearchBlock& b : _investigatedBlocks) _blockCache.Give(b);
  _investigatedBlocks.clear();
  _hasPreviousPoint = false;
  // The block indices copied below refer to positions in this list, so points and blocks must come
  // from the same publication.
  GlobalSearchCache::GeneratedPoints().WriteTo(_points);
  for (const SearchBlock& g : GlobalSearchCache::GeneratedBlocks()) {
    SearchBlock b = _blockCache.Take();
    g.WriteTo(b);
    _blocks.push_back(std::move(b));
  }
}

int AISearchState::addPoint(const SearchPoint& point) {
  SearchPoint p = point;
  p.CalcVisibility(VerifyDistance, false);
  const int index = _points.Add(p);
  // An empty _block stands for no current block, so the point must not be filed there. After that
  // the first close block takes it; blocks that the new point happens to bridge stay separate.
  if (!_block.Empty() && _block.IsClose(p, BlockThreshold)) {
    _block.Add(index);
    return index;
  }
  for (SearchBlock& b : _blocks)
    if (b.IsClose(p, BlockThreshold)) {
      b.Add(index);
      return index;
    }
  SearchBlock b = _blockCache.Take();
  b.Add(index);
  _blocks.push_back(std::move(b));
  return index;
}

void AISearchState::setPoint(int index, float /*walkDistance*/) {
  // An index out of range is ignored and leaves the earlier point and its flags in place.
  if (index < 0 || index >= static_cast<int>(_points.Points.size())) return;
  _pointIndex = index;
  _point = _points.Points[static_cast<size_t>(index)];
  _hasPoint = true;
  _searchPosition = _point.Position;
  _previousPointIndex = index;
  _hasPreviousPoint = true;
  const eng::Vec3 d = _point.Position - Searcher();
  const float l = eng::Magnitude(d);
  _searchDirection = l >= 1e-5f ? d / l : eng::Vec3(0);
  _hasSearchDirection = true;
  // A searcher who needs no detour counts as having approached already, which sends walk and run
  // straight to the point.
  _hasApproached = !shouldApproach(_point);
}

// Picks the pending point with the best distance times weight, measured from _searchPosition,
// which setPoint moves to the chosen point. The result is a position within the block, while
// setPoint takes an index into _points, so convert it through block.Indices first.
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
    const float d = eng::Distance(_searchPosition, p.Position);
    float w;
    if (!_hasPreviousPoint || (pi != left && pi != right)) {
      // The point chosen last may still be pending and lies at distance 0: its direction is
      // undefined, its value 0 whatever the weight.
      const eng::Vec3 u = d > 0 ? (_searchPosition - p.Position) / d : eng::Vec3(0);
      w = 1.5f - 0.5f * glm::dot(u, look);
    } else {
      // Points linked to the previous one get a negative value, which puts them ahead of unlinked
      // ones and keeps the search moving along a chain of covers.
      w = -1;
    }
    const float v = d * w;
    // Among positive values the smallest wins, a negative beats a positive, and among negatives
    // the one nearest 0 wins. With values 6, -5 and -3 in that order, -5 replaces 6 and -3
    // replaces -5, so the nearer of two linked points is taken.
    const bool better = index < 0 || (v > 0 && value > 0 && v < value) || (v < 0 && (value > 0 || v > value));
    if (better) {
      index = i;
      value = v;
    }
  }
  return true;
}

float AISearchState::investigationDistance(const Actor& /*actor*/, const SearchPoint& point) const {
  const float d = std::min(point.Visibility, VerifyDistance);
  const bool onNormalSide = glm::dot(Searcher() - point.Position, point.Normal) > 0;
  // The floor keeps a point with little visibility checkable from close by: visibility 1 seen from
  // the normal's side gives 1.5, while visibility 40 is cut to VerifyDistance, 16.
  return std::max(d, !point.HasNormal || onNormalSide ? 1.5f : 0.5f);
}

bool AISearchState::canBeInvestigated(const Actor& actor, const SearchPoint& p, float verifyDistance,
                                      float verifyHeight, float fieldOfView) const {
  const float c = eng::Distance(Searcher(), p.Position);
  const bool onNormalSide = glm::dot(Searcher() - p.Position, p.Normal) > 0;
  const float n = !p.HasNormal || onNormalSide ? 1.5f : 0.5f;
  // Closer than n the sight test is skipped altogether. Farther away the point must be in view
  // within its own visibility, capped by verifyDistance but never below n.
  if (c >= n &&
      !AIUtil::IsInSight(actor, Up(p.Position, verifyHeight), std::max(std::min(p.Visibility, verifyDistance), n),
                         fieldOfView, 1.0f))
    return false;
  return !p.RequiresReaching || c < kSamePoint;
}

void AISearchState::glimpse(const Actor& actor, SearchBlock& block, float verifyDistance, float verifyHeight,
                            float fieldOfView) {
  // Runs backwards because Investigate takes the entry out of the pending list, and a forward loop
  // would skip the one that moves into its place.
  for (int i = block.Count() - 1; i >= 0; --i) {
    const SearchPoint& p = _points.Points[static_cast<size_t>((*block.Indices)[static_cast<size_t>(i)])];
    // The current point and its close neighbours are not ticked off by a passing glance.
    if (eng::Distance(p.Position, _point.Position) < kSamePoint) continue;
    if (!canBeInvestigated(actor, p, verifyDistance, verifyHeight, fieldOfView)) continue;
    markInvestigated(InvestigatedPoint(p.Position));
    block.Investigate(i);
  }
}

// Ends work on the current point and records its position; the lists of its block are not changed
// here.
void AISearchState::finishInvestigatingThePoint() {
  _hasPoint = false;
  markInvestigated(InvestigatedPoint(_point.Position));
}

void AISearchState::markInvestigated(const InvestigatedPoint& point) { _investigated.push_back(point); }

bool AISearchState::areCloseEnough(const InvestigatedPoint& a, const SearchPoint& b) {
  return eng::Distance(a.Position, b.Position) < kSamePoint;
}

bool AISearchState::ConsiderIn(SearchBlock& block, const InvestigatedPoint& point) {
  for (int i = 0; i < block.Count(); ++i)
    if (areCloseEnough(point, block.Get(i))) {
      block.Investigate(i);
      markInvestigated(point);
      return true;
    }
  return false;
}

// Tries the current point first, then the current block, then the waiting blocks, and stops at the
// first match, so one report clears at most one pending point.
bool AISearchState::considerPoint(const InvestigatedPoint& point) {
  if (point.Time < _timeOfReset) return false;
  if (_hasPoint && areCloseEnough(point, _point)) {
    _hasPoint = false;
    markInvestigated(point);
    return true;
  }
  if (ConsiderIn(_block, point)) return true;
  for (size_t b = 0; b < _blocks.size(); ++b) {
    if (!ConsiderIn(_blocks[b], point)) continue;
    if (_blocks[b].Empty()) {
      // A block with nothing pending is kept aside, so that startSearch can hand its lists back to
      // the cache. The erase does not upset the loop, which returns straight afterwards.
      _investigatedBlocks.push_back(_blocks[b]);
      _blocks.erase(_blocks.begin() + static_cast<std::ptrdiff_t>(b));
    }
    return true;
  }
  return false;
}

// Only the waiting blocks are affected: the current block and point stay as they are, and nothing
// is added to _investigated.
void AISearchState::MarkInvestigatedInRegion(const eng::Vec3& position, float radius) {
  for (SearchBlock& b : _blocks)
    for (int i = b.Count() - 1; i >= 0; --i)
      if (eng::Distance(b.Get(i).Position, position) < radius) b.Investigate(i);
}

bool AISearchState::shouldApproach(const SearchPoint& point) const {
  // True while the searcher stands on the side the normal points away from, unless the approach
  // position is practically reached.
  return glm::dot(point.Position - Searcher(), point.Normal) > 0 &&
         eng::Distance(point.ApproachPosition, Searcher()) > 0.3f;
}

bool AISearchState::shouldAim(const Actor& /*actor*/, float aimDistance) const {
  return eng::Distance(Searcher(), _point.Position) < aimDistance;
}

bool AISearchState::shouldMove(const Actor& actor, float distance, float verifyHeight) const {
  const eng::Vec3 self = actor.transform().position();
  // Besides distance, a height gap above 1.5 or a blocked view from standing height keeps the
  // character moving, so a point on another floor does not count as reached.
  return eng::Distance(self, _point.Position) > distance || std::fabs(self.y - _point.Position.y) > 1.5f ||
         AIUtil::IsObstructed(actor.StandingTopPosition(), Up(_point.Position, verifyHeight), 0.4f);
}

bool AISearchState::shouldRun(const Actor& actor, float walkDistance) const {
  return actor.MovePathLength() > walkDistance;
}

// Returns true when the aim is on the point itself, and false when it is only a substitute
// direction.
bool AISearchState::aim(Actor& actor, float verifyHeight) {
  const eng::Vec3 t = Up(_point.Position, verifyHeight);
  const eng::Vec3 self = actor.transform().position();
  if (eng::Distance(self, _point.Position) < 1 || !AIUtil::IsObstructed(actor.StandingTopPosition(), t, 0.2f)) {
    actor.InputAim(t);
    return true;
  }
  const float r = eng::Distance(self, _point.Position);
  const eng::Vec3 m = actor.MoveDirection();
  // With the view blocked, the aim goes along the movement at the point's distance and height:
  // from the origin, moving along +x with the point 10 away at height 0, it is (10, verifyHeight,
  // 0).
  actor.InputAim(Up({self.x + r * m.x, _point.Position.y, self.z + r * m.z}, verifyHeight));
  return false;
}

void AISearchState::lookForward(Actor& actor, float /*verifyHeight*/) {
  actor.InputLook(actor.transform().position() + actor.MoveDirection() * 100.0f);
}

void AISearchState::walk(Actor& actor) {
  actor.InputMoveTo(_hasApproached ? _point.Position : _point.ApproachPosition, 0.5f);
}

void AISearchState::run(Actor& actor) {
  actor.InputMoveTo(_hasApproached ? _point.Position : _point.ApproachPosition, 1.0f);
}

namespace {
const eng::Color kBlockColours[5] = {eng::Color::red(), eng::Color::green(), eng::Color::blue(),
                                     eng::Color::yellow(), eng::Color(1, 0, 1)};
}

void AISearchState::debugBlock(const SearchBlock& block) const {
  // The second modulo keeps negative indices inside the table: -1 gives 4, the last colour.
  const int k = ((block.Index % 5) + 5) % 5;
  const eng::Color colour = kBlockColours[k];
  for (int i : *block.Indices) debugPoint(_points.Points[static_cast<size_t>(i)], false, colour);
  for (int i : *block.InvestigatedIndices) {
    const SearchPoint& p = _points.Points[static_cast<size_t>(i)];
    // The current point stands out like a pending one.
    const bool current = _hasPoint && i == _pointIndex;
    debugPoint(p, !current, colour);
  }
}

void AISearchState::debugPoint(const SearchPoint& point, bool wasInvestigated, const eng::Color& colour) const {
  eng::Debug::DrawLine(point.Position, Up(point.Position, wasInvestigated ? 0.2f : 0.75f), colour);
}

}  // namespace Ostrim
