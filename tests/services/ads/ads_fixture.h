#pragma once
// A fresh engine with the ad objects as the first scene builds them, an in-memory settings
// store and an injected UTC clock (analytics files go to the engine's fresh data directory).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "content/ads_content.h"
#include "engine/core/component.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "sdk/ads/direct_network.h"
#include "sdk/ads/mediation_network.h"
#include "services/ads/ads_calling.h"
#include "services/ads/ads_manager.h"
#include "services/remote_config/firebase_data.h"
#include "services/remote_config/session_tracker.h"
#include "tests/support/engine_test.h"

namespace adstest {

using sdk::ads::AdKind;
using sdk::ads::DirectNetwork;
using sdk::ads::MediationNetwork;
using sdk::ads::ShowOutcome;

class AdsTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::SettingsStore::Open("");
    eng::SettingsStore::DeleteAll();
    eng::Clock::SetSource([this] { return utcNow; });
  }

  // The bootstrap's remote store and session tracker, then the ad objects. Start runs at the
  // next frame, so tests may still change the manager's fields.
  void Build(bool withRemoteStore = true) {
    if (withRemoteStore) {
      remote = &eng::GameObject::Create("FirebaseData").AddComponent<FirebaseData>();
      eng::GameObject::Create("SessionTracker").AddComponent<SessionTracker>();
    }
    auto s = content::BuildAdsServices(remote);
    ads = s.adsManager;
    calling = s.adsCalling;
  }
  // Builds, starts and lets both networks initialise and fill their first loads.
  void BuildAndWarmUp() {
    if (!ads) Build();
    Seconds(2.0, 0.02f);
  }

  static int Impressions(AdKind k) { return MediationNetwork::stats(k).impressions; }
  static int DirectImpressions(AdKind k) { return DirectNetwork::stats(k).impressions; }

  FirebaseData* remote = nullptr;
  AdsManager* ads = nullptr;
  AdsCalling* calling = nullptr;
  // 2025-03-01 10:00:00 UTC.
  eng::SystemTime utcNow = eng::SystemTime{std::chrono::sys_days{std::chrono::year{2025} / 3 / 1}} +
                           std::chrono::hours{10};
};

}  // namespace adstest
