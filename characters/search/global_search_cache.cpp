/*
 * Builds the scene's search points from covers and zones and publishes them in blocks for the
 * characters' searches to copy. Rebuild gathers the points into a working set in one go, then
 * Update joins nearby blocks, at most one merge per step, until publish copies the result out. The
 * published set therefore stays complete and readable while a new one is being prepared. All of it
 * lives in one static state shared by the functions here.
 */
#include "characters/search/global_search_cache.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "characters/actors/ai_util.h"
#include "characters/actors/layers.h"
#include "characters/cover/cover.h"
#include "characters/search/search_zone.h"
#include "engine/core/event.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace Ostrim {

namespace {

// Holds two separate sets: the underscored points and blocks being worked on, and the generated
// ones that readers see. Each has its own block cache, because a block is bound to one list of
// points.
struct CacheState {
  SearchPointData generatedPoints;
  std::vector<SearchBlock> generatedBlocks;
  SearchPointData _points;
  std::vector<SearchBlock> _blocks;
  std::vector<eng::Ref<Cover>> _coverCache;
  std::vector<eng::Ref<SearchZone>> _zoneCache;
  SearchBlockCache _blockCache{&_points};
  // Spare blocks of the publication, bound to the published points.
  SearchBlockCache publishedCache{&generatedPoints};
  std::unordered_set<const Cover*> _usedCovers;
  bool _isGenerating = false;
  int _currentMergedGeneratedBlockId = 0;
  double _currentTime = 0;
  double _timeAtGenerationStart = 0;
  bool _hasJustRestarted = false;
  int publications = 0;

  CacheState() { eng::detail::RegisterStaticReset(this, [this] { Reset(); }); }
  // Has to cover every field, since the object is static and outlives a scene; a field added above
  // needs a line here too.
  void Reset() {
    generatedPoints.Clear();
    generatedBlocks.clear();
    _points.Clear();
    _blocks.clear();
    _coverCache.clear();
    _zoneCache.clear();
    _blockCache = SearchBlockCache(&_points);
    publishedCache = SearchBlockCache(&generatedPoints);
    _usedCovers.clear();
    _isGenerating = false;
    _currentMergedGeneratedBlockId = 0;
    _currentTime = _timeAtGenerationStart = 0;
    _hasJustRestarted = false;
    publications = 0;
  }
};

CacheState& St() {
  static CacheState s;
  return s;
}

double Now() { return eng::Time::timeSinceLevelLoad(); }
bool Snap(eng::Vec3& p) { return AIUtil::GetClosestStandablePosition(p); }

}  // namespace

SearchPointData& GlobalSearchCache::GeneratedPoints() { return St().generatedPoints; }
std::vector<SearchBlock>& GlobalSearchCache::GeneratedBlocks() { return St().generatedBlocks; }
bool GlobalSearchCache::IsGenerating() { return St()._isGenerating; }
int GlobalSearchCache::WorkingBlockCount() { return static_cast<int>(St()._blocks.size()); }
int GlobalSearchCache::WorkingPointCount() { return static_cast<int>(St()._points.Points.size()); }
int GlobalSearchCache::GatheredCovers() { return static_cast<int>(St()._coverCache.size()); }
int GlobalSearchCache::GatheredZones() { return static_cast<int>(St()._zoneCache.size()); }
int GlobalSearchCache::Publications() { return St().publications; }

void GlobalSearchCache::Restart() {
  auto& s = St();
  // Repeated calls before the next due step of Update collapse into one rebuild.
  if (s._hasJustRestarted) return;
  s._hasJustRestarted = true;
  Rebuild();
}

void GlobalSearchCache::Update() {
  auto& s = St();
  const double now = Now();
  // Scene time starts again at 0 after a load: a clock behind the last step counts as due,
  // or the cache would wait for the new scene to catch up with the old one.
  if (now >= s._currentTime && now - s._currentTime < StepInterval - 1e-6) return;
  s._currentTime = now;
  s._hasJustRestarted = false;
  // A step does either one merge or one rebuild. RebuildInterval counts from the start of the last
  // generation, not from its publication.
  if (s._isGenerating) mergeBlocks();
  else if (s._currentTime - s._timeAtGenerationStart > RebuildInterval) Rebuild();
}

int GlobalSearchCache::addPoint(const SearchPoint& point) {
  auto& s = St();
  SearchPoint p = point;
  p.CalcVisibility(VerifyDistance, false);
  const int index = s._points.Add(p);
  // Takes the first close block only, so blocks may end up near each other; mergeBlocks joins
  // those later.
  for (SearchBlock& b : s._blocks)
    if (b.IsClose(p, BlockThreshold)) {
      b.Add(index);
      return index;
    }
  SearchBlock b = s._blockCache.Take();
  b.Add(index);
  s._blocks.push_back(std::move(b));
  return index;
}

// Adds the point for one end of a cover and returns its index, or -1 when there is nowhere to
// stand at the corner.
int GlobalSearchCache::offerEnd(const Cover& cover, eng::Vec3 corner, bool open, const eng::Vec3& side) {
  eng::Vec3 approach = corner;
  if (open) {
    // An open end lets the searcher come round the side instead of stopping on the corner.
    eng::Vec3 s = corner + side * CoverSideOffset;
    // The side position is used only if one can stand there, it is less than 0.5 above or below
    // the corner, and nothing blocks the line to the corner; otherwise the approach stays on the
    // corner.
    if (Snap(s) && std::fabs(s.y - corner.y) < 0.5f &&
        !AIUtil::IsObstructed(s + eng::vec3::up * 1.5f, corner, 0.1f))
      approach = s;
  }
  SearchPoint p(corner, approach, -cover.Forward(), false);
  if (!Snap(p.Position)) return -1;
  return addPoint(p);
}

void GlobalSearchCache::addCoverChain(Cover& cover) {
  auto& s = St();
  auto used = [&](const Cover* c) { return s._usedCovers.count(c) > 0; };
  Cover* first = &cover;
  // Starts from the leftmost cover so that links run left to right in one pass. The test against
  // the starting cover ends the walk when the chain closes on itself.
  for (Cover* l = first->LeftAdjacent(); l && !used(l) && l != &cover; l = l->LeftAdjacent()) first = l;
  int previous = -1;
  const Cover* previousCover = first;
  // A failed end (-1) is skipped without breaking the chain: the next valid point is linked to the
  // last valid one. AISearchState::findBestPoint prefers points linked this way.
  auto link = [&](int index) {
    if (index < 0) return;
    if (previous != -1) s._points.LinkRight(previous, index);
    previous = index;
  };
  // Two joined covers A and B give three points, A left, A right and B right, with two links.
  // Marking covers as used also ends the loop on a closed ring.
  for (Cover* c = first; c;) {
    s._usedCovers.insert(c);
    eng::Vec3 left = c->LeftCorner(c->Bottom(), 0), right = c->RightCorner(c->Bottom(), 0);
    const bool leftSnaps = Snap(left), rightSnaps = Snap(right);
    // A cover continuing the chain shares its left corner with the right one just offered.
    if (c->LeftAdjacent() != previousCover && leftSnaps) link(offerEnd(*c, left, !c->LeftAdjacent(), c->Left()));
    if (rightSnaps) link(offerEnd(*c, right, !c->RightAdjacent(), c->Right()));
    previousCover = c;
    Cover* next = c->RightAdjacent();
    c = next && !used(next) ? next : nullptr;
  }
}

// Abandons any unfinished generation and starts the working set afresh. The published points and
// blocks are untouched until publish.
void GlobalSearchCache::Rebuild() {
  auto& s = St();
  s._currentMergedGeneratedBlockId = 0;
  s._isGenerating = true;
  s._timeAtGenerationStart = Now();
  for (const SearchBlock& b : s._blocks) s._blockCache.Give(b);
  s._blocks.clear();
  s._usedCovers.clear();
  s._points.Clear();

  // The gathering sphere is centred on the world origin, so covers and zones out of its reach
  // yield no points.
  const eng::Vec3 origin(0);
  // Gathered in one list, not the shared buffer: a city holds more covers than it has room for.
  s._coverCache.clear();
  for (eng::Collider* c : eng::Physics::OverlapSphere(origin, GatherRadius, Layers::Mask(Layers::Cover),
                                                      eng::QueryTriggerInteraction::Collide)) {
    if (!c->isTrigger) continue;
    Cover* cover = CoverSearch::GetCover(&c->gameObject());
    if (!cover) continue;
    // A cover found through more than one collider must be listed once.
    if (std::any_of(s._coverCache.begin(), s._coverCache.end(), [&](const auto& r) { return r.get() == cover; }))
      continue;
    eng::Vec3 position = cover->ClosestPointTo(origin, 0, 0);
    if (!AICoverUtil::Consider(cover, position, origin, GatherRadius, 3, nullptr)) continue;
    s._coverCache.emplace_back(cover);
  }
  // Right after a load the covers have not started yet: link their chains now.
  for (const auto& c : s._coverCache) c->FindAdjacent();
  // addCoverChain marks each cover it visits, so the other members of a chain are passed over here
  // and their points are not added twice.
  for (const auto& c : s._coverCache)
    if (c && !s._usedCovers.count(c.get())) addCoverChain(*c);

  s._zoneCache.clear();
  for (eng::Collider* c : eng::Physics::OverlapSphere(origin, GatherRadius, Layers::Mask(Layers::Zones),
                                                      eng::QueryTriggerInteraction::Collide)) {
    if (!c->isTrigger) continue;
    auto* zone = c->GetComponent<SearchZone>();
    if (!zone) continue;
    if (std::any_of(s._zoneCache.begin(), s._zoneCache.end(), [&](const auto& r) { return r.get() == zone; }))
      continue;
    s._zoneCache.emplace_back(zone);
  }
  // The value passed is just under BlockThreshold, so two points that far apart are still close
  // enough to share a block.
  for (const auto& z : s._zoneCache)
    for (const eng::Vec3& p : z->Points(BlockThreshold - 0.1f)) addPoint(SearchPoint(p, false));
}

// Each call merges one block into block a or, if none is close, moves on to the next a. With
// blocks 0, 1 and 2 where only 0 and 2 are close, the first call merges 2 into 0, and the second
// finds 1 too far away and publishes.
void GlobalSearchCache::mergeBlocks() {
  auto& s = St();
  int a = s._currentMergedGeneratedBlockId;
  const int n = static_cast<int>(s._blocks.size());
  // The last block needs no pass of its own, as each earlier one was compared with it. With no
  // blocks or just one, this publishes at once.
  if (a >= n - 1) {
    publish();
    return;
  }
  SearchBlock& target = s._blocks[static_cast<size_t>(a)];
  for (int b = n - 1; b > a; --b) {
    const SearchBlock& other = s._blocks[static_cast<size_t>(b)];
    bool close = false;
    for (int i = 0; i < other.Count() && !close; ++i) close = target.IsClose(other.Get(i), BlockThreshold);
    if (!close) continue;
    // The indices are copied before the block goes back to the cache, which may hand its lists out
    // again.
    for (int index : *other.Indices) target.Add(index);
    s._blockCache.Give(other);
    s._blocks.erase(s._blocks.begin() + b);
    // Block a grew: it is examined again next step.
    return;
  }
  ++a;
  if (a >= n - 1) {
    publish();
    return;
  }
  s._currentMergedGeneratedBlockId = a;
}

void GlobalSearchCache::publish() {
  auto& s = St();
  for (size_t i = 0; i < s._blocks.size(); ++i) s._blocks[i].Index = static_cast<int>(i);
  s._points.WriteTo(s.generatedPoints);
  // The old lists are recycled for the new publication, so a reader must copy what it needs, as
  // startSearch does, and not hold on to these blocks.
  for (const SearchBlock& b : s.generatedBlocks) s.publishedCache.Give(b);
  s.generatedBlocks.clear();
  for (const SearchBlock& b : s._blocks) {
    SearchBlock copy = s.publishedCache.Take();
    b.WriteTo(copy);
    s.generatedBlocks.push_back(std::move(copy));
  }
  s._isGenerating = false;
  ++s.publications;
}

}  // namespace Ostrim
