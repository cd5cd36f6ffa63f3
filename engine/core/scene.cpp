/*
 * Keeps a registry of named scene builders and swaps the active scene by running one. LoadScene
 * merely records a pointer to the chosen entry; ProcessPendingLoad later does the swap through
 * LoadEntry, while LoadSceneNow goes there directly. Async loads count up in AdvanceAsync and then
 * use the same single pending slot, so they too need ProcessPendingLoad to take effect.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {
namespace {
struct Entry {
  std::string name;
  int buildIndex;
  SceneManager::Builder build;
};
std::vector<Entry>& Registry() {
  static std::vector<Entry> r;
  return r;
}
struct State {
  SceneInfo active;
  // Points into Registry(); null means no load is waiting. A later LoadScene overwrites it, so the
  // last request wins.
  const Entry* pending = nullptr;
  std::vector<std::shared_ptr<AsyncOperation>> async;
};
State& St() {
  static State s;
  return s;
}
const Entry* FindByName(std::string_view name) {
  for (auto& e : Registry())
    if (e.name == name) return &e;
  return nullptr;
}
const Entry* FindByIndex(int idx) {
  // The idx >= 0 test keeps -1 from matching scenes outside the build. If two names share an
  // index, the one registered first wins.
  for (auto& e : Registry())
    if (e.buildIndex == idx && idx >= 0) return &e;
  return nullptr;
}
void LoadEntry(const Entry& e) {
  Engine& en = Engine::Get();
  en.UnloadSceneObjects(en.activeSceneHandle());
  const int handle = en.NewSceneHandle();
  en.SetActiveSceneHandle(handle);
  // Set before the builder runs, so code called from it already sees the new scene as active.
  St().active = SceneInfo{e.name, e.buildIndex, handle};
  en.clock.levelLoadTime = en.clock.time;
  // Brackets the build: the owner is the new handle while the builder runs and returns to 0 once
  // the batch scope has closed.
  en.SetSceneAssetOwner(handle);
  {
    BuildBatch batch;
    if (e.build) e.build();
  }
  en.SetSceneAssetOwner(0);
  en.NotifySystemsSceneLoaded();
  SceneManager::sceneLoaded().Invoke(St().active, LoadSceneMode::Single);
}
}  // namespace

void SceneManager::Register(std::string name, int buildIndex, Builder build) {
  auto& r = Registry();
  // Registering a name again replaces its entry and moves it to the end.
  std::erase_if(r, [&](const Entry& e) { return e.name == name; });
  r.push_back(Entry{std::move(name), buildIndex, std::move(build)});
  // The entries are referenced by address while a load is pending; registration happens at
  // start-up only, so growth here never invalidates a pending load.
}
void SceneManager::ClearRegistry() {
  Registry().clear();
  St().pending = nullptr;
}
int SceneManager::sceneCountInBuildSettings() {
  int n = 0;
  for (auto& e : Registry()) n += e.buildIndex >= 0 ? 1 : 0;
  return n;
}
bool SceneManager::Exists(std::string_view name) { return FindByName(name) != nullptr; }
std::vector<SceneInfo> SceneManager::RegisteredScenes() {
  std::vector<SceneInfo> out;
  for (auto& e : Registry()) out.push_back(SceneInfo{e.name, e.buildIndex, 0});
  std::stable_sort(out.begin(), out.end(), [](const SceneInfo& a, const SceneInfo& b) {
    // Negative indices sort last and compare equal, so the stable sort keeps their registration
    // order: 2, -1 (A), 0, -1 (B) becomes 0, 2, A, B.
    if ((a.buildIndex < 0) != (b.buildIndex < 0)) return b.buildIndex < 0;
    return a.buildIndex >= 0 && a.buildIndex < b.buildIndex;
  });
  return out;
}

void SceneManager::LoadScene(std::string_view name) {
  const Entry* e = FindByName(name);
  if (!e) {
    Log::Errorf("Scene '{}' couldn't be loaded because it has not been added to the build settings.", name);
    return;
  }
  St().pending = e;
}
void SceneManager::LoadScene(int idx) {
  const Entry* e = FindByIndex(idx);
  if (!e) {
    Log::Errorf("Cannot load scene: Invalid scene with build index {}.", idx);
    return;
  }
  St().pending = e;
}
namespace {
std::shared_ptr<AsyncOperation> StartAsync(const Entry* e) {
  auto op = std::make_shared<AsyncOperation>();
  if (!e) return nullptr;
  // Stored as an index and turned back into an entry on activation.
  op->target = static_cast<int>(e - Registry().data());
  St().async.push_back(op);
  return op;
}
}  // namespace
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  const Entry* e = FindByName(name);
  if (!e) Log::Errorf("Scene '{}' couldn't be loaded because it has not been added to the build settings.", name);
  return StartAsync(e);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int idx) {
  const Entry* e = FindByIndex(idx);
  if (!e) Log::Errorf("Cannot load scene: Invalid scene with build index {}.", idx);
  return StartAsync(e);
}
void SceneManager::LoadSceneNow(std::string_view name) {
  const Entry* e = FindByName(name);
  if (!e) {
    Log::Errorf("Scene '{}' couldn't be loaded because it has not been added to the build settings.", name);
    return;
  }
  LoadEntry(*e);
}

SceneInfo SceneManager::GetActiveScene() { return St().active; }
bool SceneManager::loadPending() { return St().pending != nullptr; }

Event<const SceneInfo&, LoadSceneMode>& SceneManager::sceneLoaded() {
  static Event<const SceneInfo&, LoadSceneMode> e;
  return e;
}

void SceneManager::AdvanceAsync() {
  auto& ops = St().async;
  for (auto& op : ops) {
    if (op->done_) continue;
    // Loading takes a few frames; activation waits at 0.9 until allowed.
    op->progress_ = std::min(0.9f, op->progress_ + 0.3f);
    // Progress goes 0.3, 0.6, 0.9, so an allowed load activates on the third call. The pending
    // slot takes one load at a time: a second ready operation stays at 0.9 and tries again next
    // call.
    if (op->progress_ >= 0.9f && op->allowSceneActivation && !St().pending) {
      St().pending = &Registry()[op->target];
      op->progress_ = 1.0f;
      op->done_ = true;
    }
  }
  std::erase_if(ops, [](const std::shared_ptr<AsyncOperation>& o) { return o->done_; });
}

void SceneManager::ProcessPendingLoad() {
  const Entry* e = St().pending;
  if (!e) return;
  // Cleared before loading, so a LoadScene made by the builder or a sceneLoaded handler stays
  // queued for the next call.
  St().pending = nullptr;
  LoadEntry(*e);
}

void SceneManager::ResetState() {
  // The registry is left alone, so scenes can be loaded again without registering anew.
  St().active = SceneInfo{};
  St().pending = nullptr;
  St().async.clear();
}

}  // namespace eng
