#include "characters/search/global_search_cache.h"

#include <cstdint>

#include "engine/core/event.h"
#include "engine/core/time.h"

namespace Ostrim {

namespace {
struct CacheState {
  uint64_t restartFrame = UINT64_MAX;
  SearchPointData points;
  std::vector<SearchBlock> blocks;
  CacheState() {
    eng::detail::RegisterStaticReset(this, [this] {
      restartFrame = UINT64_MAX;
      points.Points.clear();
      blocks.clear();
    });
  }
};
CacheState& State() {
  static CacheState s;
  return s;
}
}  // namespace

// The point generation itself belongs to the area search; these entry points keep the
// once-per-load bookkeeping the actors rely on.
void GlobalSearchCache::Restart() {
  auto& s = State();
  if (s.restartFrame == eng::Time::frameCount()) return;
  s.restartFrame = eng::Time::frameCount();
}

void GlobalSearchCache::Update() {}

SearchPointData& GlobalSearchCache::GeneratedPoints() { return State().points; }
std::vector<SearchBlock>& GlobalSearchCache::GeneratedBlocks() { return State().blocks; }

}  // namespace Ostrim
