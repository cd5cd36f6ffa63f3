/*
 * Places a search zone and logs what the search cache does with the scene. The reporter polls the
 * cache's static state on each update and compares it with what it kept from the update before, so
 * a line is written when something changes and not on every frame.
 */
#include "content/characters/search_content.h"

#include "characters/actors/layers.h"
#include "characters/search/global_search_cache.h"
#include "characters/search/search_zone.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"

namespace content {

void SearchReporter::Update() {
  using Ostrim::GlobalSearchCache;
  const bool generating = GlobalSearchCache::IsGenerating();
  // Only the step from idle to generating logs. The flag starts false, so a build already running
  // at the first update is reported too.
  if (generating && !wasGenerating_)
    eng::Log::Infof("[Search] {:.2f} built {} points in {} blocks from {} covers and {} zones", eng::Time::time(),
                    GlobalSearchCache::WorkingPointCount(), GlobalSearchCache::WorkingBlockCount(),
                    GlobalSearchCache::GatheredCovers(), GlobalSearchCache::GatheredZones());
  wasGenerating_ = generating;
  if (GlobalSearchCache::Publications() != publications_) {
    publications_ = GlobalSearchCache::Publications();
    eng::Log::Infof("[Search] {:.2f} published {} points in {} blocks", eng::Time::time(),
                    GlobalSearchCache::GeneratedPoints().Points.size(), GlobalSearchCache::GeneratedBlocks().size());
  }
}

void BuildSearchZone(const eng::Vec3& center) {
  auto& go = eng::GameObject::Create("Search Zone");
  go.SetLayer(Ostrim::Layers::kZonesLayer);
  go.isStatic = true;
  go.transform().SetPosition(center);
  go.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
    b.size = {12, 2, 4};
    b.isTrigger = true;
  });
  go.AddComponent<Ostrim::SearchZone>();
  // Each call makes another reporter, so a second zone would double the log lines.
  eng::GameObject::Create("Search Reporter").AddComponent<SearchReporter>();
}

}  // namespace content
