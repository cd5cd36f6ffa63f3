#pragma once
// Terrains: the TerrainData asset (heights and splat maps), the Terrain component that places
// it in the world, and (in collider.h) the TerrainCollider that collides with it.
//
// Heights are a square grid of heightmapResolution × heightmapResolution samples in 0..1,
// indexed [z][x] (row z, column x), scaled by size.y; the grid spans size.x by size.z from the
// terrain object's position (its minimum corner). Splat maps (alphamaps) hold
// alphamapLayers weights per texel on an alphamapWidth × alphamapHeight grid, indexed
// [z, x, layer] like the heights.
//
// Differences from what a game developer may expect:
//  - SampleHeight answers the height above the terrain's own position (not a world height),
//    bilinearly interpolated; outside the grid it clamps to the edge;
//  - a TerrainCollider notices edits of the heights at the next physics step (SetHeights and
//    SetHeightsDirect bump the version it watches).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace eng {

// A copy of a block of splat weights: data[(z * width + x) * layers + layer].
struct Alphamap3D {
  int width = 0, height = 0, layers = 0;
  std::vector<float> data;
  float at(int z, int x, int layer) const {
    return data[(static_cast<size_t>(z) * width + x) * layers + layer];
  }
  float& at(int z, int x, int layer) { return data[(static_cast<size_t>(z) * width + x) * layers + layer]; }
};

class TerrainData : public Asset {
  ENG_ASSET(TerrainData)
  TerrainData() = default;

  int heightmapResolution() const { return heightRes_; }
  // New flat grid of res × res samples (res at least 2).
  void SetHeightmapResolution(int res);
  Vec3 size() const { return size_; }
  void SetSize(const Vec3& s) { size_ = s; ++version; }
  // Normalised height (0..1) of one sample.
  float GetHeight01(int x, int z) const;
  // World height (× size.y) of one sample.
  float GetHeight(int x, int z) const { return GetHeight01(x, z) * size_.y; }
  // Interpolated normalised height at normalised coordinates (0..1 across the grid) × size.y.
  float GetInterpolatedHeight(float u, float v) const;
  // Block of heights [z][x] starting at (xBase, zBase).
  std::vector<std::vector<float>> GetHeights(int xBase, int zBase, int width, int height) const;
  void SetHeights(int xBase, int zBase, const std::vector<std::vector<float>>& heights);
  // The whole grid, row-major [z * res + x]; call SetHeightsDirect after editing it.
  const std::vector<float>& heights() const { return heights_; }
  void SetHeightsDirect(std::vector<float> h);

  int alphamapWidth() const { return alphaW_; }
  int alphamapHeight() const { return alphaH_; }
  int alphamapLayers() const { return alphaLayers_; }
  int alphamapResolution() const { return alphaW_; }
  // New splat grid (square), every texel fully on layer 0.
  void SetAlphamapResolution(int res, int layers);
  Alphamap3D GetAlphamaps(int x, int z, int width, int height) const;
  void SetAlphamaps(int x, int z, const Alphamap3D& maps);

  uint64_t version = 1;

 private:
  int heightRes_ = 0;
  std::vector<float> heights_;
  Vec3 size_{1000, 600, 1000};
  int alphaW_ = 0, alphaH_ = 0, alphaLayers_ = 0;
  std::vector<float> alpha_;
};

class Terrain final : public Component {
  ENG_COMPONENT(Terrain)
  Terrain() = default;
  Terrain(const Terrain&) = default;
  ~Terrain() override;

  Ref<TerrainData> terrainData;

  // Height of the terrain surface above the terrain's position at a world point's x/z.
  float SampleHeight(const Vec3& worldPosition) const;
  Vec3 GetPosition() const;

  // Enabled terrains in active objects, in the order they were enabled.
  static const std::vector<Terrain*>& activeTerrains();
  static Terrain* activeTerrain();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace eng
