#pragma once
// Scenes: a registry of builders by name and build index; loads happen at the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"

namespace eng {

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
  int handle = 0;
  bool IsValid() const { return buildIndex >= 0; }
};

enum class LoadSceneMode { Single };

class AsyncOperation {
 public:
  float progress() const { return progress_; }  // 0..0.9 while loading, 1 when done
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;

  // Engine side.
  float progress_ = 0;
  bool done_ = false;
  int target = -1;
};

class SceneManager {
 public:
  using Builder = std::function<void()>;
  // Registration is configuration: it survives engine resets. Index -1 appends.
  static void Register(std::string name, int buildIndex, Builder build);
  static void ClearRegistry();
  static int sceneCountInBuildSettings();
  static bool Exists(std::string_view name);
  // Every registered scene: those in the build by index, then the others in registration order.
  static std::vector<SceneInfo> RegisteredScenes();

  // Load at the end of the frame. An unknown scene logs a line and nothing changes.
  static void LoadScene(std::string_view name);
  static void LoadScene(int buildIndex);
  // Loads in the background over a few frames; activates when done and allowed.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  // Loads now (tests and the runner's first scene).
  static void LoadSceneNow(std::string_view name);

  static SceneInfo GetActiveScene();
  static bool loadPending();

  // Raised after a scene's objects have been built and awoken.
  static Event<const SceneInfo&, LoadSceneMode>& sceneLoaded();

  // Engine hooks.
  static void ProcessPendingLoad();
  static void AdvanceAsync();
  static void ResetState();
};

}  // namespace eng
