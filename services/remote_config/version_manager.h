#pragma once
// Bootstrap of the first scene: polls reachability every 5 s until the device reports a
// network, then configures the remote service and fetches. Independently of all that it
// leaves the first scene (build index 1) once 4 s of scaled time have been counted, online
// or not; the poll goes on in the background. Kept across scene loads. Its fetch never
// writes the value store.
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace sdk::remote_config {
struct TaskResult;
}

class VersionManager : public eng::Component {
  ENG_COMPONENT(VersionManager)

  static constexpr float kPollInterval = 5.0f;
  static constexpr float kSceneDelay = 4.0f;

  // Set once the remote service has its (empty) in-app defaults.
  static bool isFirebaseInitialized();

  std::string closeAllAds = "closeAllAds";  // remote key of the boolean read after activation
  bool allAdsClosed = false;
  bool ReadyForNextScene = false;
  bool oneTime = false;
  float count = 0.0f;

  void Start() override;
  void Update() override;

  void FetchDataAsync();
  void showFetchData();

 private:
  eng::Routine PollReachability();
  void RemoteStart();
  void OnFetchFinished(const sdk::remote_config::TaskResult& r);
};
