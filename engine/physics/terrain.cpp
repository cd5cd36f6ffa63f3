/*
 * Stores a terrain's square height grid and its layered blend weights in flat arrays, and answers
 * height queries from them. Both arrays run row by row in z with x inside, and the weights of one
 * cell lie side by side. Heights are fractions from 0 to 1 that become world units only in the
 * interpolated read; each accepted height write raises the version counter, while weight writes do
 * not. Enabled terrains register in a shared list, and sampling turns a world position into the 0
 * to 1 coordinates the data expects.
 */
#include "engine/physics/terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/event.h"

namespace eng {

void TerrainData::SetHeightmapResolution(int res) {
  // Two samples per side are the least that form a cell to interpolate in. Changing the resolution
  // resets all heights to zero.
  heightRes_ = std::max(res, 2);
  heights_.assign(static_cast<size_t>(heightRes_) * heightRes_, 0.0f);
  ++version;
}

float TerrainData::GetHeight01(int x, int z) const {
  if (heightRes_ < 2) return 0;
  // Coordinates off the grid read the nearest edge sample, so x = -3 reads column 0.
  x = std::clamp(x, 0, heightRes_ - 1);
  z = std::clamp(z, 0, heightRes_ - 1);
  return heights_[static_cast<size_t>(z) * heightRes_ + x];
}

float TerrainData::GetInterpolatedHeight(float u, float v) const {
  if (heightRes_ < 2) return 0;
  float fx = Clamp01(u) * (heightRes_ - 1), fz = Clamp01(v) * (heightRes_ - 1);
  // Keeps the cell's far corner on the grid: with 5 samples, u = 1 gives fx = 4, x0 = 3 and tx =
  // 1, so the last sample gets full weight.
  int x0 = std::min(static_cast<int>(fx), heightRes_ - 2), z0 = std::min(static_cast<int>(fz), heightRes_ - 2);
  float tx = fx - x0, tz = fz - z0;
  float h00 = GetHeight01(x0, z0), h10 = GetHeight01(x0 + 1, z0);
  float h01 = GetHeight01(x0, z0 + 1), h11 = GetHeight01(x0 + 1, z0 + 1);
  float h = (h00 * (1 - tx) + h10 * tx) * (1 - tz) + (h01 * (1 - tx) + h11 * tx) * tz;
  return h * size_.y;
}

std::vector<std::vector<float>> TerrainData::GetHeights(int xBase, int zBase, int width, int height) const {
  // Indexed [z][x]. Negative sizes give an empty result, and cells off the grid repeat the edge
  // heights.
  std::vector<std::vector<float>> out(std::max(height, 0), std::vector<float>(std::max(width, 0), 0.0f));
  for (int z = 0; z < height; ++z)
    for (int x = 0; x < width; ++x) out[z][x] = GetHeight01(xBase + x, zBase + z);
  return out;
}

void TerrainData::SetHeights(int xBase, int zBase, const std::vector<std::vector<float>>& h) {
  for (size_t z = 0; z < h.size(); ++z)
    for (size_t x = 0; x < h[z].size(); ++x) {
      int gx = xBase + static_cast<int>(x), gz = zBase + static_cast<int>(z);
      // Skipped rather than clamped, so an overhanging block does not overwrite the border
      // samples.
      if (gx < 0 || gz < 0 || gx >= heightRes_ || gz >= heightRes_) continue;
      heights_[static_cast<size_t>(gz) * heightRes_ + gx] = Clamp01(h[z][x]);
    }
  ++version;
}

void TerrainData::SetHeightsDirect(std::vector<float> h) {
  // Rounds the root and then checks it by squaring: 16 values give 4, while 10 give 3 and fail
  // because 9 is not 10.
  int res = static_cast<int>(std::lround(std::sqrt(static_cast<double>(h.size()))));
  if (res < 2 || static_cast<size_t>(res) * res != h.size()) return;  // not a square grid: ignored
  heightRes_ = res;
  heights_ = std::move(h);
  for (float& v : heights_) v = Clamp01(v);
  ++version;
}

void TerrainData::SetAlphamapResolution(int res, int layers) {
  alphaW_ = alphaH_ = std::max(res, 1);
  alphaLayers_ = std::max(layers, 1);
  alpha_.assign(static_cast<size_t>(alphaW_) * alphaH_ * alphaLayers_, 0.0f);
  // Steps from cell to cell, giving layer 0 full weight: with 3 layers it sets indices 0, 3, 6 and
  // so on.
  for (size_t i = 0; i < alpha_.size(); i += alphaLayers_) alpha_[i] = 1;
}

Alphamap3D TerrainData::GetAlphamaps(int x0, int z0, int width, int height) const {
  Alphamap3D out;
  out.width = std::max(width, 0);
  out.height = std::max(height, 0);
  out.layers = alphaLayers_;
  out.data.assign(static_cast<size_t>(out.width) * out.height * out.layers, 0.0f);
  for (int z = 0; z < out.height; ++z)
    for (int x = 0; x < out.width; ++x) {
      int gx = x0 + x, gz = z0 + z;
      // Cells outside the map keep weight zero in every layer, unlike GetHeights, which repeats
      // the edge.
      if (gx < 0 || gz < 0 || gx >= alphaW_ || gz >= alphaH_) continue;
      for (int l = 0; l < alphaLayers_; ++l)
        out.at(z, x, l) = alpha_[(static_cast<size_t>(gz) * alphaW_ + gx) * alphaLayers_ + l];
    }
  return out;
}

void TerrainData::SetAlphamaps(int x0, int z0, const Alphamap3D& m) {
  if (m.layers != alphaLayers_) return;  // a block with another layer count does not fit
  for (int z = 0; z < m.height; ++z)
    for (int x = 0; x < m.width; ++x) {
      int gx = x0 + x, gz = z0 + z;
      if (gx < 0 || gz < 0 || gx >= alphaW_ || gz >= alphaH_) continue;
      for (int l = 0; l < alphaLayers_; ++l)
        alpha_[(static_cast<size_t>(gz) * alphaW_ + gx) * alphaLayers_ + l] = m.at(z, x, l);
    }
}

namespace {
Static<std::vector<Terrain*>>& ActiveList() {
  static Static<std::vector<Terrain*>> list;
  return list;
}
}  // namespace

// Erasing a pointer that is not listed does nothing, so this may follow OnDisable.
Terrain::~Terrain() { std::erase(ActiveList().get(), this); }

void Terrain::OnEnable() {
  auto& l = ActiveList().get();
  if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void Terrain::OnDisable() { std::erase(ActiveList().get(), this); }

const std::vector<Terrain*>& Terrain::activeTerrains() { return ActiveList().get(); }

Terrain* Terrain::activeTerrain() {
  auto& l = ActiveList().get();
  // The list is in order of enabling, so this is the terrain that has been enabled longest.
  return l.empty() ? nullptr : l.front();
}

Vec3 Terrain::GetPosition() const { return transform().position(); }

float Terrain::SampleHeight(const Vec3& worldPosition) const {
  const TerrainData* d = terrainData.get();
  if (!d) return 0;
  // Only the position is removed, so the transform's rotation and scale have no effect. The result
  // is likewise measured from the terrain's base, without its y position.
  Vec3 local = worldPosition - transform().position();
  Vec3 s = d->size();
  float u = s.x > 0 ? local.x / s.x : 0, v = s.z > 0 ? local.z / s.z : 0;
  return d->GetInterpolatedHeight(u, v);
}

}  // namespace eng
