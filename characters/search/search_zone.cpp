/*
 * Turns the bottom of a box collider into a grid of standable positions. The sample counts come
 * from the scaled extents, but Points lays the grid out in the box's local space and lets the
 * transform place it, so a turned or stretched zone is covered up to its edges.
 */
#include "characters/search/search_zone.h"

#include <algorithm>
#include <cmath>

#include "characters/actors/ai_util.h"
#include "engine/physics/collider.h"

namespace Ostrim {

float SearchZone::Width() const {
  const auto* box = GetComponent<eng::BoxCollider>();
  return box ? box->size.x * std::fabs(transform().lossyScale().x) : 0;
}

float SearchZone::Depth() const {
  const auto* box = GetComponent<eng::BoxCollider>();
  return box ? box->size.z * std::fabs(transform().lossyScale().z) : 0;
}

// An odd count puts a sample on the middle line: length 8 at spacing 2 gives 4, raised to 5.
// Length 1 gives 0, then 1, then the minimum of 3.
int SearchZone::Samples(float length, float spacing) {
  int n = spacing > 0 ? static_cast<int>(std::floor(length / spacing)) : 0;
  if (n % 2 == 0) ++n;
  return std::max(3, n);
}

std::vector<eng::Vec3> SearchZone::Points(float spacing) const {
  std::vector<eng::Vec3> out;
  const auto* box = GetComponent<eng::BoxCollider>();
  if (!box) return out;
  const int nx = Samples(Width(), spacing), nz = Samples(Depth(), spacing);
  const eng::Vec3 size = box->size;
  const float stepX = size.x / static_cast<float>(nx - 1), stepZ = size.z / static_cast<float>(nz - 1);
  out.reserve(static_cast<size_t>(nx * nz));
  for (int x = 0; x < nx; ++x)
    for (int z = 0; z < nz; ++z) {
      const eng::Vec3 local = box->center + eng::Vec3(-size.x / 2 + stepX * static_cast<float>(x), -size.y / 2,
                                                      -size.z / 2 + stepZ * static_cast<float>(z));
      eng::Vec3 p = transform().TransformPoint(local);
      if (AIUtil::GetClosestStandablePosition(p)) out.push_back(p);
    }
  return out;
}

}  // namespace Ostrim
