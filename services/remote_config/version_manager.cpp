/*
 * Runs two things side by side: a remote-config sequence driven by callbacks, and a countdown in
 * Update that loads the next scene. They meet in ReadyForNextScene, which the first reachability
 * answer sets whether or not there is a network. The sequence goes from poll to defaults, fetch
 * and activation, and ends by reading one boolean into allAdsClosed.
 */
#include "services/remote_config/version_manager.h"

#include <fmt/chrono.h>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/device/application.h"
#include "sdk/remote_config/remote_config.h"

namespace rc = sdk::remote_config;

namespace {
eng::Static<bool> gFirebaseInitialized(false);

std::string FormatTime(eng::SystemTime t) {
  // Cutting to whole seconds keeps a fraction out of the printed time.
  return fmt::format("{:%Y-%m-%d %H:%M:%S} UTC", std::chrono::time_point_cast<std::chrono::seconds>(t));
}
}  // namespace

bool VersionManager::isFirebaseInitialized() { return *gFirebaseInitialized; }

void VersionManager::Start() {
  eng::DontDestroyOnLoad(gameObject());
  StartRoutine(PollReachability());
}

eng::Routine VersionManager::PollReachability() {
  while (true) {
    if (eng::Application::internetReachability() != eng::NetworkReachability::NotReachable) {
      eng::Log::Info("Internet connection available.");
      // Starts the sequence once and ends the routine, so a connection lost later does not bring
      // the polling back.
      RemoteStart();
      co_return;
    }
    // Lets the countdown start while offline. Later rounds set it again, which has no effect once
    // oneTime is true.
    ReadyForNextScene = true;
    eng::Log::Info("No internet connection, waiting...");
    co_await eng::Wait(kPollInterval);
  }
}

void VersionManager::RemoteStart() {
  eng::Ref<VersionManager> self(this);
  // The result is not examined. The process-wide flag is set even if this object is gone; only the
  // fetch needs it alive.
  rc::RemoteConfig::SetDefaultsAsync({}, [self](const rc::TaskResult&) {
    eng::Log::Info("RemoteConfig configured and ready!");
    *gFirebaseInitialized = true;
    if (self) self->FetchDataAsync();
  });
  // The scene timer does not wait for the service.
  ReadyForNextScene = true;
}

void VersionManager::FetchDataAsync() {
  eng::Log::Info("Fetching data...");
  eng::Ref<VersionManager> self(this);
  rc::RemoteConfig::FetchAsync(0.0, [self](const rc::TaskResult& r) {
    if (self) self->OnFetchFinished(r);
  });
}

void VersionManager::OnFetchFinished(const rc::TaskResult& r) {
  if (r.cancelled)
    eng::Log::Info("Fetch canceled.");
  else if (r.faulted)
    eng::Log::Info("Fetch encountered an error.");
  else
    eng::Log::Info("Fetch completed successfully!");

  // The task result above only chooses a log line; what happens next depends on the status the
  // service keeps.
  const rc::ConfigInfo& info = rc::RemoteConfig::info();
  switch (info.lastFetchStatus) {
    case rc::LastFetchStatus::Success: {
      eng::Ref<VersionManager> self(this);
      rc::RemoteConfig::ActivateAsync([self](bool) {
        // Reads info again, so the time logged is the one held after activation.
        eng::Log::Infof("Remote data loaded and ready (last fetch time {}).",
                        FormatTime(rc::RemoteConfig::info().fetchTime));
        if (self) self->showFetchData();
      });
      break;
    }
    case rc::LastFetchStatus::Failure:
      if (info.lastFetchFailureReason == rc::FetchFailureReason::Throttled)
        eng::Log::Info("Fetch throttled until " + FormatTime(info.throttledEndTime));
      else if (info.lastFetchFailureReason == rc::FetchFailureReason::Error)
        eng::Log::Info("Fetch failed for unknown reason");
      break;
    case rc::LastFetchStatus::Pending:
      eng::Log::Info("Latest Fetch call still pending.");
      break;
  }
}

void VersionManager::showFetchData() {
  // Reached only after a successful fetch; on the other paths allAdsClosed keeps its initial
  // false.
  allAdsClosed = rc::RemoteConfig::GetValue(closeAllAds).boolValue();
  ReadyForNextScene = true;
}

void VersionManager::Update() {
  // oneTime makes the load happen once, even though the poll and the callbacks may set
  // ReadyForNextScene again afterwards.
  if (oneTime || !ReadyForNextScene) return;
  if (count < kSceneDelay) count += eng::Time::deltaTime();
  // Tested in the same frame as the addition: at 3.99 a frame of 0.02 gives 4.01 and loads at
  // once.
  if (count >= kSceneDelay) {
    oneTime = true;
    ReadyForNextScene = false;
    eng::SceneManager::LoadScene(1);
  }
}
