#pragma once
// The remote service object: at its first frame it probes the network with an HTTP HEAD,
// checks the service's dependencies, fetches (never from the cache), activates, copies the
// table's values into the store and runs the forced-update check. Any failure on the way
// fills the store from the table without the fetch. The store is filled once per process.
// One per process; later copies destroy themselves.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "services/remote_config/remote_ids.h"

namespace eng {
struct HttpResult;
}

class MyFirebase : public eng::Component {
  ENG_COMPONENT(MyFirebase)

  static MyFirebase* Instance();

  eng::Ref<RemoteIds> remoteIds;
  eng::Ref<eng::GameObject> updateDialogueBox;  // the forced-update dialog
  // Configuration: the probe's address and how long it may take.
  std::string probeUrl = "https://www.google.com/";
  double probeTimeout = 5.0;
  // Configuration: the game's store page, opened by the update dialog's button.
  std::string storeUrl = "market://details?id=com.patrol.police.game";

  // The forced-update dialog's buttons: the store page, or leaving the game. Either way the
  // dialog stays, since the installed version stays too old to play.
  void OpenStorePage();
  void QuitGame();

  enum class Outcome {
    Running,          // the sequence has not ended yet
    NoInternet,       // probe failed: table values without a fetch
    DependencyError,  // the service is not usable: table values without a fetch
    FetchFailed,      // fetch failed or was cancelled: table values without a fetch
    Fetched,          // fetched and activated: remote values copied, version checked
  };
  Outcome outcome() const { return outcome_; }
  // Set once the dependency check passed (the service's app is usable).
  bool app() const { return app_; }

  void Awake() override;
  void Start() override;

 private:
  void OnProbe(const eng::HttpResult& r);
  void OnDependencies(int status);
  void OnFetched(bool completed);
  void Fallback(Outcome why);
  // Fills the store from the table: the service's remote value where it has one (fetched
  // now or kept from an earlier run), else the entry's default.
  void FillStore(bool afterFetch);
  void VersionCheck();

  Outcome outcome_ = Outcome::Running;
  bool app_ = false;
};
