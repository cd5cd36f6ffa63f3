/*
 * Groups search points into blocks that hold indices into one SearchPointData, and measures how
 * far one sees at a point. An index starts as pending and moves to the investigated list, while
 * Center is derived from the running Sum. Blocks given back to SearchBlockCache are handed out
 * again with the storage of their lists.
 */
#include "characters/search/search_data.h"

#include "characters/actors/ai_util.h"
#include "characters/actors/layers.h"
#include "characters/actors/util.h"
#include "characters/actors/zones.h"
#include "engine/core/component.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"

namespace Ostrim {

void SearchPoint::CalcVisibility(float viewDistance, bool isAlerted) {
  // Kept between calls so that a build of many points reuses their storage.
  static std::vector<eng::Ref<DarkZone>> dark;
  static std::vector<eng::Ref<LightZone>> light;
  static std::vector<eng::Ref<GrassZone>> grass;
  const std::span<eng::Collider*> buffer = Util::Colliders();
  const int n = eng::Physics::OverlapSphereNonAlloc(Position, 1, buffer, Layers::Mask(Layers::Zones),
                                                    eng::QueryTriggerInteraction::Collide);
  for (int i = 0; i < n; ++i) {
    const eng::GameObject& g = buffer[static_cast<size_t>(i)]->gameObject();
    for (DarkZone* z : g.GetComponents<DarkZone>()) dark.emplace_back(z);
    for (LightZone* z : g.GetComponents<LightZone>()) light.emplace_back(z);
    for (GrassZone* z : g.GetComponents<GrassZone>()) grass.emplace_back(z);
  }
  Visibility = Util::GetViewDistance(viewDistance, dark, light, grass, isAlerted);
  // No zone is held past the call (the scene that owns it may go).
  dark.clear();
  light.clear();
  grass.clear();
}

InvestigatedPoint::InvestigatedPoint(const eng::Vec3& position)
    : Position(position), Time(static_cast<float>(eng::Time::timeSinceLevelLoad())) {}

// Sum is kept so that the centre needs no walk over the points: positions 2 and 4 along an axis
// give Sum 6 and Center 3.
void SearchBlock::Add(int pointIndex) {
  Indices->push_back(pointIndex);
  Sum += Data->Points[static_cast<size_t>(pointIndex)].Position;
  Center = Sum / static_cast<float>(Indices->size());
}

// Later entries move down by one, so a loop must not step past i after this call. Sum and Center
// stay as they were.
void SearchBlock::Investigate(int i) {
  if (i < 0 || i >= Count()) return;
  InvestigatedIndices->push_back((*Indices)[static_cast<size_t>(i)]);
  Indices->erase(Indices->begin() + i);
}

// The centre test ignores walls; only the test against single points asks for a clear line, taken
// one unit above both.
bool SearchBlock::IsClose(const SearchPoint& point, float threshold) const {
  if (eng::Distance(point.Position, Center) < threshold) return true;
  const eng::Vec3 up = eng::vec3::up;
  for (int i : *Indices) {
    const eng::Vec3& p = Data->Points[static_cast<size_t>(i)].Position;
    if (eng::Distance(p, point.Position) < threshold && !AIUtil::IsObstructed(p + up, point.Position + up, 0.05f))
      return true;
  }
  return false;
}

void SearchBlock::Clear() {
  Indices->clear();
  InvestigatedIndices->clear();
  Center = Sum = eng::Vec3(0);
}

void SearchBlock::WriteTo(SearchBlock& other) const {
  other.Index = Index;
  other.Sum = Sum;
  other.Center = Center;
  other.Indices->assign(Indices->begin(), Indices->end());
  other.InvestigatedIndices->assign(InvestigatedIndices->begin(), InvestigatedIndices->end());
}

// Clear empties lists that earlier copies of the block still share, so give a block back only when
// its copies are done with. Index keeps its old value.
SearchBlock SearchBlockCache::Take() {
  if (spare_.empty()) return SearchBlock(data_);
  SearchBlock b = std::move(spare_.back());
  spare_.pop_back();
  b.Clear();
  // A block made elsewhere and given here serves this container from now on.
  b.Data = data_;
  return b;
}

}  // namespace Ostrim
