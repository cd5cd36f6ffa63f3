// The area search: a build of the scene's search points and its merge steps over 60 covers
// (20 chains of three) and 6 zones, and a warm start of one searcher's search.
#include <benchmark/benchmark.h>

#include "characters/actors/layers.h"
#include "characters/search/ai_search_state.h"
#include "characters/search/global_search_cache.h"
#include "characters/search/search_zone.h"
#include "content/characters/humanoid_content.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"

namespace {

using Ostrim::GlobalSearchCache;

// Builds the scene that all three benchmarks share: ground, covers, zones, then the navigation
// mesh. The mesh is baked last so that it takes in the finished layout. It resets the engine
// first, so references from an earlier scene are no longer valid.
void SearchGround() {
  eng::Engine::Reset();
  content::DefineActorLayers();
  content::BuildStaticBox("Ground", {0, -0.5f, 0}, {120, 1, 120});
  // Chains stand on a grid five wide and four deep. Chain 7, for example, is in column 2 and row
  // 1, so it starts at x = -5, z = -23.
  for (int chain = 0; chain < 20; ++chain) {
    const float x = -45.0f + 20.0f * static_cast<float>(chain % 5);
    const float z = -45.0f + 22.0f * static_cast<float>(chain / 5);
    for (int i = 0; i < 3; ++i)
      content::BuildCover("Crate", {x + 2.0f * static_cast<float>(i), 0, z}, 2, 1, 0.5f, 0, true);
  }
  // Zones are 12 m wide and 16 m apart, which leaves 4 m between neighbours. At z = 52 they lie
  // beyond the last row of covers but still on the ground, which ends at 60.
  for (int zone = 0; zone < 6; ++zone) {
    auto& go = eng::GameObject::Create("Zone");
    go.SetLayer(Ostrim::Layers::kZonesLayer);
    go.transform().SetPosition({-40.0f + 16.0f * static_cast<float>(zone), 1, 52});
    go.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
      b.size = {12, 2, 4};
      b.isTrigger = true;
    });
    go.AddComponent<Ostrim::SearchZone>();
  }
  // Copies the current settings and changes only the radius. They must be stored before the bake
  // that uses them.
  eng::NavMeshBuildSettings s = eng::NavMesh::buildSettings();
  s.agentRadius = 0.3f;
  eng::NavMesh::SetBuildSettings(s);
  eng::NavMesh::Build();
}

// Steps the cache until it publishes; frames between steps are not timed.
int MergeToPublication(benchmark::State& st) {
  // Call this with the timer running, since each step pauses and then resumes it. It returns the
  // number of updates needed, or 0 if nothing is being generated.
  int steps = 0;
  while (GlobalSearchCache::IsGenerating()) {
    st.PauseTiming();
    eng::Engine::Get().Frame(1.0f / 60);
    st.ResumeTiming();
    GlobalSearchCache::Update();
    ++steps;
  }
  return steps;
}

void BM_SearchCacheBuild60Covers6Zones(benchmark::State& st) {
  SearchGround();
  for (auto _ : st) {
    st.PauseTiming();
    eng::Engine::Get().Frame(1.0f / 60);  // a step between builds lets Restart build again
    GlobalSearchCache::Update();
    st.ResumeTiming();
    GlobalSearchCache::Restart();
  }
  // Read straight after the last Restart, so these count the working set before its merge steps
  // have run.
  st.counters["points"] = GlobalSearchCache::WorkingPointCount();
  st.counters["blocks"] = GlobalSearchCache::WorkingBlockCount();
  eng::Engine::Reset();
}
BENCHMARK(BM_SearchCacheBuild60Covers6Zones)->Unit(benchmark::kMicrosecond);

void BM_SearchCacheMerge60Covers6Zones(benchmark::State& st) {
  SearchGround();
  int steps = 0;
  for (auto _ : st) {
    st.PauseTiming();
    eng::Engine::Get().Frame(1.0f / 60);
    GlobalSearchCache::Update();
    // The build is left untimed here, so the result covers only the merge steps that follow it.
    GlobalSearchCache::Restart();
    st.ResumeTiming();
    // Overwritten on each pass, so the counter reports the last merge rather than a total.
    steps = MergeToPublication(st);
  }
  st.counters["steps"] = steps;
  st.counters["published_blocks"] = static_cast<double>(GlobalSearchCache::GeneratedBlocks().size());
  eng::Engine::Reset();
}
BENCHMARK(BM_SearchCacheMerge60Covers6Zones)->Unit(benchmark::kMicrosecond);

void BM_WarmStartSearch(benchmark::State& st) {
  SearchGround();
  GlobalSearchCache::Restart();
  // Runs the cache to publication first, so that the searcher starts from finished blocks and no
  // merge work is timed.
  while (GlobalSearchCache::IsGenerating()) {
    eng::Engine::Get().Frame(1.0f / 60);
    GlobalSearchCache::Update();
  }
  auto& search = eng::GameObject::Create("Searcher").AddComponent<Ostrim::AISearchState>();
  search.startSearch();  // warms the block cache
  for (auto _ : st) {
    search.startSearch();
    benchmark::DoNotOptimize(search._blocks.data());
  }
  // The counters must be read before the reset, because the searcher belongs to an engine object.
  st.counters["points"] = static_cast<double>(search._points.Points.size());
  st.counters["blocks"] = static_cast<double>(search._blocks.size());
  eng::Engine::Reset();
}
BENCHMARK(BM_WarmStartSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
