/*
 * Turns the game's ad requests into calls on the ad manager. The first component to wake becomes
 * the shared instance and survives scene changes, and its show methods do nothing beyond logging
 * when no manager is assigned. The two session questions are static and read the remote store and
 * session tracker directly, so they work without an instance. The ad manager calls back into one
 * of them to pace its app-open ads.
 */
#include "services/ads/ads_calling.h"

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/scene.h"
#include "services/ads/ads_manager.h"
#include "services/remote_config/firebase_data.h"
#include "services/remote_config/session_tracker.h"

namespace {
eng::Static<eng::Ref<AdsCalling>> gInstance;
}

ENG_OP(AdsCalling, ShowTopBannerWithMeditation);
ENG_OP(AdsCalling, ShowMediumBanner);
ENG_OP(AdsCalling, ShowMaxInterstitial);
ENG_OP(AdsCalling, ShowAdmobInterstitial);

AdsCalling* AdsCalling::instance() { return gInstance->get(); }

void AdsCalling::Awake() {
  if (AdsCalling* existing = instance(); existing && existing != this) {
    // Takes the whole game object down, and returns before the shared instance could be
    // overwritten by the copy.
    eng::Destroy(gameObject());
    return;
  }
  *gInstance = this;
  eng::DontDestroyOnLoad(gameObject());
  eng::Log::Info("<color=cyan>[Ads] AdsCalling initialized</color>");
}

void AdsCalling::OnDestroy() {
  // A rejected copy is destroyed too; without this test its end would clear the instance that is
  // still in use.
  if (instance() == this) *gInstance = nullptr;
}

void AdsCalling::ShowMaxInterstitial(bool withLoading) {
  if (!adsManager) {
    eng::Log::Error("<color=red>[Ads] adsManager is NULL \xE2\x86\x92 Cannot show interstitial!</color>");
    return;
  }
  const FirebaseData* remote = FirebaseData::Instance();
  // Tested before the loading branch, so an organic user does not get the loading panel either.
  // With no remote store the ad goes ahead.
  if (adsManager->IsOrganicUser && remote && remote->closeInterstitial_forOrganicUser()) return;
  if (withLoading) {
    eng::Log::Info("<color=yellow>[Ads] ShowInterstitialWithLoading() called</color>");
    adsManager->ShowInterstitialWithLoading(true);
    return;
  }
  eng::Log::Info("<color=yellow>[Ads] ShowInterstitialWithMediation() called</color>");
  // Both paths record the time of the interstitial, so one requested in a menu also starts the
  // cooldown that the gameplay scene then meets.
  if (eng::SceneManager::GetActiveScene().name == kGameplayScene) {
    adsManager->ShowInterstitialWithMediation();
  } else {
    adsManager->ShowInterstitialWithMediationWithoutCoolDown();
  }
}

void AdsCalling::ShowAdmobInterstitial(bool withLoading) {
  if (!adsManager) {
    eng::Log::Error("<color=red>[Ads] adsManager is NULL \xE2\x86\x92 Cannot show interstitial!</color>");
    return;
  }
  if (withLoading) {
    eng::Log::Info("<color=yellow>[Ads] ShowAdmobInterstitialWithLoading() called</color>");
    adsManager->ShowAdmobInterstitialWithLoading(true);
  } else {
    eng::Log::Info("<color=yellow>[Ads] ShowAdMobInterstitial() called</color>");
    adsManager->ShowAdMobInterstitial();
  }
}

void AdsCalling::ShowTopBannerWithMeditation() {
  eng::Log::Info("<color=yellow>[Ads] ShowTopBannerWithMeditation() called</color>");
  if (adsManager) adsManager->ShowTopBannerWithMediation();
}

void AdsCalling::ShowMediumBanner() {
  eng::Log::Info("<color=yellow>[Ads] ShowMediumBanner() called</color>");
  if (adsManager) adsManager->ShowMediumRect();
}

int AdsCalling::CheckRemoteCofig() {
  const FirebaseData* remote = FirebaseData::Instance();
  const SessionTracker* session = SessionTracker::Instance();
  if (!remote || !session) return kDefaultAppOpenInterval;
  // Entry 1 reads S1 and entry 2 reads S2; any other count, 0 as well as 3 and above, reads S3.
  switch (session->EntryCount()) {
    case 1: return remote->maxInterstitialAppopenInterval_S1();
    case 2: return remote->maxInterstitialAppopenInterval_S2();
    default: return remote->maxInterstitialAppopenInterval_S3();
  }
}

bool AdsCalling::ShowConsectiveAd() {
  const FirebaseData* remote = FirebaseData::Instance();
  const SessionTracker* session = SessionTracker::Instance();
  if (!remote || !session) return false;
  switch (session->EntryCount()) {
    case 1: return remote->police_showConsectiveAd_S1();
    case 2: return remote->police_showConsectiveAd_S2();
    default: return remote->police_showConsectiveAd_S3();
  }
}
