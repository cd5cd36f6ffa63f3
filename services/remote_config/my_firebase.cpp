/*
 * Runs a chain of asynchronous steps in which each callback starts the next: probe, dependency
 * check, fetch, activation, then filling the store and checking the version. A failed probe,
 * dependency check or fetch leaves the chain through Fallback, which fills the store too but skips
 * the version check, so a forced update is asked only after a completed fetch. FillStore finds its
 * target through FirebaseData::Instance, so that store must have woken before the chain ends.
 */
#include "services/remote_config/my_firebase.h"

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "engine/device/application.h"
#include "engine/device/http.h"
#include "sdk/analytics/event_analytics.h"
#include "sdk/remote_config/remote_config.h"
#include "services/remote_config/app_version.h"
#include "services/remote_config/firebase_data.h"

namespace rc = sdk::remote_config;

namespace {
eng::Static<eng::Ref<MyFirebase>> gInstance;
}

MyFirebase* MyFirebase::Instance() { return gInstance->get(); }

void MyFirebase::Awake() {
  if (MyFirebase* existing = Instance(); existing && existing != this) {
    eng::Destroy(gameObject());
    return;
  }
  *gInstance = this;
  eng::DontDestroyOnLoad(gameObject());
}

void MyFirebase::Start() {
  // A copy that lost in Awake is not the instance and must not start a second chain.
  if (Instance() != this) return;
  // With no interface up the request could not leave the device: answer as the phone would.
  if (eng::Application::internetReachability() == eng::NetworkReachability::NotReachable) {
    // A made-up failed result sends this case through the same path as a failed probe, so both end
    // in Fallback with the same outcome.
    eng::HttpResult offline;
    offline.error = eng::HttpError::Network;
    offline.errorText = "no network interface is up";
    OnProbe(offline);
    return;
  }
  eng::Ref<MyFirebase> self(this);
  eng::Http::Head(probeUrl, probeTimeout, [self](const eng::HttpResult& r) {
    // The answer can come after this object is destroyed, so the Ref is tested before use; the
    // later callbacks do the same.
    if (self) self->OnProbe(r);
  });
}

void MyFirebase::OnProbe(const eng::HttpResult& r) {
  if (!r.succeeded()) {
    eng::Log::Infof("[MyFirebase] probe failed: {} ({})", r.errorText, eng::ToString(r.error));
    eng::Log::Warning("No internet. Using default values.");
    Fallback(Outcome::NoInternet);
    return;
  }
  eng::Ref<MyFirebase> self(this);
  rc::ServiceApp::CheckAndFixDependenciesAsync([self](rc::DependencyStatus s) {
    if (self) self->OnDependencies(static_cast<int>(s));
  });
}

void MyFirebase::OnDependencies(int status) {
  if (static_cast<rc::DependencyStatus>(status) != rc::DependencyStatus::Available) {
    eng::Log::Error("Firebase dependency error");
    Fallback(Outcome::DependencyError);
    return;
  }
  // Set before the fetch, so app() stays true even when the outcome becomes FetchFailed.
  app_ = true;
  sdk::analytics::EventAnalytics::SetAnalyticsCollectionEnabled(true);
  eng::Ref<MyFirebase> self(this);
  rc::RemoteConfig::FetchAsync(0.0, [self](const rc::TaskResult& r) {
    if (self) self->OnFetched(r.completed);
  });
}

void MyFirebase::OnFetched(bool completed) {
  if (!completed) {
    Fallback(Outcome::FetchFailed);
    return;
  }
  eng::Ref<MyFirebase> self(this);
  // The flag passed to the callback is ignored: the store is filled and the outcome becomes
  // Fetched whatever activation reports.
  rc::RemoteConfig::ActivateAsync([self](bool) {
    if (!self) return;
    self->FillStore(true);
    self->outcome_ = Outcome::Fetched;
    // Must follow FillStore, because it reads versionBool and versionId from the store.
    self->VersionCheck();
  });
}

void MyFirebase::Fallback(Outcome why) {
  FillStore(false);
  outcome_ = why;
}

void MyFirebase::FillStore(bool afterFetch) {
  const RemoteIds* ids = remoteIds.get();
  if (!ids) {
    // Without a table nothing is stored on either path, but only the path after a fetch warns
    // about it.
    if (afterFetch) eng::Log::Warning("[MyFirebase] the RemoteIds table asset is not assigned; no remote values stored");
    return;
  }
  FirebaseData* store = FirebaseData::Instance();
  if (!store) {
    eng::Log::Warning("[MyFirebase] no FirebaseData store; remote values are not stored");
    return;
  }
  int stored = 0;
  for (const RemoteConfigEntry& e : ids->entries) {
    // A row needs both names. When two rows share an id, the later one overwrites the earlier and
    // both are counted.
    if (e.id.empty() || e.firebaseKey.empty()) continue;
    const rc::ConfigValue v = rc::RemoteConfig::GetValue(e.firebaseKey);
    // Anything other than a remote value, such as an in-app default of the service, gives way to
    // the table's default: an Int row with default 3 stores 7 when the remote value is 7,
    // otherwise 3.
    const bool remote = v.source() == rc::ValueSource::RemoteValue;
    switch (e.type) {
      case RemoteValueType::Bool: store->SetValue(e.id, remote ? v.boolValue() : e.defaultBool); break;
      case RemoteValueType::Int: store->SetValue(e.id, remote ? v.intValue() : e.defaultInt); break;
      case RemoteValueType::String:
        // A text with neither a remote value nor a default is missing, and stays absent.
        if (!remote && e.defaultString.empty()) continue;
        store->SetValue(e.id, remote ? v.stringValue() : e.defaultString);
        break;
      case RemoteValueType::Double: store->SetValue(e.id, remote ? v.doubleValue() : e.defaultDouble); break;
      // This continue belongs to the for loop, so a row of unknown type is neither stored nor
      // counted.
      default: continue;
    }
    ++stored;
  }
  if (afterFetch)
    eng::Log::Infof("FirebaseData populated from the RemoteIds table ({} values)", stored);
  else
    eng::Log::Infof("FirebaseData defaults applied for missing values only ({} values)", stored);
}

void MyFirebase::VersionCheck() {
  const FirebaseData* store = FirebaseData::Instance();
  if (!store || !store->versionBool()) return;
  const std::string& installed = eng::Application::version();
  const double lowest = store->versionId();
  const auto below = app_version::IsBelow(installed, lowest);
  // No value means that one side did not parse, which is different from false. Installed "1.2.0"
  // with a lowest of 1.5 gives true, since 2 is less than 5 in the second component.
  if (!below) {
    eng::Log::Warningf("[MyFirebase] cannot compare installed version '{}' with {}; no update asked", installed,
                       lowest);
    return;
  }
  if (!*below) return;
  eng::Log::Infof("[MyFirebase] installed version '{}' is below {}: update required", installed, lowest);
  if (updateDialogueBox) updateDialogueBox->SetActive(true);
  // Zero scale also halts countdowns that run on scaled time, such as the scene delay in
  // VersionManager.
  eng::Time::SetTimeScale(0.0f);
}

ENG_OP(MyFirebase, OpenStorePage);
ENG_OP(MyFirebase, QuitGame);

void MyFirebase::OpenStorePage() {
  if (!eng::Application::OpenURL(storeUrl)) eng::Log::Warning("[MyFirebase] the store page could not be opened");
}

void MyFirebase::QuitGame() { eng::Application::Quit(); }
