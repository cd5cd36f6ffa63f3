#pragma once
// The scene-wide cache of search points that searching actors copy. A build turns every
// cover chain and every search zone of the scene into points at once, grouped into blocks of
// nearby points; the blocks are then merged one examined block per step (steps at least
// 1/60 s apart) and the result is published only when merging ends. Every actor steps the
// cache each frame; the first actor told that a scene has loaded restarts it, and it builds
// again every 300 s.
#include <vector>

#include "characters/search/search_data.h"

namespace Ostrim {

class Cover;
class SearchZone;

class GlobalSearchCache {
 public:
  static constexpr float CoverSideOffset = 1.5f;
  static constexpr float BlockThreshold = 3;
  static constexpr float VerifyDistance = 16;
  static constexpr double StepInterval = 1.0 / 60;
  static constexpr double RebuildInterval = 300;
  static constexpr float GatherRadius = 1000;

  // The last published points and blocks that searches copy (empty before the first build).
  static SearchPointData& GeneratedPoints();
  static std::vector<SearchBlock>& GeneratedBlocks();

  // Builds for the loaded scene; further calls before the next step do nothing.
  static void Restart();
  // One step of the merge, or a timed rebuild (at most once per 1/60 s of scene time).
  static void Update();

  // For reporters and tests: a build is being merged; blocks of the working set; how many
  // covers and zones the last build gathered; publications since the engine started.
  static bool IsGenerating();
  static int WorkingBlockCount();
  static int WorkingPointCount();
  static int GatheredCovers();
  static int GatheredZones();
  static int Publications();

 private:
  static void Rebuild();
  static void mergeBlocks();
  static void publish();
  static int addPoint(const SearchPoint& point);
  static void addCoverChain(Cover& first);
  // Offers a corner as an end point of a cover; answers the point's index, -1 when none.
  static int offerEnd(const Cover& cover, eng::Vec3 corner, bool open, const eng::Vec3& side);
};

}  // namespace Ostrim
