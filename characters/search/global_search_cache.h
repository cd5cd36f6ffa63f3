#pragma once
// The scene-wide cache of search points that searching actors copy. Every actor steps it once
// per frame; the first actor told that a scene has loaded restarts it.
#include <vector>

#include "characters/search/ai_search_state.h"

namespace Ostrim {

struct GlobalSearchCache {
  // The last published points and blocks that searches copy (empty before the first build).
  static SearchPointData& GeneratedPoints();
  static std::vector<SearchBlock>& GeneratedBlocks();

  // Starts a new build for the loaded scene; further calls in the same frame do nothing.
  static void Restart();
  // One step of the incremental build (at most once per 1/60 s of game time).
  static void Update();
};

}  // namespace Ostrim
